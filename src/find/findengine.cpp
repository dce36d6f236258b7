#include "findengine.h"

#include <QHash>
#include <algorithm>

#include <sqlite3.h>

#include "database.h"
#include "traits.h"
#include "workinglist.h"

namespace {

constexpr int kIndexedStem = 3;   // the word index holds character triples
constexpr int kMostVariants = 3;  // "е" letters tried as "ё" too in one stem
constexpr int kMostCodes = 5000;

// The terms of the word index that hold a stem: the index keeps "ё" apart from "е", so each
// "е" is tried as both. Empty when the stem cannot narrow the search.
QStringList indexTerms(const QString& stem) {
    if (stem.size() < kIndexedStem) {
        return {};
    }
    QStringList terms{stem};
    int variants = 0;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        if (stem[i] != QChar(0x0435)) {
            continue;
        }
        if (++variants > kMostVariants) {
            return {};
        }
        const qsizetype n = terms.size();
        for (qsizetype t = 0; t < n; ++t) {
            QString other = terms[t];
            other[i] = QChar(0x0451);
            terms << other;
        }
    }
    return terms;
}

QString quotedTerm(const QString& term) {
    QString q = term;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

bool rankedBefore(const FindMatch& a, const FindMatch& b) {
    if (a.rank != b.rank) {
        return a.rank < b.rank;
    }
    if (a.level != b.level) {
        return a.level < b.level;
    }
    return CodeLess(a.code, b.code);
}

}  // namespace

FindEngine::FindEngine(Database& db, QString table, QStringList detailFields)
    : db_(db), table_(std::move(table)) {
    const QStringList columns = db_.columnNames(table_);
    for (const QString& f : detailFields) {
        if (columns.contains(f)) {
            detailFields_ << f;
        }
    }
    try {
        const QString index = NameIndexTable(table_);
        if (db_.hasTable(index)) {
            indexColumns_ = db_.columnNames(index);
        }
    } catch (const DbError&) {
        indexColumns_.clear();  // damaged: every name is read
    }
}

FindResults FindEngine::find(const QString& text, bool withDetails, int limit) {
    const FindQuery q = ParseFindText(text);
    FindResults results;
    const bool wordsLongEnough = std::any_of(
        q.stems.begin(), q.stems.end(), [](const QString& s) { return s.size() >= kIndexedStem; });
    if (q.codeKey.isEmpty() && !wordsLongEnough) {
        results.tooShort = true;
        return results;
    }
    std::vector<FindMatch> all;
    if (!q.codeKey.isEmpty()) {
        results.moreCodes = findCodes(q.codeKey, all);
    }
    if (wordsLongEnough) {
        findWords(q.stems, withDetails, all);
    }
    // A row found both ways keeps its best rank.
    std::sort(all.begin(), all.end(), [](const FindMatch& a, const FindMatch& b) {
        return a.code != b.code ? a.code < b.code : a.rank < b.rank;
    });
    all.erase(std::unique(all.begin(), all.end(),
                          [](const FindMatch& a, const FindMatch& b) { return a.code == b.code; }),
              all.end());
    results.total = int(all.size());
    const size_t shown = std::min(all.size(), size_t(std::max(limit, 0)));
    std::partial_sort(all.begin(), all.begin() + qsizetype(shown), all.end(), rankedBefore);
    all.resize(shown);
    for (FindMatch& m : all) {
        m.ancestors = FindAncestors(db_, table_, m.code);
    }
    results.shown = std::move(all);
    return results;
}

bool FindEngine::findCodes(const QString& key, std::vector<FindMatch>& out) {
    // The exact code in any case, then the codes beginning with it in code order.
    Statement q(db_, "SELECT K_O_D, INTERPRET, NUM_UR FROM " + table_ + " WHERE " + kCodeKeyColumn +
                         " >= ? AND " + kCodeKeyColumn + " < ? ORDER BY " + kCodeKeyColumn +
                         " LIMIT ?");
    q.bind(1, key).bind(2, key + QChar(0xFFFF)).bind(3, qint64(kMostCodes + 1));
    int read = 0;
    while (q.next()) {
        if (++read > kMostCodes) {
            return true;
        }
        FindMatch m;
        m.code = q.text(0);
        m.name = q.text(1);
        m.level = int(q.integer(2));
        m.rank = CodeKey(m.code) == key ? FindMatch::ExactCode : FindMatch::CodePrefix;
        out.push_back(std::move(m));
    }
    return false;
}

void FindEngine::findWords(const QStringList& stems, bool withDetails,
                           std::vector<FindMatch>& out) {
    const QStringList details = withDetails ? detailFields_ : QStringList();
    QStringList fields{QStringLiteral("INTERPRET")};
    fields << details;
    QStringList columns;
    for (const QString& f : fields) {
        columns << WordIndexColumn(f);
    }
    const bool indexed = std::all_of(columns.begin(), columns.end(), [this](const QString& c) {
        return indexColumns_.contains(c);
    });
    // The index's query: every stem it can hold, in any of the columns; the column names come
    // from the fixed classifier table, the stems are quoted terms of a bound value.
    QStringList groups;
    for (const QString& s : stems) {
        QStringList terms = indexTerms(s);
        if (!terms.isEmpty()) {
            std::transform(terms.begin(), terms.end(), terms.begin(), quotedTerm);
            groups << "(" + terms.join(" OR ") + ")";
        }
    }
    QString sql = "SELECT K_O_D, INTERPRET, NUM_UR";
    for (const QString& d : details) {
        sql += ", " + d;
    }
    sql += " FROM " + table_;
    const QString index = NameIndexTable(table_);
    if (indexed && !groups.isEmpty()) {
        sql += " WHERE rowid IN (SELECT rowid FROM " + index + " WHERE " + index + " MATCH ?)";
    }
    Statement q(db_, sql);
    if (indexed && !groups.isEmpty()) {
        q.bind(1, "{" + columns.join(' ') + "} : (" + groups.join(" AND ") + ")");
    }
    try {
        readWords(q, stems, details, out);
    } catch (const DbError& e) {
        // A damaged index is given up and the names read instead; a search stopped because a
        // newer text came is no failure of the index.
        if (!indexed || groups.isEmpty() || sqlite3_errcode(db_.handle()) == SQLITE_INTERRUPT) {
            throw;
        }
        indexFailure_ = e.message();
        indexColumns_.clear();
        findWords(stems, withDetails, out);
    }
}

void FindEngine::readWords(Statement& q, const QStringList& stems, const QStringList& details,
                           std::vector<FindMatch>& out) {
    while (q.next()) {
        const QString name = q.text(1);
        WordMatch m = MatchStems(stems, name);
        bool inDetails = false;
        if (!m.found && !details.isEmpty()) {
            QString text = name;
            for (int d = 0; d < details.size(); ++d) {
                text += '\n' + q.text(3 + d);
            }
            inDetails = MatchStems(stems, text).found;
        }
        if (!m.found && !inDetails) {
            continue;
        }
        FindMatch match;
        match.code = q.text(0);
        match.name = name;
        match.level = int(q.integer(2));
        match.rank = m.found && m.atWordStarts ? FindMatch::WordStarts : FindMatch::Elsewhere;
        match.spans = std::move(m.spans);
        out.push_back(std::move(match));
    }
}

QStringList FindAncestors(Database& db, const QString& table, const QString& code) {
    QStringList chain;
    Statement q(db, "SELECT REL_KOD FROM " + table + " WHERE K_O_D = ?");
    Statement named(db, "SELECT K_O_D, INTERPRET, REL_KOD FROM " + table + " WHERE K_O_D = ?");
    q.bind(1, code);
    QString parent = q.next() ? q.text(0) : QString();
    // A cycle in a damaged table ends the walk.
    for (int depth = 0; !parent.trimmed().isEmpty() && depth < 64; ++depth) {
        named.reset();
        named.bind(1, parent);
        if (!named.next()) {
            break;
        }
        chain.prepend(named.text(0) + " " + named.text(1));
        parent = named.text(2);
    }
    return chain;
}
