#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>

class LevelNavigation;
class ListGrid;
class ListSession;
class MarkCommands;
class QAction;
class QKeyEvent;
class Search;

// Every key and mouse command of the working list grid, each reaching its routine by one
// route. It wires the menu's list commands it is given (window-wide, as their shortcuts say)
// and owns the grid's own keys as actions that answer only while the grid has the focus:
// Enter, Backspace, Insert and Esc. What no action can take has one connection each: the
// keypad's +, - and * (the menu's marking commands), the key releases (the panels follow the
// cursor; Ctrl+Up goes to the top level), the presses with modifiers, the click and the double
// click, and the cursor moved by the mouse.
// The grid's keys act on keys sent to the grid only: one sent to another widget while the grid
// has the focus (to a field of a window not active yet) goes to that widget.
class ListCommands : public QObject {
  public:
    // Runs a command so that a failure escaping it is logged.
    using Runner = std::function<void(const std::function<void()>&)>;

    // The menu's commands on the list; each is enabled and wired here.
    struct MenuCommands {
        QAction* nextLevel;
        QAction* previousLevel;
        QAction* topLevel;
        QAction* markAll;
        QAction* unmarkAll;
        QAction* invertMarks;
        QAction* deleteCode;
        QAction* deleteMarked;
        QAction* deleteUnmarked;
        QAction* copyCodes;  // only in the grid: the other panels copy their own text
    };

    ListCommands(ListSession& session, MarkCommands& marks, LevelNavigation& navigation,
                 Search& search, ListGrid& grid, const MenuCommands& menu, Runner run);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onCommand(QAction* action, std::function<void()> routine);
    // An action of the grid alone, on keys.
    QAction* gridKey(const QList<QKeySequence>& keys);
    bool isGridKey(const QKeyEvent& event) const;
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void reapplyMarksAfterClick();
    void copyCodes();

    ListSession& session_;
    MarkCommands& marks_;
    LevelNavigation& navigation_;
    Search& search_;
    ListGrid& grid_;
    Runner run_;
    QList<QAction*> gridKeys_;
};
