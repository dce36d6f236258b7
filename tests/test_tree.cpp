/*
 * Checks the tree panel that loads a classifier's hierarchy lazily, one level per query.
 * HierarchyTree reads one level from a table and flags which codes have children. The window's
 * tree panel builds the top level, gives each node that has children a blank placeholder child,
 * and loads the real children only when the node is expanded. Picking or expanding a node makes
 * that code, or its first child, the working list, and the first such change after each build
 * writes the undo snapshot. The helpers read item texts back and drive the tree as a user would.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QProgressBar>
#include <QTreeWidget>

#include "database.h"
#include "hierarchytree.h"
#include "snapshot.h"
#include "treepanel.h"
#include "window.h"

namespace {

using Node = HierarchyTree::Node;

// Takes column 0 of each item in the given order, so a placeholder child reads as an empty string.
QStringList texts(const QList<QTreeWidgetItem*>& items) {
    QStringList out;
    for (const QTreeWidgetItem* item : items) {
        out << item->text(0);
    }
    return out;
}

QStringList childTexts(const QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < node->childCount(); ++i) {
        items << node->child(i);
    }
    return texts(items);
}

QStringList topTexts(const QTreeWidget* tree) {
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        items << tree->topLevelItem(i);
    }
    return texts(items);
}

// Reads the undo file and returns its list codes in stored order, so a test can see what undo
// would restore.
QStringList snapshotCodes(const QString& file) {
    const Snapshot s = ReadSnapshotFile(file);
    return QStringList(s.list.codes.begin(), s.list.codes.end());
}

// The small OKVED (A with A 01 > A 01.1 > three codes of level 4, and A 02; B > B 05; C) with
// the tree switched on.
QTreeWidget& startWithTree(Window& w) {
    // Imports the small OKVED, starts and shows the window, then toggles viewTree on, so the top
    // level is already built when the widget is returned.
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    w.show();
    Command(*w.form, "viewTree")->trigger();
    return *Part<QTreeWidget>(*w.form, "hierarchyTree");
}

// Expands as a user does: the first child is picked once the expanding event is over.
void expand(QTreeWidget& tree, QTreeWidgetItem* node) {
    // The panel picks the first child only after the expanding event has been handled, so without
    // processEvents the checks would still see the old list.
    tree.expandItem(node);
    QCoreApplication::processEvents();
}

QTreeWidgetItem* topNode(QTreeWidget& tree, const QString& code) {
    // Without Qt::MatchRecursive, findItems searches only top-level items in column 0, so this
    // finds A, B or C and returns null for any deeper code.
    QList<QTreeWidgetItem*> found = tree.findItems(code, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

}  // namespace

TEST(HierarchyTree, LoadsOneLevelInCodeOrderAndSkipsQueriesForTheDeepestLevel) {
    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE T (K_O_D TEXT, INTERPRET TEXT, REL_KOD TEXT, NUM_UR INTEGER)");
    db.exec(
        "INSERT INTO T VALUES ('C','c','',1), ('B','b','',1), ('B1','b1','B',2),"
        " ('A','a','',1), ('A2','a2','A',2), ('A1','a1','A',2), ('A11','a11','A1',3)");
    // Depth 3 is the deepest level, so children found at level 3 are never checked for children of
    // their own.
    HierarchyTree tree(db, "T", 3);
    std::vector<int> progress;
    long long before = db.statementCount();
    // Progress is an integer percent after each top-level code: 1*100/3 = 33, 2*100/3 = 66,
    // 3*100/3 = 100.
    EXPECT_EQ(tree.topLevel([&](int p) { progress.push_back(p); }),
              (std::vector<Node>{{"A", true}, {"B", true}, {"C", false}}));
    EXPECT_EQ(db.statementCount() - before, 4);  // the level, then one per code
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));

    before = db.statementCount();
    // One query for the level plus one child check each for A1 and A2 gives 3 statements.
    EXPECT_EQ(tree.children("A", {}), (std::vector<Node>{{"A1", true}, {"A2", false}}));
    EXPECT_EQ(db.statementCount() - before, 3);
    before = db.statementCount();
    EXPECT_EQ(tree.children("A1", {}), (std::vector<Node>{{"A11", false}}));
    EXPECT_EQ(db.statementCount() - before, 1);  // A11 is of the deepest level
    // A code is a bound value, never SQL.
    EXPECT_TRUE(tree.children("x' OR '1'='1", {}).empty());
}

TEST(Tree, SwitchingOnBuildsTheTopLevelAndOffEmptiesIt) {
    Window w;
    QTreeWidget& tree = startWithTree(w);
    MainWindow& f = *w.form;
    TreePanel& panel = *f.treePanel();
    EXPECT_TRUE(Command(f, "viewTree")->isChecked());
    EXPECT_TRUE(Part<QGroupBox>(f, "treeGroup")->isVisible());
    EXPECT_EQ(topTexts(&tree), QStringList({"A", "B", "C"}));
    // The blank child only marks that A can be expanded; C has no children and so gets no
    // placeholder.
    EXPECT_EQ(childTexts(topNode(tree, "A")), QStringList({""}));  // the placeholder
    EXPECT_EQ(topNode(tree, "C")->childCount(), 0);
    EXPECT_FALSE(panel.busy());
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));  // building leaves the list alone
    EXPECT_EQ(w.status(2), "");
    EXPECT_EQ(Part<QProgressBar>(f, "progressBar")->value(), 0);

    expand(tree, topNode(tree, "B"));
    // Expanding B counts as the first change after the build, so the panel records that it has
    // taken its snapshot.
    EXPECT_TRUE(panel.snapshotTaken());
    Command(f, "viewTree")->trigger();
    EXPECT_FALSE(Command(f, "viewTree")->isChecked());
    EXPECT_FALSE(Part<QGroupBox>(f, "treeGroup")->isVisible());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // Switched off, the tree is emptied and the panel reports busy until it is built again.
    EXPECT_TRUE(panel.busy());

    Command(f, "viewTree")->trigger();  // shown again: rebuilt from the top level
    EXPECT_TRUE(Part<QGroupBox>(f, "treeGroup")->isVisible());
    EXPECT_EQ(topTexts(&tree), QStringList({"A", "B", "C"}));
    EXPECT_EQ(childTexts(topNode(tree, "B")), QStringList({""}));
    EXPECT_FALSE(panel.busy());
    // A rebuild clears the snapshot flag, so the next expansion or pick snapshots again.
    EXPECT_FALSE(panel.snapshotTaken());
}

TEST(Tree, ExpandingTwiceKeepsTheLoadedChildrenAndSelectsTheFirst) {
    Window w;
    QTreeWidget& tree = startWithTree(w);
    QTreeWidgetItem* a = topNode(tree, "A");
    expand(tree, a);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_EQ(childTexts(a), QStringList({"A 01", "A 02"}));
    EXPECT_EQ(childTexts(a->child(0)), QStringList({""}));
    EXPECT_EQ(a->child(1)->childCount(), 0);
    EXPECT_EQ(tree.currentItem(), a->child(0));
    EXPECT_EQ(w.codes(), QStringList({"A 01"}));
    EXPECT_EQ(w.hierarchy(1, 1), "A 01");
    EXPECT_EQ(w.status(0), "Кодов: 1");

    tree.collapseItem(a);  // the collapsed node becomes the list
    EXPECT_EQ(tree.currentItem(), a);
    EXPECT_EQ(w.codes(), QStringList({"A"}));

    // The marker survives only if A's children are kept as items; reloading them would create
    // fresh items without it.
    a->child(0)->setData(0, Qt::UserRole, 7);  // survives only if not loaded again
    expand(tree, a);
    EXPECT_EQ(childTexts(a), QStringList({"A 01", "A 02"}));
    EXPECT_EQ(a->child(0)->data(0, Qt::UserRole).toInt(), 7);
    EXPECT_EQ(w.codes(), QStringList({"A 01"}));
}

// A node whose loaded children were just a single child is reloaded on the next expansion, so any
// deeper levels under that child are dropped; A, with two children, keeps its items.
TEST(Tree, ANodeWithOneLoadedChildLoadsItAgain) {
    Window w;
    QTreeWidget& tree = startWithTree(w);
    QTreeWidgetItem* a = topNode(tree, "A");
    expand(tree, a);
    QTreeWidgetItem* a01 = a->child(0);
    expand(tree, a01);
    EXPECT_EQ(childTexts(a01), QStringList({"A 01.1"}));
    expand(tree, a01->child(0));
    EXPECT_EQ(childTexts(a01->child(0)), QStringList({"A 01.11", "A 01.12", "A 01.13"}));
    EXPECT_EQ(a01->child(0)->child(0)->childCount(), 0);  // deepest level: no placeholder
    EXPECT_EQ(w.codes(), QStringList({"A 01.11"}));

    tree.collapseItem(a01);
    expand(tree, a01);
    EXPECT_EQ(childTexts(a01), QStringList({"A 01.1"}));
    EXPECT_EQ(childTexts(a01->child(0)), QStringList({""}));  // its sub-tree went away
    EXPECT_FALSE(a01->child(0)->isExpanded());
    EXPECT_EQ(w.codes(), QStringList({"A 01.1"}));
}

TEST(Tree, TheFirstExpansionAfterABuildTakesTheUndoSnapshot) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    MainWindow& f = w.show();
    w.click(1, Qt::LeftButton, Qt::ControlModifier);  // B marked
    Command(f, "viewTree")->trigger();
    QTreeWidget& tree = *Part<QTreeWidget>(f, "hierarchyTree");
    // The undo file is written only when the first change after a build happens, so it must not
    // exist while the tree is just built.
    const QString undo = w.session().undoFile();
    ASSERT_FALSE(QFile::exists(undo));

    expand(tree, topNode(tree, "A"));
    EXPECT_EQ(snapshotCodes(undo), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(Command(f, "undo")->isEnabled());
    expand(tree, topNode(tree, "B"));  // the list is "B 05" now; no second snapshot
    EXPECT_EQ(w.codes(), QStringList({"B 05"}));
    EXPECT_EQ(snapshotCodes(undo), QStringList({"A", "B", "C"}));

    Command(f, "undo")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    // Undo restores the marks that were saved with the list, not only its codes.
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    EXPECT_FALSE(Command(f, "undo")->isEnabled());

    // Toggling off and on rebuilds the tree, which opens the way for one more snapshot.
    Command(f, "viewTree")->trigger();
    Command(f, "viewTree")->trigger();
    expand(tree, topNode(tree, "B"));  // rebuilt: the first expansion again
    EXPECT_EQ(snapshotCodes(undo), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(Command(f, "undo")->isEnabled());

    // With undo switched off nothing is written and picking leaves the command off.
    Command(f, "undo")->trigger();
    // Removing the file first means that its absence afterwards shows that nothing was written
    // while undo was off.
    QFile::remove(undo);
    w.session().setUndoEnabled(false);
    Command(f, "viewTree")->trigger();
    Command(f, "viewTree")->trigger();
    expand(tree, topNode(tree, "A"));
    EXPECT_FALSE(QFile::exists(undo));
    // The panel still counts its snapshot as taken, even though undo being off means no file is
    // written.
    EXPECT_TRUE(f.treePanel()->snapshotTaken());
    EXPECT_EQ(w.codes(), QStringList({"A 01"}));
    EXPECT_FALSE(Command(f, "undo")->isEnabled());
}

TEST(Tree, PickingANodeMakesThatOneCodeTheWorkingList) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    MainWindow& f = w.show();
    // Ctrl-clicking rows 1 and 2 marks B and C, and undo must bring these marks back later.
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    w.click(2, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(w.status(1), "Выделено: 2");
    Command(f, "viewTree")->trigger();
    QTreeWidget& tree = *Part<QTreeWidget>(f, "hierarchyTree");
    QTreeWidgetItem* c = topNode(tree, "C");
    QCoreApplication::processEvents();  // the panel just shown gets its size
    // Clicking the centre of C's rectangle picks C the way a mouse user would, and that pick
    // replaces the marked list.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(c).center());
    EXPECT_EQ(w.codes(), QStringList({"C"}));
    EXPECT_EQ(w.hierarchy(0, 1), "C");
    EXPECT_EQ(w.status(0), "Кодов: 1");
    EXPECT_EQ(w.status(1), "Выделено: 0");
    // The first pick keeps the list that was on screen for undo.
    EXPECT_TRUE(Command(f, "undo")->isEnabled());
    EXPECT_TRUE(f.treePanel()->snapshotTaken());
    EXPECT_EQ(snapshotCodes(w.session().undoFile()), QStringList({"A", "B", "C"}));
    w.click(0, Qt::LeftButton);  // the marks of the earlier list do not come back
    EXPECT_TRUE(w.marked().isEmpty());

    // Opened from the keyboard, the node's first child is picked all the same.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualItemRect(topNode(tree, "B")).center());
    // Right arrow expands the current node B, and processEvents lets the deferred pick of its
    // first child run.
    QTest::keyClick(&tree, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.currentItem()->text(0), "B 05");
    EXPECT_EQ(w.codes(), QStringList({"B 05"}));
    // The snapshot was taken at the first pick, before the marks were cleared, so undo brings back
    // A, B, C with B and C marked.
    Command(f, "undo")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(w.marked(), QStringList({"B", "C"}));
}
