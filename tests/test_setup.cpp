/*
 * Exercises setup end to end: installing a home with its registry, catalogue and help, importing
 * classifier csv files into one SQLite database per classifier, and the setup binary's import,
 * find and help commands. Each case builds a Fixture home and calls InstallHome, ImportClassifier
 * or InstallDemo directly, or runs MORVEL_SETUP_BINARY through QProcess. It then inspects the
 * registry file, database schema and rows, file modes or help pages. A refused import surfaces as
 * a SetupError whose message usually names the file and line. The helpers turn that error into a
 * string and read counts, schema names and text without writing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "classifiers.h"
#include "database.h"
#include "fixture.h"
#include "installation.h"
#include "registry.h"
#include "singleinstance.h"

namespace {

// The table name is spliced into the SQL text because names cannot be bound as parameters; every
// caller passes a fixed name.
int countRows(const QString& dbPath, const QString& table) {
    Database db(dbPath, Database::Mode::ReadOnly);
    Statement q(db, "SELECT count(*) FROM " + table);
    q.next();
    return int(q.integer(0));
}

// The message of the SetupError that importing csv as key throws; empty when it imports.
QString importError(const QString& home, const QString& key, const QString& csv,
                    const QList<AuxiliaryImport>& aux = {}) {
    try {
        ImportClassifier(home, key, csv, aux);
        return {};
    } catch (const SetupError& e) {
        return e.message;
    }
}

// Sorted by name, so the result can be compared with an expected list whatever order the objects
// were created in.
QStringList schemaNames(const QString& dbPath, const QString& type) {
    Database db(dbPath, Database::Mode::ReadOnly);
    Statement q(db, "SELECT name FROM sqlite_master WHERE type = ? ORDER BY name");
    q.bind(1, type);
    QStringList names;
    while (q.next()) {
        names << q.text(0);
    }
    return names;
}

// Keeps only the permission bits, so a regular file with mode 0100644 gives 0644; -1 on a failed
// stat never equals an expected mode.
int fileMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The help pages kept in the source tree, installed as a home's help directory.
const QString kHelpSource = QString(MORVEL_SOURCE_DIR) + "/help";

// Records a failure instead of aborting, both when the file cannot be opened (empty text is
// returned) and when its bytes are not strict UTF-8.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(f.readAll());
    EXPECT_FALSE(utf8.hasError()) << path.toStdString() << " is not UTF-8";
    return text;
}

// The targets a link can jump to: <a name="..."> and id="...".
QSet<QString> anchorsOf(const QString& html) {
    // Only double-quoted values after name= or id= are captured; single-quoted or unquoted
    // attributes are not seen.
    static const QRegularExpression anchor(R"re(\b(?:name|id)\s*=\s*"([^"]*)")re");
    QSet<QString> names;
    for (const QRegularExpressionMatch& m : anchor.globalMatch(html)) {
        names.insert(m.captured(1));
    }
    return names;
}

}  // namespace

// The Fixture has already installed the home. The product section must point at the catalogue and
// the work directory, and the Catalogue table must have exactly these columns in this order.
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

// The csv uses CRLF rows, a quoted comma and a quoted line break. PRIMECH is stored in NB1, and
// OKPD2_KOD becomes OKP_LINKS rows, split at ';' and trimmed, so "35.11.1 " is stored as 35.11.1.
TEST(Setup, ImportMapsDetailColumnsAndRegisters) {
    Fixture fx;
    const QString db = fx.import("OKP",
                                 "K_O_D,INTERPRET,REL_KOD,NUM_UR,OKPD2_KOD,PRIMECH\r\n"
                                 "01 0000,\"ЭНЕРГИЯ, ВОДА\",,1,35,\"две\nстроки\"\r\n"
                                 "01 1000,Электроэнергия,01 0000,2,\"35.11.10.110; 35.11.1 \","
                                 "\r\n01 1100,Энергия,01 1000,3,,\r\n");
    Database d(db, Database::Mode::ReadOnly);
    EXPECT_EQ(d.columnNames("OKP"),
              QStringList({"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR", "NB1", "NB2", "NB3", "NB4"}));
    Statement q(d, "SELECT INTERPRET, NB1, NB2, NB3, REL_KOD FROM OKP WHERE K_O_D = '01 0000'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "ЭНЕРГИЯ, ВОДА");
    EXPECT_EQ(q.text(1), "две\nстроки");  // the notes, by the name of the column
    EXPECT_EQ(q.text(2), "");
    EXPECT_EQ(q.text(3), "");
    // A top-level record's empty parent field is stored as text, not NULL.
    EXPECT_FALSE(q.isNull(4));
    // The codes of ОКПД2 that a code names, one row each, in the file's order.
    Statement links(d, "SELECT K_O_D, Target, TargetCode FROM OKP_LINKS ORDER BY rowid");
    QStringList stored;
    while (links.next()) {
        stored << links.text(0) + ">" + links.text(1) + ":" + links.text(2);
    }
    EXPECT_EQ(stored, QStringList({"01 0000>OKPD:35", "01 1000>OKPD:35.11.10.110",
                                   "01 1000>OKPD:35.11.1"}));
    Registry reg(fx.path("registry.ini"));
    EXPECT_EQ(reg.readString(Registry::classifierSection("OKP"), "Path"), db);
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
        {"   ,Пробелы,A,2\r\n", ":3: code \"   \" is blanks only"},
        {"\xC2\xA0,Неразрывный пробел,A,2\r\n", ":3: code \"\xC2\xA0\" is blanks only"},
        {"B,Им" + QByteArray(1, '\0') + "я,A,2\r\n",
         ":3: the name of code \"B\" holds the control character U+0000"},
        {"B,Звонок\x07,A,2\r\n", ":3: the name of code \"B\" holds the control character U+0007"},
        // Memory is bounded by the longest record.
        {"B,\"" + QByteArray(17 << 20, 'x') + "\",A,2\r\n", ":3: a record longer than 16 MB"},
    };
    // Every case reuses bad.csv and the same classifier. A refusal must leave the earlier 10-row
    // database unchanged.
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
    // An unknown key is refused with a message that lists the known classifiers.
    EXPECT_TRUE(importError(fx.home(), "NOPE", fx.writeFile("x.csv", head))
                    .startsWith("unknown classifier NOPE (the classifiers: OKDP_VD OKDP OKP"));
    // A header without the required columns is refused.
    EXPECT_THROW(ImportClassifier(fx.home(), "OKVED", fx.writeFile("h.csv", "CODE,NAME\r\n")),
                 SetupError);
    // No stray files are left beside the database.
    EXPECT_EQ(QDir(QFileInfo(db).path()).entryList(QDir::Files), QStringList({"OKVED.db"}));
    // Tabs and line breaks lay a name out.
    fx.import("OKVED", head + "B,\"Две\tчасти\r\nв две строки\",A,2\r\n");
    // After this accepted import, a tab and a CRLF inside a quoted name are stored exactly as
    // written.
    Database d(db, Database::Mode::ReadOnly);
    Statement q(d, "SELECT INTERPRET FROM OKVED WHERE K_O_D = 'B'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "Две\tчасти\r\nв две строки");
}

// A running program holds its installation's lock: its data is not replaced under it.
TEST(Setup, RefusedWhileTheProgramRunsOnTheInstallation) {
    Fixture fx;
    const QString db = fx.import("OKVED", kSmallOkved);
    const QString csv = fx.writeFile("o.csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\nA,Один,,1\r\n");
    const QString refusal =
        "Морвел запущен с установкой " + fx.home() + ": сначала закройте программу";
    {
        // While this guard holds the installation's lock, the direct import, the install and the
        // binary all give the same refusal. The binary exits with 1 and prints its name before the
        // message on stderr.
        InstallationGuard program(fx.home());
        ASSERT_EQ(program.acquire(), InstallationGuard::Claim::Held);
        EXPECT_EQ(importError(fx.home(), "OKVED", csv), refusal);
        try {
            InstallHome(fx.home(), kHelpSource);
            ADD_FAILURE() << "installed over a running program";
        } catch (const SetupError& e) {
            EXPECT_EQ(e.message, refusal);
        }
        QProcess setup;
        setup.start(MORVEL_SETUP_BINARY,
                    {"import", "--home", fx.home(), "--classifier", "OKVED", "--csv", csv});
        ASSERT_TRUE(setup.waitForFinished(20000));
        EXPECT_EQ(setup.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(setup.readAllStandardError()),
                  "morvel-setup: " + refusal + "\n");
        // Nothing was replaced: the old rows are still there, and no help page was installed.
        EXPECT_EQ(countRows(db, "OKVED"), 10);
        EXPECT_FALSE(QFile::exists(fx.path("help/index.html")));
    }
    // The guard has released the lock at the end of its scope, so the same import now goes through
    // and replaces 10 rows with 1.
    EXPECT_EQ(importError(fx.home(), "OKVED", csv), "");
    EXPECT_EQ(countRows(db, "OKVED"), 1);
    // The import let the lock go.
    EXPECT_EQ(InstallationGuard(fx.home()).acquire(), InstallationGuard::Claim::Held);
}

TEST(Setup, LookUpTablesLoadWithTheirClassifier) {
    Fixture fx;
    const QString etkc = fx.writeFile("e.csv", "OK_P,NAME\r\n01,Выпуск 1\r\n");
    const QString csv =
        fx.writeFile("p.csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n10001 8 01,Рабочий,,1\r\n");
    // A look-up file is given with the key of its table, and each table must belong to the
    // classifier being imported.
    ImportResult r = ImportClassifier(fx.home(), "OK_P", csv, {{"OK_P_ETKC", etkc}});
    EXPECT_EQ(countRows(r.databasePath, "OK_P_ETKC"), 1);
    EXPECT_THROW(ImportClassifier(fx.home(), "OK_P", csv, {{"NO_SUCH", etkc}}), SetupError);
}

TEST(Setup, DemoInstallsEveryClassifier) {
    Fixture fx;
    // The demo directory holds one file per classifier; 14 results are expected, each with at
    // least 10 records.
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
        // Yields 0 for an absent code, a level no assertion expects, so a missing code makes the
        // check fail.
        return q.next() ? int(q.integer(0)) : 0;
    };
    // The last demo classifier is expected to have nine levels; ENAO codes "1" and "101" must sit
    // on levels 1 and 3.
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
        // A missing shared file is passed over; the case is skipped only when none of the four is
        // present.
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

// The import says which level names it used, warns of a name from the classifier table that
// cannot fit the level's codes, and stores what the codes are made of and whether they stay
// apart without their dots.
TEST(Setup, ImportWarnsOfLevelNamesThatCannotFitTheCodes) {
    // Each case runs the binary and checks three things: the level names it prints, the levels it
    // warns of, and the ClassifierLevels and ClassifierFacts rows. Without --level-names, OKPD
    // with digit codes on level 1 is warned of on levels 1 and 2, and with letter sections only
    // level 2 is warned of. Naming the levels explicitly silences the warnings. For OKDP, the
    // codes "0 1" and "01" are expected to give UniqueWithoutDots 0.
    const QByteArray header = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    // ОКПД as published without sections: classes on level 1.
    const QByteArray classesFirst =
        header + "01,Продукция,,1\r\n01.1,Культуры,01,2\r\n01.11,Зерновые,01.1,3\r\n";
    const QByteArray sectionsFirst =
        header + "A,ПРОДУКЦИЯ,,1\r\n01,Продукция,A,2\r\n01.1,Культуры,01,3\r\n";
    struct Case {
        QString key;
        QByteArray csv;
        QStringList extra;   // further arguments
        QString names;       // the "level names" line
        QStringList warned;  // the levels warned of, as "level \"name\""
        QString codes;       // what the codes of each level are made of, as stored
        bool unique;
    };
    const Case cases[] = {
        {"OKPD",
         classesFirst,
         {},
         "Раздел,Подраздел,Класс",
         {"level 1 is named \"Раздел\"", "level 2 is named \"Подраздел\""},
         "digits digits digits",
         true},
        {"OKPD",
         classesFirst,
         {"--level-names", "Класс,Подкласс,Группа"},
         "Класс,Подкласс,Группа",
         {},
         "digits digits digits",
         true},
        {"OKPD",
         sectionsFirst,
         {},
         "Раздел,Подраздел,Класс",
         {"level 2 is named \"Подраздел\""},
         "letters digits digits",
         true},
        {"OKVED",
         header + "A,ОТРАСЛЬ,,1\r\nCA,ПОДОТРАСЛЬ,A,2\r\n10,Добыча,CA,3\r\n",
         {},
         "Раздел,Класс,Подкласс",
         {"level 2 is named \"Класс\""},
         "letters letters digits",
         true},
        {"OKDP",
         header + "0,ПРОДУКЦИЯ,,1\r\n0 1,Продукция,0,2\r\n01,Другая,0,2\r\n",
         {},
         "Раздел,Подраздел",
         {},
         "digits digits",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.toStdString());
        Fixture fx;
        QProcess p;
        p.start(MORVEL_SETUP_BINARY, QStringList{"import", "--home", fx.home(), "--classifier",
                                                 c.key, "--csv", fx.writeFile("data.csv", c.csv)} +
                                         c.extra);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(out.contains("  level names: " + c.names + "\n")) << out.toStdString();
        QStringList warned;
        // Skips the word after "warning:", so only which levels were warned of, and the names
        // used, are compared.
        static const QRegularExpression warning("warning: \\w+ (level \\d+ is named \"[^\"]+\")");
        for (const QRegularExpressionMatch& m : warning.globalMatch(err)) {
            warned << m.captured(1);
        }
        EXPECT_EQ(warned, c.warned) << err.toStdString();
        Database db(fx.path("data/" + c.key + ".db"), Database::Mode::ReadOnly);
        // Joins each level's Codes with a blank, giving e.g. "letters digits digits" for three
        // levels.
        Statement levels(db, "SELECT group_concat(Codes, ' ') FROM ClassifierLevels");
        ASSERT_TRUE(levels.next());
        EXPECT_EQ(levels.text(0), c.codes);
        Statement unique(db, "SELECT Value FROM ClassifierFacts WHERE Name = 'UniqueWithoutDots'");
        ASSERT_TRUE(unique.next());
        EXPECT_EQ(unique.text(0), c.unique ? "1" : "0");
    }
}

TEST(Setup, TextThatIsNotUtf8IsRefusedNamingTheLineOfTheFirstBadByte) {
    Fixture fx;
    const QByteArray head = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\nA,Раздел,,1\r\n";
    // Past the blocks the file is read in (1 MB), with a sequence cut by the end of each.
    QByteArray big = head;
    // Counts physical lines of the file: each filler record has a quoted line break and so takes
    // two lines, while each straddling record takes one.
    int bigLine = 3;
    // Pads with filler records until within 64 bytes of blockEnd, then with x's so that the
    // sequence starts `before` bytes ahead of blockEnd. For the 2-byte sequence with before = 1,
    // the first byte ends one block and the second starts the next. The 3- and 4-byte sequences
    // likewise leave only their last byte past the boundary.
    auto straddle = [&](qsizetype blockEnd, const QByteArray& sequence, qsizetype before) {
        while (big.size() < blockEnd - 64) {
            big += "F" + QByteArray::number(bigLine) + ",\"Ж\nЖ\",A,2\r\n";
            bigLine += 2;
        }
        const QByteArray code = "S" + QByteArray::number(bigLine++) + ",";
        big += code + QByteArray(blockEnd - before - big.size() - code.size(), 'x') + sequence +
               ",A,2\r\n";
    };
    straddle(1 << 20, "Ж", 1);
    straddle(2 << 20, "€", 2);
    straddle(3 << 20, "\xF0\x9F\x8C\xB2", 3);
    struct Case {
        QByteArray text;
        int line;
    };
    const Case cases[] = {
        {head + "B,\xCF\xF0\xEE\xE4\xF3\xEA\xF6\xE8\xFF,A,2\r\n", 3},  // CP1251
        {"K_O_D,INTERPRET,REL_KOD,NUM_UR,\xCF\xD0\r\nA,x,,1\r\n", 1},
        {"\xEF\xBB\xBF" + head + "B,ok,A,2\r\nC,\xC0\xAF,A,2\r\n", 4},  // overlong "/"
        {head + "B,\"две\nстроки \xED\xA0\x80\",A,2\r\n", 4},           // surrogate, 2nd line
        {head + "B,\xF4\x90\x80\x80,A,2\r\n", 3},                       // beyond U+10FFFF
        {head + "B,x,A,2\r\nC,\xD0", 4},                                // cut at the end
        // Far into the file, past blocks read before, with sequences cut by their ends.
        {big + "Z,\xD0\xD0,A,2\r\n", bigLine},
    };
    for (const Case& c : cases) {
        const QString csv = fx.writeFile("bad.csv", c.text);
        EXPECT_EQ(importError(fx.home(), "OKVED", csv),
                  QString("bad.csv:%1: not valid UTF-8 text").arg(c.line))
            << c.text.toHex(' ').toStdString();
    }
    // Look-up files are held to the same rule.
    const QString csv =
        fx.writeFile("p.csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n01,Рабочий,,1\r\n");
    const QString etkc = fx.writeFile("e.csv", "OK_P,NAME\r\n01,Выпуск 1\r\n02,\xC2\xFB\xEF\r\n");
    EXPECT_EQ(importError(fx.home(), "OK_P", csv, {{"OK_P_ETKC", etkc}}),
              "e.csv:3: not valid UTF-8 text");
}

// A byte order mark at the start of the file is skipped before the header, but marks inside
// fields, even a field holding only a mark, are stored as they are.
TEST(Setup, ByteOrderMarksInsideFieldsAreKept) {
    Fixture fx;
    const QString db = fx.import("OKVED",
                                 "\xEF\xBB\xBF"
                                 "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
                                 "A,\xEF\xBB\xBFРаздел,,1,до\xEF\xBB\xBFпосле,\"\xEF\xBB\xBF\"\r\n"
                                 "B,Эмодзи \xF0\x9F\x8C\xB2,,1,,\r\n");
    // Compared as stored bytes, then as the program reads them back.
    auto utf8Hex = [](const QString& s) {
        // Upper-case hex of the UTF-8 bytes, in the same form SQLite's hex() returns, so stored
        // bytes can be compared directly.
        return QString::fromLatin1(s.toUtf8().toHex().toUpper());
    };
    const QString bom(QChar(0xFEFF));
    Database d(db, Database::Mode::ReadOnly);
    Statement q(d, "SELECT hex(INTERPRET), hex(GROUP_NAME), hex(ISKL) FROM OKVED ORDER BY K_O_D");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), utf8Hex(bom + "Раздел"));
    EXPECT_EQ(q.text(1), utf8Hex("до" + bom + "после"));
    EXPECT_EQ(q.text(2), utf8Hex(bom));
    ASSERT_TRUE(q.next());
    // The character beyond the basic plane must be stored as its 4-byte UTF-8 form.
    EXPECT_EQ(q.text(0), utf8Hex("Эмодзи " + QString::fromUcs4(U"\U0001F332")));
    Statement back(d, "SELECT INTERPRET, ISKL FROM OKVED WHERE K_O_D = 'A'");
    ASSERT_TRUE(back.next());
    EXPECT_EQ(back.text(0), bom + "Раздел");
    EXPECT_EQ(back.text(1), bom);
}

TEST(Setup, HierarchyTheProgramCannotWalkIsRefused) {
    Fixture fx;
    const QByteArray head = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    struct Case {
        QByteArray body;
        QString expect;  // empty: accepted
    };
    // Refused: a level-1 record with a parent, a parent on the same level or a deeper one, a
    // cycle, and a file with no level-1 root. Accepted: D on level 4 under A on level 1, and
    // parents that come later in the file.
    const Case cases[] = {
        {"A,Раздел,,1\r\nB,Верх,A,1\r\n", "bad.csv:3: a record of level 1 names a parent"},
        {"A,Раздел,,1\r\nB,x,A,2\r\nC,Сосед,B,2\r\n", "bad.csv:4: parent \"B\" of code \"C\""},
        {"A,Раздел,,1\r\nC,Выше,B,2\r\nB,x,A,3\r\n", "bad.csv:3: parent \"B\" of code \"C\""},
        {"A,Раздел,,1\r\nB,x,C,2\r\nC,y,B,3\r\n",
         "bad.csv:3: code \"B\" is its own ancestor through \"C\""},
        {"B,x,C,2\r\nC,y,B,2\r\n", "bad.csv: no record of level 1"},
        // Parents may come later in the file and lie more than one level up.
        {"C,Внук,B,3\r\nB,x,A,2\r\nA,Раздел,,1\r\nD,Через уровень,A,4\r\n", ""},
    };
    for (const Case& c : cases) {
        const QString message =
            importError(fx.home(), "OKVED", fx.writeFile("bad.csv", head + c.body));
        // An empty expectation means the import must succeed; otherwise only the start of the
        // message is compared, since the rest may add detail.
        if (c.expect.isEmpty()) {
            EXPECT_EQ(message, "") << c.body.toStdString();
        } else {
            EXPECT_TRUE(message.startsWith(c.expect))
                << message.toStdString() << " / expected " << c.expect.toStdString();
        }
    }
}

// Every detail column of a file goes where its name, the user or a well-known name says, or the
// file is refused: nothing lands in another column by its position alone.
TEST(Setup, DetailColumnsGoByNameOrAsTheUserSays) {
    struct Case {
        QByteArray header;  // the detail part
        QByteArray values;
        ImportOptions options;
        QStringList stored;  // NB1..NB4
        QStringList report;
    };
    ImportOptions dropExtra;
    dropExtra.drop << "extra";
    ImportOptions byOrder;
    byOrder.byOrder = true;
    ImportOptions mapped;
    mapped.map << qMakePair(QString("X"), QString("NB4"))
               << qMakePair(QString("y"), QString("nb2"));
    ImportOptions linked;
    linked.links << qMakePair(QString("nb1"), QString("OKVED"));
    // Detail columns match the table's NB columns by name, ignoring case; report entries follow
    // the file's order. With byOrder, P to S fill NB1 to NB4 by position, and the rest are
    // dropped. The unnamed ones are reported by their position in the whole row, so the two empty
    // headers after the four fixed columns and P to S and EXTRA are columns 10 and 11. In --map,
    // sources and targets also ignore case, so y goes to nb2, reported as NB2.
    const Case cases[] = {
        {"NB3,nb1", "c,a", {}, {"a", "", "c", ""}, {"NB3 -> NB3", "nb1 -> NB1"}},
        // The columns of the official OKP file: notes, and a code of another classifier.
        {"OKPD2_KOD,PRIMECH",
         "a,b",
         {},
         {"b", "", "", ""},
         {"OKPD2_KOD -> links to OKPD", "PRIMECH -> NB1"}},
        // A link named by the user wins over a column of the same name.
        {"NB1,NB2", "a,b", linked, {"", "b", "", ""}, {"NB1 -> links to OKVED", "NB2 -> NB2"}},
        {"NB2,EXTRA", "a,b", dropExtra, {"", "a", "", ""}, {"NB2 -> NB2", "dropped: EXTRA"}},
        {"P,Q,R,S,EXTRA,,",
         "a,b,c,d,e,f,g",
         byOrder,
         {"a", "b", "c", "d"},
         {"P -> NB1", "Q -> NB2", "R -> NB3", "S -> NB4", "dropped: EXTRA, column 10, column 11"}},
        {"X,Y", "a,b", mapped, {"", "b", "", "a"}, {"X -> NB4", "Y -> NB2"}},
    };
    for (const Case& c : cases) {
        Fixture fx;
        const QString csv = fx.writeFile("okp.csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR," + c.header +
                                                        "\r\n01,Класс,,1," + c.values + "\r\n");
        const ImportResult r = ImportClassifier(fx.home(), "OKP", csv, {}, c.options);
        EXPECT_EQ(r.columnReport, c.report) << c.header.toStdString();
        // The same column report is also kept among the classifier's stored facts.
        EXPECT_EQ(r.facts.columnMapping, c.report) << c.header.toStdString();
        Database d(r.databasePath, Database::Mode::ReadOnly);
        Statement q(d, "SELECT NB1, NB2, NB3, NB4 FROM OKP");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(QStringList({q.text(0), q.text(1), q.text(2), q.text(3)}), c.stored)
            << c.header.toStdString();
    }
    Fixture fx;
    const QString unknown =
        fx.writeFile("okp.csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR,NB2,EXTRA\r\n01,Класс,,1,a,b\r\n");
    EXPECT_EQ(importError(fx.home(), "OKP", unknown),
              "okp.csv:1: detail column EXTRA of the file has no place in OKP; its columns: NB1, "
              "NB2, NB3, NB4 (say where with --map SOURCE=COLUMN, --drop SOURCE or --by-order)");
    // An import refused for its header leaves no database behind.
    EXPECT_FALSE(QFile::exists(fx.path("data/OKP.db")));
    const QString twice =
        fx.writeFile("okp.csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR,NB1,nb1\r\n01,Класс,,1,a,b\r\n");
    EXPECT_EQ(importError(fx.home(), "OKP", twice),
              "okp.csv:1: detail column \"NB1\" is named twice");
    ImportOptions wrongTarget;
    wrongTarget.map << qMakePair(QString("NB2"), QString("NOTE"));
    // A map to a column the table does not have, and a link to an unknown classifier, are refused
    // like the unknown column itself.
    EXPECT_THROW(ImportClassifier(fx.home(), "OKP", unknown, {}, wrongTarget), SetupError);
    ImportOptions wrongLink;
    wrongLink.links << qMakePair(QString("EXTRA"), QString("OKPD2"));
    EXPECT_THROW(ImportClassifier(fx.home(), "OKP", unknown, {}, wrongLink), SetupError);
}

TEST(Setup, DatabasesAreReadableByEveryUser) {
    // Even an installer with a strict umask must leave files the program's users can read.
    struct UmaskGuard {
        // With umask 077 new files would come out 0600, so 0644 can only come from the import
        // setting the mode itself. The destructor restores the old umask when the case ends.
        mode_t old = ::umask(077);
        ~UmaskGuard() { ::umask(old); }
    } guard;
    Fixture fx;
    const QString db = fx.import("OKVED", kSmallOkved);
    EXPECT_EQ(fileMode(db), 0644);
    EXPECT_EQ(fileMode(CatalogueFileName(fx.home())), 0644);
    // Replacing a database keeps it readable.
    EXPECT_EQ(fileMode(fx.import("OKVED", kSmallOkved)), 0644);
}

// Every look-up table a classifier has is created, empty when no file is given for it, and each
// gets an index named after it with _key.
TEST(Setup, EveryLookUpTableOfTheClassifierIsCreated) {
    struct Case {
        QString key;
        QList<AuxiliaryImport> aux;
        QStringList tables;
        QList<int> rows;
    };
    Fixture fx;
    const QString etkc = fx.writeFile("e.csv", "OK_P,NAME\r\n01,Выпуск 1\r\n");
    const QString unit = fx.writeFile("u.csv", "K_O_D,UNIT\r\n01,кг\r\n02,шт\r\n");
    const Case cases[] = {
        {"TNVD", {}, {"TNVD", "TNVD_UNIT"}, {0}},
        {"TNVD", {{"TNVD_UNIT", unit}}, {"TNVD", "TNVD_UNIT"}, {2}},
        {"TNVDR", {}, {"TNVDR", "TNVDR_UNIT"}, {0}},
        {"OK_P", {{"OK_P_ETKC", etkc}}, {"OK_P", "OK_P_ETKC", "OK_P_OKZ"}, {1, 0}},
        {"OKP", {}, {"OKP"}, {}},
    };
    for (const Case& c : cases) {
        const QString csv =
            fx.writeFile(c.key + ".csv", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n01,Первый,,1\r\n");
        const ImportResult r = ImportClassifier(fx.home(), c.key, csv, c.aux);
        // Besides the classifier's own tables, each database holds the word index tables (prefixed
        // with the key and _NAMES), the term and reference tables, and the two Classifier tables.
        QStringList tables = schemaNames(r.databasePath, "table");
        // Beside the facts of the data, the word index with the tables it keeps, and the term
        // index with its references.
        const QString words = c.key + "_NAMES";
        const QStringList terms{c.key + "_TERMS", c.key + "_REFERENCES"};
        EXPECT_TRUE(tables.contains(words)) << c.key.toStdString();
        EXPECT_TRUE(tables.contains(terms[0]) && tables.contains(terms[1])) << c.key.toStdString();
        // Once the index tables are removed, sorting by name puts ClassifierFacts and
        // ClassifierLevels ahead of the classifier's tables, the main table first.
        tables.removeIf([&](const QString& t) { return t.startsWith(words) || terms.contains(t); });
        EXPECT_EQ(tables.mid(0, 2), QStringList({"ClassifierFacts", "ClassifierLevels"}));
        ASSERT_EQ(tables.mid(2), c.tables) << c.key.toStdString();
        const QStringList indexes = schemaNames(r.databasePath, "index");
        // Starts at 1 to skip the main table; rows[i - 1] is the expected count of the i-th
        // look-up table. OKP has none, so its loop does not run.
        for (qsizetype i = 1; i < c.tables.size(); ++i) {
            EXPECT_EQ(countRows(r.databasePath, c.tables[i]), c.rows[i - 1]);
            EXPECT_TRUE(indexes.contains(c.tables[i] + "_key")) << c.tables[i].toStdString();
        }
    }
    // Reuses the OK_P csv written by the loop above.
    const QString csv = fx.path("OK_P.csv");
    EXPECT_EQ(importError(fx.home(), "OK_P", csv, {{"TNVD_UNIT", unit}}),
              "look-up table TNVD_UNIT is not one of OK_P's");
    EXPECT_EQ(importError(fx.home(), "OK_P", csv, {{"OK_P_ETKC", etkc}, {"OK_P_ETKC", etkc}}),
              "look-up table OK_P_ETKC is given twice");
}

TEST(Setup, WritesThatFailAreReportedAsErrors) {
    Fixture fx;
    const QString registry = fx.path("registry.ini");
    // A directory in the registry file's place cannot be written by anyone, root included.
    ASSERT_TRUE(QFile::remove(registry));
    // A directory in the registry file's place makes every registry write fail, and both import
    // and install must report that as an error.
    ASSERT_TRUE(QDir(fx.home()).mkdir("registry.ini"));
    EXPECT_EQ(importError(fx.home(), "OKVED", fx.writeFile("o.csv", kSmallOkved)),
              "cannot write " + registry);
    try {
        InstallHome(fx.home(), {});
        ADD_FAILURE() << "install reported success";
    } catch (const SetupError& e) {
        EXPECT_EQ(e.message, "cannot write " + registry);
    }

    Fixture other;
    ASSERT_TRUE(QDir(other.home()).mkdir("source"));
    other.writeFile("source/index.html", "<html></html>");
    // A help file that cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(other.path("help/index.html/blocked")));
    EXPECT_THROW(InstallHome(other.home(), other.path("source")), SetupError);
}

TEST(Setup, InstallationHasTheHelpAndEveryInstalledClassifiersPage) {
    Fixture fx;  // installed without help
    auto help = [&](const QString& key) {
        return Registry(fx.path("registry.ini"))
            .readString(Registry::classifierSection(key), "Help");
    };
    fx.import("OKVED", kSmallOkved);
    // Installed without help, an imported classifier has an empty Help value.
    EXPECT_EQ(help("OKVED"), "");

    InstallHome(fx.home(), kHelpSource);
    for (const QString& name : QDir(kHelpSource).entryList(QDir::Files)) {
        EXPECT_TRUE(QFileInfo(fx.path("help/" + name)).isFile()) << name.toStdString();
    }
    const Registry reg(fx.path("registry.ini"));
    EXPECT_TRUE(QFileInfo(reg.readString(Registry::productKey(), "Help")).isFile());
    // Installing help creates no section for a classifier that was never imported.
    EXPECT_FALSE(reg.keyExists(Registry::classifierSection("TNVD")));
    // A classifier imported before the help gets its page when the help comes, one imported
    // afterwards at once.
    EXPECT_EQ(help("OKVED"), fx.path("help/okved.html"));
    fx.import("OK_P", "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n10001 8 01,Рабочий,,1\r\n");
    EXPECT_EQ(help("OK_P"), fx.path("help/ok_p.html"));

    // A page chosen by hand stays.
    ASSERT_TRUE(
        Registry(fx.path("registry.ini"))
            .writeString(Registry::classifierSection("OKVED"), "Help", "/srv/doc/okved.html"));
    // Reinstalling the help keeps a Help value set by hand instead of resetting it to the
    // installed page.
    InstallHome(fx.home(), kHelpSource);
    EXPECT_EQ(help("OKVED"), "/srv/doc/okved.html");

    // A directory without the help is refused rather than installed as if it were there.
    EXPECT_THROW(InstallHome(fx.home(), fx.path("data")), SetupError);
}

// A classifier's page speaks of the edition installed: the fixed table's before any import, the
// imported edition's titles, levels and measured facts after one, whichever came first.
TEST(Setup, AClassifierPageDescribesTheEditionInstalled) {
    // Five codes on four levels. Level 4 holds two of them, 01.11 and 01.12, which gives the table
    // row 4, Группа, 2. The level-2 code 01 does not begin with its parent A.
    const QByteArray withoutBlanks =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
        "A,СЕЛЬСКОЕ ХОЗЯЙСТВО,,1\r\n"
        "01,Растениеводство,A,2\r\n"
        "01.1,Зерновые,01,3\r\n"
        "01.11,Пшеница,01.1,4\r\n"
        "01.12,Рожь,01.1,4\r\n";
    ImportOptions edition;
    edition.title = "ОКВЭД2";
    edition.fullName = "Классификатор видов деятельности & услуг";
    edition.levelNames = {"Раздел", "Класс", "Подкласс", "Группа"};
    // The full name's & must come out escaped as &amp; in the page.
    const QStringList anotherEdition{"<a name=\"topic1\">ОКВЭД2</a>",
                                     "<b>Классификатор видов деятельности &amp; услуг</b>",
                                     "Установлено: ОКВЭД2; кодов — 5, уровней — 4.",
                                     "<tr><td>4</td><td>Группа</td><td>2</td></tr>",
                                     "Не каждый код начинается с кода вышестоящей группировки.",
                                     "коды хранятся без пробела после первого символа",
                                     "ОКВЭД2 классифицирует"};
    const QStringList fixedTableOnly{"ОК&nbsp;029-2001", "Сейчас вместо этой редакции",
                                     "Разделы обозначены латинскими буквами",
                                     "хранятся с пробелом после первого символа", "Подгруппа"};
    struct Case {
        const char* what;
        bool helpFirst;
        QByteArray csv;  // empty: nothing imported
        ImportOptions options;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"nothing imported",
         true,
         {},
         {},
         {"<a name=\"topic1\">ОКВЭД</a>", "Классификатор не установлен", "ОК&nbsp;029-2001",
          "<tr><td>5</td><td>Подгруппа</td></tr>", "хранятся с пробелом после первого символа"},
         {"Установлено", "Кодов"}},
        {"the edition the program was written for",
         true,
         kSmallOkved,
         {},
         {"<a name=\"topic1\">ОКВЭД</a>", "Установлено: ОКВЭД; кодов — 10, уровней — 4.",
          "<tr><td>1</td><td>Раздел</td><td>3</td></tr>", "ОК&nbsp;029-2001",
          "Сейчас вместо этой редакции", "хранятся с пробелом после первого символа",
          "Код каждой группировки начинается с кода вышестоящей группировки."},
         {"Классификатор не установлен", "Подгруппа", "без пробела"}},
        {"another edition, imported after the help", true, withoutBlanks, edition, anotherEdition,
         fixedTableOnly},
        {"another edition, imported before the help", false, withoutBlanks, edition, anotherEdition,
         fixedTableOnly},
    };
    // The last two cases differ only in order, and both must produce the same page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        if (c.helpFirst) {
            InstallHome(fx.home(), kHelpSource);
        }
        if (!c.csv.isEmpty()) {
            ImportClassifier(fx.home(), "OKVED", fx.writeFile("o.csv", c.csv), {}, c.options);
        }
        if (!c.helpFirst) {
            InstallHome(fx.home(), kHelpSource);
        }
        const QString page = readText(fx.path("help/okved.html"));
        for (const QString& text : c.present) {
            EXPECT_TRUE(page.contains(text)) << text.toStdString();
        }
        // Leftover {{ or }} would mean a placeholder was not filled.
        for (const QString& text : c.absent + QStringList{"{{", "}}"}) {
            EXPECT_FALSE(page.contains(text)) << text.toStdString();
        }
    }
}

TEST(Setup, HelpHasEveryTopicTheProgramOpensAndNoBrokenLinks) {
    const QDir help(kHelpSource);
    // Keys, catalogue window, report settings, the two option pages.
    const QSet<QString> index = anchorsOf(readText(help.filePath("index.html")));
    // Topic 3 is not required of the index page.
    for (int topic : {1, 2, 4, 5, 6}) {
        EXPECT_TRUE(index.contains(QString("topic%1").arg(topic))) << topic;
    }
    // "Документация" opens topic 1 of the classifier's page.
    for (int i = 0; i < kClassifierCount; ++i) {
        // Each classifier's page is named after its key in lower case and must have topic1.
        const QString page = help.filePath(Classifier(i).classifierKey.toLower() + ".html");
        EXPECT_TRUE(anchorsOf(readText(page)).contains("topic1")) << page.toStdString();
    }
    static const QRegularExpression link(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re");
    int links = 0;
    for (const QString& name : help.entryList({"*.html"}, QDir::Files)) {
        for (const QRegularExpressionMatch& m : link.globalMatch(readText(help.filePath(name)))) {
            const QString target = m.captured(1);
            // Any target with ':' has a scheme and is opened by another program; these links are
            // not counted.
            if (target.contains(':')) {
                continue;  // another program's business (mailto:, https:)
            }
            ++links;
            // For "x.html#topic2" the file is x.html and the fragment topic2; a bare "#topic2"
            // points into the page that holds it.
            const QString path = target.section('#', 0, 0);
            const QString file = path.isEmpty() ? name : path;
            const QString fragment = target.section('#', 1);
            const std::string where = (name + " -> " + target).toStdString();
            if (!help.exists(file)) {
                ADD_FAILURE() << where;
            } else if (!fragment.isEmpty()) {
                EXPECT_TRUE(anchorsOf(readText(help.filePath(file))).contains(fragment)) << where;
            }
        }
    }
    // Guards against the pattern matching nothing and the loop passing without checking any link.
    EXPECT_GT(links, 0);
}

TEST(Setup, HelpAndWrongCommandLines) {
    struct Case {
        QStringList args;
        int status;
        QByteArray out;  // a piece of stdout
        QByteArray err;  // a piece of stderr
    };
    // Asking for help exits with 0 and prints to stdout, while a wrong command line exits with 2
    // and prints the usage to stderr.
    const Case cases[] = {
        {{"--help"}, 0, "usage:", ""},
        {{"help"}, 0, "--level-names", ""},
        {{"import", "--home"}, 2, "", "usage:"},
        {{}, 2, "", "usage:"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.start(MORVEL_SETUP_BINARY, c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().contains(c.out)) << c.args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardError().contains(c.err)) << c.args.join(' ').toStdString();
    }
}

// The find panel's search from a terminal: the ranked matches a line, tab-separated; status 1
// when nothing is found or the classifier is not installed.
TEST(Setup, FindFromATerminal) {
    Fixture fx;
    fx.import("OKVED",
              "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
              "01,Растениеводство,,1\r\n"
              "01.1,Выращивание зерновых культур,01,2\r\n"
              "01.2,Выращивание овощей,01,2\r\n"
              "01.21,Выращивание овощей в теплицах,01.2,3\r\n");
    struct Case {
        QStringList args;
        int status;
        QString out;
        QByteArray err;
    };
    // Each output line is code, level and name separated by tabs. The inflected word теплицы finds
    // теплицах, and a code finds itself and the codes below it. Nothing found gives status 1, an
    // uninstalled classifier gives status 1 with a message, and a limit of 0 is a usage error.
    const Case cases[] = {
        {{"зерновых"}, 0, "01.1\t2\tВыращивание зерновых культур\n", ""},
        {{"--limit", "1", "теплицы"}, 0, "01.21\t3\tВыращивание овощей в теплицах\n", ""},
        {{"01.2"}, 0, "01.2\t2\tВыращивание овощей\n01.21\t3\tВыращивание овощей в теплицах\n", ""},
        {{"ракета"}, 1, "", ""},
        {{"--classifier", "OKP", "овощи"}, 1, "", "OKP: not installed"},
        {{"--limit", "0", "овощи"}, 2, "", "usage:"},
    };
    for (const Case& c : cases) {
        QProcess p;
        QStringList args{"find", "--home", fx.home()};
        // Searches OKVED unless the case names its own classifier.
        if (!c.args.contains("--classifier")) {
            args << "--classifier"
                 << "OKVED";
        }
        p.start(MORVEL_SETUP_BINARY, args + c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), c.status) << what;
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), c.out) << what;
        EXPECT_TRUE(p.readAllStandardError().contains(c.err)) << what;
    }
}
