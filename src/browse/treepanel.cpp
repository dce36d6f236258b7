#include "treepanel.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeWidget>

#include "guards.h"
#include "listsession.h"
#include "workinglist.h"

namespace {
const QString kBuilding = QStringLiteral("Построение дерева");
}  // namespace

TreePanel::TreePanel(QTreeWidget& view, ListSession& session, int maxLevel)
    : view_(view),
      session_(session),
      tree_(session.list().database(), session.list().table(), maxLevel),
      progress_([&session](int percent) { session.setProgress(percent); }) {
    view_.setIndentation(19);
    view_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_.setSelectionMode(QAbstractItemView::SingleSelection);
    view_.setUniformRowHeights(true);  // one line of code each: no height to ask row by row
}

QList<QTreeWidgetItem*> TreePanel::makeNodes(const std::vector<HierarchyTree::Node>& nodes) const {
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(nodes.size()));
    for (const HierarchyTree::Node& n : nodes) {
        auto* item = new QTreeWidgetItem(QStringList{n.code});
        if (n.hasChildren) {
            item->addChild(new QTreeWidgetItem);  // the placeholder gives the expand button
        }
        items << item;
    }
    return items;
}

void TreePanel::buildTree() {
    busy_ = true;
    {
        WaitCursor wait;
        RepaintSuspended still(&view_);
        auto done = qScopeGuard([this] {
            session_.setBusy(QString());
            progress_(0);
        });
        session_.setBusy(kBuilding);
        const std::vector<HierarchyTree::Node> top = tree_.topLevel(progress_);
        view_.clear();
        view_.addTopLevelItems(makeNodes(top));
    }
    busy_ = false;
    snapshotTaken_ = false;
}

void TreePanel::clear() {
    busy_ = true;
    view_.clear();
}

void TreePanel::nodeExpanded(QTreeWidgetItem* node) {
    if (!snapshotTaken_) {
        session_.saveUndoSnapshot(session_.undoFile());
        snapshotTaken_ = true;
    }
    RepaintSuspended still(&view_);
    if (HierarchyTree::needsLoading(node->childCount())) {
        // Dropping a selected child must not make its neighbour the working list.
        QScopedValueRollback<bool> loading(busy_, true);
        WaitCursor wait;
        auto done = qScopeGuard([this] {
            session_.setBusy(QString());
            progress_(0);
        });
        session_.setBusy(kBuilding);
        const std::vector<HierarchyTree::Node> children = tree_.children(node->text(0), progress_);
        qDeleteAll(node->takeChildren());
        node->addChildren(makeNodes(children));
    }
    // Selected once the event that expanded the node is over: a key press would put its own
    // current item back afterwards.
    QTimer::singleShot(0, this, [this, index = QPersistentModelIndex(view_.indexFromItem(node))] {
        QTreeWidgetItem* expanded = index.isValid() ? view_.itemFromIndex(index) : nullptr;
        if (expanded && expanded->childCount() > 0) {
            view_.setCurrentItem(expanded->child(0));
        }
    });
}

void TreePanel::nodeCollapsed(QTreeWidgetItem* node) {
    view_.setCurrentItem(node);
}

void TreePanel::selectionChanged() {
    const QList<QTreeWidgetItem*> selected = view_.selectedItems();
    if (busy_ || selected.isEmpty()) {
        return;
    }
    const QString code = selected.front()->text(0);
    // The list on screen is what undo brings back, also when no node was expanded first.
    if (!snapshotTaken_) {
        session_.saveUndoSnapshot(session_.undoFile());
        snapshotTaken_ = true;
    }
    if (session_.undoEnabled()) {
        session_.setUndoAvailable(true);
    }
    session_.list().open(tree_.selectionSql(), {code});
    session_.setMarkedCount(0);
    session_.refreshPanels();
}
