// Report building without a window: profiles, the selection statement, the report text and
// the spreadsheet file read back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "classifiers.h"
#include "codelist.h"
#include "database.h"
#include "fixture.h"
#include "reportdocument.h"
#include "reportprofile.h"
#include "reporttext.h"
#include "rtfreader.h"
#include "scratchmount.h"
#include "traits.h"
#include "xlsxreport.h"

namespace {

// The cells as the report's text: TAB between cells, CR LF after each row.
QString ReportTableText(const ReportTable& table) {
    QString out;
    for (const QStringList& row : table) {
        // Every row, the last included, ends with CR LF, so an empty table gives an empty string
        // and tableOf reads the result back to the same cells.
        out += row.join('\t') + "\r\n";
    }
    return out;
}

// A table written as report text: lines ending with CR LF, cells separated by TAB.
ReportTable tableOf(const QString& text) {
    ReportTable table;
    // Only the CR LF pair ends a row; a lone CR or LF stays inside its cell, which the XlsxReport
    // and ReportDocument cases rely on.
    for (const QString& line : text.split("\r\n")) {
        table.push_back(line.split('\t'));
    }
    // Splitting text that ends with CR LF leaves one empty piece after it: "01\tА\r\n" gives
    // ["01\tА", ""], and that empty last row is dropped. Text without the ending keeps every
    // piece, so an empty string gives one row holding one empty cell.
    if (text.endsWith("\r\n")) {
        table.pop_back();
    }
    return table;
}

// The working list's rows as a report reads them.
WorkingRows given(const RowSet& rows) {
    // The lambda captures rows by value, so the callable keeps its own copy and may be built from
    // a temporary, as in given({}).
    return [rows] { return rows; };
}

// The opening expected of an OKVED statement. The codes line that may follow binds every code as
// one JSON array parameter and unpacks it with SQLite's json_each, so a list of any length is a
// single bound value in st->values.
const QString kSelectOkved = "SELECT * FROM OKVED WHERE ";
const QString kInList = "(K_O_D IN (SELECT value FROM json_each(?))) and ";

// classifierKey is the table named after FROM in the statement. checked has one flag per profile
// item, levels first and detail items after them.
ReportSettings Settings(int classifier, QString table, std::vector<bool> checked,
                        ReportCodes codes = ReportCodes::All) {
    ReportSettings s;
    s.profile = ReportProfileOf(classifier);
    s.classifierKey = std::move(table);
    s.checked = std::move(checked);
    s.codes = codes;
    return s;
}

std::vector<bool> AllChecked(int classifier) {
    // One true flag per item of the classifier's fixed profile. For OKVED the flags 0 to 5 are its
    // levels and 6 and 7 its detail items, as the cases below use them.
    return std::vector<bool>(size_t(ReportProfileOf(classifier).itemCount()), true);
}

// "caption:FIELD" per detail item, joined by commas.
QString DetailSummary(const ReportProfile& p) {
    QStringList out;
    for (const ReportDetailItem& d : p.detailItems) {
        out << d.caption + ":" + d.field;
    }
    return out.join(',');
}

TEST(ReportProfile, LevelAndDetailItemsPerClassifier) {
    struct Case {
        int index;
        QString levels;
        QString details;
    };
    const Case cases[] = {
        {OKDP, "Раздел|Подраздел|Группа|Класс|Подкласс|Вид", ""},
        {OKP, "Класс|Подкласс|Группа|Подгруппа/вид",
         "Примечание:NB1,ПП РФ N 908:NB2,ПП РФ N 19:NB3,ПП РФ N 766:NB4"},
        {OKVED, "Раздел|Класс|Подкласс|Группа|Подгруппа|Вид",
         "Описание группировки:GROUP_NAME,Исключения:ISKL"},
        {OKOF, "Раздел|Подраздел|Класс|Подкласс|Вид", "Группа амортизации:AMRT,Примечание:PRIM"},
        {MORVEL, "Группа|Класс",
         "Описание группировки:INCLUDE,Исключения:EXCLUDE,Федеральные органы:NB"},
        {OKPD, "Раздел|Подраздел|Класс|Подкласс|Группа|Подгруппа|Вид|Категория|Подкатегория",
         "Группировка включает:Include,Группировка не включает:Exclude"},
        {OKDP_VD, "", ""},
        {TNVD, "", ""},
        {-1, "", ""},
        {kClassifierCount, "", ""},
    };
    // OKDP_VD, TNVD and the indexes -1 and kClassifierCount, which lie outside the list, all give
    // a profile with no levels and no detail items rather than failing; OKDP has levels only.
    for (const Case& c : cases) {
        const ReportProfile& p = ReportProfileOf(c.index);
        EXPECT_EQ(p.levelItems.join('|'), c.levels) << c.index;
        EXPECT_EQ(DetailSummary(p), c.details) << c.index;
    }
}

TEST(ReportProfile, DefaultWidths) {
    // Widths are strings, the form ReportDocumentWidths later reads; the empty name gets "30".
    const std::pair<QString, QString> cases[] = {
        {"Код", "20"},
        {"Наименование группировки", "50"},
        {"Категория", "50"},
        {"Примечания", "90"},
        {"Номер выпуска ЕТКС", "90"},
        {"Подкатегория", "30"},
        {"ПП РФ N 766", "50"},
        {"", "30"},
    };
    for (const auto& [name, width] : cases) {
        EXPECT_EQ(ReportDefaultWidth(name), width) << name.toStdString();
    }
}

TEST(ReportSelection, OkvedMarkedCodesOnLevelsOneAndThree) {
    // Unchecking flags 1, 3, 4 and 5 leaves levels 1 and 3 of the six, since flag k stands for
    // NUM_UR = k + 1. With ReportCodes::Marked only the marked codes are bound, and the unmarked
    // ('02') plays no part.
    std::vector<bool> checked = AllChecked(OKVED);
    for (int k : {1, 3, 4, 5}) {
        checked[size_t(k)] = false;
    }
    const auto st = ReportSelection(Settings(OKVED, "OKVED", checked, ReportCodes::Marked),
                                    CodesOf("('01.1','01.2')"), CodesOf("('02')"));
    ASSERT_TRUE(st);
    // The first level line has no "or" and each following one starts with it. The level lines sit
    // in their own parentheses after the codes condition.
    EXPECT_EQ(st->lines, QStringList({kSelectOkved, kInList, "(", "NUM_UR = 1", " or NUM_UR = 3",
                                      ")", " ORDER BY K_O_D"}));
    EXPECT_EQ(st->values, QStringList{R"(["01.1","01.2"])"});
}

TEST(ReportSelection, CodesChoicesAndLevels) {
    // noLevel6 drops only the sixth level, noLevels drops all six, and detailsOff drops both
    // detail items while keeping every level.
    std::vector<bool> noLevel6 = AllChecked(OKVED);
    noLevel6[5] = false;
    std::vector<bool> noLevels = AllChecked(OKVED);
    std::fill_n(noLevels.begin(), 6, false);
    std::vector<bool> detailsOff = AllChecked(OKVED);
    detailsOff[6] = detailsOff[7] = false;
    const QStringList levels1to5 = {"NUM_UR = 1", " or NUM_UR = 2", " or NUM_UR = 3",
                                    " or NUM_UR = 4", " or NUM_UR = 5"};
    struct Case {
        const char* what;
        ReportSettings settings;
        QString marked, unmarked;
        bool copy;          // the working list itself
        QStringList codes;  // bound codes; none means no IN line
        QStringList levelLines;
    };
    // allCodesOption set with no level checked still yields the working list itself, as the third
    // case expects.
    ReportSettings optionOn = Settings(OKVED, "OKVED", noLevels);
    optionOn.allCodesOption = true;
    // Across these cases a null statement comes only with ReportCodes::All and every level
    // counted, either by its flag or by allCodesOption; the detail flags make no difference.
    const Case cases[] = {
        {"all codes, all levels",
         Settings(OKVED, "OKVED", AllChecked(OKVED)),
         "('01')",
         "('02')",
         true,
         {},
         {}},
        {"detail items play no part", Settings(OKVED, "OKVED", detailsOff), "", "", true, {}, {}},
        {"option covers unchecked levels", optionOn, "('01')", "", true, {}, {}},
        {"all codes, level 6 unchecked",
         Settings(OKVED, "OKVED", noLevel6),
         "('01','03')",
         "('02')",
         false,
         {"01", "03", "02"},
         levels1to5},
        {"marked, none marked",
         Settings(OKVED, "OKVED", AllChecked(OKVED), ReportCodes::Marked),
         "",
         "('02')",
         false,
         {},
         {"NUM_UR = 0"}},
        {"unmarked, no level checked",
         Settings(OKVED, "OKVED", noLevels, ReportCodes::Unmarked),
         "('01')",
         "('02')",
         false,
         {"02"},
         {"NUM_UR = 0"}},
        {"no profile, all codes",
         Settings(OKDP_VD, "OKDP_VD", {}),
         "('01')",
         "('02')",
         false,
         {"01", "02"},
         {"NUM_UR = 0"}},
        {"no profile, marked",
         Settings(OKDP_VD, "OKDP_VD", {}, ReportCodes::Marked),
         "('01')",
         "",
         false,
         {"01"},
         {"NUM_UR = 0"}},
    };
    // With All codes and level 6 unchecked, the marked codes and then the unmarked ones are bound
    // ("01", "03", "02") and levels 1 to 5 are named. With an empty code list the IN line is left
    // out and the level condition becomes NUM_UR = 0. The same happens when no level is checked or
    // the classifier has no fixed profile.
    for (const Case& c : cases) {
        const auto st = ReportSelection(c.settings, CodesOf(c.marked), CodesOf(c.unmarked));
        // ASSERT, so a wrongly null statement never reaches the st-> reads below.
        ASSERT_EQ(!st, c.copy) << c.what;
        if (c.copy) {
            continue;
        }
        // The table after FROM is the settings' classifierKey.
        QStringList expected = {"SELECT * FROM " + c.settings.classifierKey + " WHERE "};
        if (!c.codes.isEmpty()) {
            expected << kInList;
        }
        expected << "(" << c.levelLines << ")"
                 << " ORDER BY K_O_D";
        EXPECT_EQ(st->lines, expected) << c.what;
        // The values hold one JSON array string when codes are bound and nothing otherwise,
        // matching whether kInList is present.
        EXPECT_EQ(st->values,
                  c.codes.isEmpty() ? QStringList() : QStringList{jsonStringArray(c.codes)})
            << c.what;
    }
}

// A classifier database with an ОКПД-shaped and an ОКВЭД-shaped table.
class ReportDb : public ::testing::Test {
  protected:
    // Three OKPD rows, two of the ninth level under one of the eighth. One OKVED row has a NULL
    // GROUP_NAME, a name starting with a dash and a CR LF inside ISKL; the tests below lean on
    // each of these.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The database file lives in the temporary directory and goes with dir_ when the fixture
        // ends.
        db_ = std::make_unique<Database>(dir_.filePath("c.db"), Database::Mode::Create);
        db_->exec(
            "CREATE TABLE OKPD (K_O_D TEXT, INTERPRET TEXT, REL_KOD TEXT, NUM_UR INTEGER,"
            " Include TEXT, Exclude TEXT)");
        db_->exec(
            "CREATE TABLE OKVED (K_O_D TEXT, INTERPRET TEXT, REL_KOD TEXT, NUM_UR INTEGER,"
            " GROUP_NAME TEXT, ISKL TEXT)");
        db_->exec(
            "INSERT INTO OKPD VALUES ('01.11.11.111','Девятый','01.11.11.11',9,NULL,NULL),"
            "('01.11.11.11','Восьмой','01.11.11.1',8,'вкл','не вкл'),"
            "('01.11.11.112','Другой девятый','01.11.11.11',9,NULL,NULL)");
        db_->exec("INSERT INTO OKVED VALUES ('01','-Растениеводство','',1,NULL,'иск\r\nлючения')");
    }
    RowSet rows(const QString& sql) {
        // Reads every row the statement yields into a RowSet, which the tests pass as the working
        // list.
        Statement st(*db_, sql);
        return RowSet::read(st);
    }
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};

TEST_F(ReportDb, OkpdNinthLevelUncheckedKeepsTheEighth) {
    std::vector<bool> checked = AllChecked(OKPD);
    checked[8] = false;
    const RowSet working = rows("SELECT * FROM OKPD");
    const ReportQuery q =
        OpenReportQuery(*db_, Settings(OKPD, "OKPD", checked), given(working),
                        CodesOf("('01.11.11.111')"), CodesOf("('01.11.11.11','01.11.11.112')"));
    EXPECT_FALSE(q.refused());
    ASSERT_EQ(q.count(), 1);
    EXPECT_EQ(q.rows().code(0), "01.11.11.11");
}

TEST_F(ReportDb, AllCodesAllLevelsIsTheWorkingListInItsOrder) {
    // Sorted descending, so the expectation shows that the working list's own order is kept and
    // not re-sorted by code.
    const RowSet working = rows("SELECT * FROM OKPD ORDER BY K_O_D DESC");
    const ReportQuery q =
        OpenReportQuery(*db_, Settings(OKPD, "OKPD", AllChecked(OKPD)), given(working), {}, {});
    ASSERT_EQ(q.count(), working.size());
    EXPECT_EQ(q.rows().code(0), "01.11.11.112");
}

TEST_F(ReportDb, MarkedCodesSortedByCode) {
    const ReportQuery q =
        OpenReportQuery(*db_, Settings(OKPD, "OKPD", AllChecked(OKPD), ReportCodes::Marked),
                        given({}), CodesOf("('01.11.11.112','01.11.11.11')"), {});
    ASSERT_EQ(q.count(), 2);
    EXPECT_EQ(q.rows().code(0), "01.11.11.11");
    EXPECT_EQ(q.rows().code(1), "01.11.11.112");
}

TEST_F(ReportDb, EmptySelectionsAndRefusalGiveTheirNotices) {
    // All flags false, so no level of OKPD is reported.
    std::vector<bool> noLevels(size_t(ReportProfileOf(OKPD).itemCount()), false);
    const RowSet working = rows("SELECT * FROM OKPD");
    using Notices = std::vector<std::pair<bool, QString>>;
    auto notices = [&](const ReportSettings& s, const QString& marked, const QString& unmarked) {
        const ReportBuild b =
            BuildReport(*db_, s, given(working), CodesOf(marked), CodesOf(unmarked));
        Notices out;
        for (const auto& n : b.notices) {
            out.emplace_back(n.error, n.text);
        }
        // Every case below ends with no table; the notices are all the caller gets.
        EXPECT_TRUE(b.table.empty());
        return out;
    };
    // Marked with nothing marked selects nothing and gives kReportEmpty as a plain notice, not an
    // error.
    EXPECT_EQ(notices(Settings(OKPD, "OKPD", AllChecked(OKPD), ReportCodes::Marked), "",
                      "('01.11.11.11')"),
              (Notices{{false, kReportEmpty}}));
    EXPECT_EQ(
        notices(Settings(OKPD, "OKPD", noLevels, ReportCodes::Unmarked), "", "('01.11.11.11')"),
        (Notices{{false, kReportEmpty}}));
    // Each of the 200 codes has eight digits, so the JSON array bound for them runs to about 2200
    // characters, over the 1000 given to setLengthLimit. The build then reports kReportListTooLong
    // as an error and still ends with the empty notice.
    db_->setLengthLimit(1000);
    QStringList many;
    for (int i = 0; i < 200; ++i) {
        // arg(i, 8, 10, '0') pads to eight digits: 7 becomes '00000007'.
        many << QString("'%1'").arg(i, 8, 10, QChar('0'));
    }
    EXPECT_EQ(notices(Settings(OKPD, "OKPD", AllChecked(OKPD), ReportCodes::Marked),
                      "(" + many.join(',') + ")", ""),
              (Notices{{true, kReportListTooLong}, {false, kReportEmpty}}));
}

TEST_F(ReportDb, NullFieldsAreEmptyAndLineBreaksInValuesBecomeBlanks) {
    ReportSettings s = Settings(OKVED, "OKVED", AllChecked(OKVED));
    // parameters pick and order the report's columns by name, and titles give the header row's
    // cells in the same order.
    s.parameters =
        QStringList{"Наименование группировки", "Код", "Описание группировки", "Исключения"};
    s.titles = QStringList{"Имя", "Код", "Описание", "Искл"};
    const ReportBuild b = BuildReport(*db_, s, given(rows("SELECT * FROM OKVED")), {}, {});
    ASSERT_TRUE(b.ready());
    EXPECT_EQ(b.rowCount, 1);
    // The NULL GROUP_NAME gives an empty cell and the CR LF in ISKL becomes one blank. The name
    // starting with a dash gets a blank before it. rowCount counts the one data row, not the
    // header.
    EXPECT_EQ(ReportTableText(b.table),
              "Имя\tКод\tОписание\tИскл\r\n -Растениеводство\t01\t\tиск лючения\r\n");
}

// Levels the fixed table does not name are reported like the others: a marked code of OKP's
// fifth level is in the report of the marked codes.
TEST(ReportSelection, MarkedCodesOnLevelsBeyondTheTable) {
    Fixture fx;
    const QString path = fx.import("OKP",
                                   "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
                                   "01 0000,Класс,,1\r\n"
                                   "01 1000,Подкласс,01 0000,2\r\n"
                                   "01 1100,Группа,01 1000,3\r\n"
                                   "01 1110,Подгруппа,01 1100,4\r\n"
                                   "01 1111,Вид,01 1110,5\r\n");
    Database db(path, Database::Mode::ReadOnly);
    const ClassifierTraits traits = ClassifierTraits::load(db, OKP);
    ReportSettings s;
    s.profile = traits.reportProfile();
    s.classifierKey = "OKP";
    // The levels come from the imported data, five of them, while OKP's fixed profile names four.
    EXPECT_EQ(s.profile.levelItems.size(), 5);
    s.checked.assign(size_t(s.profile.itemCount()), true);
    s.codes = ReportCodes::Marked;
    const ReportQuery all = OpenReportQuery(db, s, given({}), CodesOf("('01 1111','01 1000')"), {});
    ASSERT_EQ(all.count(), 2);
    // Ordered by code, 01 1111 follows 01 1000 whatever order the marked list had.
    EXPECT_EQ(all.rows().code(1), "01 1111");
    s.checked[4] = false;  // the fifth level unticked: only then is its code left out
    EXPECT_EQ(OpenReportQuery(db, s, given({}), CodesOf("('01 1111','01 1000')"), {}).count(), 1);
}

// A classifier without a report profile offers its measured levels: a report of its marked
// codes holds them.
TEST(ReportText, ClassifiersWithoutAProfileReportTheirMarkedCodes) {
    struct Case {
        QString key;
        QByteArray csv;
        QString marked;
        QStringList levels;
        QString text;
    };
    const Case cases[] = {
        {"OKDP_VD",
         "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
         "A,СЕЛЬСКОЕ ХОЗЯЙСТВО,,1,,\r\nA 01,Растениеводство,A,2,,\r\n"
         "A 011,Зерновые,A 01,3,,\r\nA 0111,Пшеница,A 011,4,,\r\nB,РЫБОЛОВСТВО,,1,,\r\n",
         "('A 0111','A','A 011')",
         {"Раздел", "Подраздел", "Группа", "Подгруппа"},
         "Код\tНаименование группировки\r\nA\tСЕЛЬСКОЕ ХОЗЯЙСТВО\r\nA 011\tЗерновые\r\n"
         "A 0111\tПшеница\r\n"},
        {"TNVD",
         "K_O_D,INTERPRET,REL_KOD,NUM_UR,NOTE\r\n"
         "I,ЖИВЫЕ ЖИВОТНЫЕ,,1,\r\n01,Живые животные,I,2,\r\n0101,Лошади,01,3,\r\n"
         "0101210000,- чистопородные,0101,4,\r\n",
         "('0101210000','01')",
         {"Раздел", "Группа", "Позиция", "Субпозиция"},
         "Код\tНаименование группировки\r\n01\tЖивые животные\r\n"
         "0101210000\t - чистопородные\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        Fixture fx;
        Database db(fx.import(c.key, c.csv), Database::Mode::ReadOnly);
        ReportSettings s;
        // The profile comes from the loaded traits, not from ReportProfileOf, which gives these
        // classifiers no levels.
        s.profile = ClassifierTraits::load(db, ExactClassifierIndex(c.key)).reportProfile();
        EXPECT_EQ(s.profile.levelItems, c.levels);
        s.classifierKey = c.key;
        s.checked.assign(size_t(s.profile.itemCount()), true);
        s.codes = ReportCodes::Marked;
        // The same names serve as parameters and as titles, so the header row repeats them.
        s.parameters = s.titles = QStringList{"Код", "Наименование группировки"};
        // Marked only: unmarked codes such as B and A 01 are left out, and the rest come in code
        // order (A, A 011, A 0111). The TNVD name "- чистопородные" gets the same leading blank as
        // any value starting with a dash.
        const ReportBuild b = BuildReport(db, s, given({}), CodesOf(c.marked), {});
        ASSERT_TRUE(b.ready());
        EXPECT_EQ(ReportTableText(b.table), c.text);
    }
}

// The program's own workbooks beyond the newest twenty go; other files stay.
TEST(ReportWorkbooks, OnlyTheNewestTwentyAreKept) {
    QTemporaryDir dir;
    // Times start a day back and rise by a minute per file, so report-22 is the newest and
    // report-00 the oldest.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 23; ++i) {
        QFile f(dir.filePath(QString("report-%1.xlsx").arg(i, 2, 10, QChar('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();  // before the time is set, or the write would set it again
        f.setFileTime(start.addSecs(i * 60), QFileDevice::FileModificationTime);
    }
    // mine.xlsx is the newest file of all but is not named like the program's workbooks. It must
    // stay and must not take a place among the twenty.
    QFile other(dir.filePath("mine.xlsx"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    PruneReportWorkbooks(dir.path());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // Twenty report files plus mine.xlsx remain. Sorted by name, mine.xlsx comes first, and
    // report-00 to report-02, the three oldest, are gone.
    ASSERT_EQ(left.size(), 21);
    EXPECT_EQ(left.first(), "mine.xlsx");
    EXPECT_EQ(left[1], "report-03.xlsx");
    EXPECT_EQ(left.last(), "report-22.xlsx");
}

TEST(ReportText, ValueRules) {
    // Column names as the builder looks them up. The cases give values in this order, with the
    // name in INTERPRET and the detail in GROUP_NAME.
    const QStringList columns = {"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR", "GROUP_NAME", "ISKL"};
    ReportSettings s = Settings(OKVED, "OKVED", AllChecked(OKVED));
    s.parameters = QStringList{"Код", "Наименование группировки", "Описание группировки"};
    struct Case {
        QString name, detail, line;
    };
    const Case cases[] = {
        {"-Прочие", "", "01\t -Прочие\t\r\n"},
        {"Прочие-", "", "01\tПрочие-\t\r\n"},
        {"", "", "01\t\t\r\n"},
        {"а\tб", "в\t\tг", "01\tа б\tв  г\r\n"},
        {"а\r\nб", "в\r\nг\r\n", "01\tа б\tв г \r\n"},
        {"а\rб", "в\nг", "01\tа\rб\tв\nг\r\n"},
        {"а\r", "\nб", "01\tа\r\t\nб\r\n"},
        {"а\r\r\nб", "", "01\tа\r б\t\r\n"},
    };
    // A leading dash gets a blank before it and a trailing one does not. Every TAB and every CR LF
    // pair becomes one blank, while a lone CR or LF is kept, so "а\r\r\nб" becomes "а\r б".
    const ReportRowBuilder builder(s, columns);
    for (const Case& c : cases) {
        // Each case is one row through the builder, printed by ReportTableText, so the expected
        // line ends with CR LF.
        EXPECT_EQ(ReportTableText({builder.cells({"01", c.name, "", "1", c.detail, ""})}), c.line)
            << c.name.toStdString();
    }
}

TEST(ReportText, HeaderJoinsTitlesWithTabs) {
    // An empty title stays an empty cell between two TABs, and a TAB inside a title becomes a
    // blank so it cannot split the cell.
    EXPECT_EQ(ReportTableText({ReportHeader({"Код", "", "Наименование"})}),
              "Код\t\tНаименование\r\n");
    EXPECT_EQ(ReportTableText({ReportHeader({"А\tБ"})}), "А Б\r\n");
}

TEST(ReportText, DetailFieldTextReadsTheCheckedItemsField) {
    struct Case {
        int classifier;
        QStringList columns;
        int uncheck;  // item left unchecked, -1 for none
        QString name;
        QString value;
    };
    // The OKPD case has a column named INCLUDE while the profile's field is Include, and MORVEL
    // the reverse, so the column is found without regard to case. An unchecked item, or a caption
    // that is not among the profile's detail items, gives an empty string.
    const Case cases[] = {
        {OKP, {"K_O_D", "NB1", "PRIM"}, -1, "Примечание", "NB1"},
        {OKOF, {"K_O_D", "NB1", "PRIM"}, -1, "Примечание", "PRIM"},
        {MORVEL, {"K_O_D", "Include", "NB"}, -1, "Описание группировки", "Include"},
        {OKVED, {"K_O_D", "GROUP_NAME", "ISKL"}, -1, "Описание группировки", "GROUP_NAME"},
        {OKVED, {"K_O_D", "GROUP_NAME", "ISKL"}, 6, "Описание группировки", ""},
        {OKVED, {"K_O_D", "GROUP_NAME", "ISKL"}, -1, "Примечание", ""},
        {OKPD, {"K_O_D", "INCLUDE"}, -1, "Группировка включает", "INCLUDE"},
    };
    // Each field holds its column name, so the returned value names the column that was read:
    // OKP's "Примечание" reads NB1 and OKOF's reads PRIM.
    for (const Case& c : cases) {
        ReportSettings s = Settings(c.classifier, "T", AllChecked(c.classifier));
        if (c.uncheck >= 0) {
            s.checked[size_t(c.uncheck)] = false;
        }
        RowSet rows(c.columns);
        rows.append(c.columns);  // each field holds its own column name
        EXPECT_EQ(DetailFieldText(s, rows, 0, c.name), c.value)
            << c.classifier << " " << c.name.toStdString();
    }
}

TEST(ReportText, RowLimit) {
    // The limit itself is accepted and one over it is refused.
    EXPECT_TRUE(ReportRowCountAccepted(kMaxReportRows));
    EXPECT_FALSE(ReportRowCountAccepted(kMaxReportRows + 1));
    // The in-memory database has no tables. With all codes and every level checked, the rows come
    // from the working list alone.
    Database db(":memory:", Database::Mode::Create);
    ReportSettings s = Settings(OKVED, "OKVED", AllChecked(OKVED));
    s.parameters = QStringList{"Код"};
    s.titles = QStringList{"Код"};
    RowSet working(QStringList{"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR"});
    // 65534 data rows plus the header make a table of 65535 rows, which is accepted; one more
    // working row is refused.
    for (int i = 0; i < 65534; ++i) {
        working.append({QString::number(i), "имя", "", "1"});
    }
    const ReportBuild accepted = BuildReport(db, s, given(working), {}, {});
    ASSERT_TRUE(accepted.ready());
    EXPECT_EQ(accepted.table.size(), 65535u);
    working.append({"last", "имя", "", "1"});
    const ReportBuild refused = BuildReport(db, s, given(working), {}, {});
    ASSERT_EQ(refused.notices.size(), 1u);
    EXPECT_TRUE(refused.notices[0].error);
    EXPECT_EQ(refused.notices[0].text, kReportTooManyRows);
    // After the refusal rowCount still tells how many data rows there were, 65535, and the notice
    // is marked as an error.
    EXPECT_EQ(refused.rowCount, 65535);
}

TEST(ReportText, ProgressRisesToOneHundred) {
    ReportSettings s = Settings(OKVED, "OKVED", AllChecked(OKVED));
    s.parameters = QStringList{"Код"};
    RowSet rows(QStringList{"K_O_D"});
    for (int i = 0; i < 7; ++i) {
        rows.append({QString::number(i)});
    }
    std::vector<int> seen;
    // Progress comes once per row as its share in whole percent, truncated. After row 1 of 7, 100
    // / 7 gives 14; after row 4, 400 / 7 gives 57; the last row gives exactly 100.
    BuildReportTable(s, rows, [&](int p) { seen.push_back(p); });
    EXPECT_EQ(seen, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
}

// The cells of a workbook as [[value or null, number format], ...] per row, and the widths.
// Control characters are stored as _xHHHH_ escapes, which the spreadsheet program decodes.
QJsonDocument ReadWorkbook(const QString& python, const QString& path) {
    // The script opens the active sheet and undoes the _xHHHH_ escapes in string cells. It prints
    // each cell's value with its number format, plus the widths of columns A to C, as one JSON
    // object.
    const char* script = R"(
import json, sys, openpyxl
from openpyxl.utils.escape import unescape
ws = openpyxl.load_workbook(sys.argv[1]).active
def text(v):
    return unescape(v) if isinstance(v, str) else v
rows = [[[text(c.value), c.number_format] for c in row] for row in ws.iter_rows()]
widths = [ws.column_dimensions[k].width for k in "ABC"]
print(json.dumps({"rows": rows, "widths": widths}))
)";
    QProcess p;
    p.start(python, {"-c", script, path});
    // A process that hangs or fails leaves no output. The document is then null, and the row count
    // check in the caller fails.
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// The first interpreter that has openpyxl: the one on PATH, or the system's own (the Debian
// package serves that one even when another python3 comes first on PATH).
QString PythonWithOpenpyxl() {
    // Each candidate is asked to import openpyxl, and a normal exit with code 0 means the module
    // is there. An empty result makes the workbook tests skip rather than fail.
    for (const QString python : {"python3", "/usr/bin/python3"}) {
        QProcess p;
        p.start(python, {"-c", "import openpyxl"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
            p.exitCode() == 0) {
            return python;
        }
    }
    return {};
}

TEST(XlsxReport, CellsAreTextAndEqualTheReportFields) {
    const QString python = PythonWithOpenpyxl();
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 with openpyxl is not available";
    }
    QTemporaryDir dir;
    // The values "007", "1E5", "=1+1" and "00" would become numbers or a formula, or lose leading
    // zeros, unless stored as text. The lone CR must also survive the round trip.
    const QString text =
        "Код\tНаименование\tПримечание\r\n"
        "01\t -Растения\t\r\n"
        "007\t1E5\tстрока\rс возвратом\r\n"
        "=1+1\t\t00\r\n";
    QString error;
    const ReportTable cells = tableOf(text);
    // The workbook goes into the given directory and its path is returned. An empty path means
    // failure, with the reason in error.
    const QString path = WriteReportWorkbook(dir.path(), cells, {20, 50, 30}, &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).dir(), QDir(dir.path()));
    const QJsonObject book = ReadWorkbook(python, path).object();
    const QJsonArray rows = book["rows"].toArray();
    ASSERT_EQ(size_t(rows.size()), cells.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        ASSERT_EQ(row.size(), 3) << r;
        for (int c = 0; c < 3; ++c) {
            const QJsonArray cell = row[c].toArray();
            // An empty cell reads back as null and counts as an empty string, and every cell must
            // carry the text format "@".
            EXPECT_EQ(cell[0].isNull() ? QString() : cell[0].toString(), cells[size_t(r)][c])
                << r << "," << c;
            EXPECT_EQ(cell[1].toString(), "@") << r << "," << c;
        }
    }
    const QJsonArray widths = book["widths"].toArray();
    ASSERT_EQ(widths.size(), 3);
    // Widths read back within one unit of those asked for; the third is read but not compared.
    EXPECT_NEAR(widths[0].toDouble(), 20, 1);
    EXPECT_NEAR(widths[1].toDouble(), 50, 1);
}

// Every number the workbook's XML holds (margins, widths, heights, scales) as a spreadsheet
// program reads it, whatever the desktop's locale: "0.7", never "0,7".
TEST(XlsxReport, NumbersInTheWorkbookKeepTheirDecimalPoint) {
    const QString python = PythonWithOpenpyxl();
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 with openpyxl is not available";
    }
    QTemporaryDir dir;
    QString error;
    const QString path = WriteReportWorkbook(
        dir.path(), tableOf("Код\tНаименование\r\n01\tРастения\r\n"), {20.7, 50}, &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    // The script lists every XML attribute in the package that looks like a number but holds a
    // comma. It then reads the sheet's page margin attributes and column widths as floats, and a
    // comma would make that fail.
    const char* script = R"(
import re, sys, zipfile, xml.etree.ElementTree as ET
import openpyxl
bad = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        if not name.endswith('.xml'):
            continue
        for el in ET.fromstring(z.read(name)).iter():
            for k, v in el.attrib.items():
                if re.fullmatch(r'[-+]?[0-9]+([.,][0-9]+)?([eE][-+]?[0-9]+)?', v) and ',' in v:
                    bad.append(f'{name} {el.tag} {k}={v}')
        sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
    ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
    numbers = [float(v) for el in sheet.iterfind('.//m:pageMargins', ns) for v in el.attrib.values()]
    numbers += [float(el.get('width')) for el in sheet.iterfind('.//m:col', ns)]
ws = openpyxl.load_workbook(sys.argv[1]).active
print(len(numbers), ws['A2'].value, ws.page_margins.left, *bad)
)";
    QProcess p;
    p.start(python, {"-c", script, path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The expected output has eight numbers (six margin attributes and two column widths), cell A2
    // read back as "01", a left margin of 0.7 and no attribute listed as bad.
    EXPECT_EQ(out, "8 01 0.7") << out.toStdString();
}

TEST(XlsxReport, UnwritableDirectoryIsReported) {
    QTemporaryDir dir;
    QString error;
    const QString path =
        WriteReportWorkbook(dir.filePath("missing/deeper"), {{"Код"}, {"01"}}, {10}, &error);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Nothing is left in the temporary directory, neither the missing directories nor any part of
    // a workbook.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The workbook is made under another name and renamed when whole: a full disk leaves nothing.
TEST(XlsxReport, AFullDiskLeavesNoFile) {
    // A 64 KiB tmpfs for this case; where mounting is not allowed, the case is skipped.
    ScratchMount disk("size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    // The disk is filled before writing; the only entry expected afterwards is "filler".
    disk.fill();
    QString text = "Код\tНаименование\r\n";
    // 2000 rows make a workbook far larger than anything the full disk can take.
    for (int i = 0; i < 2000; ++i) {
        text +=
            QString::number(i) + "\tнаименование группировки номер " + QString::number(i) + "\r\n";
    }
    QString error;
    EXPECT_TRUE(WriteReportWorkbook(disk.path(), tableOf(text), {10, 50}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // No partial workbook and no file under another name survive the failed write.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"filler"});
}

TEST(ReportDocument, ColumnsShareThePageInProportion) {
    const int page = 9921;
    // Each width is page * weight / 100 in integer arithmetic: 9921 * 20 / 100 is 1984, then 4960
    // and 2976.
    const QList<int> widths = ReportDocumentWidths({"20", "50", "30"}, page);
    EXPECT_EQ(widths, QList<int>({page * 20 / 100, page * 50 / 100, page * 30 / 100}));
    // A weight of "0" counts as "1", so no column ends up with no width.
    EXPECT_EQ(ReportDocumentWidths({"0", "1"}, page), ReportDocumentWidths({"1", "1"}, page));

    // A narrow column still holds its longest word; the rest of the page is shared as before.
    const QList<int> words =
        LongestWordWidths({{"01 0000", "ЭЛЕКТРОЭНЕРГИЯ и тепло, вода"}}, 2, page);
    EXPECT_GT(words[1], words[0]);
    EXPECT_GT(words[0], LongestWordWidths({{"0000"}}, 1, page)[0]);  // a code does not break
    // With weights 1 and 99 the first column alone would get about 9921 / 100, so 99, far below
    // its word. It is widened to the word, and the total still fills the page to within one unit.
    const QList<int> fitted = ReportDocumentWidths({"1", "99"}, page, words);
    EXPECT_GE(fitted[0], words[0]);
    EXPECT_GE(fitted[1], words[1]);
    EXPECT_LE(fitted[0] + fitted[1], page);
    EXPECT_GE(fitted[0] + fitted[1], page - 1);
}

// The page layout group of the window shapes the document: paper, margins, borders, page
// numbers and the header repeated on every page.
TEST(ReportDocument, FollowsThePageLayout) {
    const QString text = "Код\tИмя\r\n01\tРастения\r\n";
    // Reads the largest \cellx value, the right edge of a table row in twips, from the RTF text.
    auto edges = [](const QByteArray& rtf) {
        const QList<QByteArray> parts = rtf.split('\\');
        int last = 0;
        for (const QByteArray& p : parts) {
            if (p.startsWith("cellx")) {
                last = std::max(last, p.mid(5).trimmed().toInt());
            }
        }
        return last;
    };
    // Default layout: A4 portrait, 11906 by 16838 twips, margins of 567 twips (10 mm), cell
    // borders and a page-number footer, and no repeated header row.
    const QByteArray a4 = ReportDocument("ОКВЭД", tableOf(text), {"20", "50"});
    EXPECT_TRUE(
        a4.contains("\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567\n"));
    EXPECT_TRUE(a4.contains("\\clbrdrt"));
    EXPECT_TRUE(a4.contains("{\\footer"));
    EXPECT_FALSE(a4.contains("\\trhdr"));
    EXPECT_NEAR(edges(a4), 11906 - 2 * 567, 2);  // whole twips per column

    ReportPageLayout layout;
    layout.a3 = true;
    layout.landscape = true;
    // 20 mm is 1134 twips, at 1440 twips per inch.
    layout.marginMm = 20;
    layout.borders = false;
    layout.pageNumbers = false;
    layout.headerOnEveryPage = true;
    const QByteArray a3 = ReportDocument("ОКВЭД", tableOf(text), {"20", "50"}, layout);
    // Landscape puts A3's long side, 23811 twips, as the width, with margins of 1134 twips on
    // every side.
    EXPECT_TRUE(
        a3.contains("\\paperw23811\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
                    "\\landscape\n"));
    EXPECT_FALSE(a3.contains("\\clbrdr"));
    EXPECT_FALSE(a3.contains("\\footer"));
    EXPECT_EQ(a3.count("\\trhdr"), 1);  // the header row only
    // The table spans the page width less both margins, 23811 - 2268 = 21543 twips.
    EXPECT_NEAR(edges(a3), 23811 - 2 * 1134, 2);
    // The view reads both alike: the footer's page number is not part of the text.
    QTextDocument withNumbers, without;
    ASSERT_TRUE(ReadRtf(a4, withNumbers));
    ASSERT_TRUE(ReadRtf(a3, without));
    EXPECT_TRUE(without.toPlainText().contains("Растения"));
    EXPECT_EQ(withNumbers.toPlainText(), without.toPlainText());
}

TEST(ReportDocument, TheTableHoldsTheHeaderAndTheRows) {
    // The second row has a cell starting with a dash, a lone CR, and braces and a backslash, which
    // RTF treats as syntax; each must come back as written.
    const QString text = "Код\tИмя\tПримечание\r\n01\t -Растения\t\r\n02\tа\rб\t{x}\\\r\n";
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(ReportDocument("ОКВЭД", tableOf(text), {"20", "50", "30"}), doc));
    // The first block holds the title passed to ReportDocument.
    EXPECT_EQ(doc.firstBlock().text(), "ОКВЭД");
    QTextTable* table = nullptr;
    // Keeps the first child frame that is a table.
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        table = table ? table : qobject_cast<QTextTable*>(f);
    }
    ASSERT_NE(table, nullptr);
    const ReportTable cells = tableOf(text);
    ASSERT_EQ(size_t(table->rows()), cells.size());
    ASSERT_EQ(table->columns(), 3);
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < 3; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QTextCursor cursor = cell.firstCursorPosition();
            // Selects the cell's whole text so selectedText gives its full content.
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            // The writer turns a lone CR into a blank.
            EXPECT_EQ(cursor.selectedText(), QString(cells[size_t(r)][c]).replace('\r', ' '))
                << r << "," << c;
        }
    }
}

}  // namespace
