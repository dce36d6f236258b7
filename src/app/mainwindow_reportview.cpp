// The report view inside the main window, printing and copying the names panel.
#include "mainwindow.h"
#include "textviewer.h"

void MainWindow::WireReportView() {}

bool MainWindow::reportViewShown() const {
    return false;
}

void MainWindow::leaveReportView() {}

// Only the level viewer and the first two detail viewers step aside for a report.
void MainWindow::ShowOpenTextViewers(bool visible) {
    for (size_t i = 0; i < 3; ++i) {
        if (TextViewOpen[i]) {
            textViewers_[i]->setVisible(visible);
        }
    }
}
