#include <gtest/gtest.h>

#include "window.h"

#include <QTableWidget>

TextViewer* Viewer(const MainWindow& form, int index) {
    return form.findChild<TextViewer*>(QString("textViewer%1").arg(index));
}

std::vector<TextViewer*> Viewers(const MainWindow& form) {
    std::vector<TextViewer*> viewers;
    for (int i = 0; Viewer(form, i); ++i) {
        viewers.push_back(Viewer(form, i));
    }
    return viewers;
}

QLabel* StatusPanel(const MainWindow& form, int index) {
    return form.findChild<QLabel*>(QString("statusPanel%1").arg(index));
}

QString Window::hierarchy(int row, int col) const {
    QTableWidgetItem* item = Part<PanelGrid>(*form, "hierarchyGrid")->item(row, col);
    return item ? item->text() : QString();
}

#include "installation.h"

MainWindow& Window::startDemo(const QString& key) {
    InstallDemo(fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    fx.writeFile("Morvel.ini", "[Work]\nBase=" + key.toUtf8() + "\n");
    return start();
}
