// The report view inside the main window, printing and copying the names panel.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>

#include "cataloguewindow.h"
#include "classifiers.h"
#include "commentdialog.h"
#include "desktopopen.h"
#include "guards.h"
#include "mainwindow.h"
#include "namespanel.h"
#include "printing.h"
#include "prompts.h"
#include "reportview.h"
#include "safefile.h"
#include "textviewer.h"
#include "traits.h"
#include "wordwindow.h"

void MainWindow::wireReportView() {
    // The document takes the panels' place in the central splitter while it is on view.
    reportView_ = new ReportView(listPanel_->parentWidget());
    reportView_->hide();
    connect(reportView_, &ReportView::leaveRequested, this,
            [this] { runCommand([this] { leaveReportView(); }); });

    QMenuBar* bar = menuBar();
    reportReturnAction_ = new QAction("Возврат", this);
    reportToWordAction_ = new QAction("Открыть в редакторе", this);
    reportSaveAction_ = new QAction("Сохранить", this);
    reportPrintAction_ = new QAction("Печать", this);
    for (QAction* a :
         {reportReturnAction_, reportToWordAction_, reportSaveAction_, reportPrintAction_}) {
        bar->insertAction(helpMenu_->menuAction(), a);
        a->setVisible(false);
    }
    onCommand(reportReturnAction_, [this] { leaveReportView(); });
    onCommand(reportToWordAction_, [this] {
        if (!openDocument(reportFileName_)) {
            prompts_->error("Невозможно открыть документ в редакторе\nДокумент: " +
                            QDir::toNativeSeparators(reportFileName_));
        }
    });
    onCommand(reportSaveAction_, [this] { saveReportCopy(); });
    onCommand(printNamesAction_, [this] { printNamesPanel(); });
    onCommand(reportPrintAction_, [this] {
        if (!PrintDocument(*reportView_->copyForPrinting(), QFileInfo(reportFileName_).fileName(),
                           *prompts_, reportView_->pageLayout())) {
            prompts_->error("Ошибка принтера");
        }
    });
    onCommand(copyNamesAction_, [this] { copyNamesPanel(); });

    openDocument = [](const QString& fileName) {
        return OpenWithDesktopProgram(fileName, "application/rtf");
    };
    if (catalogueWindow_) {
        catalogueWindow_->setReportShower([this](const QString& fileName, bool viewersAside) {
            showReport(fileName, viewersAside);
        });
    }
}

bool MainWindow::reportViewShown() const {
    return reportReturnAction_ && reportReturnAction_->isVisible();
}

// The report view takes the place of the toolbar, the panels, the status bar and the menus that
// work on the list; its own menu items stand in their stead.
void MainWindow::showReportLayout(bool report) {
    for (QAction* a :
         {reportReturnAction_, reportToWordAction_, reportSaveAction_, reportPrintAction_}) {
        a->setVisible(report);
    }
    for (QMenu* m : {viewMenu_, runMenu_, listMenu_}) {
        m->menuAction()->setVisible(!report);
    }
    for (QWidget* w : {static_cast<QWidget*>(toolBar_), listPanel_,
                       static_cast<QWidget*>(rightSplitter_), static_cast<QWidget*>(statusBar_)}) {
        w->setVisible(!report);
    }
    reportView_->setVisible(report);
}

void MainWindow::enterReportView() {
    showReportLayout(true);
}

void MainWindow::showReport(const QString& fileName, bool viewersAside) {
    if (!reportViewShown()) {
        enterReportView();
    }
    reportView_->discard();
    reportView_->load(fileName);
    reportView_->setFocus();  // Esc stops a long reading
    reportFileName_ = fileName;
    if (viewersAside) {
        showOpenTextViewers(false);
    }
}

void MainWindow::leaveReportView() {
    showReportLayout(false);
    SendToWordWindow(reportFileName_);
    reportView_->discard();
    namesPanel_->viewport()->update();
    showOpenTextViewers(true);
    focusListGrid();
}

void MainWindow::saveReportCopy() {
    SendToWordWindow(reportFileName_);
    reportView_->discard();
    reportView_->load(reportFileName_);

    Prompts::SaveFileRequest request;
    request.title = "Запись списка на диск";
    request.defaultSuffix = "rtf";
    request.filter = "*.rtf";
    // A full name proposes it: the dialog opens in the document's directory with its name.
    request.directory =
        reportFileName_.isEmpty() ? QFileInfo(databasePath_).absolutePath() : reportFileName_;
    const QString newName = prompts_->saveFileName(request);
    if (newName.isEmpty()) {
        return;
    }
    // Copying a file onto itself would truncate it; that name needs no copy.
    if (!SameFile(reportFileName_, newName)) {
        QString error;
        if (!CopyFileWhole(reportFileName_, newName, &error)) {
            prompts_->error("Отчет записать не удалось:\n" + error);
            return;
        }
    }
    reportFileName_ = newName;
    if (!catalogueDb_) {
        return;
    }
    RegisterReport(
        *catalogueDb_, *prompts_, classifierKey_,
        [this](const QString& message) { logException(message); }, newName, reportRowCount_, this);
}

void MainWindow::printNamesPanel() {
    std::unique_ptr<QTextDocument> doc;
    {
        const WaitCursor wait;  // every name of a long list is read
        doc = namesPanel_->toDocument();
    }
    if (!PrintDocument(*doc, traits_->title(), *prompts_)) {
        prompts_->error("Ошибка принтера");
    }
}

void MainWindow::copyNamesPanel() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(namesPanel_->toPlainText());
}

// Only the level viewer and the first two detail viewers step aside for a report.
void MainWindow::showOpenTextViewers(bool visible) {
    for (size_t i = 0; i < 3; ++i) {
        if (textViewOpen_[i]) {
            textViewers_[i]->setVisible(visible);
        }
    }
}
