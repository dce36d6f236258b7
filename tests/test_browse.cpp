#include <gtest/gtest.h>

#include <QAction>
#include <QFile>

#include "codelist.h"
#include "database.h"
#include "hierarchy.h"
#include "installation.h"
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "textviewer.h"
#include "window.h"

namespace {

void moveTo(Window& w, const QString& code) {
    ASSERT_TRUE(w.list().locate(code)) << code.toStdString();
    w.session().followCurrentCode();
}

long long queries(Window& w) {
    return w.form->classifierDatabase()->statementCount();
}

QString description(Window& w, int row) {
    return CellText(*Part<PanelGrid>(*w.form, "descriptionGrid"), row, 1);
}

}  // namespace

TEST(Hierarchy, SiblingMovesRunNoQueryAndSkippedLevelsAreEmptied) {
    Window w;
    w.startDemo("OKOF");
    w.show();
    // A level-5 code whose parent is of level 3, reached from another branch.
    w.showCodes({"11 4511010", "11 4521000", "11 4521010", "12 4521010"});
    moveTo(w, "12 4521010");
    EXPECT_EQ(w.hierarchy(3, 1), "12 4521000");
    moveTo(w, "11 4521000");
    EXPECT_EQ(w.hierarchy(0, 1), "10 0000000");
    EXPECT_EQ(w.hierarchy(1, 1), "11 0000000");
    EXPECT_EQ(w.hierarchy(2, 1), "11 4500000");
    EXPECT_EQ(w.hierarchy(3, 0), "");  // the skipped level, its name included
    EXPECT_EQ(w.hierarchy(3, 1), "");
    EXPECT_EQ(w.hierarchy(4, 1), "11 4521000");
    const long long before = queries(w);
    moveTo(w, "11 4521010");  // a sibling
    EXPECT_EQ(queries(w), before);
    EXPECT_EQ(w.hierarchy(4, 1), "11 4521010");
    EXPECT_EQ(w.hierarchy(4, 2), "Коровник");
    moveTo(w, "11 4511010");  // the regular chain comes back with its level name
    EXPECT_EQ(w.hierarchy(3, 0), "Подкласс");
    EXPECT_EQ(w.hierarchy(3, 1), "11 4510000");
}

// From "10 0000000" three levels down, then on to the next code: a level-5 code whose parent
// is of level 3 shows no level 4, although the code before it showed one.
TEST(Hierarchy, ALevelSkippedAfterASiblingWithThatLevelIsEmpty) {
    Window w;
    w.startDemo("OKOF");
    w.show();
    moveTo(w, "10 0000000");
    for (int i = 0; i < 3; ++i) {
        w.key(Qt::Key_Return);
    }
    EXPECT_EQ(w.hierarchy(3, 1), "11 4510000");
    w.key(Qt::Key_Down);
    ASSERT_EQ(w.list().currentCode(), "11 4521000");
    EXPECT_EQ(w.hierarchy(2, 1), "11 4500000");
    EXPECT_EQ(w.hierarchy(3, 0), "");
    EXPECT_EQ(w.hierarchy(3, 1), "");
    EXPECT_EQ(w.hierarchy(3, 2), "");
    EXPECT_EQ(w.hierarchy(4, 1), "11 4521000");
}

// Whatever code was shown before, the rows are those of the code shown on its own: every move
// between two codes of the demo ОКОФ (skipped levels, other branches, up and down).
TEST(Hierarchy, TheRowsAfterAnyMoveAreTheCodesAncestors) {
    Fixture fx;
    InstallDemo(fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    Database db(fx.path("data/OKOF.db"), Database::Mode::ReadOnly);
    std::vector<Hierarchy::Current> codes;
    Statement all(db, "SELECT K_O_D, INTERPRET, REL_KOD, NUM_UR FROM OKOF ORDER BY K_O_D");
    while (all.next()) {
        codes.push_back({all.text(0), all.text(1), all.text(2), int(all.integer(3))});
    }
    ASSERT_GT(codes.size(), 10u);
    const QStringList levels{"L1", "L2", "L3", "L4", "L5"};
    for (const Hierarchy::Current& from : codes) {
        for (const Hierarchy::Current& to : codes) {
            Hierarchy moved(db, "OKOF", levels);
            moved.show(from);
            moved.show(to);
            Hierarchy alone(db, "OKOF", levels);
            alone.show(to);
            for (int r = 0; r < Hierarchy::kRows; ++r) {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(moved.cell(r, c), alone.cell(r, c))
                        << from.code.toStdString() << " -> " << to.code.toStdString() << " row "
                        << r << " column " << c;
                }
            }
        }
    }
}

TEST(Hierarchy, MissingAncestorsLeaveEmptyRows) {
    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE T (K_O_D TEXT, INTERPRET TEXT, REL_KOD TEXT, NUM_UR INTEGER)");
    db.exec("INSERT INTO T VALUES ('A','a','',1), ('A1','a1','A',2)");
    Hierarchy h(db, "T", {"L1", "L2", "L3", "L4"});
    h.show({"X", "x", "GONE", 3});
    EXPECT_EQ(h.cell(2, 1), "X");
    EXPECT_EQ(h.cell(1, 1), "");
    EXPECT_EQ(h.cell(0, 1), "");
    h.show({"A", "a", "", 1});
    EXPECT_EQ(h.cell(1, 0), "");  // rows below a level-1 code are empty, level names too
    EXPECT_EQ(h.cell(0, 0), "L1");
}

TEST(Hierarchy, NineLevelsAndOneLevelClassifiers) {
    Window w;
    MainWindow& f = w.startDemo("OKPD");
    w.show();
    EXPECT_EQ(f.maxLevel(), 9);
    w.showCodes({"01.11.11.111"});
    w.session().refreshPanels();
    for (int r = 0; r < 9; ++r) {
        EXPECT_FALSE(w.hierarchy(r, 1).isEmpty()) << r;
    }
    EXPECT_FALSE(Command(f, "nextLevel")->isEnabled());
    EXPECT_TRUE(Command(f, "previousLevel")->isEnabled());

    Window p;
    p.startDemo("OK_P");
    p.show();
    EXPECT_EQ(Part<PanelGrid>(*p.form, "hierarchyGrid")->model()->rowCount(), 1);
    const long long before = queries(p);
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.hierarchy(0, 1), p.list().currentCode());
    EXPECT_EQ(queries(p), before);
    Command(*p.form, "viewDescription")
        ->trigger();  // the description panel shows the look-ups: two queries a move
    const long long shown = queries(p);
    p.key(Qt::Key_Down);
    EXPECT_EQ(queries(p), shown + 2);
}

TEST(Navigation, MarkedCodesTravelAlong) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    MainWindow& f = w.show();
    // Mark B and C, then go down from A and on to A 01.
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    w.click(2, Qt::LeftButton, Qt::ControlModifier);
    w.click(0, Qt::LeftButton);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.codes(), QStringList({"A 01", "A 02", "B", "C"}));
    EXPECT_EQ(w.marked(), QStringList({"B", "C"}));
    EXPECT_EQ(w.status(1), "Выделено: 2");
    EXPECT_EQ(w.list().currentCode(), "A 01");
    EXPECT_TRUE(Command(f, "undo")->isEnabled());
    // Next level from a marked code keeps it beside its children.
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    Command(f, "nextLevel")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"A 01", "A 01.1", "B", "C"}));
    EXPECT_EQ(w.marked(), QStringList({"A 01", "B", "C"}));
    EXPECT_EQ(w.list().currentCode(), "A 01.1");
    // Up again: the parent and its siblings, positioned on the parent.
    Command(f, "previousLevel")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"A 01", "A 02", "B", "C"}));
    EXPECT_EQ(w.list().currentCode(), "A 01");
    Command(f, "previousLevel")->trigger();  // from level 2 to the top level; A 01 stays, marked
    EXPECT_EQ(w.codes(), QStringList({"A", "A 01", "B", "C"}));
    EXPECT_EQ(w.list().currentCode(), "A");
    // Ctrl+Up goes to the top level without the marks.
    w.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(w.marked().isEmpty());
    EXPECT_EQ(w.status(1), "Выделено: 0");
    EXPECT_TRUE(w.prompts.messages.isEmpty());
}

TEST(Navigation, RefusalsAndTheReentryGuard) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    w.show();
    LevelNavigation& nav = *w.form->navigation();
    nav.previous();
    EXPECT_EQ(w.prompts.messages, QStringList({"Выше уровней нет"}));
    moveTo(w, "C");  // no children
    nav.next();
    EXPECT_EQ(w.prompts.messages.last(), "Ниже уровней нет");
    EXPECT_EQ(w.prompts.beeps, 2);
    nav.idle = false;  // a move is running: a second request is dropped
    moveTo(w, "A");
    nav.next();
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    nav.idle = true;
    // At the deepest level no query of the children is made.
    w.showCodes({"A 01.11"});
    w.list().currentLevel();  // the row itself is read once, as any move reads it
    const long long before = queries(w);
    nav.next();
    EXPECT_EQ(queries(w), before);
    EXPECT_EQ(w.prompts.messages.size(), 3);
}

TEST(Navigation, ARefusedMoveRollsBack) {
    Window w;
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\nP,Родитель,,1\r\nP1,Ребенок,P,2\r\n";
    for (int i = 0; i < 200; ++i) {
        csv += QString("Q%1,Код,,1\r\n").arg(i, 3, 10, QChar('0')).toUtf8();
    }
    w.fx.import("OKVED", csv);
    w.start();
    w.show();
    w.form->marks()->markAll();
    w.list().setMarked(0, false);  // P stays unmarked and current
    w.form->classifierDatabase()->setLengthLimit(1000);
    w.form->navigation()->next();
    EXPECT_EQ(w.prompts.errors,
              QStringList({"Операции с таким большим числом отмеченных кодов невозможны..."}));
    EXPECT_EQ(w.list().count(), 201);
    EXPECT_EQ(w.marked().size(), 200);
    EXPECT_TRUE(w.form->navigation()->idle);
}

TEST(Description, PanelTextsPerClassifier) {
    {
        Window w;
        MainWindow& f = w.startDemo("OKP");
        w.show();
        Command(f, "viewDescription")->trigger();
        EXPECT_TRUE(Part<PanelGrid>(f, "descriptionGrid")->isVisible());
        EXPECT_EQ(description(w, 0), "Класс включает продукцию энергетики");
        moveTo(w, "02 0000");
        EXPECT_EQ(description(w, 0), "");
    }
    {
        Window w;
        MainWindow& f = w.startDemo("OKVED");
        w.show();
        Command(f, "viewDescription")->trigger();
        w.showCodes({"A 01.1"});
        w.session().refreshPanels();
        EXPECT_EQ(description(w, 1), "Эта группировка не включает: сбор дикорастущих грибов");
        // Off again, with a detail viewer open: the grid and the viewer still follow.
        PanelGrid* grid = Part<PanelGrid>(f, "descriptionGrid");
        emit grid->clicked(grid->model()->index(1, 1));
        EXPECT_TRUE(Viewer(f, int(2))->isVisible());
        EXPECT_EQ(Viewer(f, int(2))->windowTitle(), "Исключения   A 01.1");
        Command(f, "viewDescription")->trigger();
        EXPECT_FALSE(Part<PanelGrid>(f, "descriptionGrid")->isVisible());
        w.showCodes({"A 01.1", "D"});
        moveTo(w, "D");
        EXPECT_EQ(Viewer(f, int(2))->windowTitle(), "Исключения   D");
        EXPECT_EQ(Viewer(f, int(2))->text(), "");
        Viewer(f, int(2))->close();
        EXPECT_FALSE(f.textViewOpen(int(2)));
    }
    {
        Window w;
        MainWindow& f = w.startDemo("OK_P");
        w.show();
        Command(f, "viewDescription")->trigger();
        moveTo(w, "11442 2 02");
        EXPECT_EQ(description(w, 0), "Выпуск 2. Литейные работы; сварочные работы");
        EXPECT_EQ(description(w, 1), "8322 - Водители легковых автомобилей");
        moveTo(w, "17530 4 99");  // an issue without an entry
        EXPECT_EQ(description(w, 0), "");
        EXPECT_EQ(description(w, 1), "6113 - Садовники");
        moveTo(w, "12345");  // fewer than two blanks
        EXPECT_EQ(description(w, 0), "");
        EXPECT_EQ(description(w, 1), " - ");
        EXPECT_EQ(Part<PanelGrid>(f, "descriptionGrid")->rowHeight(0), 24);
        // Switched off, the grid stays with the occupation row and keeps following.
        Command(f, "viewDescription")->trigger();
        EXPECT_TRUE(Part<PanelGrid>(f, "descriptionGrid")->isVisible());
        EXPECT_EQ(Part<PanelGrid>(f, "descriptionGrid")->rowHeight(0), 0);
        moveTo(w, "11442 2 02");
        EXPECT_EQ(description(w, 1), "8322 - Водители легковых автомобилей");
    }
}

TEST(Description, AdditionalUnitOfMeasure) {
    Window w;
    w.startDemo("TNVD");
    w.show();
    w.showCodes({"010121", "0101210000", "0402", "0401101000"});
    moveTo(w, "0101210000");
    EXPECT_EQ(w.status(2), "Доп. ед. изм.: шт");
    moveTo(w, "010121");
    EXPECT_EQ(w.status(2), "");
    moveTo(w, "0401101000");  // level 4 without a unit
    EXPECT_EQ(w.status(2), "");
}

// Levels beyond the fixed table's, sections above groups, and the edition's caption: what the
// facts of the data say, on screen.
TEST(Hierarchy, EveryLevelOfTheDataWithItsName) {
    const QByteArray okp =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
        "01 0000,ЭЛЕКТРОЭНЕРГИЯ,,1\r\n"
        "01 1000,Электроэнергия,01 0000,2\r\n"
        "01 1100,Электроэнергия станций,01 1000,3\r\n"
        "01 1110,Электроэнергия ТЭС,01 1100,4\r\n"
        "01 1111,Электроэнергия ТЭС общего пользования,01 1110,5\r\n";
    Window w;
    ImportOptions edition;
    edition.title = "ОКП (ОК 005-93)";
    edition.fullName = "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОДУКЦИИ, редакция 2012";
    ImportClassifier(w.fx.home(), "OKP", w.fx.writeFile("okp.csv", okp), {}, edition);
    w.start();
    w.show();
    EXPECT_EQ(w.form->windowTitle(), edition.fullName);
    EXPECT_EQ(Part<PanelGrid>(*w.form, "hierarchyGrid")->model()->rowCount(), 5);
    w.showCodes({"01 1111"});
    w.session().refreshPanels();
    EXPECT_EQ(w.hierarchy(3, 0), "Подгруппа/вид");
    EXPECT_EQ(w.hierarchy(4, 0), "Уровень 5");
    EXPECT_EQ(w.hierarchy(4, 1), "01 1111");
    EXPECT_EQ(w.hierarchy(0, 1), "01 0000");

    Window t;
    t.fx.import("TNVD",
                "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
                "VIII,КОЖА,,1\r\n"
                "41,Кожа необработанная,VIII,2\r\n");
    t.start();
    t.show();
    EXPECT_EQ(t.form->windowTitle(), Classifier(TNVD).fullName);
    EXPECT_EQ(t.hierarchy(0, 0), "Раздел");
    EXPECT_EQ(t.hierarchy(0, 1), "VIII");
}

// A name far longer than any real one is cut in the names panel; the text viewer has it whole.
TEST(NamesPanel, AHugeNameIsCut) {
    Window w;
    const QString huge(100000, QChar(0x430));
    w.fx.import("OKVED", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\nA," + huge.toUtf8() +
                             ",,1\r\nB,Короткое,,1\r\n");
    w.start();
    w.show();
    const QString shown = Part<NamesPanel>(*w.form, "namesPanel")->toPlainText();
    EXPECT_TRUE(shown.contains(QString(kShownNameLength, QChar(0x430)) + "…"));
    EXPECT_FALSE(shown.contains(QString(kShownNameLength + 1, QChar(0x430))));
    EXPECT_TRUE(shown.contains("Короткое"));
    EXPECT_EQ(w.list().names({0}).value(0), huge);
}
