#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

class Database;

// What a classifier's data really is, measured from its codes: the official files differ from
// the databases the fixed table was written for (level counts, code formats, branches).
struct ClassifierFacts {
    struct Level {
        int level = 0;
        int count = 0;  // 0 for a level the hierarchy skips
        QString name;
    };
    std::vector<Level> levels;             // 1 to the deepest level of the data
    bool childrenBeginWithParent = false;  // every child code begins with its parent's code
    std::set<int> prefixLevels;    // levels where the classifier's prefix rule finds the branch
    bool blankConvention = false;  // codes hold the blank the classifier's code format has
    QString title;                 // the edition's titles; empty: the fixed table's
    QString fullName;
    QStringList columnMapping;  // how the file's detail columns were stored, as reported
    bool stored = false;        // read from the database rather than measured at start-up

    int maxLevel() const { return levels.empty() ? 0 : levels.back().level; }
    QStringList levelNames() const;
};

// One record as far as the facts are concerned.
struct CodeNode {
    QString code;
    QString parent;
    int level = 0;
};

// Measures the facts of classifier classifierIndex. givenNames name levels from the top
// (an empty entry keeps the usual name); the titles and the mapping are left to the caller.
ClassifierFacts MeasureFacts(int classifierIndex, const std::vector<CodeNode>& codes,
                             const QStringList& givenNames = {});

// The facts stored in a classifier database at import (throws DbError on a write failure).
void WriteFacts(Database& db, const ClassifierFacts& facts);
// The stored facts, or the facts measured from the table of a database imported before they
// were stored.
ClassifierFacts LoadFacts(Database& db, int classifierIndex, const QString& table);

// The edition's short title stored at import, else the fixed table's title of the classifier.
QString StoredTitle(Database& db, int classifierIndex);

// "Уровень N": the name of a level the fixed table has no name for.
QString GenericLevelName(int level);
