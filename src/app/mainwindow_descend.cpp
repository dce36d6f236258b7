// The main window's side of the descend-all commands.
#include "mainwindow.h"

void MainWindow::WireDescend() {}
