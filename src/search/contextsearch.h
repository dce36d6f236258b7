#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "classifiers.h"

class Database;
class WordIndex;

enum class SearchMethod { Union, Intersection };

struct ContextSearchRequest {
    QString table;  // the classifier table
    QString text;   // without leading and trailing blanks
    std::array<bool, kSearchRegionCount> checked{true, false, false, false, false};
    SearchMethod method = SearchMethod::Union;
    bool wholeClassifier = true;
    QStringList unmarkedCodes;  // of the working list, for a search within it
};

// A statement as a list of lines with "?" placeholders and the values bound to them in order.
struct BoundStatement {
    QStringList lines;
    QStringList values;
    QString sql() const { return lines.join('\n'); }
};

// The "Искать" rule: at least 3 characters once the blanks around the text are dropped.
bool ContextSearchTextAccepted(const QString& text);

// The search statement; none for a search within the working list when it holds no unmarked
// codes, since nothing can be found there. With a word index covering the fields searched, the
// statement reads only the rows it gives, and finds the same codes.
std::optional<BoundStatement> BuildContextStatement(int classifierIndex,
                                                    const ContextSearchRequest& request,
                                                    const WordIndex* index = nullptr);

// The codes found, ascending. Throws DbError when the engine refuses the statement.
QStringList RunContextSearch(Database& db, const BoundStatement& statement);

// The found codes as a code list string; empty for no codes.
QString BuildFoundList(const QStringList& codes);
