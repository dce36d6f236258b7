#pragma once

#include <QObject>
#include <functional>

#include "hierarchytree.h"

class ListSession;
class QTreeWidget;
class QTreeWidgetItem;

// The tree panel: the classifier as a tree loaded a level at a time, each node a code. Picking
// a node makes that one code the working list.
class TreePanel : public QObject {
  public:
    TreePanel(QTreeWidget& view, ListSession& session, int maxLevel);

    // Selection changes are ignored while the tree is built or hidden.
    bool busy() const { return busy_; }
    // The first expansion after a build has taken the undo snapshot.
    bool snapshotTaken() const { return snapshotTaken_; }

    // Loads the top level; every node whose code has children gets the placeholder child.
    void buildTree();
    // The panel was hidden: no nodes, selections ignored.
    void clear();

    void nodeExpanded(QTreeWidgetItem* node);
    void nodeCollapsed(QTreeWidgetItem* node);
    void selectionChanged();

  private:
    QList<QTreeWidgetItem*> makeNodes(const std::vector<HierarchyTree::Node>& nodes) const;

    QTreeWidget& view_;
    ListSession& session_;
    HierarchyTree tree_;
    std::function<void(int)> progress_;
    bool busy_ = false;
    bool snapshotTaken_ = false;
};
