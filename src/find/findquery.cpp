#include "findquery.h"

#include <libstemmer.h>
#include <QRegularExpression>
#include <memory>

#include "traits.h"

namespace {

constexpr int kShortStem = 3;

// The Snowball stemmer of Russian, one per thread (it keeps state between calls).
QString stem(const QString& word) {
    struct Free {
        void operator()(sb_stemmer* s) const { sb_stemmer_delete(s); }
    };
    thread_local std::unique_ptr<sb_stemmer, Free> stemmer(sb_stemmer_new("russian", "UTF_8"));
    if (!stemmer) {
        return word;
    }
    const QByteArray utf8 = word.toUtf8();
    const sb_symbol* out = sb_stemmer_stem(
        stemmer.get(), reinterpret_cast<const sb_symbol*>(utf8.constData()), int(utf8.size()));
    if (!out) {
        return word;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(out), sb_stemmer_length(stemmer.get()));
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}

}  // namespace

QString FindFold(const QString& text) {
    QString folded = text.toCaseFolded();
    folded.replace(QChar(0x0451), QChar(0x0435));  // ё → е
    return folded;
}

FindQuery ParseFindText(const QString& text) {
    FindQuery q;
    const QString trimmed = text.trimmed();
    static const QRegularExpression digitsCode("^[0-9][0-9 .]*$");
    static const QRegularExpression romanCode("^[IVXLivxl]{1,7}$");
    if (digitsCode.match(trimmed).hasMatch() || romanCode.match(trimmed).hasMatch()) {
        q.codeKey = CodeKey(trimmed);
    }
    const QString folded = FindFold(text);
    qsizetype i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !isWordChar(folded[i])) {
            ++i;
        }
        const qsizetype from = i;
        while (i < folded.size() && isWordChar(folded[i])) {
            ++i;
        }
        if (i > from) {
            const QString s = stem(folded.mid(from, i - from));
            if (!q.stems.contains(s)) {
                q.stems << s;
            }
        }
    }
    return q;
}

WordMatch MatchStems(const QStringList& stems, const QString& text) {
    WordMatch m;
    if (stems.isEmpty()) {
        return m;
    }
    const QString folded = FindFold(text);
    m.atWordStarts = true;
    for (const QString& s : stems) {
        bool found = false;
        bool atStart = false;
        for (qsizetype at = folded.indexOf(s); at >= 0; at = folded.indexOf(s, at + 1)) {
            const bool starts = at == 0 || !isWordChar(folded[at - 1]);
            if (!starts && s.size() < kShortStem) {
                continue;
            }
            // Every occurrence is highlighted; folding keeps the length of Cyrillic and Latin
            // text, so the spans fit the text.
            m.spans.emplace_back(int(at), int(s.size()));
            found = true;
            atStart = atStart || starts;
        }
        if (!found) {
            return {};
        }
        m.atWordStarts = m.atWordStarts && atStart;
    }
    m.found = true;
    return m;
}
