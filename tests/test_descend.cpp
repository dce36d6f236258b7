#include <gtest/gtest.h>

#include <QToolBar>

#include <QAction>
#include <QFile>

#include "classifiers.h"
#include "codelist.h"
#include "database.h"
#include "descend.h"
#include "markcommands.h"
#include "window.h"

namespace {

const QByteArray kOkp =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
    "01 0000,Электроэнергия,,1\r\n"
    "01 1000,Электроэнергия общая,01 0000,2\r\n"
    "02 0000,Топливо,,1\r\n"
    "02 1000,Нефть,02 0000,2\r\n"
    "02 1100,Нефть обезвоженная,02 1000,3\r\n"
    "02 1101,Нефть малосернистая,02 1100,4\r\n"
    "02 2000,Нефтепродукты,02 0000,2\r\n"
    "0200000,Прочее,,1\r\n";  // begins like the codes below 02 0000, but without the blank

const QByteArray kEnao =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
    "1,Здания и сооружения,,1\r\n"
    "10,Здания,1,2\r\n"
    "100,Здания производственные,10,3\r\n"
    "1000,Цеха,100,4\r\n"
    "101,Здания многоэтажные,10,3\r\n"
    "1010,Здания кирпичные,101,4\r\n"
    "11,Сооружения,1,2\r\n"
    "2,Машины,,1\r\n"
    "20,Теплосиловое оборудование,2,2\r\n"
    "200,Котлы,20,3\r\n"
    "2000,Котлы паровые,200,4\r\n";

const QByteArray kOkonx =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
    "10000,Промышленность,,1\r\n"
    "11000,Энергетика,10000,2\r\n"
    "11100,Электроэнергетика,11000,3\r\n"
    "12000,Металлургия,10000,2\r\n"
    "20000,Сельское хозяйство,,1\r\n";

const QByteArray kOkpd =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
    "A,Продукция сельского хозяйства,,1\r\n"
    "AA,Продукция растениеводства,A,2\r\n"
    "01,Культуры,AA,3\r\n"
    "01.1,Зерновые,01,4\r\n"
    "01.11,Пшеница,01.1,5\r\n"
    "01.11.11.110,Пшеница мягкая,01.11,6\r\n"
    "01.11.11.111,Пшеница озимая,01.11.11.110,7\r\n"
    "02,Лес,AA,3\r\n";

// Sections numbered in Roman numerals above groups numbered in digits.
const QByteArray kTnvd =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
    "I,Живые животные,,1\r\n"
    "01,Живые животные,I,2\r\n"
    "0101,Лошади,01,3\r\n"
    "0101210000,Лошади чистопородные,0101,4\r\n"
    "II,Продукты растительного происхождения,,1\r\n"
    "06,Живые деревья,II,2\r\n";

using Mode = DescendCommands::Mode;

// A shown window on one classifier whose list holds the given unmarked and marked codes, the
// code current.
void startOn(Window& w, const QString& key, const QByteArray& csv, const QString& unmarked,
             const QString& marked, const QString& current) {
    w.fx.import(key, csv);
    w.start();
    w.show();
    ListSession& s = w.session();
    w.showCodes(CodesOf(unmarked), CodesOf(marked));
    s.refreshPanels();
    w.list().setCurrent(w.list().find(current));
    s.followCurrentCode();
}

QAction* menuCommand(MainWindow& f, Mode mode) {
    return mode == Mode::Mark     ? Command(f, "markBelow")
           : mode == Mode::Unmark ? Command(f, "unmarkBelow")
                                  : Command(f, "outputBelow");
}

}  // namespace

TEST(BranchCodes, MarkAndUnmarkChangeTheBranchRowsOnly) {
    const QStringList branch{"02", "021", "022", "023"};
    struct Case {
        bool mark;
        QString list, marked;
        QString listAfter, markedAfter;
    };
    const Case cases[] = {
        {true, "('01','02','021','03')", "('022','05')", "('01','03')",
         "('022','05','02','021','023')"},
        {true, "", "", "", "('02','021','022','023')"},
        {true, "('02')", "", "", "('02','021','022','023')"},
        {false, "('01','021')", "('02','022','05')", "('01','021','02','022')", "('05')"},
        {false, "('01')", "('02')", "('01','02')", ""},
        {false, "('01','02')", "('05')", "('01','02')", "('05')"},
        {false, "", "", "", ""},
    };
    // The list the strings describe: their codes in code order, those of marked marked.
    auto listOf = [](const QString& list, const QString& marked) {
        QStringList all = CodesOf(list) + CodesOf(marked);
        all.sort();
        all.removeDuplicates();
        const QStringList inMarked = CodesOf(marked);
        std::pair<std::vector<QString>, std::vector<char>> l;
        for (const QString& c : all) {
            l.first.push_back(c);
            l.second.push_back(inMarked.contains(c));
        }
        return l;
    };
    const std::vector<QString> branchCodes(branch.begin(), branch.end());
    for (const Case& c : cases) {
        auto [codes, marks] = listOf(c.list, c.marked);
        if (c.mark) {
            MarkBranch(branchCodes, codes, marks);
        } else {
            UnmarkBranch(branchCodes, codes, marks);
        }
        const auto expected = listOf(c.listAfter, c.markedAfter);
        EXPECT_EQ(codes, expected.first) << c.list.toStdString() << c.marked.toStdString();
        EXPECT_EQ(marks, expected.second) << c.list.toStdString() << c.marked.toStdString();
    }
}

// Each command below 02 0000, then undo, from the menu and from the toolbar.
TEST(DescendAll, CommandsOnTheWorkingListAndTheirUndo) {
    const QStringList branch{"02 0000", "02 1000", "02 1100", "02 1101", "02 2000"};
    const QStringList all = QStringList{"01 0000"} + branch + QStringList{"0200000"};
    const QStringList allButOne = all.mid(0, 4) + all.mid(5);  // without 02 1101
    const QString topLevel = "('02 0000','0200000')";
    const QString partly = "('01 0000','02 0000','02 1100','02 2000')";
    struct Case {
        Mode mode;
        bool toolbar;
        QString unmarked, marked;  // the list before
        QStringList codesAfter, markedAfter;
        bool fullNames = false;  // the names panel holds every code
    };
    const Case cases[] = {
        {Mode::Mark, false, topLevel, "('01 0000')", all, all.mid(0, 6)},
        {Mode::Mark, true, "('01 0000','0200000')", "('02 0000','02 1100')", all, branch},
        {Mode::Mark, false, topLevel, "('01 0000')", all, all.mid(0, 6), true},
        // Partly marked, 02 1101 not in the list: it stays out.
        {Mode::Unmark, false, "('02 1000','0200000')", partly, allButOne, {"01 0000"}},
        {Mode::Unmark, true, "('02 1000','0200000')", partly, allButOne, {"01 0000"}},
        {Mode::Output, false, topLevel, "('01 0000','02 1100')", branch, {}},
    };
    const QString current = "02 0000";  // before and after
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 4 + c.toolbar * 2 + c.fullNames);
        Window w;
        startOn(w, "OKP", kOkp, c.unmarked, c.marked, current);
        w.form->setNamesQuickMode(!c.fullNames);
        const QStringList codesBefore = w.codes();
        const QStringList markedBefore = w.marked();
        MainWindow& f = *w.form;
        // The toolbar's button is the menu's command itself.
        QAction* action = menuCommand(f, c.mode);
        if (c.toolbar) {
            ASSERT_TRUE(Part<QToolBar>(f, "toolBar")->actions().contains(action));
        }
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(w.codes(), c.codesAfter);
        EXPECT_EQ(w.marked(), c.markedAfter);
        EXPECT_EQ(w.list().currentCode(), current);
        EXPECT_EQ(w.hierarchy(0, 1), current);
        EXPECT_EQ(w.status(0), "Кодов: " + QString::number(c.codesAfter.size()));
        EXPECT_EQ(w.status(1), "Выделено: " + QString::number(c.markedAfter.size()));
        EXPECT_TRUE(w.status(2).isEmpty());
        EXPECT_TRUE(w.prompts.messages.isEmpty());

        ASSERT_TRUE(Command(f, "undo")->isEnabled());
        Command(f, "undo")->trigger();
        EXPECT_EQ(w.codes(), codesBefore);
        EXPECT_EQ(w.marked(), markedBefore);
        EXPECT_EQ(w.status(1), "Выделено: " + QString::number(markedBefore.size()));
    }
}

// The branch is the code and every code below it in the hierarchy, whatever the codes look like.
TEST(DescendAll, BranchOfEachKindOfClassifier) {
    struct Case {
        QString key;
        const QByteArray& csv;
        QString list;  // unmarked codes of the list before
        QString code;
        QStringList branch;
    };
    const Case cases[] = {
        {"OKP",
         kOkp,
         "('01 0000','02 0000','0200000')",
         "02 0000",
         {"02 0000", "02 1000", "02 1100", "02 1101", "02 2000"}},
        {"OKP", kOkp, "('02 1000','02 2000')", "02 1000", {"02 1000", "02 1100", "02 1101"}},
        // "10" begins like "1" but is not below it; every level below the code is taken.
        {"ENAO", kEnao, "('1','2')", "1", {"1", "10", "100", "1000", "101", "1010", "11"}},
        {"ENAO", kEnao, "('1','2')", "2", {"2", "20", "200", "2000"}},
        {"ENAO", kEnao, "('10','20')", "20", {"20", "200", "2000"}},
        {"ENAO", kEnao, "('100','101')", "100", {"100", "1000"}},
        {"OKONX", kOkonx, "('10000','20000')", "10000", {"10000", "11000", "11100", "12000"}},
        {"OKONX", kOkonx, "('11000','12000')", "11000", {"11000", "11100"}},
        {"OKPD",
         kOkpd,
         "('01','02')",
         "01",
         {"01", "01.1", "01.11", "01.11.11.110", "01.11.11.111"}},
        {"OKPD", kOkpd, "('01.11.11.110','02')", "01.11.11.110", {"01.11.11.110", "01.11.11.111"}},
        // Not II, III: the branch follows the hierarchy, not the letters of the code.
        {"TNVD", kTnvd, "('I','II')", "I", {"01", "0101", "0101210000", "I"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.code.toStdString());
        Window w;
        startOn(w, c.key, c.csv, c.list, "", c.code);
        Command(*w.form, "outputBelow")->trigger();
        EXPECT_EQ(w.codes(), c.branch);
        EXPECT_EQ(w.list().currentCode(), c.branch.first());
        EXPECT_TRUE(w.prompts.errors.isEmpty());
        EXPECT_TRUE(w.prompts.messages.isEmpty());
    }
}

TEST(DescendAll, NothingToDoLeavesTheListAsItWas) {
    struct Case {
        QString key;
        const QByteArray& csv;
        QString list;
        QString code;
        QString error, message;
        bool snapshot;  // the undo snapshot is taken all the same
    };
    const Case cases[] = {
        {"OKPD", kOkpd, "('01','AA')", "AA", "Построение списка возможно только с 3 уровня", "",
         false},
        {"OKP", kOkp, "('02 1000','02 1101')", "02 1101", "", "Ниже уровней нет", false},
        {"OKP", kOkp, "('02 1000','02 2000')", "02 2000", "", "Ниже уровней нет", true},
    };
    for (const Case& c : cases) {
        for (Mode mode : {Mode::Mark, Mode::Unmark, Mode::Output}) {
            SCOPED_TRACE(c.code.toStdString() + " " + std::to_string(int(mode)));
            Window w;
            // The other code is marked, so that an unwanted rebuild would move the cursor.
            const QString other = c.list.mid(2, c.list.indexOf("','") - 2);
            startOn(w, c.key, c.csv, c.list, "", c.code);
            w.list().setCurrent(w.list().find(other));
            w.form->marks()->toggleMark(false);
            w.list().setCurrent(w.list().find(c.code));
            const QStringList codes = w.codes();
            menuCommand(*w.form, mode)->trigger();
            EXPECT_EQ(w.codes(), codes);
            EXPECT_EQ(w.marked(), QStringList{other});
            EXPECT_EQ(w.list().currentCode(), c.code);
            EXPECT_EQ(w.prompts.errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
            EXPECT_EQ(w.prompts.messages,
                      c.message.isEmpty() ? QStringList() : QStringList{c.message});
            EXPECT_EQ(w.prompts.beeps, c.message.isEmpty() ? 0 : 1);
            EXPECT_TRUE(w.status(2).isEmpty());
            EXPECT_EQ(QFile::exists(w.session().undoFile()), c.snapshot);
            EXPECT_EQ(Command(*w.form, "undo")->isEnabled(), c.snapshot);
        }
    }
}

// Descend-all refuses the classifier's sections and subsections, found as the levels of letter
// codes, whatever their level numbers; a database imported before those were measured refuses
// by level number as it did.
TEST(DescendAll, SectionsAreTheLevelsOfLetterCodes) {
    // ОКПД as published without sections: classes on level 1.
    const QByteArray classesFirst =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
        "01,Продукция растениеводства,,1\r\n"
        "01.1,Культуры однолетние,01,2\r\n"
        "01.11,Зерновые,01.1,3\r\n"
        "01.11.11.110,Пшеница,01.11,4\r\n"
        "02,Продукция лесоводства,,1\r\n";
    // Sections above classes, without subsections.
    const QByteArray sectionsFirst =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
        "A,ПРОДУКЦИЯ СЕЛЬСКОГО ХОЗЯЙСТВА,,1\r\n"
        "01,Продукция растениеводства,A,2\r\n"
        "01.1,Культуры однолетние,01,3\r\n"
        "02,Продукция лесоводства,A,2\r\n";
    struct Case {
        const QByteArray& csv;
        bool older;
        QString list;
        QString code;
        QStringList branch;  // empty: refused
    };
    const Case cases[] = {
        {classesFirst, false, "('01','02')", "01", {"01", "01.1", "01.11", "01.11.11.110"}},
        {classesFirst, false, "('01.1')", "01.1", {"01.1", "01.11", "01.11.11.110"}},
        {sectionsFirst, false, "('01','02')", "01", {"01", "01.1"}},
        {sectionsFirst, false, "('A')", "A", {}},
        {kOkpd, false, "('A','AA')", "AA", {}},
        {classesFirst, true, "('01','02')", "01", {}},
        {classesFirst, true, "('01.1')", "01.1", {}},
        {sectionsFirst, true, "('01.1')", "01.1", {"01.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString() + (c.older ? " older" : ""));
        Window w;
        const QString db = w.fx.import("OKPD", c.csv);
        if (c.older) {
            Database(db, Database::Mode::ReadWrite)
                .exec("ALTER TABLE ClassifierLevels DROP COLUMN Codes");
        }
        w.start();
        w.show();
        ListSession& s = w.session();
        w.showCodes(CodesOf(c.list));
        s.refreshPanels();
        w.list().setCurrent(w.list().find(c.code));
        s.followCurrentCode();
        const QStringList before = w.codes();
        Command(*w.form, "outputBelow")->trigger();
        if (c.branch.isEmpty()) {
            EXPECT_EQ(w.prompts.errors,
                      QStringList{"Построение списка возможно только с 3 уровня"});
            EXPECT_EQ(w.codes(), before);
        } else {
            EXPECT_TRUE(w.prompts.errors.isEmpty());
            EXPECT_EQ(w.codes(), c.branch);
        }
    }
}

// The status bar shows the extra unit of the current code again once the wait message is gone,
// after a branch and after "nothing below" alike.
TEST(DescendAll, TheExtraUnitComesBackAfterTheCommand) {
    Window w;
    const QString db = w.fx.import("TNVDR",
                                   "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
                                   "1,a,,1\r\n12,b,1,2\r\n123,c,12,3\r\n1234,d,123,4\r\n"
                                   "12345,e,1234,5\r\n123456,f,12345,6\r\n"
                                   "1234567,g,123456,7\r\n123457,h,12345,6\r\n");
    Database(db, Database::Mode::ReadWrite)
        .exec("INSERT INTO TNVDR_UNIT VALUES ('123456','шт'), ('123457','кг')");
    w.start();
    w.show();
    ListSession& s = w.session();
    w.showCodes({"123456", "123457"});
    s.refreshPanels();
    for (const auto& [code, unit] : {std::pair{"123456", "шт"}, std::pair{"123457", "кг"}}) {
        w.list().setCurrent(w.list().find(code));
        s.followCurrentCode();
        Command(*w.form, "markBelow")->trigger();
        EXPECT_EQ(w.list().currentCode(), code);
        EXPECT_EQ(w.status(2), QString("Доп. ед. изм.: ") + unit) << code;
    }
    EXPECT_EQ(w.prompts.messages, QStringList{"Ниже уровней нет"});  // 123457 has nothing below
}
