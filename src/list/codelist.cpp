/*
 * Edits and reads code list strings like ('01','011'): add and remove change the text in place,
 * ParseCodeList checks outside input character by character, CodesOf splits a well-formed string
 * at its separators, and CodeListBuilder assembles a list in one pass.
 */
#include "codelist.h"

namespace {
QString quotedCode(const QString& code) {
    return '\'' + code + '\'';
}
}  // namespace

bool RemoveCodeFromList(QString& list, const QString& code) {
    const QString t = quotedCode(code);
    const qsizetype p = list.indexOf(t);  // 0-based; position 1 is just after "("
    if (p < 0) {
        return false;
    }
    // n covers the quoted code and one comma, the one after it when first, else the one before:
    // removing 011 from "('01','011')" finds p = 6 and removes ",'011'", leaving "('01')".
    const qsizetype n = code.size() + 3;
    if (p == 1) {
        list.remove(1, n);
    } else {
        list.remove(p - 1, n);
    }
    // Removing the only code leaves "(", so the list becomes empty.
    if (list.size() < 3) {
        list.clear();
    }
    return true;
}

void AddCodeToList(QString& list, const QString& code) {
    if (list.size() > 2) {
        if (list.contains(quotedCode(code))) {
            return;
        }
        list.chop(1);
        list += ",'" + code + "')";
    } else {
        list = "('" + code + "')";
    }
}

bool ParseCodeList(const QString& list, QStringList* codes) {
    QStringList out;
    if (list.isEmpty()) {
        if (codes) {
            codes->clear();
        }
        return true;
    }
    if (list.size() < 4 || list.front() != '(' || list.back() != ')') {
        return false;
    }
    const qsizetype end = list.size() - 1;
    qsizetype i = 1;
    while (true) {
        if (i >= end || list[i] != '\'') {
            return false;
        }
        const qsizetype close = list.indexOf('\'', i + 1);
        // Each code must be non-empty and closed before the final parenthesis; a code cannot hold
        // a quote, since the next quote ends it.
        if (close < 0 || close >= end || close == i + 1) {
            return false;
        }
        QString code = list.mid(i + 1, close - i - 1);
        if (code.contains(',')) {
            return false;
        }
        out << code;
        i = close + 1;
        if (i == end) {
            break;
        }
        if (list[i] != ',') {
            return false;
        }
        ++i;
    }
    // Codes are written only on success, so a malformed list leaves them unchanged.
    if (codes) {
        *codes = std::move(out);
    }
    return true;
}

QStringList CodesOf(const QString& list) {
    QStringList codes;
    if (list.size() < 4) {
        return codes;
    }
    const QStringView inner = QStringView(list).mid(2, list.size() - 4);  // drop (' and ')
    for (QStringView part : inner.split(QStringLiteral("','"))) {
        codes << part.toString();
    }
    return codes;
}

QSet<QString> CodeSetOf(const QString& list) {
    const QStringList codes = CodesOf(list);
    return QSet<QString>(codes.begin(), codes.end());
}

void CodeListBuilder::add(const QString& code) {
    // The first code opens the list; finish adds the closing parenthesis and empties the builder
    // for reuse.
    text_ += text_.isEmpty() ? QStringLiteral("('") : QStringLiteral(",'");
    text_ += code;
    text_ += '\'';
}

QString CodeListBuilder::finish() {
    QString out = std::move(text_);
    text_.clear();
    if (!out.isEmpty()) {
        out += ')';
    }
    return out;
}

QString CodeListOf(const QStringList& codes) {
    CodeListBuilder list;
    for (const QString& code : codes) {
        list.add(code);
    }
    return list.finish();
}
