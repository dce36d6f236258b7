#include "listcommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "listcopy.h"
#include "listgrid.h"
#include "listsession.h"
#include "markcommands.h"
#include "navigation.h"
#include "search.h"
#include "workinglist.h"

ListCommands::ListCommands(ListSession& session, MarkCommands& marks, LevelNavigation& navigation,
                           Search& search, ListGrid& grid, const MenuCommands& menu, Runner run)
    : session_(session),
      marks_(marks),
      navigation_(navigation),
      search_(search),
      grid_(grid),
      run_(std::move(run)) {
    const std::pair<QAction*, std::function<void()>> commands[] = {
        {menu.nextLevel, [this] { navigation_.next(); }},
        {menu.previousLevel, [this] { navigation_.previous(); }},
        {menu.topLevel, [this] { navigation_.top(); }},
        {menu.markAll, [this] { marks_.markAll(); }},
        {menu.unmarkAll, [this] { marks_.unmarkAll(); }},
        {menu.invertMarks, [this] { marks_.invert(); }},
        {menu.deleteCode, [this] { marks_.deleteCurrentCode(); }},
        {menu.deleteMarked, [this] { marks_.deleteMarkedCodes(); }},
        {menu.deleteUnmarked, [this] { marks_.deleteUnmarkedCodes(); }},
        {menu.copyCodes, [this] { copyCodes(); }},
    };
    for (const auto& [action, routine] : commands) {
        onCommand(action, routine);
    }
    menu.copyCodes->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid_.addAction(menu.copyCodes);

    // The level moves of the keys refuse with a word where the menu's commands are disabled.
    onCommand(gridKey({Qt::Key_Return, Qt::Key_Enter}), [this] { navigation_.next(); });
    onCommand(gridKey({Qt::Key_Backspace}), [this] { navigation_.previous(); });
    onCommand(gridKey({Qt::Key_Insert}), [this] { marks_.toggleMark(true); });
    onCommand(gridKey({Qt::Key_Escape}), [this] { search_.stopSearch(); });
    qApp->installEventFilter(this);  // keys sent elsewhere are not the grid's
    // The keypad's +, - and * run the menu's marking commands. A shortcut cannot tell them from
    // the main keyboard's on X11 (its key map drops the keypad modifier), so they are taken from
    // the grid's presses.
    connect(&grid_, &ListGrid::keyDown, this, [menu](int key, Qt::KeyboardModifiers modifiers) {
        if (!(modifiers & Qt::KeypadModifier)) {
            return;
        }
        switch (key) {
            case Qt::Key_Plus:
                menu.markAll->trigger();
                break;
            case Qt::Key_Minus:
                menu.unmarkAll->trigger();
                break;
            case Qt::Key_Asterisk:
                menu.invertMarks->trigger();
                break;
            default:
                break;
        }
    });

    connect(&grid_, &ListGrid::keyUp, this, [this](int key, Qt::KeyboardModifiers modifiers) {
        run_([=, this] { keyReleased(key, modifiers); });
    });
    connect(&grid_, &ListGrid::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                run_([=, this] { mousePressed(button, modifiers); });
            });
    connect(&grid_, &ListGrid::cellClick, this,
            [this] { run_([this] { reapplyMarksAfterClick(); }); });
    connect(&grid_, &ListGrid::doubleClick, this, [this] { run_([this] { navigation_.next(); }); });
    connect(&grid_, &ListGrid::currentMoved, this,
            [this] { run_([this] { session_.followCurrentCode(); }); });
}

void ListCommands::onCommand(QAction* action, std::function<void()> routine) {
    action->setEnabled(true);
    connect(action, &QAction::triggered, this,
            [this, routine = std::move(routine)] { run_(routine); });
}

QAction* ListCommands::gridKey(const QList<QKeySequence>& keys) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    grid_.addAction(action);
    gridKeys_ << action;
    return action;
}

// As the shortcut map does, a keypad key matches as itself first, then as the plain key.
bool ListCommands::isGridKey(const QKeyEvent& event) const {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const Qt::Key key = Qt::Key(event.key());
    const QKeySequence pressed(QKeyCombination(modifiers, key));
    const QKeySequence plain(QKeyCombination(modifiers & ~Qt::KeypadModifier, key));
    for (const QAction* action : gridKeys_) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (keys.contains(pressed) || keys.contains(plain)) {
            return true;
        }
    }
    return false;
}

// The shortcut map asks the widget a key is sent to first (ShortcutOverride), on its way up
// to the window; the grid's keys answer the grid's focus alone, so a widget elsewhere claims
// them here.
bool ListCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() ||
        !grid_.hasFocus()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (widget == &grid_ || widget->isAncestorOf(&grid_) || !isGridKey(*key)) {
        return false;
    }
    key->accept();  // the key goes on to the widget; no shortcut runs
    return true;
}

// The cursor keys moved the row on their press; the panels follow at the release.
void ListCommands::keyReleased(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Down:
            session_.followCurrentCode();
            break;
        case Qt::Key_Up:
            if (modifiers == Qt::ControlModifier) {
                navigation_.top();
            } else {
                session_.followCurrentCode();
            }
            break;
        default:
            break;
    }
}

// The grid has made the pressed row current.
void ListCommands::mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (button == Qt::LeftButton && mods == Qt::ControlModifier) {
        marks_.toggleMark(false);
    } else if (button == Qt::RightButton) {
        if (mods == Qt::ControlModifier) {
            marks_.toggleMark(false);
        } else if (mods == Qt::ShiftModifier) {
            marks_.rangeMark();
        } else {
            navigation_.previous();
        }
    }
    session_.followCurrentCode();
}

void ListCommands::reapplyMarksAfterClick() {
    if (session_.markedCount() != 0) {
        // Re-marking passes through the first row; the clicked rows must not scroll away.
        ListGrid::ScrollHold still(grid_);
        WorkingList& list = session_.list();
        const int row = list.current();
        session_.reapplyMarks();
        list.setCurrent(row);
    }
}

void ListCommands::copyCodes() {
    const QString text = CopiedCodesText(session_.list());
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}
