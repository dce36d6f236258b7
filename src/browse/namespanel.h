#pragma once

#include <QTextEdit>
#include <functional>

class WorkingList;

// The names of the codes of the working list: for each code a red code line and the name
// below it. Quick mode shows a screenful from the current code; full mode every code.
// A name as the panel shows it: one far longer than any real name (a damaged or hostile file)
// is cut, since laying out an unbroken text costs the square of its length. The text viewers
// show it whole.
constexpr qsizetype kShownNameLength = 4000;
QString ShownName(const QString& name);

class NamesPanel : public QTextEdit {
    Q_OBJECT
  public:
    explicit NamesPanel(QWidget* parent = nullptr);

    // Entries that fit the pane in quick mode: half the text lines of its height.
    int entriesPerScreen() const;

    // Rebuilds the pane. progress (0..100) is called while a full list is added.
    void fill(const WorkingList& list, bool quick, const std::function<void(int)>& progress = {});
    // Brings the first whole-word, case-sensitive occurrence of code to the top of the pane.
    void scrollToCode(const QString& code);
    // Removes the lines of a deleted code's entry, up to the current code's entry or the end.
    void removeEntry(const QString& deleted, const QString& current);
};
