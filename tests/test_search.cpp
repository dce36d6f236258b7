#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "classifiers.h"
#include "codelist.h"
#include "contextsearch.h"
#include "database.h"
#include "installation.h"
#include "search.h"
#include "searchdialog.h"
#include "window.h"
#include "wordindex.h"

namespace {

// Names with "молок" in two codes of the top level and in five codes below it.
const QByteArray kDairy =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
    "A,МОЛОКО И СЛИВКИ,,1,,\r\n"
    "A 01,Молоко цельное,A,2,,\r\n"
    "A 02,Молоко сгущенное,A,2,,\r\n"
    "B,ХЛЕБ,,1,,\r\n"
    "B 01,Хлеб на молоке,B,2,,\r\n"
    "B 02,Булка 'Городская',B,2,,\r\n"
    "C,СЫР И МОЛОКОПРОДУКТЫ,,1,,\r\n"
    "C 01,Творог 5%,C,2,,\r\n"
    "D,РАЗНОЕ,,1,,\r\n"
    "D 01,Молоко козье,D,2,,\r\n"
    "D 02,Сухое молоко,D,2,,\r\n";

// Types text into the search dialog and presses "Найти" (or cancels when text is null).
void answer(Window& w, const QString& text) {
    w.prompts.dialogHandler = [&w, text](QDialog& d) {
        auto& dialog = static_cast<SearchDialog&>(d);
        dialog.show();
        if (text.isNull()) {
            Part<QPushButton>(dialog, "cancelButton")->click();
        } else {
            Part<QLineEdit>(dialog, "textEdit")->setText(text);
            Part<QPushButton>(dialog, "findButton")->click();
        }
        // As after a real dialog, the main window takes the keys again.
        w.form->activateWindow();
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(w.form.get());
        return dialog.result();
    };
}

Window& startOn(Window& w, const QString& key, const QByteArray& csv) {
    w.fx.import(key, csv);
    w.start();
    w.show();
    return w;
}

}  // namespace

TEST(NameSearch, ListCodesFirstThenTableCodesOneByOneThenNotFound) {
    Window w;
    startOn(w, "OKVED", kDairy);
    answer(w, "молок");
    w.key(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(w.list().currentCode(), "A");
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.list().currentCode(), "C");
    QStringList expected{"A", "B", "C", "D"};
    for (const char* code : {"A 01", "A 02", "B 01", "D 01", "D 02"}) {
        w.key(Qt::Key_F3);
        expected << code;
        expected.sort();
        EXPECT_EQ(w.codes(), expected) << code;
        EXPECT_EQ(w.list().currentCode(), code);
        EXPECT_EQ(w.hierarchy(1, 1), code);
    }
    EXPECT_TRUE(w.prompts.messages.isEmpty());
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден"}));
    EXPECT_EQ(w.codes(), expected);
    EXPECT_TRUE(w.fx.readErrorLog().isEmpty());
}

TEST(NameSearch, EscThenF3BringsAtMostTheLastCodeOfTheResult) {
    Window w;
    startOn(w, "OKVED", kDairy);
    w.key(Qt::Key_F3);  // nothing searched yet: nothing happens
    w.key(Qt::Key_Escape);
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден"}));

    answer(w, "молок");
    Command(*w.form, "findInNames")->trigger();
    w.key(Qt::Key_Escape);
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.list().currentCode(), "D 02");
    EXPECT_EQ(w.codes(), QStringList({"A", "B", "C", "D", "D 02"}));
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден", "Код не найден"}));
}

TEST(NameSearch, TextIsBoundWithWildcardsInTheQueryAndLiteralInTheListTest) {
    Window w;
    startOn(w, "OKVED", kDairy);
    struct Case {
        const char* text;
        const char* first;  // empty: not found
    };
    const Case cases[] = {
        {"'Городская'", "B 02"},  // an apostrophe is searched like any other character
        {"5%", "C 01"},           // '%' literal in the name...
        {"хлеб_на", "B 01"},      // ...'_' any one character in the query
        {"ХЛЕБ%МОЛОКЕ", "B 01"}, {"сыр и", "C"},  // in the list: the name test ignores case too
        {"ничего такого", ""},
    };
    for (const Case& c : cases) {
        w.prompts.messages.clear();
        answer(w, QString::fromUtf8(c.text));
        Command(*w.form, "findInNames")->trigger();
        if (*c.first) {
            EXPECT_EQ(w.list().currentCode(), c.first) << c.text;
            EXPECT_TRUE(w.prompts.messages.isEmpty()) << c.text;
        } else {
            EXPECT_EQ(w.prompts.messages, QStringList({"Контекст не найден"})) << c.text;
        }
        Command(*w.form, "topLevel")->trigger();
    }
    // "5%" is not found among the codes of the list by the literal test: "C" holds no "5%".
    EXPECT_TRUE(w.fx.readErrorLog().isEmpty()) << w.fx.readErrorLog().toStdString();
}

TEST(NameSearch, DownwardSearchCoversTheBranchOnly) {
    Window w;
    InstallDemo(w.fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKP\n");
    w.start();
    w.show();
    // On a level-1 code the branch is every code beginning with its first three characters.
    w.list().locate("02 0000");
    Search& s = *w.form->search();
    ASSERT_TRUE(s.queryNames("бензин", false));
    QStringList found;
    for (int r = 0; r < s.result.size(); ++r) {
        found << s.result.row(r).code;
    }
    found.sort();
    EXPECT_EQ(found, QStringList({"02 2100", "02 2110", "02 2120"}));
    // On the next-to-last level only the children count, whatever their codes.
    w.key(Qt::Key_Return);
    w.list().locate("02 2000");
    w.key(Qt::Key_Return);
    w.list().locate("02 2100");
    answer(w, "автомобильный");
    w.key(Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(w.list().currentCode(), "02 2110");
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.list().currentCode(), "02 2120");
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден"}));
    // On the last level there is nothing below.
    w.key(Qt::Key_Return);
    answer(w, "нефть");
    Command(*w.form, "findBelow")->trigger();
    EXPECT_EQ(w.prompts.messages.last(), "Это последний уровень");
}

// Sections numbered in Roman numerals hold groups numbered in digits: the branch follows the
// hierarchy, not the letters of the code.
TEST(NameSearch, DownwardSearchBelowASectionFollowsTheHierarchy) {
    Window w;
    startOn(w, "TNVD",
            "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
            "I,ЖИВОТНЫЕ,,1\r\n"
            "01,Живые животные,I,2\r\n"
            "0101,Лошади живые,01,3\r\n"
            "II,ЖИВЫЕ РАСТЕНИЯ,,1\r\n"
            "06,Деревья живые,II,2\r\n");
    w.list().locate("I");
    Search& s = *w.form->search();
    ASSERT_TRUE(s.queryNames("живые", false));
    QStringList found;
    for (int r = 0; r < s.result.size(); ++r) {
        found << s.result.row(r).code;
    }
    found.sort();
    EXPECT_EQ(found, QStringList({"01", "0101"}));
}

TEST(CodeSearch, WholeCodeJoinsTheListAtItsPlaceWithTheMarksKept) {
    Window w;
    InstallDemo(w.fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKP\n");
    w.start();
    w.show();
    const QStringList top = w.codes();
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    w.click(2, Qt::LeftButton, Qt::ControlModifier);
    const QStringList marked = w.marked();
    const long long before = w.form->classifierDatabase()->statementCount();

    answer(w, "02 0000");  // in the list: made current, no query
    w.key(Qt::Key_F7, Qt::AltModifier);
    EXPECT_EQ(w.list().currentCode(), "02 0000");
    EXPECT_EQ(w.form->classifierDatabase()->statementCount(), before);

    answer(w, "021110");  // typed without the blank, another level
    Command(*w.form, "findCode")->trigger();
    EXPECT_EQ(w.list().currentCode(), "02 1110");
    QStringList expected = top;
    expected << "02 1110";
    expected.sort();
    EXPECT_EQ(w.codes(), expected);
    EXPECT_EQ(w.marked(), marked);
    EXPECT_EQ(w.status(1), "Выделено: 2");
    EXPECT_EQ(w.status(0), "Кодов: " + QString::number(expected.size()));
    EXPECT_EQ(w.hierarchy(3, 1), "02 1110");

    answer(w, "99 9999");
    Command(*w.form, "findCode")->trigger();
    EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден"}));
    EXPECT_EQ(w.codes(), expected);
    EXPECT_TRUE(Command(*w.form, "undo")->isEnabled());
    Command(*w.form, "undo")->trigger();
    EXPECT_EQ(w.codes(), expected);  // the failed search changed nothing to take back
}

TEST(CodeSearch, LowerCaseLettersAndCyrillicAreFound) {
    Window w;
    startOn(w, "OKVED",
            "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
            "A,Раздел,,1,,\r\nБ,Раздел Б,,1,,\r\nБ 01,Группа,Б,2,,\r\nx 1,Строчная,,1,,\r\n"
            "x 2,Строчная,x 1,2,,\r\n");
    struct Case {
        const char* typed;
        const char* found;
    };
    for (const Case& c : {Case{"б01", "Б 01"}, Case{"X1", "x 1"}, Case{"x2", "x 2"}}) {
        answer(w, QString::fromUtf8(c.typed));
        Command(*w.form, "findCode")->trigger();
        EXPECT_EQ(w.list().currentCode(), QString::fromUtf8(c.found)) << c.typed;
    }
    EXPECT_TRUE(w.prompts.messages.isEmpty());
}

// Codes typed without their dots, as people write them, when no two codes of the classifier
// are the same without them; a database imported before that was measured keeps to the codes
// as stored.
TEST(CodeSearch, CodesTypedWithoutTheirDots) {
    const QByteArray okved =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
        "A,СЕЛЬСКОЕ ХОЗЯЙСТВО,,1,,\r\n01,Растениеводство,A,2,,\r\n"
        "01.1,Однолетние культуры,01,3,,\r\n01.11,Зерновые,01.1,4,,\r\n"
        "01.11.1,Пшеница,01.11,5,,\r\n01.13,Овощи,01.1,4,,\r\n";
    // "01.11" and "011.1" are both "0111" without their dots.
    const QByteArray clashing =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR,NOTE\r\n"
        "01,Класс,,1,\r\n01.11,Группа,01,2,\r\n011.1,Другая группа,01,2,\r\n";
    struct Case {
        QString key;
        const QByteArray& csv;
        bool older;  // the fact removed, as in a database imported before it was measured
        QString typed;
        QString found;  // empty: "Код не найден"
    };
    const Case cases[] = {
        {"OKVED", okved, false, "0111", "01.11"},     {"OKVED", okved, false, "01111", "01.11.1"},
        {"OKVED", okved, false, "011", "01.1"},       {"OKVED", okved, false, " 01 11 ", "01.11"},
        {"OKVED", okved, false, "01.11", "01.11"},    {"OKVED", okved, false, "0.1.1.3", "01.13"},
        {"OKVED", okved, false, "0112", ""},          {"OKVED", okved, true, "0111", ""},
        {"OKVED", okved, true, "01.11", "01.11"},     {"OKONX", clashing, false, "0111", ""},
        {"OKONX", clashing, false, "011.1", "011.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.key + " " + c.typed + (c.older ? " older" : "")).toStdString());
        Window w;
        const QString db = w.fx.import(c.key, c.csv);
        if (c.older) {
            Database(db, Database::Mode::ReadWrite)
                .exec("DELETE FROM ClassifierFacts WHERE Name = 'UniqueWithoutDots'");
        }
        w.start();
        w.show();
        answer(w, c.typed);
        w.key(Qt::Key_F7, Qt::AltModifier);
        if (c.found.isEmpty()) {
            EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден"}));
            continue;
        }
        EXPECT_EQ(w.list().currentCode(), c.found);
        EXPECT_TRUE(w.prompts.messages.isEmpty());
        // Typed so again, the code is found in the list, without a query.
        w.list().setCurrent(0);
        const long long before = w.form->classifierDatabase()->statementCount();
        answer(w, c.typed);
        w.key(Qt::Key_F7, Qt::AltModifier);
        EXPECT_EQ(w.list().currentCode(), c.found);
        EXPECT_EQ(w.form->classifierDatabase()->statementCount(), before);
    }
}

TEST(CodeSearch, PartOfACodeVisitsTheListThenTheTable) {
    Window w;
    startOn(w, "OKONX",
            "K_O_D,INTERPRET,REL_KOD,NUM_UR,NOTE\r\n"
            "12,Двенадцать,,1,\r\n123,Сто двадцать три,,1,\r\n4123,Группа,123,2,\r\n"
            "5,Пять,,1,\r\n512,Группа,5,2,\r\n");
    answer(w, "12");
    w.key(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(w.list().currentCode(), "12");
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.list().currentCode(), "123");
    w.key(Qt::Key_F3);
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.codes(), QStringList({"12", "123", "4123", "5", "512"}));
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден"}));

    // The list holds none: the first code the query delivers comes in.
    Command(*w.form, "topLevel")->trigger();
    answer(w, "41");
    Command(*w.form, "findCodePart")->trigger();
    EXPECT_EQ(w.list().currentCode(), "4123");
}

TEST(CodeSearch, CancellingEitherDialogLeavesTheListAndEnablesUndo) {
    Window w;
    startOn(w, "OKVED", kDairy);
    w.click(1, Qt::LeftButton, Qt::ControlModifier);
    for (QAction* command : {Command(*w.form, "findCode"), Command(*w.form, "findCodePart"),
                             Command(*w.form, "findInNames")}) {
        answer(w, QString());
        command->trigger();
        EXPECT_EQ(w.codes(), QStringList({"A", "B", "C", "D"}));
        EXPECT_EQ(w.marked(), QStringList({"B"}));
        EXPECT_TRUE(Command(*w.form, "undo")->isEnabled());
    }
    EXPECT_TRUE(w.prompts.messages.isEmpty());
}

TEST(PendingCodes, TakesTheCodesInOrder) {
    PendingCodes p;
    p.assign({"12", "123", "4123"});
    EXPECT_TRUE(p.contains("23"));
    EXPECT_EQ(p.takeFirst(), "12");
    EXPECT_EQ(p.takeFirst(), "123");
    EXPECT_FALSE(p.contains("12'"));  // codes, not the text of a code list
    EXPECT_TRUE(p.contains("412"));
    EXPECT_FALSE(p.contains("1234"));
    EXPECT_EQ(p.takeFirst(), "4123");
    EXPECT_TRUE(p.empty());
    p.assign({});
    EXPECT_TRUE(p.empty());
}

// A word typed in lower case finds the names written in capitals of a real classifier.
TEST(NameSearch, RealNamesInCapitalsAreFoundByLowerCaseWords) {
    const QString okp = Fixture::sharedData("okp.csv");
    if (okp.isEmpty()) {
        GTEST_SKIP() << "okp.csv is not there";
    }
    Window w;
    ImportClassifier(w.fx.home(), "OKP", okp);
    w.start();
    w.show();
    // Every top-level name is in capitals; take a word of each and search it in lower case.
    QRandomGenerator random(7);
    int tried = 0;
    for (int r = 0; r < w.list().count() && tried < 12; ++r) {
        const QStringList words = w.list()
                                      .names({r})
                                      .value(0)
                                      .split(' ', Qt::SkipEmptyParts)
                                      .filter(QRegularExpression("^[А-ЯЁ]{5,}$"));
        if (words.isEmpty()) {
            continue;
        }
        const QString word = words[int(random.bounded(words.size()))].toLower();
        ++tried;
        answer(w, word);
        Command(*w.form, "findInNames")->trigger();
        EXPECT_TRUE(w.list().currentName().toLower().contains(word)) << word.toStdString();
        Command(*w.form, "topLevel")->trigger();
    }
    EXPECT_GT(tried, 5);
    EXPECT_TRUE(w.prompts.messages.isEmpty());
}

// Every code of each real file is found typed as stored, typed without its blanks and typed
// without its blanks and dots; and a user finds "01.11" of ОКВЭД with Alt+F7.
TEST(CodeSearch, EveryCodeOfTheRealFiles) {
    const std::pair<const char*, const char*> files[] = {{"okp.csv", "OKP"},
                                                         {"okved2001.csv", "OKVED"},
                                                         {"okpd2.csv", "OKPD"},
                                                         {"tnved.csv", "TNVD"}};
    int seen = 0;
    for (const auto& [file, key] : files) {
        const QString path = Fixture::sharedData(file);
        if (path.isEmpty()) {
            continue;
        }
        ++seen;
        SCOPED_TRACE(file);
        Window w;
        ImportClassifier(w.fx.home(), key, path);
        w.fx.writeFile("Morvel.ini", QByteArray("[Work]\nBase=") + key + "\n");
        w.start();
        w.show();
        Search& s = *w.form->search();
        Statement all(*w.form->classifierDatabase(), QString("SELECT K_O_D FROM ") + key);
        int failures = 0;
        EXPECT_TRUE(w.form->traits().facts().uniqueWithoutDots);
        while (all.next() && failures < 10) {
            const QString code = all.text(0);
            for (const QString& typed :
                 {code, QString(code).remove(' '), QString(code).remove(' ').remove('.')}) {
                if (!s.queryTypedCode(typed) || s.result.row(0).code != code) {
                    ADD_FAILURE() << "typed \"" << typed.toStdString() << "\" for \""
                                  << code.toStdString() << "\"";
                    ++failures;
                }
            }
        }
        if (QString(key) == "OKVED") {
            answer(w, "01.11");
            w.key(Qt::Key_F7, Qt::AltModifier);
            EXPECT_EQ(w.list().currentCode(), "01.11");
            answer(w, "01121");
            w.key(Qt::Key_F7, Qt::AltModifier);
            EXPECT_EQ(w.list().currentCode(), "01.12.1");
            answer(w, "a");  // the first row of the list, typed in lower case
            w.key(Qt::Key_F7, Qt::AltModifier);
            EXPECT_EQ(w.list().currentCode(), "A");
            EXPECT_TRUE(w.prompts.messages.isEmpty());
        }
        if (QString(key) == "OKP") {
            answer(w, "14 000");  // stored with a trailing blank
            w.key(Qt::Key_F7, Qt::AltModifier);
            EXPECT_EQ(w.list().currentCode(), "14 000 ");
        }
    }
    if (seen == 0) {
        GTEST_SKIP() << "shared classifier data not present";
    }
}

namespace {

// The rows a name search from the top finds by scanning the table, as it did before the index.
std::vector<std::pair<QString, QString>> scanned(Window& w, const QString& words) {
    Statement q(*w.form->classifierDatabase(),
                "SELECT K_O_D, INTERPRET FROM " + w.list().table() + " WHERE INTERPRET LIKE ?");
    q.bind(1, '%' + words + '%');
    std::vector<std::pair<QString, QString>> rows;
    while (q.next()) {
        rows.emplace_back(q.text(0), q.text(1));
    }
    return rows;
}

std::vector<std::pair<QString, QString>> searched(Window& w, const QString& words) {
    Search& search = *w.form->search();
    search.queryNames(words, true);
    std::vector<std::pair<QString, QString>> rows;
    for (int r = 0; r < search.result.size(); ++r) {
        rows.emplace_back(search.result.row(r).code, search.result.row(r).name);
    }
    return rows;
}

}  // namespace

// The word index only narrows: a name search finds exactly the rows, in the order, that the
// scan finds, for hostile texts over names folded in every odd way and for random pieces of
// real names.
TEST(NameSearch, TheWordIndexFindsWhatTheScanFinds) {
    Window w;
    w.fx.import("OKVED",
                "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
                "01,ΟΔΟΣ and ὈΔΌΣ σς,,1\r\n"
                "02,Straße STRASSE ſtraſſe,,1\r\n"
                "03,\"\"\"Кавычки\"\" \"\"\"\"двойные\"\"\"\" 'и' одинарные\",,1\r\n"
                "04,KELVIN Kelvin İstanbul ıstanbul,,1\r\n"
                "05,ЁЛКА ёлка елка Хлеб и ХЛЕБОБУЛОЧНЫЕ изделия,,1\r\n"
                "06,Проценты 100% и подчёркивание_знак 😀😀😀,,1\r\n"
                "07,-,,1\r\n");
    w.start();
    const QStringList texts = {"σς",
                               "ΟΔΟΣ",
                               "όσ σ",
                               "STRASSE",
                               "ſtr",
                               "trasse",
                               "\"\"дв",
                               "\"",
                               "\" \"",
                               "'и'",
                               "kelvin",
                               "İst",
                               "ISTANBUL",
                               "ёлк",
                               "ЕЛКА",
                               "хлеб",
                               "хлебобулочные изделия",
                               "0% и",
                               "_зн",
                               "😀😀😀",
                               "😀",
                               "   ",
                               "а",
                               "ки\" ",
                               "OR",
                               "NEAR",
                               "\"a\" OR \"b\"",
                               "*",
                               "^хлеб",
                               "хлеб*"};
    for (const QString& text : texts) {
        EXPECT_EQ(searched(w, text), scanned(w, text)) << text.toStdString();
    }
    const QString okp = Fixture::sharedData("okp.csv");
    if (okp.isEmpty()) {
        GTEST_SKIP() << "okp.csv is not there";
    }
    Window real;
    ImportClassifier(real.fx.home(), "OKP", okp);
    real.start();
    Statement names(*real.form->classifierDatabase(),
                    "SELECT INTERPRET FROM OKP ORDER BY random() LIMIT 150");
    QRandomGenerator random(5);
    while (names.next()) {
        const QString name = names.text(0);
        if (name.size() < 4) {
            continue;
        }
        const int from = int(random.bounded(name.size() - 3));
        const int length = 3 + int(random.bounded(std::min<qsizetype>(12, name.size() - from - 2)));
        QString piece = name.mid(from, length);
        if (random.bounded(2)) {
            piece = piece.toLower();
        }
        EXPECT_EQ(searched(real, piece), scanned(real, piece)) << piece.toStdString();
    }
}

namespace {

std::vector<std::pair<QString, QString>> searchedBelow(Window& w, const QString& code,
                                                       const QString& words) {
    w.list().replace({code});
    Search& search = *w.form->search();
    search.queryNames(words, false);
    std::vector<std::pair<QString, QString>> rows;
    for (int r = 0; r < search.result.size(); ++r) {
        rows.emplace_back(search.result.row(r).code, search.result.row(r).name);
    }
    return rows;
}

// A classifier installed from csv, with or without its word index.
std::unique_ptr<Window> indexedWindow(const QString& key, const QString& csv, bool withIndex) {
    auto w = std::make_unique<Window>();
    ImportClassifier(w->fx.home(), key, csv);
    if (!withIndex) {
        Database(w->fx.path("data/" + key + ".db"), Database::Mode::ReadWrite)
            .exec("DROP TABLE " + NameIndexTable(key));
    }
    w->start();
    return w;
}

}  // namespace

// Below a code and over the detail fields the index only narrows too: with it the program finds
// exactly what it finds with the index dropped, for random pieces of real names and notes.
TEST(WordIndex, BelowACodeAndInTheDetailsTheSameCodesAreFound) {
    {
        // Rows out of code order: the matches still come in the scan's order.
        Fixture fx;
        const QString csv = fx.writeFile("okved.csv",
                                         "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
                                         "A,Хлеб,,1\r\n"
                                         "A.03,Хлеб ржаной,A,2\r\n"
                                         "A.01,Хлеб белый,A,2\r\n"
                                         "A.02.1,Хлеб серый,A.02,3\r\n"
                                         "A.02,Хлебы,A,2\r\n");
        const auto indexed = indexedWindow("OKVED", csv, true);
        const auto plain = indexedWindow("OKVED", csv, false);
        for (const char* code : {"A", "A.02"}) {
            EXPECT_EQ(searchedBelow(*indexed, code, "хлеб"), searchedBelow(*plain, code, "хлеб"));
        }
    }
    const QString okp = Fixture::sharedData("okp.csv");
    if (okp.isEmpty()) {
        GTEST_SKIP() << "okp.csv is not there";
    }
    const auto indexed = indexedWindow("OKP", okp, true);
    const auto plain = indexedWindow("OKP", okp, false);
    Database& db = *indexed->form->classifierDatabase();
    const WordIndex index(db, "OKP");
    ASSERT_TRUE(index.narrows({"INTERPRET", "NB1", "NB2", "NB3", "NB4"}, "хлеб"));
    QRandomGenerator random(7);
    Statement rows(db,
                   "SELECT K_O_D, INTERPRET, NB1 FROM OKP WHERE NUM_UR <= 3 AND NB1 <> '' "
                   "ORDER BY rowid * 7919 % 1009 LIMIT 60");
    // A working list of every third code, for the context search within the list.
    QStringList withinList;
    Statement third(db, "SELECT K_O_D FROM OKP WHERE rowid % 3 = 0");
    while (third.next()) {
        withinList << third.text(0);
    }
    int pieces = 0;
    while (rows.next()) {
        const QString code = rows.text(0);
        for (const QString& text : {rows.text(1), rows.text(2)}) {
            if (text.size() < 4) {
                continue;
            }
            const int from = int(random.bounded(text.size() - 3));
            QString piece = text.mid(
                from, 3 + int(random.bounded(std::min<qsizetype>(10, text.size() - from - 2))));
            if (random.bounded(2)) {
                piece = piece.toUpper();
            }
            ++pieces;
            EXPECT_EQ(searchedBelow(*indexed, code, piece), searchedBelow(*plain, code, piece))
                << code.toStdString() << " " << piece.toStdString();
            ContextSearchRequest r;
            r.table = "OKP";
            r.text = piece;
            r.checked = {true, bool(random.bounded(2)), true, false, bool(random.bounded(2))};
            r.method = random.bounded(2) ? SearchMethod::Union : SearchMethod::Intersection;
            r.wholeClassifier = random.bounded(2);
            r.unmarkedCodes = withinList;
            const BoundStatement withIndex = *BuildContextStatement(OKP, r, &index);
            if (!piece.contains('%') && !piece.contains('_')) {
                ASSERT_NE(withIndex.sql(), BuildContextStatement(OKP, r)->sql());
            }
            EXPECT_EQ(RunContextSearch(db, withIndex),
                      RunContextSearch(db, *BuildContextStatement(OKP, r)))
                << piece.toStdString();
        }
    }
    EXPECT_GT(pieces, 60);
}

// A damaged index is given up after one logged failure: the name and context searches still
// find what the rows hold.
TEST(WordIndex, ADamagedIndexIsGivenUpAndTheRowsAnswer) {
    Window w;
    w.fx.import("OKP",
                "K_O_D,INTERPRET,REL_KOD,NUM_UR,NB1,NB2,NB3,NB4\r\n"
                "01 0000,Хлеб,,1,ржаной хлеб,,,\r\n"
                "02 0000,Молоко,,1,,,,\r\n");
    Database(w.fx.path("data/OKP.db"), Database::Mode::ReadWrite)
        .exec("DROP TABLE " + NameIndexTable("OKP") + "_idx");
    w.start();
    Search& search = *w.form->search();
    EXPECT_TRUE(search.queryNames("хлеб", true));
    EXPECT_EQ(search.result.row(0).code, "01 0000");
    const QString log = w.fx.readErrorLog();
    EXPECT_FALSE(log.isEmpty());
    EXPECT_TRUE(search.queryNames("олок", true));
    EXPECT_EQ(w.fx.readErrorLog(), log);  // given up: no second failure
}

// A name search whose matches are all outside the list brings the first of them in at once, and
// F3 the next. Below a code the code itself is where the search starts, not one of its matches.
TEST(NameSearch, MatchesOutsideTheListComeInWithTheSearchItself) {
    const QByteArray beams =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
        "09 0000,ПРОКАТ,,1\r\n"
        "09 2500,Балки и швеллеры,09 0000,2\r\n"
        "09 2510,Балки и швеллеры из сталей обыкновенного качества,09 2500,3\r\n"
        "09 2511,Балки и швеллеры св. N 18,09 2510,4\r\n"
        "09 2512,Шпунты,09 2510,4\r\n"
        "09 2515,Швеллеры тонкостенные,09 2510,4\r\n"
        "09 2520,Балки и швеллеры из низколегированных сталей,09 2500,3\r\n"
        "09 2522,Шпунты низколегированные,09 2520,4\r\n";
    struct Case {
        Qt::Key key;  // with Ctrl: F9 below the current code, F8 from the top
        const char* list;
        const char* current;
        QStringList found;  // current after the search, then after each F3 until none is left
    };
    const Case cases[] = {
        {Qt::Key_F9, "('09 2510','09 2520')", "09 2510", {"09 2511", "09 2515"}},
        {Qt::Key_F8,
         "('09 2512','09 2522')",
         "09 2522",
         {"09 2500", "09 2510", "09 2511", "09 2515", "09 2520"}},
    };
    for (const Case& c : cases) {
        Window w;
        startOn(w, "OKP", beams);
        w.showCodes(CodesOf(c.list));
        ASSERT_TRUE(w.list().locate(c.current));
        w.session().followCurrentCode();
        QStringList codes = w.codes();
        answer(w, "швеллеры");
        w.key(c.key, Qt::ControlModifier);
        for (const QString& code : c.found) {
            codes << code;
            codes.sort();
            EXPECT_EQ(w.list().currentCode(), code) << c.list;
            EXPECT_EQ(w.codes(), codes) << c.list;
            w.key(Qt::Key_F3);
        }
        EXPECT_EQ(w.prompts.messages, QStringList({"Код не найден"})) << c.list;
        EXPECT_EQ(w.prompts.unexpected, 0);
    }
}
