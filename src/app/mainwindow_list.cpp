// The main window's side of the working list: panels, level commands, grid key and mouse map.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <optional>

#include "guards.h"
#include "hierarchy.h"
#include "listcopy.h"
#include "listgrid.h"
#include "mainwindow.h"
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "panelgrid.h"
#include "prompts.h"
#include "search.h"
#include "searchdialog.h"
#include "textfieldkeys.h"
#include "traits.h"
#include "workinglist.h"

void MainWindow::setStatusText(int panel, const QString& text) {
    statusPanels_[size_t(panel)]->setText(text);
}

// The panels, the status bar and the undo command follow the list session.
void MainWindow::listenToSession() {
    ListSession& s = *session_;
    s.setView(listGrid_);
    // A panel that fails is logged and the others still follow, so marks and counters never
    // go stale.
    auto tolerant = [this](void (MainWindow::*step)()) {
        return [this, step] {
            try {
                (this->*step)();
            } catch (const std::exception& e) {
                logException(QString::fromStdString(e.what()));
            }
        };
    };
    connect(&s, &ListSession::rowsChanged, this, tolerant(&MainWindow::showHierarchy));
    connect(&s, &ListSession::rowsChanged, this, tolerant(&MainWindow::fillNamesPanel));
    connect(&s, &ListSession::currentFollowed, this, tolerant(&MainWindow::followCurrentCode));
    connect(&s, &ListSession::markedCountChanged, this,
            [this](int count) { setStatusText(1, "Выделено: " + QString::number(count)); });
    connect(&s, &ListSession::undoAvailableChanged, undoAction_, &QAction::setEnabled);
    connect(&s, &ListSession::busyChanged, this, [this](const QString& text) {
        setStatusText(2, text);
        statusPanels_[2]->repaint();  // wait messages must show before the work starts
    });
    connect(&s, &ListSession::announced, this,
            [this](const QString& text) { setStatusText(2, text); });
    // Every new value repaints the bar at once; a load of a few hundred steps shows its
    // progress a few times a second instead of a hundred times.
    connect(&s, &ListSession::progressChanged, this,
            [this, shown = QElapsedTimer()](int percent) mutable {
                if (percent == 0 || percent == 100 || !shown.isValid() || shown.elapsed() >= 40) {
                    progressBar_->setValue(percent);
                    progressBar_->repaint();
                    shown.start();
                }
            });
    connect(&s, &ListSession::failed, this, &MainWindow::logException);
}

void MainWindow::followCurrentCode() {
    if (namesQuickMode_) {
        fillNamesPanel();
    } else {
        scrollNamesToCode(workingList_->currentCode());
    }
    showHierarchy();
}

void MainWindow::focusListGrid() {
    listGrid_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::openTopLevel() {
    session_->openTopLevel();
}

void MainWindow::showHierarchy() {
    const WorkingList& list = *workingList_;
    if (hierarchy_->show(
            {list.currentCode(), list.currentName(), list.currentParent(), list.currentLevel()})) {
        const int rows = hierarchyGrid_->rowCount();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c) {
                QTableWidgetItem* item = hierarchyGrid_->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    hierarchyGrid_->setItem(r, c, item);
                }
                item->setText(hierarchy_->cell(r, c));
            }
        }
    }
    updateLevelCommands();
    showDescription();
    showExtraUnit();
}

void MainWindow::updateLevelCommands() {
    const int n = workingList_->currentLevel();
    const bool deeper = n != maxLevel_;
    const bool higher = n != 1;
    nextLevelAction_->setEnabled(deeper);
    previousLevelAction_->setEnabled(higher);
}

void MainWindow::fillNamesPanel() {
    const WorkingList& list = *workingList_;
    setStatusText(0, "Кодов: " + QString::number(list.count()));
    namesPanel_->fill(list, namesQuickMode_);
    // A full pane shows the current code's entry; the current row stays where it is, so the
    // list, the hierarchy and the names agree.
    if (!namesQuickMode_ && list.current() >= 0) {
        namesPanel_->scrollToRow(list.current());
    }
}

void MainWindow::scrollNamesToCode(const QString& code) {
    const int row = workingList_->find(code);
    if (row >= 0) {
        namesPanel_->scrollToRow(row);
    }
}

void MainWindow::undoList() {
    session_->undo();
}

void MainWindow::wireCommands() {
    connect(listGrid_, &ListGrid::keyDown, this, [this](int key, Qt::KeyboardModifiers m) {
        runCommand([=, this] { handleListKeyDown(key, m); });
    });
    connect(listGrid_, &ListGrid::keyUp, this, [this](int key, Qt::KeyboardModifiers m) {
        runCommand([=, this] { handleListKeyUp(key, m); });
    });
    connect(listGrid_, &ListGrid::mouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m) {
                runCommand([=, this] { handleListMouseDown(b, m); });
            });
    connect(listGrid_, &ListGrid::cellClick, this,
            [this] { runCommand([this] { reapplyMarksAfterClick(); }); });
    connect(listGrid_, &ListGrid::doubleClick, this,
            [this] { runCommand([this] { handleListDoubleClick(); }); });
    connect(listGrid_, &ListGrid::currentMoved, this,
            [this] { runCommand([this] { session_->followCurrentCode(); }); });

    LevelNavigation& nav = *navigation_;
    MarkCommands& marks = *marks_;
    const std::pair<QAction*, std::function<void()>> commands[] = {
        {nextLevelAction_, [&nav] { nav.next(); }},
        {previousLevelAction_, [&nav] { nav.previous(); }},
        {topLevelAction_, [&nav] { nav.top(); }},
        {markAllAction_, [&marks] { marks.markAll(); }},
        {unmarkAllAction_, [&marks] { marks.unmarkAll(); }},
        {invertMarksAction_, [&marks] { marks.invert(); }},
        {deleteCodeAction_, [&marks] { marks.deleteCurrentCode(); }},
        {deleteMarkedAction_, [&marks] { marks.deleteMarkedCodes(); }},
        {deleteUnmarkedAction_, [&marks] { marks.deleteUnmarkedCodes(); }},
    };
    for (const auto& [action, routine] : commands) {
        onCommand(action, routine);
    }
    // Only in the list: the names panel and the other panels copy their own selected text.
    copyCodesAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    listGrid_->addAction(copyCodesAction_);
    onCommand(copyCodesAction_, [this] {
        const QString text = CopiedCodesText(*workingList_);
        if (!text.isEmpty()) {
            QGuiApplication::clipboard()->setText(text);
        }
    });
    wireSearch();
    wireFindPanel();
    wireLinks();
    wireCatalogue();
    wireReports();
    wireReportView();
    wireDescend();
    wireTree();
    wireOptions();
    // The list's commands leave the keys of a text field (the find panel's) to the field.
    new TextFieldKeys(
        *this, {findCodeAction_,     findCodePartAction_,   findInNamesAction_,   findBelowAction_,
                findNextAction_,     contextSearchAction_,  searchFoundAction_,   deleteCodeAction_,
                deleteMarkedAction_, deleteUnmarkedAction_, markAllAction_,       unmarkAllAction_,
                invertMarksAction_,  nextLevelAction_,      previousLevelAction_, topLevelAction_,
                markBelowAction_,    unmarkBelowAction_,    outputBelowAction_,   undoAction_,
                copyCodesAction_});
}

void MainWindow::wireSearch() {
    auto ask = [this](const QString& caption, const QString& label, QString& upperCased,
                      QString& typed) {
        SearchDialog dialog(caption, label, this);
        if (prompts_->runDialog(dialog) != QDialog::Accepted) {
            return false;
        }
        upperCased = dialog.upperCasedText();
        typed = dialog.typedText();
        return true;
    };
    search_ = std::make_unique<Search>(*session_, *traits_, ask);
    Search& search = *search_;
    onCommand(findCodeAction_, [&search] { search.findCode(); });
    onCommand(findCodePartAction_, [&search] { search.findCodePart(); });
    onCommand(findInNamesAction_, [&search] { search.findInNames(true); });
    onCommand(findBelowAction_, [&search] { search.findInNames(false); });
    onCommand(findNextAction_, [&search] { search.continueSearch(); });
}

void MainWindow::handleListKeyDown(int key, Qt::KeyboardModifiers modifiers) {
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
        case Qt::Key_Escape:
            search_->stopSearch();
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

void MainWindow::handleListKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Down:
            session_->followCurrentCode();
            break;
        case Qt::Key_Up:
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

void MainWindow::handleListMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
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

void MainWindow::reapplyMarksAfterClick() {
    if (session_->markedCount() != 0) {
        // Re-marking passes through the first row; the clicked rows must not scroll away.
        ListGrid::ScrollHold still(*listGrid_);
        const int row = workingList_->current();
        session_->restoreMarks();
        workingList_->setCurrent(row);
    }
}

void MainWindow::handleListDoubleClick() {
    navigation_->next();
}
