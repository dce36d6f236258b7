#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "database.h"
#include "findquery.h"

class Synonyms;
class TermIndex;

// One match of the find panel.
struct FindMatch {
    enum Rank { ExactCode, CodePrefix, Words };
    QString code;
    QString name;
    int level = 0;
    Rank rank = Words;
    double score = 0;                        // of a match by words: how well it answers the query
    std::vector<std::pair<int, int>> spans;  // of the name, to highlight
    // The phrase of a note that matched when the name did not say it all: of the row's own
    // notes, or of another row's exclusion naming this one; with its spans to highlight.
    QString phrase;
    std::vector<std::pair<int, int>> phraseSpans;
    QStringList ancestors;  // "code name" from the top; of shown matches
};

struct FindResults {
    std::vector<FindMatch> shown;  // ranked, at most the limit asked for
    int total = 0;                 // every match
    bool moreCodes = false;        // codes beyond the most read begin with the text too
    bool tooShort = false;         // no word long enough to look for, and no code
};

// Finds what a typed text asks for in a classifier table: codes by prefix first, then every row
// holding at least one of the text's words (or a word people use for it, a word's beginning,
// or, for a word found nowhere, the classifier's word it misspells), ranked by how well it
// answers: rare words weigh more than common ones, a row saying more of the text ranks higher,
// the name counts above the notes, and a short name saying it all above a long one. The rows
// come from the table's term index (TermIndex).
class FindEngine {
  public:
    FindEngine(Database& db, QString table, QStringList detailFields,
               std::shared_ptr<const Synonyms> synonyms = {});
    ~FindEngine();
    FindResults find(const QString& text, bool withDetails, int limit = 200);
    // Why the stored term index was given up during the last find (a damaged index: it is
    // built from the rows instead); empty when it was not.
    QString takeIndexFailure() { return std::exchange(indexFailure_, QString()); }

  private:
    struct Slot;
    struct Variant;
    struct Scratch;
    // At most kMostCodes codes beginning with key, in code order (a short prefix of a big
    // classifier begins most of its codes); true when there are more.
    bool findCodes(const QString& key, std::vector<FindMatch>& out);
    std::vector<Variant> variantsOf(const FindQuery& q) const;
    Slot slotOf(const FindWord& w, bool typing, double weight) const;
    void findWords(const FindQuery& q, bool withDetails, int limit, FindResults& results,
                   std::vector<FindMatch>& out);
    // The rows holding a word (or a word standing in for it), each with its best score.
    const std::vector<std::pair<quint32, float>>& rowsOf(const Slot& slot, bool first,
                                                         bool withDetails);
    void score(const Variant& v, int variant, bool withDetails);
    // A row read (code, name, level, the detail fields) as a match, finely ranked.
    FindMatch describe(Statement& read, quint32 row, const Variant& v, bool withDetails);

    Database& db_;
    QString table_;
    QStringList detailFields_;  // offered and held by the table
    std::shared_ptr<const Synonyms> synonyms_;
    std::unique_ptr<TermIndex> index_;
    std::unique_ptr<Scratch> scratch_;
    QString indexFailure_;
};

// The detail fields of a classifier's table the find panel can look in besides the names: those
// of its context search and its explanatory notes, as far as the table holds them.
QStringList FindDetailFields(Database& db, const QString& table);

// The chain of ancestors of a code, from the top: "code name" each.
QStringList FindAncestors(Database& db, const QString& table, const QString& code);
// The same for many codes, siblings' chains read once.
class FindAncestry {
  public:
    FindAncestry(Database& db, const QString& table);
    QStringList of(const QString& code);

  private:
    Statement parent_;
    Statement named_;
    QHash<QString, QStringList> chains_;  // by parent code
};
