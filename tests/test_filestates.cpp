// The program on the awkward file-system states a real installation gets into.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "catalogue.h"
#include "commentdialog.h"
#include "database.h"
#include "installation.h"
#include "namespanel.h"
#include "registry.h"
#include "scratchmount.h"
#include "snapshot.h"
#include "textviewer.h"
#include "window.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int loggedFailures(const Fixture& fx) {
    return int(fx.readErrorLog().count("\r\n") / 2);
}

// Puts the snapshots of a window started later into a directory of the test's own.
void moveWorkDir(Fixture& fx, const QString& dir) {
    Registry reg(fx.path("registry.ini"));
    reg.writeString(Registry::productKey(), "Upgrade", dir);
}

}  // namespace

TEST(WorkDirectory, CreatedAtStartAndCommandsWorkWithoutUndoWhenItIsReadOnly) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    const QString work = w.fx.path("work");
    ASSERT_TRUE(QDir(work).removeRecursively());
    w.start();
    EXPECT_TRUE(QFileInfo(work).isDir());

    UnwritableDir locked(work);
    ASSERT_TRUE(locked.ok());
    w.show();
    w.key(Qt::Key_Return);  // into A
    EXPECT_EQ(w.codes(), QStringList({"A 01", "A 02"}));
    EXPECT_FALSE(Command(*w.form, "undo")->isEnabled());
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.codes(), QStringList({"A 02"}));
    w.key(Qt::Key_Backspace);
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    w.click(1, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    EXPECT_FALSE(Command(*w.form, "undo")->isEnabled());
    EXPECT_FALSE(QFile::exists(w.session().undoFile()));
    EXPECT_EQ(loggedFailures(w.fx), 1);
    EXPECT_EQ(w.prompts.unexpected, 0);
}

TEST(Exit, AListThatCannotBeKeptIsSaidAndTheWindowStays) {
    struct Case {
        const char* name;
        bool lockConfig;  // else the work directory
        bool removeWork;
    };
    const Case cases[] = {
        {"work directory gone", false, true},
        {"work directory read-only", false, false},
        {"configuration directory read-only", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        QTemporaryDir work;
        w.fx.import("OKVED", kSmallOkved);
        moveWorkDir(w.fx, work.path());
        w.start();
        w.show();
        w.click(1, Qt::LeftButton, Qt::ControlModifier);
        ASSERT_TRUE(w.exit(Prompts::Answer::Yes));  // an earlier run keeps B marked
        const QString ini = w.fx.path("Morvel.ini");
        const QString exitDb = work.filePath("Exit.db");
        const QByteArray keptIni = readAll(ini);
        const QByteArray keptSnapshot = readAll(exitDb);
        ASSERT_FALSE(keptSnapshot.isEmpty());

        w.start();
        w.show();
        EXPECT_EQ(w.marked(), QStringList({"B"}));
        w.click(2, Qt::LeftButton, Qt::ControlModifier);
        if (c.removeWork) {
            ASSERT_TRUE(QDir(work.path()).removeRecursively());
        }
        UnwritableDir locked(c.lockConfig ? w.fx.home() : work.path());
        ASSERT_TRUE(c.removeWork || locked.ok());
        // Keep the list: yes; close without it: no.
        w.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::No};
        EXPECT_FALSE(w.form->close());
        EXPECT_TRUE(w.form->isVisible());
        ASSERT_EQ(w.prompts.questions.size(), 3);
        const QString said = w.prompts.questions.last();
        EXPECT_TRUE(said.startsWith("Текущий список сохранить не удалось:\n"));
        EXPECT_TRUE(said.contains(c.lockConfig ? ini : work.path())) << said.toStdString();
        // What the next start restores is still the earlier list, whole.
        EXPECT_EQ(readAll(ini), keptIni);
        if (!c.removeWork) {
            EXPECT_EQ(readAll(exitDb), keptSnapshot);
            EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList({"Exit.db"}));
        }

        w.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::Yes};  // close anyway
        EXPECT_TRUE(w.form->close());
        EXPECT_EQ(w.prompts.unexpected, 0);
    }
}

// What a killed run left half-written goes at the next start; the snapshots, settings and
// registry themselves stay.
TEST(WorkDirectory, LeftoversOfAKilledRunAreRemovedAtStart) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    QDir(w.fx.home()).mkpath("work");
    QDir(w.fx.home()).mkpath("reports");
    const QStringList leftovers{"work/Exit.db.a1B2c3",     "work/Undo.db.Zz9999",
                                "work/Exit.OKP.db.x0x0x0", "reports/report-1.xlsx.part",
                                "Morvel.ini.Q1w2E3",       "registry.ini.kL9mN0"};
    const QStringList kept{"work/Exit.OKP.db", "work/notes.txt", "reports/report-1.xlsx",
                           "Morvel.ini.bak", "registry.ini.1"};
    for (const QString& name : leftovers + kept) {
        QFile f(w.fx.writeFile(name, "x"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                      QFileDevice::FileModificationTime);
    }
    w.start();
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFile::exists(w.fx.path(name))) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFile::exists(w.fx.path(name))) << name.toStdString();
    }
}

TEST(UndoSnapshot, OneOfAnotherClassifierOrRunIsNeverRestored) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    const QString undo = w.fx.path("work/Undo.db");
    const SnapshotList alien{{"01.1"}, {0}, true, "01.1"};
    WriteSnapshotFile(undo, "OKDP_VD", alien);
    w.start();
    EXPECT_FALSE(QFile::exists(undo));  // left by an earlier run
    w.show();

    w.key(Qt::Key_Delete);  // A goes
    ASSERT_EQ(w.codes(), QStringList({"B", "C"}));
    WriteSnapshotFile(undo, "OKDP_VD", alien);
    Command(*w.form, "undo")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(w.fx.readErrorLog().contains("OKVED"));

    // One of this classifier that an earlier run left where it cannot be removed.
    WriteSnapshotFile(undo, "OKVED", SnapshotList{{"B"}, {0}, true, "B"});
    UnwritableDir locked(w.fx.path("work"));
    ASSERT_TRUE(locked.ok());
    w.start();
    w.show();
    EXPECT_TRUE(QFile::exists(undo));
    w.session().capture();  // as saving the list does: undo is offered
    ASSERT_TRUE(Command(*w.form, "undo")->isEnabled());
    Command(*w.form, "undo")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C"}));
}

// Another run's undo snapshot put in place of this run's own is refused, also when it names this
// classifier and was written after this run's own.
TEST(UndoSnapshot, OneOfAnotherRunPutInItsPlaceIsRefused) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    w.show();
    w.key(Qt::Key_Delete);  // A goes; this run's snapshot holds A, B, C
    ASSERT_EQ(w.codes(), QStringList({"B", "C"}));
    WriteSnapshotFile(w.fx.path("work/Undo.db"), "OKVED", SnapshotList{{"C"}, {0}, true, "C"},
                      "another run");
    Command(*w.form, "undo")->trigger();
    EXPECT_NE(w.codes(), QStringList({"C"}));
    EXPECT_TRUE(w.fx.readErrorLog().contains("записан другим запуском"))
        << w.fx.readErrorLog().toStdString();
}

TEST(ListFiles, AFileThatCannotBeWrittenIsShownAndTheCommentStaysOpen) {
    Window w;
    w.fx.import("OKP", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\na,A,,1\r\nb,B,,1\r\n");
    w.start();
    w.show();

    w.prompts.saveNames.push_back(w.fx.path("no/such/dir/x.lst"));
    Command(*w.form, "saveList")->trigger();
    ASSERT_EQ(w.prompts.errors.size(), 1);
    EXPECT_TRUE(w.prompts.errors[0].startsWith("Список записать не удалось:\n"));
    EXPECT_EQ(w.prompts.unexpected, 0);  // no comment asked for

    const QString dir = w.fx.path("Lists");
    QDir(w.fx.home()).mkpath("Lists");
    bool stayedOpen = false;
    w.prompts.dialogHandler = [&](QDialog& d) {
        auto& dialog = static_cast<CommentDialog&>(d);
        dialog.show();
        UnwritableDir locked(dir);
        EXPECT_TRUE(locked.ok());
        Part<QLineEdit>(dialog, "commentEdit")->setText("kept?");
        Part<QPushButton>(dialog, "okButton")->click();
        stayedOpen = dialog.isVisible();
        dialog.reject();
        return dialog.result();
    };
    w.prompts.saveNames.push_back(dir + "/x.lst");
    Command(*w.form, "saveList")->trigger();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(w.prompts.errors.size(), 2);
    EXPECT_TRUE(w.prompts.errors[1].contains(dir + "/x.lst")) << w.prompts.errors[1].toStdString();
    Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadOnly);
    Statement q(cat, "SELECT count(*) FROM Catalogue");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 0);
}

// SimpleIni stops reading at a NUL byte: a list file holding one is damaged, not shorter.
TEST(ListFiles, ANulByteMakesTheFileDamaged) {
    Fixture fx;
    const QByteArray nul(1, '\0');
    struct Case {
        QByteArray text;
        ListFileCodes expected;
    };
    const Case cases[] = {
        {"[List]\r\nBase=OKVED\r\nUnselect=('a','b')\r\nSelect=('b')\r\n",
         {"('a','b')", "('b')", false}},
        {"[List]\r\nBase=OKVED\r\nUnselect=('a','b')\r\n" + nul + "Select=('b')\r\n",
         {"", "", true}},
        {"[List]\r\nBase=OKVED\r\n" + nul + "\r\nUnselect=('a')\r\n", {"", "", true}},
        {"[List]\r\nBase=OKVED\r\nUnselect=('a')\r\nSelect=\r\n" + nul, {"", "", true}},
    };
    for (const Case& c : cases) {
        const ListFileCodes codes = ReadListFile(fx.writeFile("x.lst", c.text), "OKVED");
        EXPECT_EQ(codes.damaged, c.expected.damaged) << c.text.toHex(' ').toStdString();
        EXPECT_EQ(codes.unmarked, c.expected.unmarked) << c.text.toHex(' ').toStdString();
        EXPECT_EQ(codes.marked, c.expected.marked) << c.text.toHex(' ').toStdString();
    }
}

TEST(LookUps, AMissingTableReadsAsNoValueAndLevelMovesStayWhole) {
    Window w;
    InstallDemo(w.fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    {
        Database db(w.fx.path("data/TNVD.db"), Database::Mode::ReadWrite);
        db.exec("DROP TABLE IF EXISTS TNVD_UNIT");
    }
    w.fx.writeFile("Morvel.ini", "[Work]\nBase=TNVD\n");
    w.start();
    w.show();
    w.click(1, Qt::LeftButton, Qt::ControlModifier);  // 04 marked
    for (int level = 2; level <= 4; ++level) {
        w.form->workingList()->locate("01");
        w.key(Qt::Key_Return);
    }
    EXPECT_EQ(w.list().currentCode(), "0101210000");
    EXPECT_EQ(w.marked(), QStringList({"04"}));
    EXPECT_EQ(w.status(1), "Выделено: 1");
    EXPECT_EQ(w.status(0), "Кодов: " + QString::number(w.list().count()));
    EXPECT_TRUE(w.status(2).isEmpty());
    EXPECT_TRUE(Part<NamesPanel>(*w.form, "namesPanel")->toPlainText().contains("0101290000"));
    EXPECT_EQ(w.hierarchy(3, 1), "0101210000");
    EXPECT_TRUE(w.fx.readErrorLog().isEmpty()) << w.fx.readErrorLog().toStdString();
}

TEST(MainWindow, FirstShowFinishesTheStartWithoutActivation) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    MainWindow& f = w.start();
    f.resize(1000, 700);
    f.show();  // no activation, no events processed
    EXPECT_EQ(w.status(0), "Кодов: 3");
    EXPECT_TRUE(Part<NamesPanel>(f, "namesPanel")->toPlainText().contains("РЫБОЛОВСТВО"));
}

TEST(MainWindow, ClosingEndsTheProgramWithTextViewersOpen) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.start();
    w.show();
    for (TextViewer* viewer : Viewers(*w.form)) {
        viewer->show();
    }
    ASSERT_TRUE(w.exit(Prompts::Answer::No));
    // Qt ends the event loop when no visible window that counts for quitting is left.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(widget->isVisible() && widget->testAttribute(Qt::WA_QuitOnClose))
            << widget->metaObject()->className();
    }
}
