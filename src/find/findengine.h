#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "findquery.h"

class Database;
class Statement;

// One match of the find panel.
struct FindMatch {
    enum Rank { ExactCode, CodePrefix, WordStarts, Elsewhere };
    QString code;
    QString name;
    int level = 0;
    Rank rank = Elsewhere;
    std::vector<std::pair<int, int>> spans;  // of the name, to highlight
    QStringList ancestors;                   // "code name" from the top; of shown matches
};

struct FindResults {
    std::vector<FindMatch> shown;  // ranked, at most the limit asked for
    int total = 0;                 // every match
    bool moreCodes = false;        // codes beyond the most read begin with the text too
    bool tooShort = false;         // no word long enough to look for, and no code
};

// Finds the matches of a typed text in a classifier table: codes by prefix, names (and, with
// details, the detail fields given) holding every word of the text in any of its forms. Ranked:
// the exact code, codes beginning with it, names where every word begins a word, the rest;
// higher levels first within a rank, then code order. The table's word index narrows the rows
// read when it has one; without it every name is read.
class FindEngine {
  public:
    FindEngine(Database& db, QString table, QStringList detailFields);
    FindResults find(const QString& text, bool withDetails, int limit = 200);
    // Why the word index was given up during the last find (a damaged index: every later
    // search reads the names); empty when it was not.
    QString takeIndexFailure() { return std::exchange(indexFailure_, QString()); }

  private:
    // At most kMostCodes codes beginning with key, in code order (a short prefix of a big
    // classifier begins most of its codes); true when there are more.
    bool findCodes(const QString& key, std::vector<FindMatch>& out);
    void findWords(const QStringList& stems, bool withDetails, std::vector<FindMatch>& out);
    void readWords(Statement& q, const QStringList& stems, const QStringList& details,
                   std::vector<FindMatch>& out);

    Database& db_;
    QString table_;
    QStringList detailFields_;  // offered and held by the table
    QStringList indexColumns_;  // of the word index; empty without one
    QString indexFailure_;
};

// The chain of ancestors of a code, from the top: "code name" each.
QStringList FindAncestors(Database& db, const QString& table, const QString& code);
