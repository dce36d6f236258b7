#include "window.h"

#include <QTableWidget>

QString Window::hierarchy(int row, int col) const {
    QTableWidgetItem* item = form->hierarchyGrid_->item(row, col);
    return item ? item->text() : QString();
}

#include "installation.h"

MainWindow& Window::startDemo(const QString& key) {
    InstallDemo(fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    fx.writeFile("Morvel.ini", "[Work]\nBase=" + key.toUtf8() + "\n");
    return start();
}
