#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

class Database;

// What a classifier's data really is, measured from its codes: the official files differ from
// the databases the fixed table was written for (level counts, code formats, branches).
struct ClassifierFacts {
    // What the codes of a level are made of, blanks aside.
    enum class Codes {
        Unknown,  // no codes, or a database imported before it was measured
        Letters,  // letters only: sections and subsections ("A", "CA", "XXII")
        Digits,   // no letters: digits, dots and the like ("01.11")
        Mixed,
    };
    struct Level {
        int level = 0;
        int count = 0;  // 0 for a level the hierarchy skips
        QString name;
        Codes codes = Codes::Unknown;
        // Measured at import, not stored: the name is the fixed table's and cannot fit the
        // codes (a section's name on digit codes, another name on letter codes).
        bool nameMisfit = false;
    };
    std::vector<Level> levels;             // 1 to the deepest level of the data
    bool childrenBeginWithParent = false;  // every child code begins with its parent's code
    std::set<int> prefixLevels;    // levels where the classifier's prefix rule finds the branch
    bool blankConvention = false;  // codes hold the blank the classifier's code format has
    // No two codes are the same once blanks and dots are left out (CodeKey); false for a
    // database imported before it was measured.
    bool uniqueWithoutDots = false;
    QString title;  // the edition's titles; empty: the fixed table's
    QString fullName;
    QStringList columnMapping;  // how the file's detail columns were stored, as reported
    bool stored = false;        // read from the database rather than measured at start-up

    int maxLevel() const { return levels.empty() ? 0 : levels.back().level; }
    QStringList levelNames() const;
    // What the codes of a level are made of; Unknown beyond the levels.
    Codes levelCodes(int level) const;
    // Whether the import measured what the codes of the levels are made of.
    bool levelCodesKnown() const;
};

// One record as far as the facts are concerned.
struct CodeNode {
    QString code;
    QString parent;
    int level = 0;
};

// Measures the facts of classifier classifierIndex from the rows of table (K_O_D, REL_KOD,
// NUM_UR, K_O_D indexed) a few at a time: memory does not grow with the table. givenNames name
// levels from the top (an empty entry keeps the usual name); the titles and the mapping are left
// to the caller. Throws DbError.
ClassifierFacts MeasureFacts(int classifierIndex, Database& db, const QString& table,
                             const QStringList& givenNames = {});
// The same for codes held in memory.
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
