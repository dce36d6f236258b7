#include "window.h"

#include <QTableWidget>

QString Window::hierarchy(int row, int col) const {
    QTableWidgetItem* item = form->StringGrid1->item(row, col);
    return item ? item->text() : QString();
}
