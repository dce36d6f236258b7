#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <functional>

#include "classifiers.h"
#include "database.h"
#include "namespanel.h"
#include "textviewer.h"
#include "window.h"

namespace {

// The application font for one test; the window must be created while it is set.
class AppFont {
  public:
    explicit AppFont(int pixelSize) : saved_(QApplication::font()) {
        if (pixelSize > 0) {
            QFont f = saved_;
            f.setPixelSize(pixelSize);
            QApplication::setFont(f);
        }
    }
    ~AppFont() { QApplication::setFont(saved_); }
    AppFont(const AppFont&) = delete;
    AppFont& operator=(const AppFont&) = delete;

  private:
    QFont saved_;
};

constexpr int kDefaultFont = 0;
constexpr int kLargeFont = 20;

long long queries(Window& w) {
    return w.form->classifierDatabase()->statementCount();
}

void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void drag(QWidget* target, QPoint from, QPoint to) {
    send(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(target, QEvent::MouseMove, to, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QPoint cellCenter(const PanelGrid* grid, int row, int column) {
    const int x = column == grid->model()->columnCount() - 1
                      ? grid->columnViewportPosition(column) + 40  // the last column is huge
                      : grid->columnViewportPosition(column) + grid->columnWidth(column) / 2;
    return {x, grid->rowViewportPosition(row) + grid->rowHeight(row) / 2};
}

QPoint rightBorder(const PanelGrid* grid, int row, int column) {
    return {grid->columnViewportPosition(column) + grid->columnWidth(column),
            cellCenter(grid, row, column).y()};
}

// Width a grid like this one, in its font, asks for to show text whole in column.
int neededWidth(const PanelGrid* grid, int column, const QString& text) {
    QStandardItemModel cells(1, column + 1);
    cells.setItem(0, column, new QStandardItem(text));
    PanelGrid probe;
    probe.setFont(grid->font());
    probe.setModel(&cells);
    return static_cast<QAbstractItemView&>(probe).sizeHintForColumn(column);
}

QStringList allCodes(Window& w) {
    Statement q(*w.form->classifierDatabase(), "SELECT K_O_D FROM " + w.form->classifierKey());
    QStringList codes;
    while (q.next()) {
        codes << q.text(0);
    }
    return codes;
}

bool anyViewerOpen(const MainWindow& f) {
    for (TextViewer* v : Viewers(f)) {
        if (v->isVisible()) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Clicks, the wheel and programmatic scrolls leave both grids where they are: the wide last
// column is never scrolled into view.
TEST(PanelGrids, NeverScroll) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    Command(f, "viewDescription")->trigger();
    PanelGrid* hierarchy = Part<PanelGrid>(f, "hierarchyGrid");
    PanelGrid* description = Part<PanelGrid>(f, "descriptionGrid");
    const std::pair<const char*, std::function<void()>> attempts[] = {
        {"click on a name",
         [&] {
             QTest::mouseClick(hierarchy->viewport(), Qt::LeftButton, {},
                               cellCenter(hierarchy, 0, 2));
         }},
        {"click on a code",
         [&] {
             QTest::mouseClick(hierarchy->viewport(), Qt::LeftButton, {},
                               cellCenter(hierarchy, 1, 1));
         }},
        {"click on a description text",
         [&] {
             QTest::mouseClick(description->viewport(), Qt::LeftButton, {},
                               cellCenter(description, 1, 1));
         }},
        {"wheel",
         [&] {
             for (PanelGrid* grid : {hierarchy, description}) {
                 const QPoint at = cellCenter(grid, 0, 2 % grid->model()->columnCount());
                 QWheelEvent down(at, grid->viewport()->mapToGlobal(at), {}, {0, -240},
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(grid->viewport(), &down);
                 QWheelEvent sideways(at, grid->viewport()->mapToGlobal(at), {}, {-240, 0},
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(grid->viewport(), &sideways);
             }
         }},
        {"scroll to the last cell",
         [&] {
             hierarchy->scrollTo(hierarchy->model()->index(hierarchy->model()->rowCount() - 1, 2));
             description->scrollTo(description->model()->index(1, 1));
         }},
    };
    for (const auto& [name, attempt] : attempts) {
        attempt();
        for (PanelGrid* grid : {hierarchy, description}) {
            EXPECT_EQ(grid->horizontalScrollBar()->value(), 0) << name;
            EXPECT_EQ(grid->verticalScrollBar()->value(), 0) << name;
            EXPECT_EQ(grid->columnViewportPosition(0), 0) << name;
            EXPECT_EQ(grid->rowViewportPosition(0), 0) << name;
        }
    }
    EXPECT_EQ(w.hierarchy(0, 1), w.list().currentCode());
}

// With the header strip hidden, a column border is dragged in the cells; the press on a
// border opens no text window.
TEST(PanelGrids, ColumnBordersAreDraggedInTheCells) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    Command(f, "viewDescription")->trigger();
    const struct {
        PanelGrid* grid;
        int column;
        int by;
    } borders[] = {
        {Part<PanelGrid>(f, "hierarchyGrid"), 0, 30},
        {Part<PanelGrid>(f, "hierarchyGrid"), 1, 45},
        {Part<PanelGrid>(f, "hierarchyGrid"), 1, -20},
        {Part<PanelGrid>(f, "descriptionGrid"), 0, 25},
    };
    for (const auto& [grid, column, by] : borders) {
        const int before = grid->columnWidth(column);
        const QPoint border = rightBorder(grid, 0, column);
        send(grid->viewport(), QEvent::MouseMove, border, Qt::NoButton);
        EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::SplitHCursor) << column;
        drag(grid->viewport(), border, border + QPoint(by, 0));
        EXPECT_EQ(grid->columnWidth(column), before + by) << column;
        EXPECT_FALSE(anyViewerOpen(f));
    }
    // A click on an empty row (below the current level) opens nothing.
    QTest::mouseClick(Part<PanelGrid>(f, "hierarchyGrid")->viewport(), Qt::LeftButton, {},
                      cellCenter(Part<PanelGrid>(f, "hierarchyGrid"), 3, 2));
    EXPECT_FALSE(anyViewerOpen(f));
    // Inside a cell the pointer is an arrow and a click still opens the text.
    const QPoint inside = cellCenter(Part<PanelGrid>(f, "hierarchyGrid"), 0, 2);
    send(Part<PanelGrid>(f, "hierarchyGrid")->viewport(), QEvent::MouseMove, inside, Qt::NoButton);
    EXPECT_NE(Part<PanelGrid>(f, "hierarchyGrid")->viewport()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseClick(Part<PanelGrid>(f, "hierarchyGrid")->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_TRUE(Viewer(f, int(0))->isVisible());
    EXPECT_EQ(Part<PanelGrid>(f, "hierarchyGrid")->columnViewportPosition(0), 0);
}

// Level names, every code of the classifier and the description labels show whole in the
// font in use; the classifier's widths stay as minimums.
TEST(PanelGrids, ColumnsFitTheFont) {
    for (int pixels : {kDefaultFont, kLargeFont}) {
        for (const char* key : {"OK_P", "OKP", "OKPD", "TNVDR", "OKOF"}) {
            SCOPED_TRACE(std::string(key) + " font " + std::to_string(pixels));
            AppFont font(pixels);
            Window w;
            MainWindow& f = w.startDemo(key);
            w.show();
            const ClassifierDescriptor& d = Classifier(f.classifierIndex());
            PanelGrid* hierarchy = Part<PanelGrid>(f, "hierarchyGrid");
            PanelGrid* description = Part<PanelGrid>(f, "descriptionGrid");
            const int levelColumn = hierarchy->columnWidth(0);
            const int codeColumn = hierarchy->columnWidth(1);
            const int labelColumn = description->columnWidth(0);
            EXPECT_GE(levelColumn, d.hierarchyCol0);
            EXPECT_GE(codeColumn, d.hierarchyCol1);
            EXPECT_GE(labelColumn, d.descriptionCol0);
            for (const QString& name : d.levelNames) {
                EXPECT_LE(neededWidth(hierarchy, 0, name), levelColumn) << name.toStdString();
            }
            for (const QString& code : allCodes(w)) {
                EXPECT_LE(neededWidth(hierarchy, 1, code), codeColumn) << code.toStdString();
            }
            for (const DetailRow& row : d.detailRows) {
                EXPECT_LE(neededWidth(description, 0, row.label), labelColumn)
                    << row.label.toStdString();
            }
        }
    }
}

// Each grid is exactly as high as the rows it shows, and its rows are as high as the font
// asks for: one- and two-level hierarchies have no empty band, and the description of OK_P
// and OK_D shows one row, the one the view item picks.
TEST(PanelGrids, HeightsFollowTheRows) {
    for (int pixels : {kDefaultFont, kLargeFont}) {
        for (const char* key : {"OK_P", "OK_D", "OKONX", "MORVEL", "OKP", "OKPD"}) {
            SCOPED_TRACE(std::string(key) + " font " + std::to_string(pixels));
            AppFont font(pixels);
            Window w;
            MainWindow& f = w.startDemo(key);
            w.show();
            const bool oneRow = DescriptionShowsOneRow(f.classifierIndex());
            PanelGrid* hierarchy = Part<PanelGrid>(f, "hierarchyGrid");
            PanelGrid* description = Part<PanelGrid>(f, "descriptionGrid");
            const int row = hierarchy->rowHeight(0);
            EXPECT_GT(row, hierarchy->fontMetrics().height() + 4);
            EXPECT_EQ(hierarchy->viewport()->height(), hierarchy->model()->rowCount() * row);
            Command(f, "viewDescription")->trigger();  // on
            QApplication::processEvents();
            ASSERT_TRUE(description->isVisible());
            EXPECT_EQ(description->rowHeight(0), row);
            const int shown = oneRow ? 1 : description->model()->rowCount();
            EXPECT_EQ(description->viewport()->height(), shown * row);
            EXPECT_EQ(description->rowViewportPosition(0), 0);
            EXPECT_EQ(hierarchy->viewport()->height(), hierarchy->model()->rowCount() * row);
            if (oneRow) {
                Command(f, "viewDescription")->trigger();  // off: the other row alone
                QApplication::processEvents();
                ASSERT_TRUE(description->isVisible());
                EXPECT_EQ(description->rowHeight(0), 0);
                EXPECT_EQ(description->rowViewportPosition(1), 0);
                EXPECT_EQ(description->viewport()->height(), description->rowHeight(1));
            }
        }
    }
}

// However the user moves the current row, the panels follow it exactly once: the press on
// the row indicator too, and a key move only on its release.
TEST(ListGridFollow, EveryMoveIsFollowedOnce) {
    Window w;
    MainWindow& f = w.startDemo("OK_P");
    w.show();
    Command(f, "viewDescription")
        ->trigger();  // the description then costs two look-ups per refresh
    QHeaderView* indicator = Part<ListGrid>(f, "listGrid")->verticalHeader();
    auto pressIndicator = [&](int row) {
        const QPoint at(indicator->width() / 2,
                        indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2);
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, at);
    };
    auto dragOverRows = [&](int from, int to) {
        QWidget* rows = Part<ListGrid>(f, "listGrid")->viewport();
        QTest::mousePress(rows, Qt::LeftButton, {}, w.rowCenter(from));
        send(rows, QEvent::MouseMove, w.rowCenter(to), Qt::LeftButton);
        QTest::mouseRelease(rows, Qt::LeftButton, {}, w.rowCenter(to));
    };
    const struct {
        const char* name;
        int row;
        int follows;
        std::function<void()> move;
    } moves[] = {
        {"indicator press", 4, 1, [&] { pressIndicator(4); }},
        {"key Down", 5, 1, [&] { w.key(Qt::Key_Down); }},
        {"indicator press upwards", 1, 1, [&] { pressIndicator(1); }},
        {"row click", 7, 1, [&] { w.click(7, Qt::LeftButton); }},
        {"key Up", 6, 1, [&] { w.key(Qt::Key_Up); }},
        {"key End", 11, 1, [&] { w.key(Qt::Key_End); }},
        {"drag over the rows: the press, then the row let go", 9, 2, [&] { dragOverRows(3, 9); }},
    };
    for (const auto& [name, row, follows, move] : moves) {
        const long long before = queries(w);
        move();
        EXPECT_EQ(w.list().current(), row) << name;
        EXPECT_EQ(w.hierarchy(0, 1).toStdString(), w.list().code(row).toStdString()) << name;
        EXPECT_EQ(queries(w), before + 2 * follows) << name;
    }
}

// A click in a long list with marks re-marks the rows without scrolling the grid, not even
// to the top and back.
TEST(ListGridFollow, ClicksKeepTheScrollPositionOfAMarkedList) {
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    for (int i = 0; i < 300; ++i) {
        csv += QString("K%1,Код %1,,1\r\n").arg(i, 3, 10, QChar('0')).toUtf8();
    }
    Window w;
    w.fx.import("OKVED", csv);
    w.start();
    w.show();
    ListGrid* grid = Part<ListGrid>(*w.form, "listGrid");
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(bar->maximum() / 2);
    const int top = grid->rowAt(0);
    const int middle = grid->rowAt(grid->viewport()->height() / 2);
    ASSERT_GT(middle, top + 3);
    const struct {
        const char* name;
        int row;
        Qt::KeyboardModifiers modifiers;
        QStringList marked;
    } clicks[] = {
        {"mark", middle, Qt::ControlModifier, {w.list().code(middle)}},
        {"plain click", middle + 2, {}, {w.list().code(middle)}},
        {"second mark",
         top + 1,
         Qt::ControlModifier,
         {w.list().code(top + 1), w.list().code(middle)}},
        {"plain click near the top", top + 2, {}, {w.list().code(top + 1), w.list().code(middle)}},
    };
    for (const auto& [name, row, modifiers, marked] : clicks) {
        const int value = bar->value();
        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
        w.click(row, Qt::LeftButton, modifiers);
        EXPECT_EQ(scrolled.count(), 0) << name;
        EXPECT_EQ(bar->value(), value) << name;
        EXPECT_EQ(w.list().current(), row) << name;
        EXPECT_EQ(w.marked(), marked) << name;
    }
}

// The status panels hold the largest counts and the longest wait message whole.
TEST(StatusPanels, HoldTheirLongestTexts) {
    for (int pixels : {kDefaultFont, kLargeFont}) {
        SCOPED_TRACE("font " + std::to_string(pixels));
        AppFont font(pixels);
        Window w;
        MainWindow& f = w.startDemo("OKVED");
        w.show();
        const std::pair<int, const char*> texts[] = {
            {0, "Кодов: 999999"},
            {0, "Кодов: 50000"},
            {1, "Выделено: 999999"},
            {2, "Сохранение списка. Ждите..."},
            {2, "Формируется список. Ждите..."},
        };
        for (const auto& [panel, text] : texts) {
            QLabel* label = StatusPanel(f, int(size_t(panel)));
            label->setText(QString::fromUtf8(text));
            EXPECT_GE(label->width(), label->sizeHint().width()) << text;
            EXPECT_TRUE(label->isVisible()) << text;
        }
    }
}

// Filling the full names panel (turning it on, an undo, a start) leaves the current row where it
// was: the list, the hierarchy and the names panel show the same code.
TEST(NamesPanel, AFullFillKeepsTheCurrentRow) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    w.form->setNamesQuickMode(false);
    w.click(3, Qt::LeftButton);
    const QString code = w.list().currentCode();
    w.key(Qt::Key_Delete);
    Command(f, "undo")->trigger();  // the list as it was, the deleted code current again
    EXPECT_EQ(w.list().currentCode(), code);
    EXPECT_EQ(w.hierarchy(0, 1), code);
    f.fillNamesPanel();
    EXPECT_EQ(w.list().currentCode(), code);
    EXPECT_EQ(Part<NamesPanel>(f, "namesPanel")->topRow(), w.list().current());
}

// Entries of the names panel are chosen with the mouse, Shift extending the choice, and copied
// with Ctrl+C as the pane shows them.
TEST(NamesPanel, ChosenEntriesAreCopied) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    NamesPanel& names = *Part<NamesPanel>(f, "namesPanel");
    const int entry = 2 * names.fontMetrics().height();
    QWidget* pane = names.viewport();
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(20, 4 + entry / 4));
    QTest::mouseClick(pane, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 4 + entry + entry / 4));
    QGuiApplication::clipboard()->setText("before");
    names.setFocus();
    QTest::keyClick(&names, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = names.toPlainText().split('\n');
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.mid(0, 4).join('\n'));
}

// A panel hidden while it has the focus gives it back to the list, whose keys then work at once
// (Insert marks the current code).
TEST(PanelSwitches, AHiddenPanelGivesTheFocusBackToTheList) {
    struct Case {
        const char* command;
        const char* part;
    };
    for (const Case& c : {Case{"viewTree", "hierarchyTree"}, Case{"viewNames", "namesPanel"}}) {
        Window w;
        w.fx.import("OKVED", kSmallOkved);
        w.start();
        MainWindow& f = w.show();
        if (!Command(f, c.command)->isChecked()) {
            Command(f, c.command)->trigger();
        }
        QWidget* panel = Part<QWidget>(f, c.part);
        panel->setFocus();
        ASSERT_TRUE(panel->hasFocus()) << c.part;
        Command(f, c.command)->trigger();
        EXPECT_FALSE(panel->isVisible()) << c.part;
        EXPECT_TRUE(Part<ListGrid>(f, "listGrid")->hasFocus()) << c.part;
        w.key(Qt::Key_Insert);
        EXPECT_EQ(w.marked(), QStringList({"A"})) << c.part;
    }
}

// Screen readers see the names panel as a list of its entries on screen, each named by its code
// and name: the current code's entry is the focused one, a chosen entry is selected.
TEST(NamesPanel, ScreenReadersReadTheEntriesOnScreen) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    // Every code of the classifier: more entries than the pane shows.
    QStringList all;
    Statement codes(*f.classifierDatabase(), "SELECT K_O_D FROM OKVED");
    while (codes.next()) {
        all << codes.text(0);
    }
    w.showCodes(all);
    w.form->setNamesQuickMode(false);
    f.fillNamesPanel();
    w.key(Qt::Key_Home);
    w.key(Qt::Key_Down);
    ASSERT_EQ(w.list().current(), 1);
    NamesPanel& names = *Part<NamesPanel>(f, "namesPanel");
    names.verticalScrollBar()->setValue(0);  // the current code's entry second
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&names);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    const int count = list->childCount();
    ASSERT_GE(count, 3);
    ASSERT_LT(count, names.entryCount());  // the entries on screen only
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(i);
    }
    const QStringList expected = w.list().names(rows);
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* item = list->child(i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), w.list().code(i) + ' ' + expected[i]);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        const QPoint center = item->rect().center();
        EXPECT_EQ(list->childAt(center.x(), center.y()), item) << i;
        EXPECT_EQ(item->state().focused, i == 1) << i;
        EXPECT_FALSE(item->state().selected) << i;
    }
    EXPECT_EQ(list->focusChild(), list->child(1));
    // A click chooses the first entry; scrolled away, it is no longer offered.
    const QPoint first = names.viewport()->mapFromGlobal(list->child(0)->rect().center());
    QTest::mouseClick(names.viewport(), Qt::LeftButton, {}, first);
    EXPECT_TRUE(list->child(0)->state().selected);
    names.verticalScrollBar()->setValue(1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), w.list().code(1) + ' ' + expected[1]);
    EXPECT_EQ(list->focusChild(), list->child(0));
}
