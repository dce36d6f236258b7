// The main window's side of the hierarchy tree panel.
#include <QAction>
#include <QGroupBox>
#include <QSplitter>
#include <QTreeWidget>

#include "mainwindow.h"
#include "treepanel.h"

void MainWindow::wireTree() {
    tree_ = std::make_unique<TreePanel>(*hierarchyTree_, *session_, maxLevel_);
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
            tree_->buildTree();
        }
        viewTreeAction_->setChecked(true);
        treeGroup_->show();
    }
}
