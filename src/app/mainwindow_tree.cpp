// The main window's side of the hierarchy tree panel.
#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QProgressBar>
#include <QSplitter>
#include <QTreeWidget>

#include "mainwindow.h"
#include "treepanel.h"

void MainWindow::wireTree() {
    // Every new value repaints the bar at once; a load of a few hundred nodes shows its
    // progress a few times a second instead of a hundred times.
    tree_ = std::make_unique<TreePanel>(
        *hierarchyTree_, *session_, maxLevel_,
        [this, shown = QElapsedTimer()](int percent) mutable {
            if (percent == 0 || !shown.isValid() || shown.elapsed() >= 40) {
                progressBar_->setValue(percent);
                shown.start();
            }
        });
    // The names panel takes the room the tree does not need.
    static_cast<QSplitter*>(treeGroup_->parentWidget())->setStretchFactor(1, 1);
    TreePanel* tree = tree_.get();
    // The panel is the connections' context: they end with it, before the widgets go.
    connect(hierarchyTree_, &QTreeWidget::itemExpanded, tree, [this, tree](QTreeWidgetItem* node) {
        runCommand([tree, node] { tree->nodeExpanded(node); });
    });
    connect(hierarchyTree_, &QTreeWidget::itemCollapsed, tree, [this, tree](QTreeWidgetItem* node) {
        runCommand([tree, node] { tree->nodeCollapsed(node); });
    });
    connect(hierarchyTree_, &QTreeWidget::itemSelectionChanged, tree,
            [this, tree] { runCommand([tree] { tree->selectionChanged(); }); });
    // Qt has flipped the tick on the click; the switch flips it itself.
    onCommand(viewTreeAction_, [this] {
        viewTreeAction_->setChecked(!viewTreeAction_->isChecked());
        switchTreePanel();
    });
}

void MainWindow::switchTreePanel() {
    if (viewTreeAction_->isChecked()) {
        viewTreeAction_->setChecked(false);
        setPanelVisible(treeGroup_, false);
        if (tree_) {
            tree_->clear();
        }
    } else {
        if (tree_) {
            tree_->BuildTree();
        }
        viewTreeAction_->setChecked(true);
        treeGroup_->show();
    }
}
