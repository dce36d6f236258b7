// The main window's side of the options dialog and the font command.
#include "mainwindow.h"

void MainWindow::WireOptions() {}
