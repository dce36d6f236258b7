// The main window's side of the report settings window and report building.
#include <QAction>
#include <QDir>

#include "desktopopen.h"
#include "listsession.h"
#include "mainwindow.h"
#include "prompts.h"
#include "reportsettingswindow.h"
#include "reporttext.h"
#include "traits.h"

void MainWindow::wireReports() {
    // The help callback opens the given topic in the application's help file.
    auto help = [this](const QString& topic) { showHelp(helpPath_, topic); };
    // The catalogue database is passed by get(), so the window gets null when there is none; the
    // other databases and objects go in as references.
    ReportSettingsWindow::Environment env{*classifierDb_,
                                          catalogueDb_.get(),
                                          *session_,
                                          *prompts_,
                                          traits_->reportProfile(),
                                          traits_->title(),
                                          classifierKey_,
                                          QDir(configDir_).filePath("reports"),
                                          help};
    reportWindow_ = new ReportSettingsWindow(std::move(env), this);
    onCommand(buildReportAction_, [this] { openReportSettings(); });
    // openFolder is a member, so the folder command calls whatever it holds at the moment of the
    // click.
    openFolder = [](const QString& dir) { return OpenWithDesktopProgram(dir, "inode/directory"); };
    onCommand(reportFolderAction_, [this] {
        const QString dir = QDir(configDir_).filePath("reports");
        // The folder is created first, so even a first use has a folder to open.
        QDir().mkpath(dir);
        if (!openFolder(dir)) {
            prompts_->error("Папку отчетов открыть не удалось:\n" + QDir::toNativeSeparators(dir));
        }
    });
}

void MainWindow::openReportSettings() {
    try {
        // Unless every code is reported, the list's current state is captured first, keeping undo.
        if (!reportAllCodes_) {
            captureKeepingUndo();
        }
        if (reportViewShown()) {
            leaveReportView();
        }
        reportWindow_->open(reportAllCodes_);
    } catch (const std::exception& e) {
        logException(QString::fromUtf8(e.what()));
        prompts_->error(kReportNotBuilt);
    }
    // This lies outside the try, so the row count is read even after a failure.
    reportRowCount_ = reportWindow_->rowCount();
}
