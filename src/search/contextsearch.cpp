#include "contextsearch.h"

#include "codelist.h"
#include "database.h"
#include "wordindex.h"

bool ContextSearchTextAccepted(const QString& text) {
    return text.trimmed().size() >= 3;
}

std::optional<BoundStatement> BuildContextStatement(int classifierIndex,
                                                    const ContextSearchRequest& request,
                                                    const WordIndex* index) {
    if (!request.wholeClassifier && request.unmarkedCodes.isEmpty()) {
        return std::nullopt;
    }
    const SearchRegions regions = ContextSearchRegions(classifierIndex);
    // The typed text stays a pattern: '%' and '_' typed by the user are wildcards too.
    const QString pattern = '%' + request.text + '%';
    BoundStatement st;
    st.lines << "SELECT DISTINCT K_O_D"
             << " FROM " + request.table;
    QStringList fields;
    for (int i = 0; i < kSearchRegionCount; ++i) {
        if (request.checked[size_t(i)] && regions[size_t(i)].offered()) {
            fields << regions[size_t(i)].field;
        }
    }
    if (!fields.isEmpty()) {
        st.lines << " WHERE";
    }
    // The index gives the rows holding the text in any of the fields; the conditions decide.
    const bool narrowed = index && index->narrows(fields, request.text);
    if (narrowed) {
        const BoundCondition candidates = index->candidates(fields, request.text);
        st.lines << " " + candidates.sql + " and";
        st.values << candidates.values;
    }
    if (!request.wholeClassifier || narrowed) {
        st.lines << " (";
    }
    const QString connective = request.method == SearchMethod::Union ? " or" : " and";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            st.lines << connective;
        }
        st.lines << " " + fields[i] + " LIKE ?";
        st.values << pattern;
    }
    if (!request.wholeClassifier) {
        st.lines << (fields.isEmpty() ? ")" : ") and");
        // Narrowed, the candidates lead and each is looked up in the list's codes ("+" keeps
        // the engine from walking the list and probing every candidate for each code).
        st.lines << (narrowed ? " +K_O_D" : " K_O_D") +
                        QStringLiteral(" IN (SELECT value FROM json_each(?))");
        st.values << jsonStringArray(request.unmarkedCodes);
    } else if (narrowed) {
        st.lines << " )";
    }
    st.lines << " ORDER BY K_O_D";
    return st;
}

QStringList RunContextSearch(Database& db, const BoundStatement& statement) {
    Statement q(db, statement.sql());
    for (qsizetype i = 0; i < statement.values.size(); ++i) {
        q.bind(int(i + 1), statement.values[i]);
    }
    QStringList codes;
    while (q.next()) {
        codes << q.text(0);
    }
    return codes;
}

QString BuildFoundList(const QStringList& codes) {
    return CodeListOf(codes);
}
