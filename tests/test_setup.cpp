#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "database.h"
#include "fixture.h"
#include "installation.h"
#include "registry.h"

namespace {

int countRows(const QString& dbPath, const QString& table) {
    Database db(dbPath, Database::Mode::ReadOnly);
    Statement q(db, "SELECT count(*) FROM " + table);
    q.next();
    return int(q.integer(0));
}

}  // namespace

TEST(Setup, InstallMakesRegistryCatalogueAndDirectories) {
    Fixture fx;
    Registry reg(fx.path("registry.ini"));
    const QString key = Registry::productKey();
    EXPECT_EQ(reg.readString(key, "Path"), CatalogueFileName(fx.home()));
    EXPECT_EQ(reg.readString(key, "Upgrade"), WorkDirName(fx.home()));
    EXPECT_FALSE(reg.readString(key, "Help").isEmpty());
    EXPECT_EQ(reg.readString(key, "Password"), "47qwe11HJKsm");
    EXPECT_TRUE(QFileInfo(WorkDirName(fx.home())).isDir());
    Database cat(CatalogueFileName(fx.home()), Database::Mode::ReadOnly);
    EXPECT_EQ(cat.columnNames("Catalogue"),
              QStringList({"Keyword", "Name", "Ext", "Path", "CreateDate", "CreateTime", "Comment",
                           "CodeNum", "SelCodeNum", "Type"}));
}

TEST(Setup, ImportMapsDetailColumnsAndRegisters) {
    Fixture fx;
    const QString db = fx.import("OKP",
                                 "K_O_D,INTERPRET,REL_KOD,NUM_UR,OKPD2_KOD,PRIMECH\r\n"
                                 "01 0000,\"ЭНЕРГИЯ, ВОДА\",,1,35,\"две\nстроки\"\r\n"
                                 "01 1000,Электроэнергия,01 0000,2,35.11,\r\n");
    Database d(db, Database::Mode::ReadOnly);
    EXPECT_EQ(d.columnNames("OKP"),
              QStringList({"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR", "NB1", "NB2", "NB3", "NB4"}));
    Statement q(d, "SELECT INTERPRET, NB1, NB2, NB3, REL_KOD FROM OKP WHERE K_O_D = '01 0000'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "ЭНЕРГИЯ, ВОДА");
    EXPECT_EQ(q.text(1), "35");
    EXPECT_EQ(q.text(2), "две\nстроки");
    EXPECT_EQ(q.text(3), "");
    EXPECT_FALSE(q.isNull(4));
    Registry reg(fx.path("registry.ini"));
    EXPECT_EQ(reg.readString(Registry::classifierKey("OKP"), "Path"), db);
}

TEST(Setup, BrokenFilesAreRefusedWithTheirLineAndTheOldDatabaseKept) {
    Fixture fx;
    const QString db = fx.import("OKVED", kSmallOkved);
    const QByteArray head = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\nA,Раздел,,1\r\n";
    struct Case {
        QByteArray body;
        QString expect;
    };
    const Case cases[] = {
        {"A,Снова,,1\r\n", ":3: duplicate code"},
        {",Пусто,,1\r\n", ":3: empty code"},
        {"B,Сирота,Z,2\r\n", ":3: parent \"Z\""},
        {"B,Глубоко,A,10\r\n", ":3: level"},
        {"B,Ноль,A,0\r\n", ":3: level"},
        {"B,Текст,A,два\r\n", ":3: level"},
        {"B'1,Кавычка,A,2\r\n", ":3: code"},
        {"B\\,1,x,A,2\r\n", ":3: "},
        {"\"B,1\",Запятая,A,2\r\n", ":3: code"},
        {"B,\"незакрытая,A,2\r\n", ":3: a quoted field is not closed"},
        {"B,\"a\"b,A,2\r\n", ":3: text after a closing quote"},
        {"B,Мало,A\r\n", ":3: 3 fields"},
        {"B,Без родителя,,2\r\n", ":3: "},
        {"B,Хорошо,A,2\r\nC,Плохо,,x\r\n", ":4: level"},
    };
    for (const Case& c : cases) {
        const QString csv = fx.writeFile("bad.csv", head + c.body);
        try {
            ImportClassifier(fx.home(), "OKVED", csv);
            ADD_FAILURE() << "accepted: " << c.body.toStdString();
        } catch (const SetupError& e) {
            EXPECT_TRUE(e.message.contains(c.expect))
                << e.message.toStdString() << " / expected " << c.expect.toStdString();
        }
        EXPECT_EQ(countRows(db, "OKVED"), 10);
    }
    EXPECT_THROW(ImportClassifier(fx.home(), "NOPE", fx.writeFile("x.csv", head)), SetupError);
    EXPECT_THROW(ImportClassifier(fx.home(), "OKVED", fx.writeFile("h.csv", "CODE,NAME\r\n")),
                 SetupError);
    // No stray files are left beside the database.
    EXPECT_EQ(QDir(QFileInfo(db).path()).entryList(QDir::Files), QStringList({"OKVED.db"}));
}

TEST(Setup, LookUpTablesLoadWithTheirClassifier) {
    Fixture fx;
    const QString etkc = fx.writeFile("e.csv", "OK_P,NAME\r\n01,Выпуск 1\r\n");
    const QString csv =
        fx.writeFile("p.csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n10001 8 01,Рабочий,,1\r\n");
    ImportResult r = ImportClassifier(fx.home(), "OK_P", csv, {{"OK_P_ETKC", etkc}});
    EXPECT_EQ(countRows(r.databasePath, "OK_P_ETKC"), 1);
    EXPECT_THROW(ImportClassifier(fx.home(), "OK_P", csv, {{"NO_SUCH", etkc}}), SetupError);
}

TEST(Setup, DemoInstallsEveryClassifier) {
    Fixture fx;
    const auto results = InstallDemo(fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    ASSERT_EQ(results.size(), 14);
    for (const auto& [key, r] : results) {
        EXPECT_GE(r.records, 10) << key.toStdString();
    }
    // Traits the program relies on.
    auto level = [&](const QString& key, const QString& code) {
        Database db(fx.path("data/" + key + ".db"), Database::Mode::ReadOnly);
        Statement q(db, "SELECT NUM_UR FROM " + key + " WHERE K_O_D = ?");
        q.bind(1, code);
        return q.next() ? int(q.integer(0)) : 0;
    };
    EXPECT_EQ(results[13].second.levels, 9);
    EXPECT_EQ(level("ENAO", "1"), 1);
    EXPECT_EQ(level("ENAO", "101"), 3);
    EXPECT_EQ(countRows(fx.path("data/TNVD.db"), "TNVD_UNIT"), 4);
    EXPECT_EQ(countRows(fx.path("data/OK_D.db"), "OK_D_KT"), 3);
}

TEST(Setup, RealClassifiersImport) {
    struct Case {
        const char* file;
        const char* key;
        int records;
        int levels;
    };
    const Case cases[] = {{"okved2001.csv", "OKVED", 2048, 7},
                          {"okp.csv", "OKP", 53456, 5},
                          {"okpd2.csv", "OKPD", 20328, 9},
                          {"tnved.csv", "TNVD", 13790, 4}};
    Fixture fx;
    int seen = 0;
    for (const Case& c : cases) {
        const QString path = Fixture::sharedData(c.file);
        if (path.isEmpty()) {
            continue;
        }
        ++seen;
        ImportResult r = ImportClassifier(fx.home(), c.key, path);
        EXPECT_EQ(r.records, c.records) << c.file;
        EXPECT_EQ(r.levels, c.levels) << c.file;
    }
    if (seen == 0) {
        GTEST_SKIP() << "shared classifier data not present";
    }
}
