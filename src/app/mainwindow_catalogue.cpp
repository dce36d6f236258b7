// The main window's side of the catalogue of lists and reports and of the context search
// window: both are created once and shown modally by their commands.
#include <QAction>
#include <QMenu>

#include "cataloguewindow.h"
#include "contextsearchwindow.h"
#include "helpcontext.h"
#include "listsession.h"
#include "mainwindow.h"
#include "workinglist.h"

// Opening either window is no change of the list: the undo command stays disabled when it was.
void MainWindow::captureKeepingUndo() {
    const bool undo = undoAction_->isEnabled();
    session_->capture();
    if (!undo) {
        undoAction_->setEnabled(false);
    }
}

void MainWindow::wireCatalogue() {
    contextSearch_ = std::make_unique<ContextSearchWindow>(
        *session_, classifierIndex_,
        [this](const QString& unmarked, int markedCount, int codeCount, const QString& marked) {
            saveListAs(unmarked, markedCount, codeCount, marked);
        },
        this);
    onCommand(contextSearchAction_, [this] {
        captureKeepingUndo();
        contextSearch_->showModal(true);
    });
    onCommand(searchFoundAction_, [this] {
        captureKeepingUndo();
        contextSearch_->showModal(false);
    });

    if (!catalogueDb_) {
        return;  // the menus that reach the catalogue are hidden
    }
    catalogueWindow_ =
        std::make_unique<CatalogueWindow>(*catalogueDb_, *session_, search_.get(), *prompts_, this);
    onCommand(loadListAction_, [this] {
        captureKeepingUndo();
        catalogueWindow_->open(classifierKey_, true, "Каталог списков");
    });
    catalogueWindow_->setHelp([this] { showHelp(helpPath_, HelpContext(catalogueWindow_.get())); });
    auto* holding = new QAction("Списки, в которых есть текущий код", this);
    holding->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    listMenu_->insertAction(listMenu_->actions().value(1), holding);
    onCommand(holding, [this] {
        const QString code = workingList_->currentCode();
        if (!code.isEmpty()) {
            captureKeepingUndo();
            catalogueWindow_->openHolding(classifierKey_, code);
        }
    });
    onCommand(reportCatalogueAction_,
              [this] { catalogueWindow_->open(classifierKey_, false, "Каталог отчетов"); });
}
