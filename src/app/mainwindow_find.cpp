// The main window's side of the find panel: its field in the toolbar, its results above the
// panels, its command (Ctrl+K) in the "Выполнить" menu, and its matches brought into the list.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>

#include "findpanel.h"
#include "mainwindow.h"
#include "search.h"
#include "traits.h"

void MainWindow::wireFindPanel() {
    const QStringList details =
        classifierDb_ ? FindDetailFields(*classifierDb_, classifierKey_) : QStringList();
    findPanel_ =
        new FindPanel(databasePath_, classifierKey_, details, traits_->levelNames(), configDir_);
    auto* outer = static_cast<QSplitter*>(centralWidget());
    outer->insertWidget(0, findPanel_);
    outer->setStretchFactor(0, 2);
    outer->setStretchFactor(1, 3);
    findPanel_->field()->setMaximumWidth(fontMetrics().averageCharWidth() * 40);
    toolBar_->insertWidget(exitAction_, findPanel_->field());
    toolBar_->insertSeparator(exitAction_);

    auto* command = new QAction("Найти в классификаторе (коды и слова)", this);
    command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    command->setShortcutContext(Qt::WindowShortcut);
    runMenu_->insertAction(contextSearchAction_, command);
    connect(command, &QAction::triggered, findPanel_, &FindPanel::activate);
    connect(findPanel_, &FindPanel::bringIn, this, [this](const QStringList& codes, bool mark) {
        runCommand([this, codes, mark] { search_->bringCodesIn(codes, mark); });
    });
    connect(findPanel_, &FindPanel::closed, this, [this] { focusListGrid(); });
    connect(findPanel_, &FindPanel::failureToLog, this, &MainWindow::logException);
}
