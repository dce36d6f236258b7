#pragma once

#include <QPlainTextEdit>
#include <functional>

class WorkingList;

// The names of the codes of the working list: for each code a red code line and the name
// below it. Quick mode shows a screenful from the current code; full mode every code. A plain
// text pane lays out only what is on screen, so a full list of a million entries stays cheap
// to scroll, and entry i of the pane is always its blocks 2i and 2i + 1.
// A name as the panel shows it: one far longer than any real name (a damaged or hostile file)
// is cut, since laying out an unbroken text costs the square of its length. The text viewers
// show it whole.
constexpr qsizetype kShownNameLength = 4000;
QString ShownName(const QString& name);

class NamesPanel : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit NamesPanel(QWidget* parent = nullptr);

    // Entries that fit the pane in quick mode: half the text lines of its height.
    int entriesPerScreen() const;

    // Rebuilds the pane. progress (0..100) is called while a full list is added.
    void fill(const WorkingList& list, bool quick, const std::function<void(int)>& progress = {});
    // Brings the entry of the list's row to the top of the pane, as far as the pane can
    // scroll; when the pane has no entry for it, the first whole-word, case-sensitive
    // occurrence of code.
    void scrollToRow(int row, const QString& code);
    // Removes the lines of a deleted code's entry, up to the current code's entry or the end.
    void removeEntry(const QString& deleted, const QString& current);

  private:
    void scrollToBlock(int block);

    int first_ = 0;  // the list's row of the first entry
};
