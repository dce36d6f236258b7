/*
 * Drives the main window's list commands end to end through the Window test harness: marking by
 * mouse and keypad keys, range marking, the search's pending codes, deletions and their refusals,
 * one-step undo, saving list files into the catalogue, and copying to the clipboard. Each test
 * imports a flat classifier built by codes, starts and shows a fresh Window, then clicks rows by
 * index, presses keys or triggers named commands. Results are read back from the list's codes,
 * marks and current code, the status bar fields and the prompts the harness records. Dialogs and
 * file names are answered from its dialogHandler and saveNames queue.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include "commentdialog.h"
#include "database.h"
#include "markcommands.h"
#include "namespanel.h"
#include "search.h"
#include "window.h"

namespace {

// Builds a classifier CSV of n level-one codes with no parent, each named after its code and
// zero-padded to at least two digits, with CRLF line ends. So codes(9) gives rows 01 to 09, and
// row index i holds code i + 1, as 04 at index 3.
QByteArray codes(int n) {
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    for (int i = 1; i <= n; ++i) {
        csv += QString("%1,Код %1,,1\r\n").arg(i, 2, 10, QChar('0')).toUtf8();
    }
    return csv;
}

// A window on a top level of n codes 01..n, shown and focused.
void startOn(Window& w, int n) {
    // The import comes before start so the window starts on this classifier.
    w.fx.import("OKVED", codes(n));
    w.start();
    w.show();
}

}  // namespace

TEST(Marks, RangeMarkingTogglesBothEndsAndEverythingBetween) {
    for (bool reversed : {false, true}) {
        Window w;
        startOn(w, 9);
        w.click(4, Qt::LeftButton, Qt::ControlModifier);  // 05 marked beforehand
        const int a = reversed ? 6 : 2;
        const int b = reversed ? 2 : 6;
        // The first Shift+right click sets the range anchor and the second closes the range. Rows
        // 2 to 6, codes 03 to 07, are toggled, so the pre-marked 05 loses its mark and the other
        // four gain one, whichever end is clicked first.
        w.click(a, Qt::RightButton, Qt::ShiftModifier);
        w.click(b, Qt::RightButton, Qt::ShiftModifier);
        EXPECT_EQ(w.marked(), QStringList({"03", "04", "06", "07"})) << reversed;
        // In both orders the current row ends on 07, the lower end of the range, not on the last
        // row clicked.
        EXPECT_EQ(w.list().currentCode(), "07") << reversed;
        EXPECT_EQ(w.status(1), "Выделено: 4");
        // Closing the range resets the anchor to -1.
        EXPECT_EQ(w.form->marks()->rangeAnchor, -1);
    }
    Window w;
    startOn(w, 5);
    // Both ends on the same row leave nothing marked, and the anchor is still reset.
    w.click(2, Qt::RightButton, Qt::ShiftModifier);
    w.click(2, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_TRUE(w.marked().isEmpty());
    EXPECT_EQ(w.form->marks()->rangeAnchor, -1);
}

TEST(Marks, AllNoneInvertAndInsert) {
    Window w;
    startOn(w, 40);
    MainWindow& f = *w.form;
    // Keypad plus marks all 40 codes, and status field 1 shows the marked count.
    w.key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w.status(1), "Выделено: 40");
    // A plain click moves the current row without dropping any mark.
    w.click(3, Qt::LeftButton);
    EXPECT_EQ(w.marked().size(), 40);
    Command(f, "unmarkAll")->trigger();
    EXPECT_TRUE(w.marked().isEmpty());
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    w.click(5, Qt::LeftButton, Qt::ControlModifier);
    // With 02 and 06 marked, keypad asterisk inverts the marks: 40 - 2 = 38. A second inversion
    // brings back exactly 02 and 06.
    w.key(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(w.status(1), "Выделено: 38");
    EXPECT_EQ(w.marked().size(), 38);
    w.key(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(w.marked(), QStringList({"02", "06"}));
    EXPECT_EQ(w.status(1), "Выделено: 2");
    // Keypad minus clears every mark, as the unmarkAll command did above.
    w.key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_TRUE(w.marked().isEmpty());
    // Insert toggles and moves on; on the last code it stays.
    w.key(Qt::Key_End);
    w.key(Qt::Key_Insert);
    EXPECT_EQ(w.marked(), QStringList({"40"}));
    EXPECT_EQ(w.list().currentCode(), "40");
    // Home then Insert marks 01 and steps to 02, keeping the earlier mark on 40.
    w.key(Qt::Key_Home);
    w.key(Qt::Key_Insert);
    EXPECT_EQ(w.list().currentCode(), "02");
    EXPECT_EQ(w.marked(), QStringList({"01", "40"}));
}

TEST(Marks, PendingCodesTakeMarkedOnesTooAndEndOnTheLastCode) {
    Window w;
    startOn(w, 4);
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    Search& search = *w.form->search();
    // startPending queues every code of the list in list order, the marked 02 included. It leaves
    // the current row on the last code and the marks unchanged.
    search.startPending();
    QStringList pending;
    // Drains the queue front first, so the order of the codes is checked.
    while (!search.pending.empty()) {
        pending << search.pending.takeFirst();
    }
    EXPECT_EQ(pending, QStringList({"01", "02", "03", "04"}));
    EXPECT_EQ(w.list().currentCode(), "04");
    EXPECT_EQ(w.marked(), QStringList({"02"}));
}

TEST(Deletions, CurrentMarkedAndUnmarked) {
    Window w;
    startOn(w, 5);
    MainWindow& f = *w.form;
    w.click(1, Qt::LeftButton, Qt::ControlModifier);  // 02 marked and current
    // Deleting the current code makes the next one, 03, current, and the hierarchy panel follows
    // it. The mark goes with the deleted code, leaving 0 marked and 4 codes.
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.codes(), QStringList({"01", "03", "04", "05"}));
    EXPECT_EQ(w.list().currentCode(), "03");
    EXPECT_EQ(w.hierarchy(0, 1), "03");
    EXPECT_EQ(w.status(1), "Выделено: 0");
    EXPECT_EQ(w.status(0), "Кодов: 4");
    w.key(Qt::Key_End);
    // Deleting the last row, 05, makes the new last code, 04, current. The list is now 01, 03, 04.
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.list().currentCode(), "04");
    // With nothing marked, deleteMarked has nothing to remove. deleteUnmarked would remove all
    // three codes and is refused.
    Command(f, "deleteMarked")->trigger();
    EXPECT_EQ(w.prompts.messages.last(), "Нет кодов для удаления");
    Command(f, "deleteUnmarked")->trigger();
    EXPECT_EQ(w.prompts.messages.last(), "Все коды из списка удалить нельзя");
    // Marks 01 and 04, so deleteUnmarked removes only 03 and both survivors keep their marks.
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    w.click(2, Qt::LeftButton, Qt::ControlModifier);
    Command(f, "deleteUnmarked")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"01", "04"}));
    EXPECT_EQ(w.marked(), QStringList({"01", "04"}));
    // Every code is now marked, so the refusals swap: deleteUnmarked finds nothing, and
    // deleteMarked would empty the list.
    Command(f, "deleteUnmarked")->trigger();
    EXPECT_EQ(w.prompts.messages.last(), "Нет кодов для удаления");
    Command(f, "deleteMarked")->trigger();
    EXPECT_EQ(w.prompts.messages.last(), "Все коды из списка удалить нельзя");
    // Unmarking 01 leaves only 04 for deleteMarked.
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    Command(f, "deleteMarked")->trigger();
    EXPECT_EQ(w.codes(), QStringList({"01"}));
    EXPECT_TRUE(w.marked().isEmpty());
    // Counts the messages first, so the check proves that Delete on the single remaining code adds
    // exactly one new refusal.
    const int asked = int(w.prompts.messages.size());
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.prompts.messages.size(), asked + 1);
    EXPECT_EQ(w.prompts.messages.last(), "Все коды из списка удалить нельзя");
}

TEST(Undo, TakesBackTheLastChangeOnly) {
    Window w;
    startOn(w, 5);
    MainWindow& f = *w.form;
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    w.key(Qt::Key_Delete);  // 02, marked
    w.click(0, Qt::LeftButton);
    // Two deletions in a row: first the marked 02, then 01 after a plain click makes it current.
    w.key(Qt::Key_Delete);  // 01
    EXPECT_EQ(w.codes(), QStringList({"03", "04", "05"}));
    EXPECT_TRUE(Command(f, "undo")->isEnabled());
    // Ctrl+Z brings back only 01, and 02 stays gone. Then the undo command turns off, its snapshot
    // file is removed and status field 2 is cleared.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.codes(), QStringList({"01", "03", "04", "05"}));
    EXPECT_FALSE(Command(f, "undo")->isEnabled());
    EXPECT_FALSE(QFile::exists(w.session().undoFile()));
    EXPECT_TRUE(w.status(2).isEmpty());

    Window v;
    startOn(v, 5);
    v.click(1, Qt::LeftButton, Qt::ControlModifier);
    v.key(Qt::Key_Delete);
    // Undoing the deletion of a marked code restores its mark and the marked count, not only the
    // row.
    Command(*v.form, "undo")->trigger();
    EXPECT_EQ(v.codes(), QStringList({"01", "02", "03", "04", "05"}));
    EXPECT_EQ(v.marked(), QStringList({"02"}));
    EXPECT_EQ(v.status(1), "Выделено: 1");

    // With undo switched off a deletion still writes the snapshot but the command stays off.
    Window off;
    startOn(off, 5);
    off.session().setUndoEnabled(false);
    off.key(Qt::Key_Delete);
    EXPECT_FALSE(Command(*off.form, "undo")->isEnabled());
    EXPECT_TRUE(QFile::exists(off.session().undoFile()));
}

TEST(ListFiles, SavedAndRegisteredWithTheComment) {
    Window w;
    w.fx.import("OKP", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\na,A,,1\r\nb,B,,1\r\n");
    w.start();
    w.show();
    // A two-code OKP list, a and b, with b marked.
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    QDir(w.fx.home()).mkpath("Lists");
    const QString file = w.fx.path("Lists/test.lst");
    QString comment = "  my list  ";
    // Answers the comment dialog by typing comment and pressing OK. The handler returns the
    // dialog's result. The lambda captures comment by reference, so later changes to it reach
    // later saves.
    w.prompts.dialogHandler = [&comment](QDialog& d) {
        auto& dialog = static_cast<CommentDialog&>(d);
        dialog.show();
        Part<QLineEdit>(dialog, "commentEdit")->setText(comment);
        Part<QPushButton>(dialog, "okButton")->click();
        return dialog.result();
    };
    // Each save takes the next file name from saveNames.
    w.prompts.saveNames.push_back(file);
    Command(*w.form, "saveList")->trigger();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The file keeps the comment as typed, outer spaces included. It writes the unmarked codes
    // just before the marked ones, in the quoted list form.
    EXPECT_TRUE(text.startsWith("[List]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nBase=OKP\n"));
    EXPECT_TRUE(text.contains("\nComment=  my list  \n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nUnselect=('a')\nSelect=('b')\n"));

    // Reads every catalogue row as its eight columns joined by '|'. The database is reopened
    // read-only on each call, so each check sees what the last save wrote.
    auto entries = [&] {
        Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadOnly);
        Statement q(cat,
                    "SELECT Keyword, Name, Ext, Path, Comment, CodeNum, SelCodeNum, Type "
                    "FROM Catalogue");
        QStringList rows;
        while (q.next()) {
            QStringList r;
            for (int c = 0; c < 8; ++c) {
                r << q.text(c);
            }
            rows << r.join('|');
        }
        return rows;
    };
    const QString dir = w.fx.path("Lists");
    // The catalogue row splits the file into folder, name and extension and holds the comment
    // trimmed to my list. It also records code counts 2 and 1, with type List.
    EXPECT_EQ(entries(), QStringList({"OKP|test|lst|" + dir + "|my list|2|1|List"}));

    // Saving again with another list and comment updates the one entry.
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    // The new comment holds an apostrophe and double quotes, and both must reach the catalogue
    // unchanged. Saving to the same file keeps a single row.
    comment = "it's \"new\"";
    w.prompts.saveNames.push_back(file);
    Command(*w.form, "saveList")->trigger();
    EXPECT_EQ(entries(), QStringList({"OKP|test|lst|" + dir + "|it's \"new\"|2|1|List"}));

    // A name with an apostrophe; then a cancelled comment leaves no file and no entry.
    w.prompts.saveNames.push_back(w.fx.path("Lists/o'list.lst"));
    // An apostrophe in the file name still yields a second row, named o'list.
    Command(*w.form, "saveList")->trigger();
    EXPECT_EQ(entries().size(), 2);
    EXPECT_TRUE(entries()[1].startsWith("OKP|o'list|lst|"));
    // A rejected dialog cancels the save: no file is written and no row is added.
    w.prompts.dialogHandler = [](QDialog&) { return int(QDialog::Rejected); };
    w.prompts.saveNames.push_back(w.fx.path("Lists/empty.lst"));
    Command(*w.form, "saveList")->trigger();
    EXPECT_FALSE(QFile::exists(w.fx.path("Lists/empty.lst")));
    EXPECT_EQ(entries().size(), 2);
    // Cancelled over an existing list, its file stays as it was.
    const QByteArray before = [&] {
        QFile existing(file);
        existing.open(QIODevice::ReadOnly);
        return existing.readAll();
    }();
    w.prompts.saveNames.push_back(file);
    Command(*w.form, "saveList")->trigger();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_TRUE(w.prompts.errors.isEmpty());

    // Enter in the comment confirms.
    w.prompts.dialogHandler = [](QDialog& d) {
        auto& dialog = static_cast<CommentDialog&>(d);
        dialog.show();
        Part<QLineEdit>(dialog, "commentEdit")->setText("по Enter");
        // Return in the comment field accepts the dialog like OK, and the third row shows that the
        // save went through.
        QTest::keyClick(Part<QLineEdit>(dialog, "commentEdit"), Qt::Key_Return);
        return dialog.result();
    };
    w.prompts.saveNames.push_back(w.fx.path("Lists/enter.lst"));
    Command(*w.form, "saveList")->trigger();
    EXPECT_EQ(entries().size(), 3);
}

// Ctrl+C and Ctrl+Insert in the list: the marked codes with their names in list order, else the
// current one; the names panel keeps its own Ctrl+C.
TEST(Copy, MarkedCodesOrTheCurrentOneWithTheirNames) {
    Window w;
    startOn(w, 5);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    w.key(Qt::Key_Down);
    // With no marks, only the current code is copied, as code, tab and name.
    w.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "02\tКод 02");
    w.click(3, Qt::LeftButton, Qt::ControlModifier);
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    w.click(4, Qt::LeftButton, Qt::ControlModifier);
    // The marks were set in the order 04, 01, 05 but are copied in list order. Each code and name
    // goes on its own line, with no trailing newline.
    w.key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "01\tКод 01\n04\tКод 04\n05\tКод 05");
    // Resets the clipboard, so unchanged text shows that the panel's Ctrl+C copied no list codes.
    clipboard->setText("kept");
    Part<NamesPanel>(*w.form, "namesPanel")->setFocus();
    w.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "kept");
}
