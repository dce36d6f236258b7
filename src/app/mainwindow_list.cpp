// The main window's side of the working list: panels, level commands, the grid's commands.
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <optional>

#include "guards.h"
#include "listcommands.h"
#include "listgrid.h"
#include "mainwindow.h"
#include "namespanel.h"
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
    connect(&s, &ListSession::rowsChanged, this, tolerant(&MainWindow::followPanels));
    connect(&s, &ListSession::rowsChanged, this, tolerant(&MainWindow::fillNamesPanel));
    connect(&s, &ListSession::currentFollowed, this, tolerant(&MainWindow::followCurrentCode));
    connect(&s, &ListSession::currentFollowed, this, tolerant(&MainWindow::followPanels));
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
}

void MainWindow::focusListGrid() {
    listGrid_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::openTopLevel() {
    session_->openTopLevel();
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
    wireSearch();
    listCommands_ = std::make_unique<ListCommands>(
        *session_, *marks_, *navigation_, *search_, *listGrid_,
        ListCommands::MenuCommands{nextLevelAction_, previousLevelAction_, topLevelAction_,
                                   markAllAction_, unmarkAllAction_, invertMarksAction_,
                                   deleteCodeAction_, deleteMarkedAction_, deleteUnmarkedAction_,
                                   copyCodesAction_},
        [this](const std::function<void()>& command) { runCommand(command); });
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
