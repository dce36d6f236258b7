// The help commands and the about box.
#include <QDesktopServices>
#include <QUrl>

#include "mainwindow.h"

void MainWindow::WireHelp() {}

void MainWindow::ShowHelp(const QString& helpFile, int topic) {
    QUrl url = QUrl::fromLocalFile(helpFile);
    if (topic > 0) {
        url.setFragment("topic" + QString::number(topic));
    }
    QDesktopServices::openUrl(url);
}
