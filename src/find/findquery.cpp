/*
 * Turns typed text into a FindQuery. The text is folded, split into runs of letters and digits,
 * and stripped of function words; words right after a preposition are marked dependent, and each
 * word is stemmed with a per-thread cached Snowball stemmer, keeping one word per stem. A text of
 * digits, dots and blanks, or a short Roman numeral, also yields a code key. The file also
 * provides the comparisons used in matching: SameWord for stems the stemmer split,
 * AdjectiveEnding, LetterSet as a bit mask for quick pruning, and a bounded EditDistance.
 */
#include "findquery.h"

#include <libstemmer.h>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <memory>

#include "traits.h"

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}

// Words that tie the others together and tell nothing of the thing looked for.
bool isFunctionWord(const QString& form) {
    static const QSet<QString> words{
        "а",   "без", "в",   "во",    "для",  "до",   "же",    "за",    "и",  "из",
        "или", "к",   "ко",  "ли",    "на",   "над",  "не",    "ни",    "но", "о",
        "об",  "от",  "по",  "под",   "при",  "про",  "с",     "со",    "т",  "у",
        "что", "их",  "его", "ее",    "как",  "так",  "том",   "тч",    "д",  "др",
        "пр",  "п",   "е",   "также", "этих", "этой", "этого", "числе", "то"};
    return words.contains(form);
}

// "по" is left out: "Услуги по ремонту" are the repairs.
bool isPreposition(const QString& form) {
    static const QSet<QString> words{"для", "из", "с", "со", "без", "от",  "к",
                                     "ко",  "на", "в", "во", "при", "под", "над"};
    return words.contains(form);
}

}  // namespace

QString FindFold(const QString& text) {
    // Case folding turns "Ё" into "ё", so the replacement covers both cases.
    QString folded = text.toCaseFolded();
    folded.replace(QChar(0x0451), QChar(0x0435));  // ё → е
    return folded;
}

QString FindStem(const QString& form) {
    // The Snowball stemmer of Russian, one per thread (it keeps state between calls); the
    // stems of the words met are kept, as the same words come again and again.
    struct Free {
        void operator()(sb_stemmer* s) const { sb_stemmer_delete(s); }
    };
    thread_local std::unique_ptr<sb_stemmer, Free> stemmer(sb_stemmer_new("russian", "UTF_8"));
    thread_local QHash<QString, QString> known;
    // When the stemmer cannot be created, words are compared by their folded form.
    if (!stemmer) {
        return form;
    }
    if (auto it = known.constFind(form); it != known.constEnd()) {
        return *it;
    }
    const QByteArray utf8 = form.toUtf8();
    const sb_symbol* out = sb_stemmer_stem(
        stemmer.get(), reinterpret_cast<const sb_symbol*>(utf8.constData()), int(utf8.size()));
    const QString stem = out ? QString::fromUtf8(reinterpret_cast<const char*>(out),
                                                 sb_stemmer_length(stemmer.get()))
                             : form;
    // The cache is cleared all at once after 500000 entries, which bounds its size on each thread.
    if (known.size() > 500000) {
        known.clear();
    }
    known.insert(form, stem);
    return stem;
}

std::vector<FindWord> FindWords(const QString& text) {
    std::vector<FindWord> words;
    // Folding keeps the length of Cyrillic and Latin text, so the positions fit the text.
    const QString folded = FindFold(text);
    const bool sameLength = folded.size() == text.size();
    bool afterPreposition = false;
    qsizetype i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !isWordChar(folded[i])) {
            ++i;
        }
        const qsizetype from = i;
        while (i < folded.size() && isWordChar(folded[i])) {
            ++i;
        }
        if (i == from) {
            continue;
        }
        FindWord w;
        w.form = folded.mid(from, i - from);
        w.dependent = afterPreposition;
        // The flag is set before function words are dropped, so a dropped "для" still marks the
        // next word: in "шины для автобусов", "автобусов" is dependent. Any word that is not a
        // preposition clears the flag again.
        afterPreposition = isPreposition(w.form);
        if (isFunctionWord(w.form)) {
            continue;
        }
        // When folding changed the length, the positions would not fit the original text, so they
        // are left at zero.
        w.start = sameLength ? int(from) : 0;
        w.length = sameLength ? int(i - from) : 0;
        w.stem = FindStem(w.form);
        words.push_back(std::move(w));
    }
    return words;
}

// "перевозк" (8) against "перевозок" (9): the shorter has 8 letters and the lengths differ by 1,
// and the common prefix of 7 meets max(4, 7), so they are the same word. Stems shorter than four
// letters match only when equal.
bool SameWord(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    const qsizetype shorter = std::min(a.size(), b.size());
    if (shorter < 4 || std::abs(a.size() - b.size()) > 2) {
        return false;
    }
    qsizetype common = 0;
    while (common < shorter && a[common] == b[common]) {
        ++common;
    }
    return common >= std::max<qsizetype>(4, shorter - 1);
}

bool AdjectiveEnding(const FindWord& w) {
    static const QSet<QString> endings{"ый", "ий",  "ой",  "ая",  "яя",  "ое", "ее", "ые",
                                       "ие", "ого", "его", "ому", "ему", "ым", "им", "ых",
                                       "их", "ую",  "юю",  "ыми", "ими", "ей"};
    // The ending is whatever follows the stem; a form that does not begin with its stem never
    // counts as an adjective.
    return w.form.startsWith(w.stem) && endings.contains(w.form.mid(w.stem.size()));
}

FindQuery ParseFindText(const QString& text) {
    FindQuery q;
    const QString trimmed = text.trimmed();
    static const QRegularExpression digitsCode("^[0-9][0-9 .]*$");
    static const QRegularExpression romanCode("^[IVXLivxl]{1,7}$");
    // The code key comes from the trimmed text, while the same text is also split into words, so
    // "12" gives both a code key and a word.
    if (digitsCode.match(trimmed).hasMatch() || romanCode.match(trimmed).hasMatch()) {
        q.codeKey = CodeKey(trimmed);
    }
    for (FindWord& w : FindWords(text)) {
        const bool seen = std::any_of(q.words.begin(), q.words.end(),
                                      [&](const FindWord& o) { return o.stem == w.stem; });
        if (!seen) {
            q.words.push_back(std::move(w));
        }
    }
    // The untrimmed text is used here, so a trailing blank marks the last word as finished.
    q.typingLastWord = !text.isEmpty() && isWordChar(text.back());
    return q;
}

quint64 LetterSet(const QString& word) {
    quint64 set = 0;
    for (QChar c : word) {
        // The bit is the code point modulo 64, so distinct letters can share a bit.
        set |= quint64(1) << (c.unicode() % 64);
    }
    return set;
}

// If the lengths differ by more than most, the result is most + 1 at once. When b is longer than
// 63, only exact equality is measured. A swap of neighbours costs 1: "хлеб" against "хелб" gives
// 1, not 2.
int EditDistance(const QString& a, const QString& b, int most) {
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    if (std::abs(int(n - m)) > most) {
        return most + 1;
    }
    // Optimal string alignment over three rows, on the stack for words of ordinary length.
    constexpr qsizetype kLongest = 63;
    if (m > kLongest) {
        return a == b ? 0 : most + 1;
    }
    std::array<int, kLongest + 1> before{}, previous{}, current{};
    for (qsizetype j = 0; j <= m; ++j) {
        previous[j] = int(j);
    }
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = int(i);
        int rowBest = current[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d = std::min(d, before[j - 2] + 1);
            }
            current[j] = d;
            rowBest = std::min(rowBest, d);
        }
        // Values never drop from one row to the next, so once a row's minimum exceeds most, the
        // answer is most + 1.
        if (rowBest > most) {
            return most + 1;
        }
        // The rows rotate: the row just filled becomes previous, and the one before it becomes
        // before.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[m], most + 1);
}
