#include "stringoperation.h"

#include <QHash>
#include <QStringView>

#include "codelist.h"

namespace {

// Reads the code whose opening quote is at pos and moves pos to the next code's opening
// quote, or to the end of text after the last code.
QStringView readCode(QStringView text, qsizetype& pos) {
    qsizetype close = text.indexOf(u'\'', pos + 1);
    if (close < 0) {
        close = text.size();
    }
    const QStringView code = text.mid(pos + 1, close - pos - 1);
    pos = close + 1 < text.size() && text[close + 1] == u',' ? close + 2 : text.size();
    return code;
}

template <typename F>
void forEachCode(QStringView list, F f) {
    qsizetype pos = list.isEmpty() ? 0 : 1;
    while (pos < list.size()) {
        f(readCode(list, pos));
    }
}

// Every code takes at least four characters of a list: two quotes, one character, a separator.
qsizetype codeCountBound(const QString& list) {
    return list.size() / 4 + 1;
}

// from appended to a code list string, duplicates kept.
void appendList(QString& to, const QString& from) {
    if (from.isEmpty()) {
        return;
    }
    if (to.isEmpty()) {
        to = from;
        return;
    }
    to.chop(1);
    to += u',';
    to += QStringView(from).sliced(1);
}

}  // namespace

Operation::Operation(QString& savedListCodes, QString& savedMarkedCodes)
    : savedListCodes_(savedListCodes), savedMarkedCodes_(savedMarkedCodes) {}

void Operation::SetCodes(const QString& codes) {
    codes_ = codes;
    rewind();
}

void Operation::SetMarkedCodes(const QString& markedCodes) {
    markedCodes_ = markedCodes;
}

void Operation::rewind() {
    next_ = codes_.isEmpty() ? 0 : 1;
}

bool Operation::Replace() {
    savedListCodes_ = codes_;
    savedMarkedCodes_ = markedCodes_;
    return true;
}

bool Operation::Run(Mode mode) {
    switch (mode) {
        case Mode::Replace:
            return Replace();
        case Mode::Union:
            return Union();
        case Mode::Intersect:
            return Intersect();
        case Mode::Exclude:
            return Exclude();
    }
    return false;
}

bool Operation::Union() {
    appendList(savedListCodes_, codes_);
    appendList(savedMarkedCodes_, markedCodes_);
    return true;
}

bool Operation::Intersect() {
    return filterBoth(&Operation::KeepCommon);
}

bool Operation::Exclude() {
    return filterBoth(&Operation::RemoveCommon);
}

// Filters the unmarked and the marked codes each by the whole operand; an empty result leaves
// both as they were.
bool Operation::filterBoth(QString (Operation::*filter)(const QString&)) {
    QString list = savedListCodes_;
    QString marked = savedMarkedCodes_;
    for (QString* codes : {&list, &marked}) {
        if (!codes->isEmpty()) {
            rewind();
            *codes = (this->*filter)(*codes);
        }
    }
    next_ = codes_.size();
    if (list.isEmpty() && marked.isEmpty()) {
        return false;
    }
    savedListCodes_ = list;
    savedMarkedCodes_ = marked;
    return true;
}

QString Operation::KeepCommon(const QString& list) {
    QHash<QStringView, bool> kept;  // the codes of list; true once in the result
    kept.reserve(codeCountBound(list));
    forEachCode(list, [&](QStringView code) { kept.insert(code, false); });
    CodeListBuilder result;
    while (next_ < codes_.size()) {
        const QStringView code = readCode(codes_, next_);
        const auto it = kept.find(code);
        if (it != kept.end() && !*it) {
            *it = true;
            result.add(code.toString());
        }
    }
    return result.finish();
}

QString Operation::RemoveCommon(const QString& list) {
    QHash<QStringView, int> toRemove;  // occurrences of each code still to remove
    toRemove.reserve(codeCountBound(codes_));
    while (next_ < codes_.size()) {
        ++toRemove[readCode(codes_, next_)];
    }
    CodeListBuilder result;
    forEachCode(list, [&](QStringView code) {
        const auto it = toRemove.find(code);
        if (it != toRemove.end() && *it > 0) {
            --*it;
        } else {
            result.add(code.toString());
        }
    });
    return result.finish();
}

Operation::TakenCode Operation::NextCode() {
    if (next_ >= codes_.size()) {
        return {};
    }
    TakenCode taken;
    taken.code = readCode(codes_, next_).toString();
    taken.more = next_ < codes_.size();
    return taken;
}

QString AllFileCodes(const QString& fileListCodes, const QString& fileMarkedCodes) {
    QString all = fileListCodes;
    appendList(all, fileMarkedCodes);
    return all;
}
