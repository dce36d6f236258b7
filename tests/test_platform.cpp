#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "database.h"
#include "errorlog.h"
#include "inifile.h"
#include "registry.h"
#include "snapshot.h"

namespace {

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
    Statement esc(db, "SELECT '50%' LIKE '50!%' ESCAPE '!', '50x' LIKE '50!%' ESCAPE '!'");
    ASSERT_TRUE(esc.next());
    EXPECT_EQ(esc.integer(0), 1);
    EXPECT_EQ(esc.integer(1), 0);
}

TEST(Database, OpenFailuresCarryTheEngineMessage) {
    QTemporaryDir dir;
    EXPECT_THROW(Database(dir.filePath("missing.db"), Database::Mode::ReadOnly), DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.db")));
    QFile junk(dir.filePath("junk.db"));
    junk.open(QIODevice::WriteOnly);
    junk.write("this is not a database at all, just text that is long enough");
    junk.close();
    try {
        Database db(junk.fileName(), Database::Mode::ReadOnly);
        FAIL() << "a text file opened as a database";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("not a database")) << e.message().toStdString();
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
    EXPECT_TRUE(ro.hasTable("t"));
}

TEST(Database, JsonArrayBindsCodesAsStrings) {
    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE t (k TEXT)");
    db.exec("INSERT INTO t VALUES ('01'), ('1'), ('a\"b'), ('x')");
    Statement q(db, "SELECT k FROM t WHERE k IN (SELECT value FROM json_each(?)) ORDER BY k");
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
    EXPECT_EQ(back.value("List", "Comment"), "two lines");
    EXPECT_EQ(ReadLongIniValue(path, "Unselect"), longValue);
    EXPECT_EQ(ReadLongIniValue(path, "Absent"), QString());
}

TEST(Registry, MalformedFileReadsAsEmpty) {
    QTemporaryDir dir;
    QFile f(dir.filePath("registry.ini"));
    f.open(QIODevice::WriteOnly);
    f.write("\xff\xfe garbage = [ \x01\x02\n=novalue\n");
    f.close();
    Registry reg(f.fileName());
    EXPECT_FALSE(reg.keyExists(Registry::productKey()));
    EXPECT_EQ(reg.readString(Registry::productKey(), "Path"), QString());
    EXPECT_FALSE(reg.readInt("SOFTWARE\\VESK\\MORVEL\\OKP", "Options").has_value());
}

TEST(Registry, WritesAndReadsKeysAndValues) {
    QTemporaryDir dir;
    Registry reg(dir.filePath("registry.ini"));
    const QString key = Registry::classifierKey("OKP");
    EXPECT_TRUE(reg.createKey(key));
    EXPECT_TRUE(reg.writeInt(key, "Options", 39));
    Registry again(dir.filePath("registry.ini"));
    EXPECT_TRUE(again.keyExists(key));
    EXPECT_EQ(again.readInt(key, "Options"), 39);
}

TEST(ErrorLog, AppendsTwoCrLfLinesAndSurvivesAnUnwritableLog) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Error.log");
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_TRUE(AppendErrorLog(path, "first", when));
    EXPECT_TRUE(AppendErrorLog(path, "second", when));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);  // four lines and the empty rest
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_TRUE(lines[0].contains("05:06:07") || lines[0].contains("5:06:07"));
    EXPECT_EQ(lines[1], "first\r");
    EXPECT_EQ(lines[3], "second\r");
    EXPECT_FALSE(AppendErrorLog(dir.filePath("no/such/dir/Error.log"), "lost"));
}

TEST(Snapshot, RoundTripKeepsColumnsRowsAndOrder) {
    QTemporaryDir dir;
    RowSet rows({"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR", "NB1"});
    rows.append({"02", "Второй 'с кавычкой'", "", "1", "  текст  "});
    rows.append({"01", "Первый", "", "1", ""});
    const QString path = dir.filePath("Undo.db");
    WriteSnapshotFile(path, rows);
    WriteSnapshotFile(path, rows);  // replaces an existing file
    RowSet back = ReadSnapshotFile(path);
    EXPECT_EQ(back.columns(), rows.columns());
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.row(0), rows.row(0));
    EXPECT_EQ(back.row(1), rows.row(1));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Undo.db"}));
}
