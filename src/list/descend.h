#pragma once

#include <QString>
#include <QStringList>

class ListSession;

// The branch of a code: the code itself and every code below it. Classifiers encode their
// hierarchy differently, so how the branch is found depends on the classifier and the level.

// The leading part of an OKOF code of that level that the codes below it share: the code
// without its zero-filled tail.
QString OkofCodePrefix(const QString& code, int level);

// Whether the codes of the classifier begin with the codes above them, so that the leading part
// of a code finds its branch.
bool BranchByPrefix(int classifierIndex);

// The condition that holds for the code bound to it and every code below it, found down
// REL_KOD: for the classifiers whose codes do not begin with their parent's (sections "I" and
// "C" above "01", "01.11.11.110" above "01.11.11.111").
QString BranchWalk(const QString& table);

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
