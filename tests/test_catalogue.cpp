/*
 * Drives the catalogue of saved lists and reports through the main window, with scripted answers
 * to every prompt. saveList writes list files into Lists/ and registers them in Catalog.db.
 * withCatalogue routes the modal catalogue to a callback that acts while the catalogue is shown,
 * and passes any other dialog on. The tests check combining a saved list in each mode, stale and
 * undeletable files, viewing codes, adding reports, names that leave their directory, search, copy
 * and move, and the index of the lists that hold a code.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "catalogue.h"
#include "cataloguewindow.h"
#include "commentdialog.h"
#include "copyfiledialog.h"
#include "database.h"
#include "listindex.h"
#include "scratchmount.h"
#include "searchdialog.h"
#include "window.h"

namespace {

// Five level-1 codes: a, b, c, d and x. Every row leaves GROUP_NAME and ISKL empty.
const QByteArray kLetters =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
    "a,Альфа,,1,,\r\nb,Бета,,1,,\r\nc,Гамма,,1,,\r\nd,Дельта,,1,,\r\nx,Икс,,1,,\r\n";

// A list file in Lists/ registered in the catalogue.
QString saveList(Window& w, const QString& name, const QString& unselect, const QString& select,
                 const QString& base = "OKVED") {
    // A fresh fixture home may have no Lists directory. mkpath creates it, and also succeeds when
    // it already exists.
    QDir(w.fx.home()).mkpath("Lists");
    const QString file = w.fx.path("Lists/" + name + ".lst");
    // unselect and select are code list strings such as ('a','b'). The same comment is written
    // into the file and into the catalogue row.
    WriteListFile(file, base, "комментарий " + name, unselect, select);
    Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadWrite);
    const FileNameParts parts = SplitFileName(file);
    // The row is registered under base, which may differ from the window's classifier. This lets
    // tests make lists that the OKVED catalogue must not show.
    RegisterEntry(
        cat,
        {base, parts.name, parts.ext, parts.path, "комментарий " + name, 3, 1, "List", {}, {}});
    return file;
}

// Opens the catalogue of lists, running act inside it; other dialogs go to inner.
void withCatalogue(Window& w, const std::function<void(CatalogueWindow&)>& act,
                   const std::function<int(QDialog&)>& inner = {}) {
    // The handler is stored in w.prompts and outlives this call, so it captures act and inner by
    // value. Any dialog that is not the catalogue goes to inner, or is rejected when there is no
    // inner.
    w.prompts.dialogHandler = [act, inner](QDialog& d) {
        auto* catalogue = qobject_cast<CatalogueWindow*>(&d);
        if (!catalogue) {
            return inner ? inner(d) : int(QDialog::Rejected);
        }
        // The catalogue is shown so that visibility checks in act see it as a user would. It is
        // hidden again before its result is returned as the dialog's answer.
        catalogue->show();
        act(*catalogue);
        catalogue->hide();
        return catalogue->result();
    };
    // loadList opens the catalogue as a dialog, which reaches the handler above through
    // prompts.runDialog.
    Command(*w.form, "loadList")->trigger();
}

// Makes row the grid's current row, which is the entry the catalogue's commands then use, without
// a mouse click.
void selectRow(CatalogueWindow& c, int row) {
    Part<QTableView>(c, "grid")->setCurrentIndex(
        Part<QTableView>(c, "grid")->model()->index(row, 0));
}

// Imports kLetters as OKVED, so the working list starts as a, b, c, d, x.
Window& start(Window& w) {
    w.fx.import("OKVED", kLetters);
    w.start();
    w.show();
    return w;
}

// Answers each copy or move dialog with the next of targets as its directory.
std::function<int(QDialog&)> copyInto(QStringList& targets) {
    // targets is captured by reference, and each dialog takes its first element. The list must
    // therefore outlive the dialogs and hold one directory for every copy or move the test makes.
    return [&targets](QDialog& d) {
        // The cast assumes that only copy and move dialogs reach this handler.
        auto& dialog = static_cast<CopyFileDialog&>(d);
        dialog.show();
        dialog.setDirectory(targets.takeFirst());
        Part<QPushButton>(dialog, "okButton")->click();
        return dialog.result();
    };
}

// Counts every row of the Catalogue table straight from Catalog.db, whatever classifier or type
// the row has.
int entryCount(Window& w) {
    Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadOnly);
    Statement q(cat, "SELECT count(*) FROM Catalogue");
    q.next();
    return int(q.integer(0));
}

}  // namespace

// With no entries, every entry command and openEntry must neither tell nor ask anything, and the
// working list must stay unchanged.
TEST(CatalogueWindow, EmptyCatalogueDoesNothing) {
    Window w;
    start(w);
    withCatalogue(w, [](CatalogueWindow& c) {
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 0");
        EXPECT_EQ(Part<QLabel>(c, "modePanel")->text(), "Режим: Заменить");
        for (QAction* a : {Command(c, "info"), Command(c, "viewCodes"), Command(c, "deleteEntry"),
                           Command(c, "copyEntry"), Command(c, "moveEntry")}) {
            a->trigger();
        }
        c.openEntry();
    });
    EXPECT_TRUE(w.prompts.messages.isEmpty());
    EXPECT_TRUE(w.prompts.questions.isEmpty());
    EXPECT_EQ(w.codes(), QStringList({"a", "b", "c", "d", "x"}));
}

// Each case starts from a, b, c with c marked, and combines the saved list "one", whose unmarked
// and marked codes are unselect and select. In the fourth case, intersecting d and x with a, b, c
// leaves nothing. The empty-result message is then shown, and a, b, c come back.
TEST(CatalogueWindow, CombinesASavedListInTheChosenMode) {
    struct Case {
        CombineMode mode;
        const char* unselect;
        const char* select;
        QStringList codes;
        QStringList marked;
        bool emptyMessage;
    };
    const Case cases[] = {
        {CombineMode::Replace, "('a','b')", "('c')", {"a", "b", "c"}, {"c"}, false},
        {CombineMode::Union, "('b','x')", "", {"a", "b", "c", "x"}, {"c"}, false},
        {CombineMode::Intersect, "('c','a','x')", "", {"a", "c"}, {"c"}, false},
        {CombineMode::Intersect, "('d')", "('x')", {"a", "b", "c"}, {"c"}, true},
        {CombineMode::Exclude, "('b')", "", {"a", "c"}, {"c"}, false},
        {CombineMode::Exclude, "('a','b')", "('c')", {"a", "b", "c"}, {"c"}, true},
    };
    for (const Case& c : cases) {
        // Several cases share a mode, so the trace names the mode's number in any failure.
        SCOPED_TRACE(int(c.mode));
        Window w;
        start(w);
        w.list().setMarked(2, true);
        // The count is set by hand to keep the session in step with the mark placed directly on
        // the list.
        w.session().setMarkedCount(1);
        // Starting on row 3 lets two presses of Delete remove exactly d and x from the end of the
        // list.
        w.list().setCurrent(3);
        w.key(Qt::Key_Delete);  // d goes; x is current
        w.key(Qt::Key_Delete);  // x goes
        ASSERT_EQ(w.codes(), QStringList({"a", "b", "c"}));
        saveList(w, "one", c.unselect, c.select);
        withCatalogue(w, [&](CatalogueWindow& cat) {
            cat.setCombineMode(c.mode);
            selectRow(cat, 0);
            cat.openEntry();
        });
        EXPECT_EQ(w.codes(), c.codes);
        EXPECT_EQ(w.marked(), c.marked);
        EXPECT_EQ(
            w.prompts.messages.contains("Результирующий список пуст.\nБудет восстановлен текущий"),
            c.emptyMessage);
        // Undo must be enabled after every case, including the ones refused as empty.
        EXPECT_TRUE(Command(*w.form, "undo")->isEnabled());
        // The next opening starts in "Заменить" again.
        withCatalogue(w, [](CatalogueWindow& cat) {
            EXPECT_EQ(cat.combineMode(), CombineMode::Replace);
            EXPECT_TRUE(Command(cat, "replaceMode")->isChecked());
        });
    }
}

TEST(CatalogueWindow, StaleEntriesDeletionAndCount) {
    Window w;
    start(w);
    QStringList files;
    for (int i = 1; i <= 5; ++i) {
        files << saveList(w, QString("list%1").arg(i), "('a')", "");
    }
    // Removing list2's file makes row 1 stale: the catalogue still holds the entry, but its file
    // is gone.
    QFile::remove(files[1]);
    // The answers are used in order: No to the stale question on opening, Yes to the same question
    // on viewing, and Yes to deleting list3.
    w.prompts.answers = {Prompts::Answer::No, Prompts::Answer::Yes, Prompts::Answer::Yes};
    withCatalogue(w, [&](CatalogueWindow& c) {
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 5");
        selectRow(c, 1);
        c.openEntry();  // No: the stale entry stays
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 5");
        selectRow(c, 1);
        c.viewCodes();  // Yes: exactly that entry goes
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 4");
        selectRow(c, 1);  // list3, the third of the five
        c.deleteEntry();
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 3");
    });
    EXPECT_EQ(w.prompts.questions,
              QStringList({"Список был удален с диска вручную.\nУдалить его из каталога?",
                           "Список был удален с диска вручную.\nУдалить его из каталога?",
                           "Удалить файл " + files[2] + " ?"}));
    EXPECT_FALSE(QFile::exists(files[2]));
    EXPECT_TRUE(QFile::exists(files[0]) && QFile::exists(files[3]));
    EXPECT_EQ(entryCount(w), 3);
    EXPECT_TRUE(w.prompts.errors.isEmpty());

    // A file that cannot be deleted is no silent success.
    UnwritableDir locked(w.fx.path("Lists"));
    // The test stops here if Lists could not be made unwritable, because the error check below
    // depends on it. locked must stay alive through the deletion.
    ASSERT_TRUE(locked.ok());
    // Yes lets the program try to remove files[0], and the unwritable directory refuses.
    w.prompts.answers = {Prompts::Answer::Yes};
    withCatalogue(w, [](CatalogueWindow& c) {
        selectRow(c, 0);
        c.deleteEntry();
    });
    EXPECT_TRUE(QFile::exists(files[0]));
    ASSERT_EQ(w.prompts.errors.size(), 1);
    EXPECT_TRUE(w.prompts.errors[0].startsWith("Удалить файл " + files[0] + " не удалось:"));
}

TEST(CatalogueWindow, ViewListsLongOtherClassifierAndDamagedFiles) {
    Window w;
    start(w);
    // 900 quoted codes, each followed by a comma, make the string longer than 5000 characters. The
    // last comma then becomes the closing parenthesis.
    QString longList = "(";
    QStringList codes;
    for (int i = 0; i < 900; ++i) {
        codes << QString("c%1").arg(i);
        longList += "'" + codes.last() + "',";
    }
    longList.back() = ')';
    ASSERT_GT(longList.size(), 5000);
    saveList(w, "long", longList, "('m1','m2')");
    // Four entries are made, but only three belong to OKVED. alien is registered under OKP. other
    // is registered for OKVED, but its file is rewritten for OKP. broken's unmarked string lacks
    // its closing quote and parenthesis.
    saveList(w, "alien", "('a')", "", "OKP");  // registered under OKP: not shown here
    const QString alien = saveList(w, "other", "('a')", "");
    WriteListFile(alien, "OKP", "", "('a')", "");  // registered here, written for OKP
    const QString broken = saveList(w, "broken", "('a')", "");
    WriteListFile(broken, "OKVED", "", "('a','b", "");
    withCatalogue(w, [&](CatalogueWindow& c) {
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 3");
        selectRow(c, 0);
        c.viewCodes();
        // 902 is the 900 unmarked codes followed by the 2 marked ones, so item 900 is m1.
        ASSERT_EQ(Part<QListWidget>(c, "codesView")->count(), 902);
        EXPECT_EQ(Part<QListWidget>(c, "codesView")->item(0)->text(), "c0");
        EXPECT_EQ(Part<QListWidget>(c, "codesView")->item(900)->text(), "m1");
        EXPECT_TRUE(Command(c, "returnToGrid")->isVisible());
        EXPECT_FALSE(Part<QMenu>(c, "serviceMenu")->menuAction()->isVisible());
        c.returnToGrid();
        selectRow(c, 1);
        c.viewCodes();
        EXPECT_EQ(Part<QListWidget>(c, "codesView")->count(),
                  0);  // another classifier's file: no codes
        c.returnToGrid();
        selectRow(c, 2);
        c.viewCodes();
        EXPECT_EQ(Part<QListWidget>(c, "codesView")->count(), 0);
    });
    // Only the damaged file causes an error. The file written for another classifier shows no
    // codes without any message.
    ASSERT_EQ(w.prompts.errors.size(), 1);
    EXPECT_TRUE(w.prompts.errors[0].contains(broken));
}

TEST(CatalogueWindow, ViewShowsTheNamesBesideTheCodes) {
    Window w;
    start(w);
    saveList(w, "named", "('a','zz')", "('c')");
    withCatalogue(w, [&](CatalogueWindow& c) {
        selectRow(c, 0);
        c.viewCodes();
        QStringList items;
        for (int i = 0; i < Part<QListWidget>(c, "codesView")->count(); ++i) {
            items << Part<QListWidget>(c, "codesView")->item(i)->text();
        }
        // zz is not in the classifier, so it is shown alone. Known codes are followed by four
        // spaces and their name.
        EXPECT_EQ(items, QStringList({"a    Альфа", "zz", "c    Гамма"}));
        EXPECT_GE(c.height(), 420);
    });
}

// A report document from elsewhere joins the catalogue of reports with its comment.
TEST(CatalogueWindow, AddDocumentRegistersAReport) {
    Window w;
    start(w);
    // The report is created in the home, outside Lists. It is then offered through saveNames, the
    // queue that openFileName also reads.
    const QString doc = w.fx.writeFile("Итоги года.rtf", "{\\rtf1 x}");
    w.prompts.saveNames.push_back(doc);
    // The handler serves two dialogs. One is the comment dialog opened by addDocument inside the
    // catalogue; the other is the catalogue of reports itself.
    w.prompts.dialogHandler = [](QDialog& d) {
        if (auto* comment = qobject_cast<CommentDialog*>(&d)) {
            comment->show();
            Part<QLineEdit>(*comment, "commentEdit")->setText("из почты");
            Part<QPushButton>(*comment, "okButton")->click();
            return comment->result();
        }
        auto& c = dynamic_cast<CatalogueWindow&>(d);
        c.show();
        EXPECT_TRUE(Command(c, "addDocument")->isVisible());
        c.addDocument();
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество отчетов: 1");
        c.hide();
        return int(QDialog::Rejected);
    };
    Command(*w.form, "reportCatalogue")->trigger();
    Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadOnly);
    Statement q(cat, "SELECT Name, Ext, Comment, Type FROM Catalogue");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QStringList({q.text(0), q.text(1), q.text(2), q.text(3)}),
              QStringList({"Итоги года", "rtf", "из почты", "Report"}));
}

// A row whose name leaves its directory is shown, but its file is never deleted, copied or moved.
TEST(CatalogueWindow, ANameThatLeavesItsDirectoryIsRefused) {
    Window w;
    start(w);
    // outside.lst lies in the home, one level above Lists, which is where the registered name
    // ../outside leads from the Lists path.
    const QString outside = w.fx.writeFile("outside.lst", "[List]\nBase=OKVED\n");
    QDir(w.fx.home()).mkpath("Lists");
    {
        // The block ends this Database object before the window opens the catalogue.
        Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadWrite);
        RegisterEntry(cat,
                      {"OKVED", "../outside", "lst", w.fx.path("Lists"), "", 0, 0, "List", {}, {}});
    }
    withCatalogue(w, [&](CatalogueWindow& c) {
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 1");
        selectRow(c, 0);
        c.deleteEntry();
        c.copyEntry(false);
        c.copyEntry(true);
        EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 1");
    });
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(w.prompts.questions.isEmpty());
    // Delete, copy and move each report one error, and none of them asks first, so no scripted
    // answer is used.
    ASSERT_EQ(w.prompts.errors.size(), 3);
    EXPECT_TRUE(w.prompts.errors[0].contains("«../outside.lst»"));
    EXPECT_EQ(w.prompts.unexpected, 0);
}

TEST(CatalogueWindow, FindInformationAndReports) {
    Window w;
    start(w);
    saveList(w, "first", "('a')", "");
    saveList(w, "ABC", "('a')", "");
    QStringList found;
    // Builds a handler that types text into the search dialog and presses Find.
    auto type = [](const QString& text) {
        return [text](QDialog& d) {
            auto& dialog = static_cast<SearchDialog&>(d);
            dialog.show();
            Part<QLineEdit>(dialog, "textEdit")->setText(text);
            Part<QPushButton>(dialog, "findButton")->click();
            return dialog.result();
        };
    };
    // The inner handler reads typed by reference, so each findEntry searches for the text set just
    // before it.
    QString typed;
    withCatalogue(
        w,
        [&](CatalogueWindow& c) {
            // The first search is expected to land on ABC. The second finds nothing, so the row
            // set by selectRow stays current, and one message and one beep follow.
            for (const char* text : {"abc", "ab"}) {
                selectRow(c, 0);
                typed = text;
                c.findEntry();
                found << Part<QTableView>(c, "grid")
                             ->model()
                             ->index(Part<QTableView>(c, "grid")->currentIndex().row(), 0)
                             .data()
                             .toString();
            }
            // Shows row 0's entry, first. The counts of 3 in all and 1 marked match the values
            // registered by saveList, not the single code in the file.
            c.showInformation();
        },
        [&](QDialog& d) { return type(typed)(d); });
    EXPECT_EQ(found, QStringList({"ABC", "first"}));
    ASSERT_EQ(w.prompts.messages.size(), 2);
    EXPECT_EQ(w.prompts.messages[0], "Список не найден");
    EXPECT_TRUE(w.prompts.messages[1].startsWith(w.fx.path("Lists") + "   first.lst   "));
    EXPECT_TRUE(
        w.prompts.messages[1].contains("\n Кодов      всего:   3\n       отмеченных:   1\n"
                                       "Комментарий:   комментарий first"));
    EXPECT_EQ(w.prompts.beeps, 1);
}

TEST(CatalogueWindow, CopyAndMoveReloadTheEntries) {
    Window w;
    start(w);
    const QString file = saveList(w, "test", "('a')", "");
    QDir(w.fx.home()).mkpath("Archive");
    QDir(w.fx.home()).mkpath("Other");
    // Three directories for three dialogs: two copies into Archive, then the move into Other.
    QStringList targets{w.fx.path("Archive"), w.fx.path("Archive"), w.fx.path("Other")};
    withCatalogue(
        w,
        [&](CatalogueWindow& c) {
            selectRow(c, 0);
            c.copyEntry(false);
            EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 2");
            selectRow(c, 0);
            c.copyEntry(false);  // again into Archive: overwritten, no third entry
            EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 2");
            selectRow(c, 0);
            c.copyEntry(true);  // the first entry moves to Other
            EXPECT_EQ(Part<QLabel>(c, "countPanel")->text(), "Количество списков: 2");
        },
        copyInto(targets));
    // The move took the file out of Lists, so the two entries are the copy in Archive and the
    // moved file in Other.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(w.fx.path("Archive/test.lst")));
    EXPECT_TRUE(QFile::exists(w.fx.path("Other/test.lst")));
    Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadOnly);
    Statement q(cat, "SELECT Path FROM Catalogue ORDER BY Path");
    QStringList paths;
    while (q.next()) {
        paths << q.text(0);
    }
    EXPECT_EQ(paths, QStringList({w.fx.path("Archive"), w.fx.path("Other")}));
    EXPECT_TRUE(w.prompts.errors.isEmpty());
}

namespace {

// The lists of OKVED holding code, by file name relative to the home, marked or not.
QMap<QString, bool> holding(Window& w, const QString& code) {
    // ListsHolding is given a writable database, and the test below expects files that are not yet
    // indexed to be read.
    Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadWrite);
    QMap<QString, bool> out;
    const QHash<QString, bool> lists = ListsHolding(cat, "OKVED", code);
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        // Keys become paths relative to the home, so results compare the same in any fixture
        // directory. The value tells whether code is marked in that list.
        out.insert(QDir(w.fx.home()).relativeFilePath(it.key()), it.value());
    }
    return out;
}

}  // namespace

// The lists holding a code follow the lists: read from the files when not yet indexed, and
// kept as lists are saved, deleted, copied and moved; the command shows only them.
TEST(ListsHolding, FollowSaveDeleteCopyAndMove) {
    Window w;
    start(w);
    saveList(w, "one", "('a','b')", "('c')");
    saveList(w, "two", "('c')", "('a')");
    // other holds a but belongs to OKP, so it never appears in the results below.
    saveList(w, "other", "('a')", "", "OKP");  // another classifier's
    using Lists = QMap<QString, bool>;
    EXPECT_EQ(holding(w, "a"), (Lists{{"Lists/one.lst", false}, {"Lists/two.lst", true}}));
    EXPECT_EQ(holding(w, "c"), (Lists{{"Lists/one.lst", true}, {"Lists/two.lst", false}}));
    EXPECT_EQ(holding(w, "x"), Lists{});

    // Saved by the program over "two": now x marked, a gone.
    w.click(4, Qt::LeftButton, Qt::ControlModifier);  // x marked
    // The save runs a comment dialog that is accepted as it stands. The file name comes from
    // saveNames, so "two" is overwritten.
    w.prompts.dialogHandler = [](QDialog& d) {
        auto& dialog = static_cast<CommentDialog&>(d);
        dialog.show();
        Part<QPushButton>(dialog, "okButton")->click();
        return dialog.result();
    };
    w.prompts.saveNames.push_back(w.fx.path("Lists/two.lst"));
    Command(*w.form, "saveList")->trigger();
    // The working list a, b, c, d, x with only x marked now fills "two", so a is still in it but
    // unmarked.
    EXPECT_EQ(holding(w, "x"), (Lists{{"Lists/two.lst", true}}));
    EXPECT_EQ(holding(w, "a")["Lists/two.lst"], false);

    // Copied into Archive, then moved to Other; deleted.
    QDir(w.fx.home()).mkpath("Archive");
    QDir(w.fx.home()).mkpath("Other");
    QStringList targets{w.fx.path("Archive"), w.fx.path("Other")};
    // The single Yes answers the question asked by the deletion of row 0.
    w.prompts.answers.push_back(Prompts::Answer::Yes);
    withCatalogue(
        w,
        [&](CatalogueWindow& c) {
            selectRow(c, 0);  // one
            c.copyEntry(false);
            // b is also in "two", because the save wrote all five codes into it.
            EXPECT_EQ(holding(w, "b"), (Lists{{"Archive/one.lst", false},
                                              {"Lists/one.lst", false},
                                              {"Lists/two.lst", false}}));
            selectRow(c, 0);
            c.copyEntry(true);
            EXPECT_EQ(holding(w, "b"), (Lists{{"Archive/one.lst", false},
                                              {"Lists/two.lst", false},
                                              {"Other/one.lst", false}}));
            selectRow(c, 0);
            c.deleteEntry();
        },
        copyInto(targets));
    EXPECT_EQ(holding(w, "b").size(), 2);

    // Ctrl+L on x: the catalogue of the lists holding it, and it says x is marked there.
    w.list().setCurrent(4);
    QStringList shown;
    w.prompts.dialogHandler = [&](QDialog& d) {
        auto& c = static_cast<CatalogueWindow&>(d);
        c.show();
        for (int r = 0; r < Part<QTableView>(c, "grid")->model()->rowCount(); ++r) {
            shown << Part<QTableView>(c, "grid")->model()->index(r, 0).data().toString() + " " +
                         Part<QTableView>(c, "grid")->model()->index(r, 4).data().toString();
        }
        c.hide();
        return int(QDialog::Rejected);
    };
    // The command is found by its Ctrl+L shortcut among the list menu's actions, and then
    // triggered.
    for (QAction* a : Part<QMenu>(*w.form, "listMenu")->actions()) {
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_L)) {
            a->trigger();
        }
    }
    // Column 0 is the list's name and column 4 tells whether the code is marked there. Only "two"
    // holds x, and x is marked in it.
    EXPECT_EQ(shown, QStringList{"two [отмечен] "});
}
