#pragma once

#include <QString>
#include <QStringList>

class ListSession;

// The branch of a code: the code itself and every code below it. Classifiers encode their
// hierarchy differently, so how the branch is found depends on the classifier and the level.

// The leading part of an OKOF code of that level that the codes below it share: the code
// without its zero-filled tail.
QString OkofCodePrefix(const QString& code, int level);

// The leading part of code that the codes of its branch share.
QString SubtreePrefix(const QString& code, int level, int classifierIndex);

struct SubtreeStatement {
    QString sql;
    QStringList values;  // bound in order
};
// The rows of the branch, every column, ordered by code.
SubtreeStatement SubtreeQuery(const QString& table, int classifierIndex, const QString& code,
                              int level);

// Every code of the branch leaves listCodes and joins markedCodes.
void MarkBranch(const QStringList& branch, QString& listCodes, QString& markedCodes);
// Every marked code of the branch moves from markedCodes to listCodes; no code is added.
void UnmarkBranch(const QStringList& branch, QString& listCodes, QString& markedCodes);

// The commands that act on the whole branch of the current code at once.
class DescendCommands {
  public:
    enum class Mode {
        Mark,    // show and mark the branch, the list stays
        Unmark,  // unmark the branch, the list stays
        Output,  // the list becomes the branch
    };

    DescendCommands(ListSession& session, int classifierIndex, int maxLevel)
        : s_(session), index_(classifierIndex), maxLevel_(maxLevel) {}

    void DescendAll(Mode mode) const;

  private:
    ListSession& s_;
    int index_;
    int maxLevel_;
};
