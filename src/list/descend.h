#pragma once

#include <QString>
#include <QStringList>

class ListSession;

class ClassifierTraits;

struct SubtreeStatement {
    QString sql;
    QStringList values;  // bound in order
};
// The codes of the branch of a code (the code and every code below it), in code order.
SubtreeStatement SubtreeQuery(const ClassifierTraits& traits, const QString& code, int level);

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

    DescendCommands(ListSession& session, const ClassifierTraits& traits)
        : s_(session), traits_(traits) {}

    void DescendAll(Mode mode) const;

  private:
    ListSession& s_;
    const ClassifierTraits& traits_;
};
