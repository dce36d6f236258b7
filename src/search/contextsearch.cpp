#include "contextsearch.h"

#include "codelist.h"
#include "database.h"

bool ContextSearchTextAccepted(const QString& text) {
    return text.trimmed().size() >= 3;
}

std::optional<BoundStatement> BuildContextStatement(int classifierIndex,
                                                    const ContextSearchRequest& request) {
    if (!request.wholeClassifier && request.savedListCodes.isEmpty()) {
        return std::nullopt;
    }
    const SearchRegions regions = ContextSearchRegions(classifierIndex);
    // The typed text stays a pattern: '%' and '_' typed by the user are wildcards too.
    const QString pattern = '%' + request.text + '%';
    BoundStatement st;
    st.lines << "SELECT DISTINCT K_O_D"
             << " FROM " + request.table;
    QStringList conditions;
    for (int i = 0; i < kSearchRegionCount; ++i) {
        if (request.checked[size_t(i)] && regions[size_t(i)].offered()) {
            conditions << " " + regions[size_t(i)].field + " LIKE ?";
        }
    }
    if (!conditions.isEmpty()) {
        st.lines << " WHERE";
    }
    if (!request.wholeClassifier) {
        st.lines << " (";
    }
    const QString connective = request.method == SearchMethod::Union ? " or" : " and";
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        if (i > 0) {
            st.lines << connective;
        }
        st.lines << conditions[i];
        st.values << pattern;
    }
    if (!request.wholeClassifier) {
        st.lines << (conditions.isEmpty() ? ")" : ") and");
        st.lines << " K_O_D IN (SELECT value FROM json_each(?))";
        st.values << jsonStringArray(CodesOf(request.savedListCodes));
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
    CodeListBuilder list;
    for (const QString& code : codes) {
        list.add(code);
    }
    return list.finish();
}
