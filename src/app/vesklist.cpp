// The main window's side of the working list: panels, level commands, grid key and mouse map.
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <optional>

#include "guards.h"
#include "hierarchy.h"
#include "listgrid.h"
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "veskmain.h"
#include "workinglist.h"

// panel indexes StatusPanels unchecked. Panel 0 carries the code count (see FillNamesPanel and
// TrimNamesPanel). Only panel 2 is repainted at once instead of on the next event-loop pass.
void TVeskForm::setStatusText(int panel, const QString& text) {
    QLabel* label = StatusPanels[size_t(panel)];
    label->setText(text);
    if (panel == 2) {
        label->repaint();  // wait messages must show before the work starts
    }
}

void TVeskForm::setUndoCommandEnabled(bool enabled) {
    MUndo->setEnabled(enabled);
}

bool TVeskForm::undoCommandEnabled() const {
    return MUndo->isEnabled();
}

QWidget* TVeskForm::listGrid() const {
    return RxDBGrid1;
}

void TVeskForm::focusListGrid() {
    RxDBGrid1->setFocus(Qt::OtherFocusReason);
}

void TVeskForm::OpenTopLevel() {
    session_->openTopLevel();
}

// The StringGrid1 cells are rewritten only when show returns true. Level commands, description and
// extra unit are refreshed in either case.
void TVeskForm::ShowHierarchy() {
    const WorkingList& list = *ADOQuery1;
    if (hierarchy_->show(
            {list.currentCode(), list.currentName(), list.currentParent(), list.currentLevel()})) {
        const int rows = StringGrid1->rowCount();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c) {
                QTableWidgetItem* item = StringGrid1->item(r, c);
                // A row added since the last fill has no item yet, and item() returns null for it.
                if (!item) {
                    item = new QTableWidgetItem;
                    StringGrid1->setItem(r, c, item);
                }
                item->setText(hierarchy_->cell(r, c));
            }
        }
    }
    UpdateLevelCommands();
    ShowDescription();
    ShowExtraUnit();
}

// With MaxLevel 4, level 4 disables Next and level 1 disables Prior; with MaxLevel 1 both are
// disabled. When MaxLevel is 0 (see ReadMaxLevel), Next stays enabled at every level.
void TVeskForm::UpdateLevelCommands() {
    const int n = ADOQuery1->currentLevel();
    const bool deeper = n != MaxLevel;
    const bool higher = n != 1;
    for (QAction* a : {MNext, TBNext}) {
        a->setEnabled(deeper);
    }
    for (QAction* a : {MPrior, TBPrior}) {
        a->setEnabled(higher);
    }
}

void TVeskForm::FillNamesPanel() {
    WorkingList& list = *ADOQuery1;
    setStatusText(0, "Кодов: " + QString::number(list.count()));
    {
        // The wait cursor is shown only for the full fill; the quick mode leaves the cursor alone.
        std::optional<WaitCursor> wait;
        if (!session_->namesQuickMode) {
            wait.emplace();
        }
        RepaintSuspended still(RxDBGrid1);
        RichEdit1->fill(list, session_->namesQuickMode, [this](int percent) {
            ProgressBar1->setValue(percent);
            ProgressBar1->repaint();
        });
        if (!session_->namesQuickMode) {
            // After a full fill the list's current row is set to the first one; the quick mode
            // leaves it where it was.
            list.setCurrent(0);
        }
    }
    // The progress bar is reset only after the block, once the repaint guard and the wait cursor
    // have ended.
    ProgressBar1->setValue(0);
}

void TVeskForm::ScrollNamesToCode(const QString& code) {
    RichEdit1->scrollToCode(code);
}

void TVeskForm::MUndoClick() {
    session_->undo();
}

// Each grid signal goes through runCommand, so nothing runs before the session exists and a thrown
// std::exception is logged. Key, button and modifiers are captured by value into the inner lambda.
void TVeskForm::WireCommands() {
    connect(RxDBGrid1, &ListGrid::keyDown, this, [this](int key, Qt::KeyboardModifiers m) {
        runCommand([=, this] { RxDBGrid1KeyDown(key, m); });
    });
    connect(RxDBGrid1, &ListGrid::keyUp, this, [this](int key, Qt::KeyboardModifiers m) {
        runCommand([=, this] { RxDBGrid1KeyUp(key, m); });
    });
    connect(RxDBGrid1, &ListGrid::mouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m) {
                runCommand([=, this] { RxDBGrid1MouseDown(b, m); });
            });
    connect(RxDBGrid1, &ListGrid::cellClick, this,
            [this] { runCommand([this] { RxDBGrid1CellClick(); }); });
    connect(RxDBGrid1, &ListGrid::doubleClick, this,
            [this] { runCommand([this] { RxDBGrid1DblClick(); }); });

    // nav and marks refer to objects owned by navigation_ and marks_. StartUp creates both before
    // calling this, and they must outlive the actions wired here.
    LevelNavigation& nav = *navigation_;
    MarkCommands& marks = *marks_;
    // Each row pairs a menu action with its toolbar twin, and both get the same routine.
    const std::pair<std::array<QAction*, 2>, std::function<void()>> commands[] = {
        {{MNext, TBNext}, [&nav] { nav.next(); }},
        {{MPrior, TBPrior}, [&nav] { nav.previous(); }},
        {{MTop, TBTop}, [&nav] { nav.top(); }},
        {{MASel, TBSelect}, [&marks] { marks.markAll(); }},
        {{MNSel, TBUnselect}, [&marks] { marks.unmarkAll(); }},
        {{MISel, TBReverse}, [&marks] { marks.invert(); }},
        {{MDel, TBDelete}, [&marks] { marks.deleteCurrentCode(); }},
        {{MSDel, TBSelDel}, [&marks] { marks.deleteMarkedCodes(); }},
        {{MUDel, TBUnSelDel}, [&marks] { marks.deleteUnmarkedCodes(); }},
    };
    for (const auto& [actions, routine] : commands) {
        for (QAction* a : actions) {
            onCommand(a, routine);
        }
    }
}

bool TVeskForm::listGridHasFocus() const {
    return RxDBGrid1->hasFocus();
}

// The quick mode rebuilds the whole panel; the full mode only scrolls it to the new current code.
// The code count is refreshed in both cases.
void TVeskForm::TrimNamesPanel(const QString& deletedCode) {
    RichEdit1->removeEntry(deletedCode, ADOQuery1->currentCode());
    if (session_->namesQuickMode) {
        FillNamesPanel();
    } else {
        ScrollNamesToCode(ADOQuery1->currentCode());
    }
    setStatusText(0, "Кодов: " + QString::number(ADOQuery1->count()));
}

// Backspace goes up a level and Enter goes down. The keypad's *, + and - act only with
// KeypadModifier, so the same keys on the main keyboard do nothing here.
void TVeskForm::RxDBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Backspace:
            navigation_->previous();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            navigation_->next();
            break;
        case Qt::Key_Insert:
            marks_->toggleMark(true);
            break;
        case Qt::Key_Delete:
            marks_->deleteCurrentCode();
            break;
        case Qt::Key_Asterisk:
            if (keypad) {
                marks_->invert();
            }
            break;
        case Qt::Key_Plus:
            if (keypad) {
                marks_->markAll();
            }
            break;
        case Qt::Key_Minus:
            if (keypad) {
                marks_->unmarkAll();
            }
            break;
        default:
            break;
    }
}

void TVeskForm::RxDBGrid1KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Down:
            session_->followCurrentCode();
            break;
        case Qt::Key_Up:
            // Only Ctrl alone with Up jumps to the top level; Up with any other modifiers just
            // follows the current code.
            if (modifiers == Qt::ControlModifier) {
                navigation_->top();
            } else {
                session_->followCurrentCode();
            }
            break;
        default:
            break;
    }
}

void TVeskForm::RxDBGrid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // Keypad and other flags are masked out, so the comparisons below test only these four
    // modifiers.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (button == Qt::LeftButton && mods == Qt::ControlModifier) {
        marks_->toggleMark(false);
    } else if (button == Qt::RightButton) {
        if (mods == Qt::ControlModifier) {
            marks_->toggleMark(false);
        } else if (mods == Qt::ShiftModifier) {
            marks_->rangeMark();
        } else {
            navigation_->previous();
        }
    }
    session_->followCurrentCode();
}

// When codes are marked, the current row is saved before restoreMarks and set back afterwards;
// with row 5 current and 3 marks, the list ends on row 5 again.
void TVeskForm::RxDBGrid1CellClick() {
    if (session_->markedCount() != 0) {
        const int row = ADOQuery1->current();
        session_->restoreMarks();
        ADOQuery1->setCurrent(row);
    }
}

void TVeskForm::RxDBGrid1DblClick() {
    navigation_->next();
}
