// The main window's side of the hierarchy tree panel.
#include <QAction>
#include <QGroupBox>

#include "mainwindow.h"

void MainWindow::WireTree() {}

void MainWindow::SwitchTreePanel() {
    MVT->setChecked(!MVT->isChecked());
    treeGroup_->setVisible(MVT->isChecked());
}
