// The find panel's rules: words in any order and form, "е" for "ё", codes with or without
// blanks and dots, and the ranking.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include "database.h"
#include "findengine.h"
#include "findpanel.h"
#include "findquery.h"
#include "installation.h"
#include "listsession.h"
#include "traits.h"
#include "window.h"

TEST(FindWords, FormsOrderAndLetters) {
    struct Case {
        const char* typed;
        const char* name;
        bool found;
        bool atWordStarts;
    };
    const Case cases[] = {
        {"хлеба", "Хлеб и хлебобулочные изделия недлительного хранения", true, true},
        {"изделия хлебобулочные", "Хлеб и хлебобулочные изделия", true, true},
        {"хлебобулочных изделий", "Хлеб и хлебобулочные изделия", true, true},
        {"ёмкость", "Емкости для хранения", true, true},
        {"емкости", "Ёмкость стальная", true, true},
        {"ЁМКОСТЕЙ", "ёмкость", true, true},
        {"булочные", "Хлебобулочные изделия", true, false},
        {"хлеб масло", "Хлеб", false, false},
        {"производство хлеба", "Производство хлеба и мучных кондитерских изделий", true, true},
        {"хлеба производство", "Производство хлеба и мучных кондитерских изделий", true, true},
        {"на", "Сливки", false, false},  // a short word only at a word's start
        {"сл", "Сливки", true, true},
        {"кофе", "Кофе жареный", true, true},
        {"Straße", "STRASSE", false, false},
    };
    for (const Case& c : cases) {
        const WordMatch m = MatchStems(ParseFindText(c.typed).stems, c.name);
        EXPECT_EQ(m.found, c.found) << c.typed << " / " << c.name;
        EXPECT_EQ(m.atWordStarts, c.atWordStarts) << c.typed << " / " << c.name;
    }
}

TEST(FindWords, EveryOccurrenceIsMarkedForHighlighting) {
    const WordMatch m = MatchStems(ParseFindText("ёмкость").stems, "Емкости и емкостей");
    EXPECT_EQ(m.spans, (std::vector<std::pair<int, int>>{{0, 6}, {10, 6}}));
}

TEST(FindWords, TextsThatLookLikeCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"01.11", "0111"},     {"0111", "0111"}, {"01 11.1", "01111"},
        {" 14 000 ", "14000"}, {"XV", "XV"},     {"iv", "IV"},
        {"хлеб", ""},          {"01 хлеб", ""},  {"VIII.", ""},
        {"12a", ""},           {"", ""},
    };
    for (const auto& [typed, key] : cases) {
        EXPECT_EQ(ParseFindText(typed).codeKey, key) << typed;
    }
    EXPECT_EQ(CodeKey("01.11.1"), "01111");
    EXPECT_EQ(CodeKey("14 000 "), "14000");
}

namespace {

const QByteArray kBakery =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
    "C,Обрабатывающие производства,,1,,\r\n"
    "10,Производство пищевых продуктов,C,2,,\r\n"
    "10.7,Производство хлебобулочных и мучных изделий,10,3,,\r\n"
    "10.71,Производство хлеба и мучных кондитерских изделий,10.7,4,,\r\n"
    "10.71.1,Производство хлеба и хлебобулочных изделий недлительного хранения,10.71,5,,\r\n"
    "10.72,Производство сухарей и печенья,10.7,4,,сухари из хлеба\r\n"
    "47,Торговля розничная,,1,,\r\n"
    "47.24,Торговля розничная хлебом,47,2,,\r\n"
    "01,Растениеводство,,1,,\r\n"
    "01.11,Выращивание зерновых культур,01,2,,\r\n";

QStringList codesOf(const FindResults& r) {
    QStringList out;
    for (const FindMatch& m : r.shown) {
        out << m.code;
    }
    return out;
}

}  // namespace

TEST(FindEngine, RanksCodesThenWordStartsThenTheRestByLevel) {
    Fixture fx;
    for (bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex);
        const QString path = fx.import("OKVED", kBakery);
        Database db(path, Database::Mode::ReadWrite);
        if (!withIndex) {
            db.exec("DROP TABLE " + NameIndexTable("OKVED"));
        }
        FindEngine engine(db, "OKVED", {"GROUP_NAME", "ISKL"});
        // "хлебобулочных" begins with the word too.
        EXPECT_EQ(codesOf(engine.find("хлеб", false)),
                  (QStringList{"47.24", "10.7", "10.71", "10.71.1"}));
        EXPECT_EQ(codesOf(engine.find("хлеба производство", false)),
                  (QStringList{"10.7", "10.71", "10.71.1"}));
        // With the details: "сухари из хлеба" brings its row in, ranked last.
        EXPECT_EQ(codesOf(engine.find("хлеб", true)),
                  (QStringList{"47.24", "10.7", "10.71", "10.71.1", "10.72"}));
        EXPECT_EQ(codesOf(engine.find("10.7", false)),
                  (QStringList{"10.7", "10.71", "10.72", "10.71.1"}));
        EXPECT_EQ(codesOf(engine.find("1071", false)), (QStringList{"10.71", "10.71.1"}));
        const FindResults few = engine.find("производство", false, 2);
        EXPECT_EQ(codesOf(few), (QStringList{"C", "10"}));
        EXPECT_EQ(few.total, 6);
        EXPECT_TRUE(engine.find("хл", false).tooShort);
        EXPECT_EQ(FindAncestors(db, "OKVED", "10.71.1"),
                  (QStringList{"C Обрабатывающие производства", "10 Производство пищевых продуктов",
                               "10.7 Производство хлебобулочных и мучных изделий",
                               "10.71 Производство хлеба и мучных кондитерских изделий"}));
    }
}

namespace {

// Types text into the find panel and waits for its results.
QStringList typed(FindPanel& panel, const QString& text) {
    panel.field()->setText(text);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.searching(); }, 10000));
    return panel.shownCodes();
}

}  // namespace

// Ctrl+K, typing, Insert on two chosen matches: both join the list at their places, marked,
// with undo; Esc gives the focus back to the list.
TEST(FindPanel, ChosenMatchesJoinTheListMarkedWithUndo) {
    Window w;
    w.fx.import("OKVED", kBakery);
    w.start();
    w.show();
    FindPanel* panel = w.form->findChild<FindPanel*>();
    ASSERT_NE(panel, nullptr);
    w.key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->field()->hasFocus());
    EXPECT_EQ(typed(*panel, "хлеба"), (QStringList{"47.24", "10.7", "10.71", "10.71.1"}));
    EXPECT_EQ(panel->countText(), "Найдено: 4");
    EXPECT_EQ(typed(*panel, "хлеба произв"), (QStringList{"10.7", "10.71", "10.71.1"}));
    const QStringList before = w.codes();
    w.click(0, Qt::LeftButton, Qt::ControlModifier);  // a mark the list already had stays
    panel->choose({1, 2});
    QTest::keyClick(panel->field(), Qt::Key_Insert);
    EXPECT_EQ(w.codes(), (QStringList{"01", "10.71", "10.71.1", "47", "C"}));
    EXPECT_EQ(w.marked(), (QStringList{"01", "10.71", "10.71.1"}));
    EXPECT_EQ(w.list().currentCode(), "10.71");
    EXPECT_EQ(w.status(1), "Выделено: 3");
    QTest::keyClick(panel->field(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(Part<ListGrid>(*w.form, "listGrid")->hasFocus());
    Command(*w.form, "undo")->trigger();
    EXPECT_EQ(w.codes(), before);
    EXPECT_EQ(w.marked(), QStringList{"01"});
    // Enter brings the current match in, unmarked.
    w.key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(typed(*panel, "1071"), (QStringList{"10.71", "10.71.1"}));
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_EQ(w.list().currentCode(), "10.71");
    EXPECT_FALSE(w.list().isMarked(w.list().current()));
}

// A word index damaged under the running program (as a malformed database image is): the panel
// logs it once and finds from the names, as the name searches do.
TEST(FindPanel, ADamagedWordIndexIsGivenUpAndTheNamesAnswer) {
    Window w;
    const QString path = w.fx.import("OKVED", kBakery);
    Database(path, Database::Mode::ReadWrite)
        .exec("DROP TABLE " + NameIndexTable("OKVED") + "_idx");
    w.start();
    w.show();
    FindPanel* panel = w.form->findChild<FindPanel*>();
    ASSERT_NE(panel, nullptr);
    w.key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(typed(*panel, "хлеба"), (QStringList{"47.24", "10.7", "10.71", "10.71.1"}));
    EXPECT_EQ(panel->countText(), "Найдено: 4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.fx.readErrorLog().isEmpty(); }, 5000));
    const QString log = w.fx.readErrorLog();
    EXPECT_EQ(typed(*panel, "сухарей"), QStringList{"10.72"});
    QTest::qWait(50);
    EXPECT_EQ(w.fx.readErrorLog(), log);  // given up: no second failure
}

// While the find panel's field has the focus, the keys of the list's commands are the field's:
// they run no command on the list and open nothing. Back in the list they work again.
TEST(FindPanel, TheListCommandsLeaveTheFieldsKeysAlone) {
    Window w;
    w.fx.import("OKVED", kBakery);
    w.start();
    w.show();
    w.click(0, Qt::LeftButton, Qt::ControlModifier);
    w.click(2, Qt::LeftButton, Qt::ControlModifier);
    const QStringList codes = w.codes();
    const QStringList marked = w.marked();
    ASSERT_EQ(marked.size(), 2);
    FindPanel* panel = w.form->findChild<FindPanel*>();
    ASSERT_NE(panel, nullptr);
    w.key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(panel->field()->hasFocus());
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Delete, Qt::ControlModifier}, {Qt::Key_Delete, Qt::AltModifier},
        {Qt::Key_Delete, Qt::NoModifier},      {Qt::Key_F7, Qt::AltModifier},
        {Qt::Key_F7, Qt::ControlModifier},     {Qt::Key_F8, Qt::ControlModifier},
        {Qt::Key_F9, Qt::ControlModifier},     {Qt::Key_F3, Qt::NoModifier},
        {Qt::Key_Z, Qt::ControlModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        panel->field()->setText("хлеба произв");
        panel->field()->setCursorPosition(0);
        w.key(key, modifiers);
        const std::string pressed =
            QKeySequence(QKeyCombination(modifiers, key)).toString().toStdString();
        EXPECT_EQ(w.codes(), codes) << pressed;
        EXPECT_EQ(w.marked(), marked) << pressed;
        EXPECT_TRUE(w.prompts.messages.isEmpty()) << pressed;
        EXPECT_EQ(w.prompts.unexpected, 0) << pressed;  // no search dialog
        EXPECT_TRUE(panel->field()->hasFocus()) << pressed;
    }
    // Ctrl+Del took the field's first word.
    panel->field()->setText("хлеба произв");
    panel->field()->setCursorPosition(0);
    w.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(panel->field()->text(), "произв");
    QTest::keyClick(panel->field(), Qt::Key_Escape);
    ASSERT_TRUE(Part<ListGrid>(*w.form, "listGrid")->hasFocus());
    w.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.codes().size(), codes.size() - 2);
    EXPECT_TRUE(w.marked().isEmpty());
}
