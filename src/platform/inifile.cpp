#include "inifile.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <QFile>
#include <QStringDecoder>
#include <vector>

#include "safefile.h"

namespace {

// One line of the file as it was read, its line end included.
struct Line {
    QByteArray text;

    QByteArray body() const {
        QByteArray b = text;
        while (b.endsWith('\n') || b.endsWith('\r')) {
            b.chop(1);
        }
        return b;
    }
    // The section a header line opens, or null for any other line.
    QByteArray header() const {
        const QByteArray b = body().trimmed();
        return b.startsWith('[') && b.endsWith(']') ? b.mid(1, b.size() - 2).trimmed()
                                                    : QByteArray();
    }
    bool isHeader() const {
        const QByteArray b = body().trimmed();
        return b.startsWith('[') && b.endsWith(']');
    }
    QByteArray key() const {
        const QByteArray b = body();
        const qsizetype eq = b.indexOf('=');
        const QByteArray k = eq < 0 ? QByteArray() : b.left(eq).trimmed();
        return k.startsWith(';') || k.startsWith('#') ? QByteArray() : k;
    }
};

bool sameName(const QByteArray& a, const QByteArray& b) {
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

struct Edit {
    enum Kind { Set, AddSection, RemoveSection } kind;
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

class Patcher {
  public:
    explicit Patcher(const QByteArray& original) {
        qsizetype start = original.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        bom_ = original.left(start);
        while (start < original.size()) {
            qsizetype end = original.indexOf('\n', start);
            end = end < 0 ? original.size() : end + 1;
            lines_.push_back({original.mid(start, end - start)});
            start = end;
        }
        eol_ = original.contains("\r\n") ? "\r\n" : "\n";
    }

    void apply(const Edit& e) {
        switch (e.kind) {
            case Edit::RemoveSection:
                for (size_t h = findSection(e.section, 0); h != npos;
                     h = findSection(e.section, h)) {
                    lines_.erase(lines_.begin() + long(h), lines_.begin() + long(sectionEnd(h)));
                }
                break;
            case Edit::AddSection:
                if (findSection(e.section, 0) == npos) {
                    appendSection(e.section);
                }
                break;
            case Edit::Set:
                set(e.section, e.key, e.value);
                break;
        }
    }

    QByteArray text() const {
        QByteArray out = bom_;
        for (const Line& l : lines_) {
            out += l.text;
        }
        return out;
    }

  private:
    static constexpr size_t npos = size_t(-1);

    size_t findSection(const QByteArray& section, size_t from) const {
        for (size_t i = from; i < lines_.size(); ++i) {
            if (lines_[i].isHeader() && sameName(lines_[i].header(), section)) {
                return i;
            }
        }
        return npos;
    }
    size_t sectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines_.size() && !lines_[i].isHeader()) {
            ++i;
        }
        return i;
    }
    void endLastLine() {
        if (!lines_.empty() && !lines_.back().text.endsWith('\n')) {
            lines_.back().text += eol_;
        }
    }
    size_t appendSection(const QByteArray& section) {
        endLastLine();
        lines_.push_back({'[' + section + ']' + eol_});
        return lines_.size() - 1;
    }

    void set(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
        size_t h = findSection(section, 0);
        if (h == npos) {
            h = appendSection(section);
        }
        const size_t end = sectionEnd(h);
        size_t last = h;  // last line of the section that is not blank
        size_t found = npos;
        for (size_t i = h + 1; i < end; ++i) {
            if (!lines_[i].body().trimmed().isEmpty()) {
                last = i;
            }
            if (found == npos && sameName(lines_[i].key(), key)) {
                found = i;
            }
        }
        if (found != npos) {
            // The first occurrence takes the value; later repeats would shadow it on reading.
            Line& l = lines_[found];
            const QByteArray ending = l.text.mid(l.body().size());
            l.text = l.body().left(l.body().indexOf('=') + 1) + value + ending;
            for (size_t i = end; i-- > found + 1;) {
                if (sameName(lines_[i].key(), key)) {
                    lines_.erase(lines_.begin() + long(i));
                }
            }
            return;
        }
        if (last + 1 == lines_.size()) {
            endLastLine();
        }
        lines_.insert(lines_.begin() + long(last + 1), {key + '=' + value + eol_});
    }

    QByteArray bom_;
    std::vector<Line> lines_;
    QByteArray eol_;
};

}  // namespace

struct IniFile::Impl {
    CSimpleIniA ini{true, false, false};
    QByteArray original;
    std::vector<Edit> edits;
    bool cutShort = false;
    Impl() { ini.SetSpaces(false); }
};

IniFile::IniFile() : d_(std::make_unique<Impl>()) {}

IniFile::~IniFile() = default;

bool IniFile::load(const QString& path) {
    d_->ini.Reset();
    d_->original.clear();
    d_->edits.clear();
    d_->cutShort = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray data = f.readAll();
    if (d_->ini.LoadData(data.constData(), size_t(data.size())) < 0) {
        d_->ini.Reset();
        return false;
    }
    d_->original = data;
    d_->cutShort = data.contains('\0');
    return true;
}

bool IniFile::cutShort() const {
    return d_->cutShort;
}

bool IniFile::hasSection(const QString& section) const {
    return d_->ini.GetSection(section.toUtf8().constData()) != nullptr;
}

bool IniFile::isEmpty() const {
    CSimpleIniA::TNamesDepend sections;
    d_->ini.GetAllSections(sections);
    for (const auto& section : sections) {
        const auto* keys = d_->ini.GetSection(section.pItem);
        if (keys && !keys->empty()) {
            return false;
        }
    }
    return true;
}

bool IniFile::hasValue(const QString& section, const QString& key) const {
    return d_->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData()) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const char* v = d_->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData());
    if (!v) {
        return {};
    }
    // A value beginning with U+FEFF keeps it: it is a character of the value, not a file's BOM.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(v));
}

void IniFile::addSection(const QString& section) {
    d_->ini.SetValue(section.toUtf8().constData(), nullptr, nullptr);
    d_->edits.push_back({Edit::AddSection, section.toUtf8(), {}, {}});
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString flat = value;
    flat.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const QByteArray v = flat.toUtf8();
    d_->ini.SetValue(s.constData(), k.constData(), v.constData());
    d_->edits.push_back({Edit::Set, s, k, v});
}

void IniFile::removeSection(const QString& section) {
    d_->ini.Delete(section.toUtf8().constData(), nullptr);
    d_->edits.push_back({Edit::RemoveSection, section.toUtf8(), {}, {}});
}

bool IniFile::save(const QString& path, QString* error) const {
    Patcher patch(d_->original);
    for (const Edit& e : d_->edits) {
        patch.apply(e);
    }
    const QByteArray text = patch.text();
    // A malformed file (a header followed by a comment, stray brackets, a NUL byte, bare CR
    // line ends) may read otherwise than the lines were patched: what is written must read
    // back as the program set it, or nothing is written.
    if (!readsBackAsSet(text)) {
        if (error) {
            *error = path +
                     ": файл устроен так, что записанные программой значения не читаются из "
                     "него обратно; файл оставлен без изменений";
        }
        return false;
    }
    return WriteFileWhole(path, text, error);
}

bool IniFile::readsBackAsSet(const QByteArray& text) const {
    CSimpleIniA check(true, false, false);
    if (text.contains('\0') || check.LoadData(text.constData(), size_t(text.size())) < 0) {
        return false;
    }
    for (const Edit& e : d_->edits) {
        const char* section = e.section.constData();
        if (e.kind == Edit::Set) {
            const char* want = d_->ini.GetValue(section, e.key.constData());
            const char* got = check.GetValue(section, e.key.constData());
            // Reading trims the blanks around a value, as it always did.
            if (!want != !got ||
                (want && QByteArray(want).trimmed() != QByteArray(got).trimmed())) {
                return false;
            }
        } else if (e.kind == Edit::RemoveSection && !d_->ini.GetSection(section)) {
            const auto* keys = check.GetSection(section);
            if (keys && !keys->empty()) {
                return false;
            }
        }
    }
    return true;
}

QString ReadLongIniValue(const QString& fileName, const QString& key) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.contains(key)) {
            qsizetype eq = line.indexOf('=');
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return {};
}
