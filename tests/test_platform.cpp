/*
 * Exercises the program's platform layer through GoogleTest: the database wrapper's LIKE matching,
 * open errors and JSON binding, the INI reader and writer, the registry file, the error log, undo
 * snapshots, whole-file replacement on a full disk, the save dialog and page splitting for
 * printing. Each test builds its inputs in a QTemporaryDir or an in-memory database, so nothing
 * outlives it. It writes through the code under test, then reads back through a fresh object to
 * check what actually reached the file. The dialog test needs a QApplication and its event loop,
 * and the full-disk test is skipped where no tmpfs can be mounted.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <functional>

#include "database.h"
#include "errorlog.h"
#include "inifile.h"
#include "printing.h"
#include "prompts.h"
#include "registry.h"
#include "safefile.h"
#include "scratchmount.h"
#include "snapshot.h"

namespace {

// Lets the database evaluate value LIKE pattern itself. Both strings are bound as parameters, so
// no quoting is needed, and the single row's first column is 1 on a match.
bool like(Database& db, const QString& value, const QString& pattern) {
    Statement q(db, "SELECT ? LIKE ?");
    q.bind(1, value).bind(2, pattern);
    q.next();
    return q.integer(0) == 1;
}

}  // namespace

TEST(Database, LikeFoldsCyrillicCaseAndKeepsWildcards) {
    Database db(":memory:", Database::Mode::Create);
    struct Case {
        const char* value;
        const char* pattern;
        bool match;
    };
    // Upper and lower Cyrillic letters must match either way, while _ stands for exactly one
    // letter: 'П_еница' matches 'Пшеница', but 'П_ница' is one letter short and fails. An empty
    // pattern matches only an empty value.
    const Case cases[] = {
        {"МОЛОКО питьевое", "%молок%", true},
        {"молоко", "МОЛОКО", true},
        {"Ёлка", "ёлка", true},
        {"елка", "ёлка", false},  // ё and е stay different letters
        {"Пшеница", "П_еница", true},
        {"Пшеница", "П_ница", false},
        {"abc", "a%c", true},
        {"abc", "a%d", false},
        {"", "%", true},
        {"x", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(like(db, QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.match)
            << c.value << " LIKE " << c.pattern;
    }
    // With ESCAPE '!', the pair '!%' is a literal percent sign, so '50%' matches and '50x' does
    // not; the wildcard rules above must not swallow the escape.
    Statement esc(db, "SELECT '50%' LIKE '50!%' ESCAPE '!', '50x' LIKE '50!%' ESCAPE '!'");
    ASSERT_TRUE(esc.next());
    EXPECT_EQ(esc.integer(0), 1);
    EXPECT_EQ(esc.integer(1), 0);
}

TEST(Database, OpenFailuresSayWhyInRussian) {
    QTemporaryDir dir;
    // A read-only open of a missing file must throw, and must not create the file as a side
    // effect.
    EXPECT_THROW(Database(dir.filePath("missing.db"), Database::Mode::ReadOnly), DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.db")));
    QFile junk(dir.filePath("junk.db"));
    junk.open(QIODevice::WriteOnly);
    // The text is long enough to fill a file header, so the failure comes from the content and not
    // from the size.
    junk.write("this is not a database at all, just text that is long enough");
    junk.close();
    try {
        Database db(junk.fileName(), Database::Mode::ReadOnly);
        FAIL() << "a text file opened as a database";
    } catch (const DbError& e) {
        // Only the end of the message is fixed, so any text the wrapper puts before the reason is
        // allowed.
        EXPECT_TRUE(e.message().endsWith("файл не является базой данных"))
            << e.message().toStdString();
    }
}

TEST(Database, ReadOnlyConnectionRefusesWritesAndStaysUsable) {
    QTemporaryDir dir;
    {
        Database db(dir.filePath("c.db"), Database::Mode::Create);
        db.exec("CREATE TABLE t (a TEXT)");
    }
    Database ro(dir.filePath("c.db"), Database::Mode::ReadOnly);
    EXPECT_THROW(ro.exec("INSERT INTO t VALUES ('x')"), DbError);
    // After the refused INSERT, the same connection must still answer queries.
    EXPECT_TRUE(ro.hasTable("t"));
}

TEST(Database, JsonArrayBindsCodesAsStrings) {
    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE t (k TEXT)");
    db.exec("INSERT INTO t VALUES ('01'), ('1'), ('a\"b'), ('x')");
    Statement q(db, "SELECT k FROM t WHERE k IN (SELECT value FROM json_each(?)) ORDER BY k");
    // jsonStringArray quotes each code as a JSON string, escaping the embedded quote. The codes
    // therefore compare as text: '01' matches only '01', never '1', and 'a"b' survives the round
    // trip.
    q.bind(1, jsonStringArray({"01", "a\"b"}));
    QStringList found;
    while (q.next()) {
        found << q.text(0);
    }
    EXPECT_EQ(found, QStringList({"01", "a\"b"}));
}

TEST(IniFile, KeepsOtherContentAndWritesLongValuesOnOneLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("[Other]\nx=1\n[List]\nBase=OKP\n");
    f.close();
    // Builds ('0','1',...,'2999'), a value of several kilobytes; the loop leaves a trailing comma,
    // which the next line turns into the closing bracket.
    QString longValue = "(";
    for (int i = 0; i < 3000; ++i) {
        longValue += QString("'%1',").arg(i);
    }
    longValue.back() = ')';
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    ini.setValue("List", "Unselect", longValue);
    ini.setValue("List", "Comment", "two\nlines");
    ASSERT_TRUE(ini.save(path));

    IniFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.value("Other", "x"), "1");
    EXPECT_EQ(back.value("List", "Unselect"), longValue);
    // A line break inside a value is stored as a space, so the value stays on one line.
    EXPECT_EQ(back.value("List", "Comment"), "two lines");
    // ReadLongIniValue reads the key straight from the file, and a missing key yields a null
    // string.
    EXPECT_EQ(ReadLongIniValue(path, "Unselect"), longValue);
    EXPECT_EQ(ReadLongIniValue(path, "Absent"), QString());
}

TEST(Registry, MalformedFileReadsAsEmpty) {
    QTemporaryDir dir;
    QFile f(dir.filePath("registry.ini"));
    f.open(QIODevice::WriteOnly);
    f.write("\xff\xfe garbage = [ \x01\x02\n=novalue\n");
    f.close();
    // Unreadable content must load as an empty registry rather than throw, so every read below
    // falls back to empty or to no value.
    Registry reg(f.fileName());
    EXPECT_FALSE(reg.keyExists(Registry::productKey()));
    EXPECT_EQ(reg.readString(Registry::productKey(), "Path"), QString());
    // readInt returns an optional, which stays empty when nothing can be parsed.
    EXPECT_FALSE(reg.readInt("SOFTWARE\\VESK\\MORVEL\\OKP", "Options").has_value());
}

TEST(Registry, WritesAndReadsKeysAndValues) {
    QTemporaryDir dir;
    Registry reg(dir.filePath("registry.ini"));
    const QString key = Registry::classifierSection("OKP");
    EXPECT_TRUE(reg.createKey(key));
    EXPECT_TRUE(reg.writeInt(key, "Options", 39));
    // A second Registry on the same path proves that the key and value reached the file and were
    // not only cached.
    Registry again(dir.filePath("registry.ini"));
    EXPECT_TRUE(again.keyExists(key));
    EXPECT_EQ(again.readInt(key, "Options"), 39);
}

TEST(ErrorLog, AppendsTwoCrLfLinesAndSurvivesAnUnwritableLog) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Error.log");
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Each call appends a time line and a message line, so two calls give four lines.
    EXPECT_TRUE(AppendErrorLog(path, "first", when));
    EXPECT_TRUE(AppendErrorLog(path, "second", when));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // Splitting on '\n' leaves each line's '\r' in place, which shows that the line ends are CRLF.
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);  // four lines and the empty rest
    EXPECT_TRUE(lines[0].endsWith('\r'));
    // Either hour form is accepted, because the regional format decides whether hours get a
    // leading zero.
    EXPECT_TRUE(lines[0].contains("05:06:07") || lines[0].contains("5:06:07"));
    EXPECT_EQ(lines[1], "first\r");
    EXPECT_EQ(lines[3], "second\r");
    // A log in a missing directory must be reported by a false result, not by an exception.
    EXPECT_FALSE(AppendErrorLog(dir.filePath("no/such/dir/Error.log"), "lost"));
}

// The regional long time as the catalogue and the log keep it: no time zone after it.
TEST(ErrorLog, LongTimeHasNoTimeZone) {
    const QDateTime when(QDate(2026, 3, 4), QTime(21, 16, 49));
    const QString text = LongTime(when);
    EXPECT_TRUE(text.contains("16:49")) << text.toStdString();
    EXPECT_FALSE(text.contains(when.timeZoneAbbreviation())) << text.toStdString();
    // The exact text is fixed only under a Russian locale; elsewhere, only the minutes and seconds
    // are checked.
    if (QLocale::system().language() == QLocale::Russian) {
        EXPECT_EQ(text, "21:16:49");
    }
}

TEST(Snapshot, RoundTripKeepsCodesMarksAndCurrent) {
    QTemporaryDir dir;
    // The codes include quotes, an empty string and one holding NUL, a newline and a comma, so no
    // separator or terminator may be used unescaped. The marks run parallel to the codes, one per
    // code.
    const SnapshotList list{{"02", "01 'с кавычкой'", QString(), QString(QChar(0)) + "\n,"},
                            {1, 0, 1, 0},
                            true,
                            "01 'с кавычкой'"};
    const QString path = dir.filePath("Undo.db");
    WriteSnapshotFile(path, "OKP", list, "run");
    WriteSnapshotFile(path, "OKP", list, "run");  // replaces an existing file
    const Snapshot snapshot = ReadSnapshotFile(path);
    EXPECT_EQ(snapshot.classifierKey, "OKP");
    EXPECT_EQ(snapshot.run, "run");
    EXPECT_EQ(snapshot.list.codes, list.codes);
    EXPECT_EQ(snapshot.list.marks, list.marks);
    EXPECT_TRUE(snapshot.list.hasMarks);
    EXPECT_EQ(snapshot.list.current, list.current);
    // Only the snapshot itself may remain; a temporary file left by either write would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Undo.db"}));

    { PendingSnapshot abandoned(path, "OKVED", SnapshotList{}); }
    EXPECT_EQ(ReadSnapshotFile(path).classifierKey, "OKP");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Undo.db"}));
}

// Files of older versions keep whole rows: their codes are read, in order, without marks.
TEST(Snapshot, OlderFileOfRowsReadsAsItsCodes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Exit.db");
    {
        // Builds a file by hand in the older layout: a Rows table of whole rows, with no List
        // table.
        Database db(path, Database::Mode::Create);
        db.exec("CREATE TABLE Snapshot (Classifier TEXT)");
        db.exec("INSERT INTO Snapshot VALUES ('OKP')");
        db.exec("CREATE TABLE Rows (INTERPRET TEXT, K_O_D TEXT)");
        db.exec("INSERT INTO Rows VALUES ('Второй', '02'), ('Первый', '01')");
    }
    const Snapshot snapshot = ReadSnapshotFile(path);
    EXPECT_EQ(snapshot.classifierKey, "OKP");
    // The codes come back in row order, 02 before 01, not sorted.
    EXPECT_EQ(snapshot.list.codes, std::vector<QString>({"02", "01"}));
    EXPECT_FALSE(snapshot.list.hasMarks);
}

// A damaged list is refused, never read as a shorter one.
TEST(Snapshot, DamagedListIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Exit.db");
    WriteSnapshotFile(path, "OKP", SnapshotList{{"01", "02"}, {0, 1}, true, "01"});
    {
        Database db(path, Database::Mode::ReadWrite);
        // Cuts the last three bytes off the stored Codes, so the encoded list ends in the middle.
        db.exec("UPDATE List SET Codes = substr(Codes, 1, length(Codes) - 3)");
    }
    EXPECT_THROW(ReadSnapshotFile(path), DbError);
    {
        Database db(path, Database::Mode::ReadWrite);
        // Codes becomes an arbitrary blob and Marks an empty one; this too must throw rather than
        // yield a partial list.
        db.exec("UPDATE List SET Codes = x'7fffffff', Marks = x''");
    }
    EXPECT_THROW(ReadSnapshotFile(path), DbError);
}

// Whatever an existing file holds, a value written reads back as written, or the write is
// refused naming the file and the file stays as it was.
TEST(IniFile, WrittenValuesReadBackOrTheWriteIsRefused) {
    // Each file carries one oddity: a comment after a header, a repeated section, an unclosed
    // bracket, a second section after the work one, CR-only line ends, no section at all, no final
    // newline, a key before any section, or no content.
    const QByteArray files[] = {
        "[Work]\nBase=OKP\n[Other] ; note\nList=('x')\n",
        "[Work]\nBase=OKP\n[Work]\nList=('x')\n",
        "[\n[Work]\nList=('x')\n",
        "[Work]\nList=('x')\n[Other]\nA=1\0B=2\n",
        "[Work]\rBase=OKP\rList=('x')\r",
        "; comment only",
        "[Work] ; comment\nList=('x')\n",
        "List=('outside')\n[Work]\nList=('x')\n",
        "",
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Morvel.ini");
    for (const QByteArray& original : files) {
        SCOPED_TRACE(original.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(original);
        f.close();
        IniFile ini;
        // The load result is ignored, because some of these files may be refused; the contract is
        // judged only by save.
        ini.load(path);
        ini.setValue("Work", "Base", "OKVED");
        ini.setValue("Work", "List", "('A','B')");
        // Removing a section that does not exist must not disturb the rest.
        ini.removeSection("Kept OKVED");
        QString error;
        // Either the values read back through a fresh load, or the save fails, naming the file,
        // and the file keeps its original bytes.
        if (ini.save(path, &error)) {
            IniFile again;
            again.load(path);
            EXPECT_EQ(again.value("Work", "Base"), "OKVED");
            EXPECT_EQ(again.value("Work", "List"), "('A','B')");
        } else {
            EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), original);
            f.close();
        }
    }
}

// Values of any characters read back as written, but for the blanks around them.
TEST(IniFile, ValuesOfAnyCharactersReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Morvel.ini");
    // The values hold a leading blank, byte-order marks, a control character and a no-break space.
    // Only the blanks around a value are lost, as the trimmed() comparison below allows.
    const QString values[] = {QString(" \uFEFF\x0e"), QString("\uFEFFx"), "Ёлка \u00A0 ('A')"};
    for (const QString& value : values) {
        IniFile ini;
        // The path is shared across iterations, so each load reads the previous value's file; on
        // the first pass, the file does not exist yet.
        ini.load(path);
        ini.setValue("Kept OKVED", "Select", value);
        ASSERT_TRUE(ini.save(path));
        IniFile again;
        again.load(path);
        EXPECT_EQ(again.value("Kept OKVED", "Select"), value.trimmed()) << value.toStdString();
    }
}

TEST(IniFile, RewritingChangesOnlyTheKeysWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.lst");
    const QByteArray before =
        "; saved by hand\r\n[List]\r\nBase=OKP\r\nNote =  padded value  \r\n"
        "Tag=1\r\nTag=2\r\n# trailing comment\r\n\r\n[Other]\r\nx = 1\r\n; end";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    ini.setValue("List", "Base", "OKVED");
    // The section name is matched without regard to case, so 'LIST' adds its key to the existing
    // [List].
    ini.setValue("LIST", "Select", "('A')");
    ini.setValue("New", "k", "v");
    ASSERT_TRUE(ini.save(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Base changes in place, and every other byte stays as it was, padding, duplicates and
    // comments included. Select goes after the section's last non-blank line, before the blank
    // one. The new section is appended with CRLF ends, and '; end' gains the missing line break.
    EXPECT_EQ(f.readAll(),
              "; saved by hand\r\n[List]\r\nBase=OKVED\r\nNote =  padded value  \r\n"
              "Tag=1\r\nTag=2\r\n# trailing comment\r\nSelect=('A')\r\n\r\n[Other]\r\n"
              "x = 1\r\n; end\r\n[New]\r\nk=v\r\n");
    f.close();

    IniFile settings;
    ASSERT_TRUE(settings.load(path));
    // Removing [List] and then setting Base recreates the section with Base alone, so Note is
    // gone.
    settings.removeSection("List");
    settings.setValue("List", "Base", "OKP");
    ASSERT_TRUE(settings.save(path));
    IniFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.value("List", "Base"), "OKP");
    EXPECT_FALSE(back.hasValue("List", "Note"));
    EXPECT_EQ(back.value("New", "k"), "v");
}

// Every file the program writes is replaced whole or not at all, also on a full disk.
TEST(SafeFile, AFullDiskLeavesTheOldFileWholeAndSaysSo) {
    // A 64 KiB tmpfs is mounted, so the disk can be filled without touching the real file system.
    ScratchMount disk("size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    const QString ini = disk.filePath("Morvel.ini");
    ASSERT_TRUE(WriteFileWhole(ini, "[Work]\nBase=OKP\n"));
    // Uses up the remaining space, so any further write runs out of room.
    disk.fill();

    IniFile settings;
    ASSERT_TRUE(settings.load(ini));
    // Small writes are the treacherous ones: they are buffered and fail only at the flush.
    settings.setValue("Work", "List", "('x')");
    QString error;
    EXPECT_FALSE(settings.save(ini, &error));
    EXPECT_TRUE(error.contains("Morvel.ini")) << error.toStdString();

    // The registry writes through the same path and must fail in the same way.
    Registry reg(disk.filePath("Morvel.ini"));
    EXPECT_FALSE(reg.writeString("Work", "Path", "y"));

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[Work]\nBase=OKP\n");
    // Hidden files are listed too, so a leftover temporary file would show up next to the original
    // and the filler.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Morvel.ini", "filler"}));
}

// The real save dialog, driven as a user would: a name in a missing directory is refused with a
// warning and the dialog asked again.
TEST(Prompts, SaveDialogRefusesANameInAMissingDirectory) {
    QTemporaryDir dir;
    WidgetPrompts prompts(nullptr);
    // The first name points into a missing directory and must be refused; the second is the one
    // that must be returned.
    QStringList typed{dir.filePath("missing/x.lst"), dir.filePath("x.lst")};
    QStringList warnings;
    bool done = false;
    // Polls the active modal widget every 10 ms: a warning box is recorded and accepted, and the
    // file dialog gets the next typed name and is accepted.
    std::function<void()> drive = [&] {
        // Once saveFileName has returned, the chain of timers stops rescheduling itself.
        if (done) {
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warnings << box->text();
            box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !typed.isEmpty()) {
            // The line edit is found by its object name inside the real QFileDialog, as if the
            // name were typed there.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed.takeFirst());
            QMetaObject::invokeMethod(dialog, "accept");
        }
        QTimer::singleShot(10, drive);
    };
    QTimer::singleShot(0, drive);
    // saveFileName runs its own modal loop, and the timers fire inside it; that loop is what lets
    // drive act.
    const QString name =
        prompts.saveFileName({"Запись списка на диск", dir.path(), "lst", "*.lst"});
    done = true;
    EXPECT_EQ(name, dir.filePath("x.lst"));
    ASSERT_EQ(warnings.size(), 1);
    // The single warning must name the missing directory.
    EXPECT_TRUE(warnings[0].contains(dir.filePath("missing"))) << warnings[0].toStdString();
}

namespace {

// The top of the first line of block, in the document.
double firstLineTop(const QTextBlock& block) {
    // Adds the line's y offset inside the block to the block's top, which gives the line's top in
    // document coordinates.
    return block.document()->documentLayout()->blockBoundingRect(block).top() +
           block.layout()->lineAt(0).y();
}

}  // namespace

// Pages end between lines, and not between a block kept with the next one and that one's first
// line unless the two are taller than a page; a line taller than a page is cut.
TEST(Printing, PagesEndBetweenLinesAndKeptBlocks) {
    // A line separator breaks lines within one block, so some cases test the lines of one block
    // rather than separate blocks.
    const QChar lineBreak = QChar::LineSeparator;
    struct Case {
        const char* name;
        QStringList blocks;        // a leading '+' keeps the block with the next one
        double pageLines;          // the page's height, in lines
        std::vector<double> ends;  // where pages begin, then the end, in lines
    };
    // Example: five lines in one block on pages 2.5 lines tall fit two whole lines per page,
    // giving bands 0–2, 2–4 and 4–5. With b kept with c, the first page ends after a at 1, and b
    // and c follow at 1–3. A kept pair of four lines exceeds a 1.5-line page, so the page breaks
    // at every line. A single line on 0.4-line pages is cut at 0.4 and 0.8.
    const Case cases[] = {
        {"lines of a block",
         {QStringList{"a", "b", "c", "d", "e"}.join(lineBreak)},
         2.5,
         {0, 2, 4, 5}},
        {"blocks", {"a", "b", "c", "d"}, 2.5, {0, 2, 4}},
        {"a block kept with the next", {"a", "+b", "c", "d"}, 2.5, {0, 1, 3, 4}},
        {"a kept pair taller than a page",
         {"+a", QStringList{"b", "c", "d"}.join(lineBreak)},
         1.5,
         {0, 1, 2, 3, 4}},
        {"a line taller than a page", {"a"}, 0.4, {0, 0.4, 0.8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        doc.setDocumentMargin(0);
        QTextCursor cursor(&doc);
        for (const QString& text : c.blocks) {
            // A new document already holds one empty block, so a new block is inserted only after
            // the first text.
            if (cursor.position() > 0) {
                cursor.insertBlock(QTextBlockFormat());
            }
            if (text.startsWith('+')) {
                QTextBlockFormat kept;
                // kKeepWithNext is the block property that PageBands reads to keep this block with
                // the next.
                kept.setProperty(kKeepWithNext, true);
                cursor.setBlockFormat(kept);
            }
            cursor.insertText(text.startsWith('+') ? text.mid(1) : text);
        }
        doc.setTextWidth(400);
        // Asking for the last block's rectangle makes the layout run over the whole document
        // before any line is measured.
        doc.documentLayout()->blockBoundingRect(doc.lastBlock());  // laid out
        // The height of one line is the unit for the page height and for the expected boundaries.
        const double line = doc.firstBlock().layout()->lineAt(0).height();
        const std::vector<PageBand> bands = PageBands(doc, c.pageLines * line);
        // Consecutive pages share a boundary, so n bands have n + 1 expected positions.
        ASSERT_EQ(bands.size() + 1, c.ends.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_NEAR(bands[i].top / line, c.ends[i], 0.01) << i;
            EXPECT_NEAR(bands[i].bottom / line, c.ends[i + 1], 0.01) << i;
        }
    }
}

// A table row stays on one page, whatever the lines of its cells.
TEST(Printing, PagesEndBetweenTableRows) {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    QTextCursor cursor(&doc);
    QTextTable* table = cursor.insertTable(8, 2);
    for (int row = 0; row < table->rows(); ++row) {
        table->cellAt(row, 0).firstCursorPosition().insertText(QString::number(row));
        // The second cell holds three lines, so each row is three lines tall, and 5 lines of page
        // fit one row but not two.
        table->cellAt(row, 1).firstCursorPosition().insertText(
            QStringList{"a", "b", "c"}.join(QChar::LineSeparator));
    }
    doc.setTextWidth(400);
    std::vector<double> rowTops;
    for (int row = 0; row < table->rows(); ++row) {
        // A row's top is the top of the first line in its first cell, the place where a page is
        // allowed to end.
        rowTops.push_back(firstLineTop(table->cellAt(row, 0).firstCursorPosition().block()));
    }
    const double line = doc.firstBlock().next().layout()->lineAt(0).height();
    const double page = 5 * line;  // more than a row, less than two
    const std::vector<PageBand> bands = PageBands(doc, page);
    ASSERT_GT(bands.size(), 2u);
    for (size_t i = 0; i < bands.size(); ++i) {
        // No band may be taller than the page, even though it ends only at row tops.
        EXPECT_LE(bands[i].bottom - bands[i].top, page);
        if (i + 1 < bands.size()) {
            // Ends above a row's text; the next begins below the text before, above the cut.
            EXPECT_TRUE(std::any_of(rowTops.begin(), rowTops.end(), [&](double top) {
                return std::abs(top - bands[i].bottom) < 0.01;
            })) << bands[i].bottom;
            EXPECT_GT(bands[i + 1].top, bands[i].top);
            EXPECT_LT(bands[i + 1].top, bands[i].bottom);
        }
    }
}
