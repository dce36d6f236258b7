#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "wordindex.h"

class ClassifierTraits;
class ListSession;
struct CodeForm;

// What the continue command (F3) does next.
enum class SearchKind { Stopped = -1, None = 0, CodePart = 1, Names = 2 };

// The rows of the last search query, with a current row. It belongs to the search alone, so
// no other query of the program disturbs it.
class SearchResult {
  public:
    struct Row {
        QString code;
        QString name;
    };

    void clear();
    void append(Row row);
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const Row& row(int i) const { return rows_[size_t(i)]; }

    int current() const { return current_; }  // -1 while empty or past the end
    void setCurrent(int row) { current_ = row; }
    // The row whose code equals code, letter case ignored; -1 when none.
    int find(const QString& code) const;

  private:
    std::vector<Row> rows_;
    QHash<QString, int> byCode_;  // case-folded code -> first row
    int current_ = -1;
};

// The codes of the working list a continuation has not examined yet: a code list string
// without its parentheses, taken off the front code by code. Taking advances a position, so
// walking a long list stays linear.
class PendingCodes {
  public:
    void assign(std::vector<QString> codes);
    void clear();
    bool empty() const { return next_ >= codes_.size(); }
    // Whether a code still pending holds fragment.
    bool contains(const QString& fragment) const;
    QString takeFirst();

  private:
    std::vector<QString> codes_;
    size_t next_ = 0;
};

// Asks for a search text with the search dialog: the text upper-cased by the user's locale
// and the text as typed; false when the user cancelled.
using AskSearchText = std::function<bool(const QString& caption, const QString& label,
                                         QString& upperCased, QString& typed)>;

// Code search, name search and their continuation over the working list.
class Search {
  public:
    Search(ListSession& session, const ClassifierTraits& traits, AskSearchText ask);

    SearchKind kind = SearchKind::None;
    QString text;
    PendingCodes pending;
    SearchResult result;

    // The commands.
    void findCode();
    void findCodePart();
    void findInNames(bool fromTop);
    void continueSearch();
    void stopSearch();

    // The routines they are made of.
    // The row of the list holding the code in that form; -1 when none.
    int locateCode(const CodeForm& form) const;
    // The code of the classifier that typed stands for, in result: each form in turn through
    // the indexes, then the code as typed with letter case ignored.
    bool queryTypedCode(const QString& typed);
    // The codes of the classifier that hold fragment, in result.
    bool queryCodeParts(const QString& fragment);
    void showFoundCode(const QString& code);
    bool nextCodePartMatch(const QString& text);
    bool queryNames(const QString& text, bool fromTop);
    bool nextNameMatch(const QString& text);
    void continueInResult();

    // Brings codes of the classifier into the working list at their places, as "Найти код"
    // brings one, with undo: the first of them becomes current; with mark each is marked too.
    void bringCodesIn(const QStringList& codes, bool mark);

    // The codes of the working list, all of them, become the pending codes; the last row
    // becomes current.
    void startPending();

  private:
    void capture();
    // Brings the code of the current result row into the list and moves past it.
    void bringInCurrentRow();
    void fill(const QString& sql, const QStringList& values, bool withNames);
    // The word index of the table, read at the first search.
    WordIndex& wordIndex();
    bool makeCurrent(const QString& code);
    void makeRowCurrent(int row);

    ListSession& s_;
    const ClassifierTraits& traits_;
    AskSearchText ask_;
    std::optional<WordIndex> wordIndex_;
};
