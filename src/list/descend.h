#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class ListSession;

class ClassifierTraits;

struct SubtreeStatement {
    QString sql;
    QStringList values;  // bound in order
};
// The codes of the branch of a code (the code and every code below it), in code order.
SubtreeStatement SubtreeQuery(const ClassifierTraits& traits, const QString& code, int level);

// A list as its codes in code order, each once, and their marks. With the branch (in code
// order): every code of the branch is in the list, marked; the other rows keep their marks.
void MarkBranch(const std::vector<QString>& branch, std::vector<QString>& codes,
                std::vector<char>& marks);
// Every row of the branch loses its mark; no row is added.
void UnmarkBranch(const std::vector<QString>& branch, const std::vector<QString>& codes,
                  std::vector<char>& marks);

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

    void descendAll(Mode mode) const;

  private:
    ListSession& s_;
    const ClassifierTraits& traits_;
};
