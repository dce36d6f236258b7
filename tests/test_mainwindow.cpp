#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "database.h"
#include "inifile.h"
#include "snapshot.h"
#include "window.h"

namespace {

const QString kTerminate =
    "Завершение работы.\r\nКлассификатор отсутствует или поврежден!\r\n"
    "Целесообразно восстановить БД с дистрибутивного диска.";

// A classifier of n level-1 codes "0000".."n-1" with short names.
QByteArray wideClassifier(int n) {
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    for (int i = 0; i < n; ++i) {
        csv += QString("%1,Наименование %1,,1\r\n").arg(i, 4, 10, QChar('0')).toUtf8();
    }
    return csv;
}

}  // namespace

TEST(MainWindow, FirstStartShowsTheTopLevelOfTheFirstInstalledClassifier) {
    Window w;
    w.fx.import("OKOF",
                "K_O_D,INTERPRET,REL_KOD,NUM_UR,AMRT,PRIM\r\n"
                "10 0000000,ЗДАНИЯ,,1,,\r\n11 0000000,Здания,10 0000000,2,,\r\n");
    w.fx.import("OKONX",
                "K_O_D,INTERPRET,REL_KOD,NUM_UR,NOTE\r\n"
                "20000,СЕЛЬСКОЕ ХОЗЯЙСТВО,,1,\r\n10000,ПРОМЫШЛЕННОСТЬ,,1,\r\n"
                "11100,Электроэнергетика,10000,2,\r\n");
    MainWindow& f = w.start();
    EXPECT_FALSE(f.terminated());
    EXPECT_EQ(f.classifierKey(), "OKONX");
    EXPECT_EQ(f.windowTitle(), "ОБЩЕСОЮЗНЫЙ КЛАССИФИКАТОР ОТРАСЛЕЙ НАРОДНОГО ХОЗЯЙСТВА");
    EXPECT_EQ(f.maxLevel(), 2);
    EXPECT_EQ(w.codes(), QStringList({"10000", "20000"}));
    EXPECT_EQ(w.status(1), "Выделено: 0");
    EXPECT_EQ(w.hierarchy(0, 0), "Отрасли/подотрасли");
    EXPECT_EQ(w.hierarchy(0, 1), "10000");
    EXPECT_EQ(w.hierarchy(0, 2), "ПРОМЫШЛЕННОСТЬ");
    EXPECT_FALSE(Command(f, "undo")->isEnabled());
    EXPECT_TRUE(Command(f, "viewDescription")->isVisible());
    EXPECT_EQ(f.workDir(), w.fx.path("work/"));
    w.show();
    EXPECT_EQ(w.status(0), "Кодов: 2");
    // Two classifiers installed: the first start offered them, the first one first, and keeps
    // the choice.
    EXPECT_EQ(w.prompts.choiceItems, QStringList({"ОКОНХ", "ОКОФ"}));
    EXPECT_TRUE(QFile::exists(w.fx.path("Morvel.ini")));
    EXPECT_TRUE(w.prompts.messages.isEmpty());
    EXPECT_TRUE(w.prompts.errors.isEmpty());

    // Every command is wired: on the top level of a fresh list only undo and the move up wait
    // (a toolbar button is its menu item's command).
    QStringList disabled;
    QList<QAction*> actions = Part<QToolBar>(f, "toolBar")->actions();
    for (QAction* menu : f.menuBar()->actions()) {
        actions += menu->menu() ? menu->menu()->actions() : QList<QAction*>{};
    }
    for (QAction* a : QSet<QAction*>(actions.begin(), actions.end()).values()) {
        if (!a->isSeparator() && a->isVisible() && !a->isEnabled()) {
            disabled << (a->text().isEmpty() ? a->toolTip() : a->text());
        }
    }
    disabled.sort();
    EXPECT_EQ(disabled.join(" | "), "Откат списка | Перейти на предыдущий уровень");
}

TEST(MainWindow, ExitAnswersYesNoAndCancel) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    w.show();
    w.list().setMarked(1, true);  // B
    w.session().setMarkedCount(1);
    QFile(w.fx.path("work/Undo.db")).open(QIODevice::WriteOnly);

    EXPECT_FALSE(w.exit(Prompts::Answer::Cancel));
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(w.prompts.questions, QStringList({"Сохранить текущий список?"}));
    EXPECT_TRUE(QFile::exists(w.fx.path("work/Undo.db")));

    EXPECT_TRUE(w.exit(Prompts::Answer::Yes));
    EXPECT_TRUE(QFile::exists(w.fx.path("work/Exit.db")));
    EXPECT_FALSE(QFile::exists(w.fx.path("work/Undo.db")));
    IniFile ini;
    ASSERT_TRUE(ini.load(w.fx.path("Morvel.ini")));
    EXPECT_EQ(ini.value("Work", "Base"), "OKVED");
    EXPECT_EQ(ini.value("Work", "Select"), "('B')");

    // The next start brings the kept list back with its marks; leaving it with No keeps
    // what the earlier exit saved.
    w.start();
    w.show();
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    EXPECT_EQ(w.status(1), "Выделено: 1");
    // No undo snapshot: rebuilt from the codes of the last capture.
    w.showCodes({"A"});
    w.session().capture();
    w.showCodes({"A", "B", "C"}, {"B"});
    w.form->undoList();
    EXPECT_EQ(w.codes(), QStringList({"A"}));
    EXPECT_TRUE(w.exit(Prompts::Answer::No));
    w.start();
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    EXPECT_EQ(w.prompts.unexpected, 0);
}

TEST(MainWindow, RestoresALongListWithItsMarks) {
    Window w;
    w.fx.import("OKVED", wideClassifier(700));
    MainWindow& f = w.start();
    // A list of the odd codes with most of them marked, kept by an earlier version's exit:
    // whole rows in the snapshot, the marks in the settings file.
    Q_UNUSED(f);
    QStringList rows;
    QString select = "(";
    int marks = 0;
    for (int r = 0; r < w.list().count(); ++r) {
        if (r % 2 == 1) {
            rows << "('" + w.list().code(r) + "', 'имя')";
            if (r % 7 != 0) {
                select += "'" + w.list().code(r) + "',";
                ++marks;
            }
        }
    }
    select.back() = ')';
    ASSERT_GT(select.size(), 2047);
    {
        Database db(w.fx.path("work/Exit.db"), Database::Mode::Create);
        db.exec("CREATE TABLE Snapshot (Classifier TEXT)");
        db.exec("INSERT INTO Snapshot VALUES ('OKVED')");
        db.exec("CREATE TABLE Rows (K_O_D TEXT, INTERPRET TEXT)");
        db.exec("INSERT INTO Rows VALUES " + rows.join(','));
    }
    QFile ini(w.fx.path("Morvel.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(("[Work]\r\nBase=OKVED\r\nList=\r\nSelect=" + select + "\r\n").toUtf8());
    ini.close();
    w.start();
    EXPECT_EQ(w.list().count(), 350);
    EXPECT_EQ(w.marked().size(), marks);
    EXPECT_EQ(w.status(1), "Выделено: " + QString::number(marks));
    EXPECT_EQ(w.list().current(), 0);
}

TEST(MainWindow, StartUpFailuresAreLoggedNotShown) {
    {
        // An exit snapshot that cannot be read counts as absent.
        Window w;
        w.fx.import("OKVED", kSmallOkved);
        w.fx.writeFile("work/Exit.db", "garbage that is no database, long enough to be read");
        w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKVED\nList=\nSelect=('B')\n");
        w.start();
        EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
        EXPECT_TRUE(w.marked().isEmpty());
        EXPECT_EQ(w.fx.readErrorLog().count("\r\n"), 2);
        EXPECT_TRUE(w.prompts.messages.isEmpty() && w.prompts.errors.isEmpty());
    }
    {
        // An older snapshot of rows without codes counts as absent too.
        Window w;
        w.fx.import("OKVED", kSmallOkved);
        {
            Database db(w.fx.path("work/Exit.db"), Database::Mode::Create);
            db.exec("CREATE TABLE Snapshot (Classifier TEXT)");
            db.exec("INSERT INTO Snapshot VALUES ('OKVED')");
            db.exec("CREATE TABLE Rows (X TEXT)");
            db.exec("INSERT INTO Rows VALUES ('A')");
        }
        w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKVED\n");
        w.start();
        EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
        EXPECT_TRUE(w.fx.readErrorLog().contains("K_O_D"));
    }
    {
        // A failure that ends the start-up half-way: a table without levels.
        Window w;
        w.fx.import("OKVED", kSmallOkved);
        {
            Database db(w.fx.path("data/OKVED.db"), Database::Mode::ReadWrite);
            db.exec("ALTER TABLE OKVED RENAME COLUMN NUM_UR TO LEVEL");
        }
        MainWindow& f = w.start();
        EXPECT_FALSE(f.terminated());
        const QStringList lines = w.fx.readErrorLog().split("\r\n");
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[1].contains("NUM_UR")) << lines[1].toStdString();
        EXPECT_TRUE(w.prompts.messages.isEmpty() && w.prompts.errors.isEmpty());
        // "Выход" still closes the window: nothing to keep, nothing asked.
        f.show();
        Command(f, "exit")->trigger();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(w.prompts.questions.isEmpty());
    }
}

TEST(MainWindow, UnusableClassifierDatabaseEndsTheProgram) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> spoil;
    };
    const Case cases[] = {
        {"missing", [](Fixture& fx) { QFile::remove(fx.path("data/OKVED.db")); }},
        {"not sqlite",
         [](Fixture& fx) { fx.writeFile("data/OKVED.db", "plain text, not a database file"); }},
        {"no table",
         [](Fixture& fx) {
             Database db(fx.path("data/OKVED.db"), Database::Mode::ReadWrite);
             db.exec("DROP TABLE OKVED");
         }},
    };
    for (const Case& c : cases) {
        Window w;
        w.fx.import("OKVED", kSmallOkved);
        w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKVED\nList=('A')\n");
        c.spoil(w.fx);
        MainWindow& f = w.start();
        EXPECT_TRUE(f.terminated()) << c.name;
        EXPECT_EQ(w.prompts.messages, QStringList({kTerminate})) << c.name;
        EXPECT_TRUE(f.close()) << c.name;
        EXPECT_TRUE(w.prompts.questions.isEmpty()) << c.name;
        EXPECT_TRUE(QFile::exists(w.fx.path("Morvel.ini"))) << c.name;
    }
    Window none;  // nothing installed at all
    EXPECT_TRUE(none.start().terminated());
}

TEST(MainWindow, MissingCatalogueHidesListAndReportMenus) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    QFile::remove(w.fx.path("Catalog.db"));
    MainWindow& f = w.start();
    EXPECT_EQ(w.prompts.errors, QStringList({"База данных Catalog.mdb не найдена"}));
    EXPECT_FALSE(Part<QMenu>(f, "listMenu")->menuAction()->isVisible());
    EXPECT_FALSE(Part<QMenu>(f, "reportMenu")->menuAction()->isVisible());
    EXPECT_FALSE(QFile::exists(w.fx.path("Catalog.db")));
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
}

TEST(MainWindow, NoProductKeyKeepsSnapshotsInTheCurrentDirectory) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    IniFile reg;
    reg.load(w.fx.path("registry.ini"));
    reg.removeSection("SOFTWARE\\VESK\\MORVEL");
    reg.save(w.fx.path("registry.ini"));
    MainWindow& f = w.start();
    EXPECT_TRUE(f.workDir().isEmpty());
    EXPECT_EQ(w.session().exitFile(), "Exit.db");
    EXPECT_EQ(w.prompts.errors, QStringList({"База данных Catalog.mdb не найдена"}));
}

TEST(MainWindow, RefusedRebuildRollsBackToTheUndoSnapshot) {
    Window w;
    w.fx.import("OKVED", wideClassifier(300));
    w.start();
    w.show();
    ListSession& s = w.session();
    s.capture();
    s.saveListSnapshot(s.undoFile());
    EXPECT_TRUE(Command(*w.form, "undo")->isEnabled());
    // The engine refuses a statement whose bound list is longer than its limit.
    w.form->classifierDatabase()->setLengthLimit(1000);
    const QStringList first(w.list().codes().begin(), w.list().codes().begin() + 200);
    EXPECT_FALSE(s.requery(first));
    EXPECT_EQ(w.prompts.errors, QStringList({"Операции с таким большим списком невозможны..."}));
    EXPECT_EQ(w.list().count(), 300);
    EXPECT_FALSE(QFile::exists(s.undoFile()));
    EXPECT_FALSE(Command(*w.form, "undo")->isEnabled());
    EXPECT_TRUE(w.status(2).isEmpty());
    // Without a snapshot the undo's own rebuild of the captured list fails too: one message
    // more, no loop.
    EXPECT_FALSE(s.requery(first));
    EXPECT_EQ(w.prompts.errors.size(), 3);
}

TEST(MainWindow, GridKeyAndMouseMap) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    MainWindow& f = w.show();
    ASSERT_TRUE(Part<ListGrid>(f, "listGrid")->hasFocus());
    EXPECT_EQ(w.hierarchy(0, 1), "A");

    w.key(Qt::Key_Down);  // moves and, on release, follows with the panels
    EXPECT_EQ(w.list().currentCode(), "B");
    EXPECT_EQ(w.hierarchy(0, 1), "B");
    w.key(Qt::Key_End);
    EXPECT_EQ(w.hierarchy(0, 1), "C");
    w.key(Qt::Key_Home);
    EXPECT_EQ(w.hierarchy(0, 1), "A");

    // Ctrl+left click toggles a mark; a plain click moves without touching the marks.
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    EXPECT_EQ(w.status(1), "Выделено: 1");
    w.click(2, Qt::LeftButton);
    EXPECT_EQ(w.list().currentCode(), "C");
    EXPECT_EQ(w.hierarchy(0, 1), "C");
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    // Ctrl+right click toggles too; the only mark removed leaves none.
    w.click(1, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(w.marked().isEmpty());
    EXPECT_EQ(w.status(1), "Выделено: 0");
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(w.marked().isEmpty());
}
