/*
 * Looks up the main window's parts by object name for the tests, and starts a window on a demo
 * classifier. The demo data are installed in the fixture's home, and Morvel.ini names key as the
 * base, before start() builds the window.
 */
#include <gtest/gtest.h>

#include "window.h"

TextViewer* Viewer(const MainWindow& form, int index) {
    return form.findChild<TextViewer*>(QString("textViewer%1").arg(index));
}

std::vector<TextViewer*> Viewers(const MainWindow& form) {
    std::vector<TextViewer*> viewers;
    // Stops at the first index that has no viewer, so a gap in the numbering ends the list.
    for (int i = 0; Viewer(form, i); ++i) {
        viewers.push_back(Viewer(form, i));
    }
    return viewers;
}

QLabel* StatusPanel(const MainWindow& form, int index) {
    return form.findChild<QLabel*>(QString("statusPanel%1").arg(index));
}

QString CellText(const PanelGrid& grid, int row, int column) {
    return grid.model()->index(row, column).data().toString();
}

QString Window::hierarchy(int row, int col) const {
    return CellText(*Part<PanelGrid>(*form, "hierarchyGrid"), row, col);
}

#include "installation.h"

MainWindow& Window::startDemo(const QString& key) {
    InstallDemo(fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    fx.writeFile("Morvel.ini", "[Work]\nBase=" + key.toUtf8() + "\n");
    return start();
}
