// The main window's side of the report settings window and report building.
#include "mainwindow.h"

void MainWindow::WireReports() {}
