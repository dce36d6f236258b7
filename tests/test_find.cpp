// The find panel's rules: words in any order and form, "е" for "ё", codes with or without
// blanks and dots, and the ranking by how well a row answers what is typed.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QProcess>

#include "database.h"
#include "findengine.h"
#include "findpanel.h"
#include "findquery.h"
#include "installation.h"
#include "judgedset.h"
#include "listsession.h"
#include "synonyms.h"
#include "termindex.h"
#include "traits.h"
#include "window.h"

// Texts as text in the failures.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(", ").toStdString() << '}';
}

TEST(FindWords, FoldedStemmedAndWithoutTheWordsThatTieOthers) {
    const std::vector<FindWord> words = FindWords("Хлеба и ЁМКОСТИ для печати, 3D");
    QStringList forms, stems;
    for (const FindWord& w : words) {
        forms << w.form;
        stems << w.stem;
    }
    EXPECT_EQ(forms, (QStringList{"хлеба", "емкости", "печати", "3d"}));
    EXPECT_EQ(stems, (QStringList{"хлеб", "емкост", "печат", "3d"}));
    EXPECT_EQ(words[1].start, 8);
    EXPECT_EQ(words[1].length, 7);
    // What a thing is for is not the thing; what a service is of is.
    const std::vector<FindWord> tyres = FindWords("шины для автобусов; услуги по ремонту");
    ASSERT_EQ(tyres.size(), 4u);
    EXPECT_FALSE(tyres[0].dependent);
    EXPECT_TRUE(tyres[1].dependent);
    EXPECT_FALSE(tyres[3].dependent);
    EXPECT_TRUE(ParseFindText("хлеба произв").typingLastWord);
    EXPECT_FALSE(ParseFindText("хлеба произв ").typingLastWord);
}

TEST(FindWords, EditsBetweenWords) {
    const std::tuple<const char*, const char*, int, int> cases[] = {
        {"бумаг", "буаг", 1, 1},             // a letter dropped
        {"принтер", "принетр", 1, 1},        // two neighbours swapped
        {"стоматолог", "стамотолог", 2, 2},  // two letters changed
        {"стоматолог", "стамотолог", 1, 2},  // more than allowed
        {"хлеб", "хлеб", 1, 0},
        {"хлеб", "хлебобулочн", 2, 3},
    };
    for (const auto& [a, b, most, edits] : cases) {
        EXPECT_EQ(EditDistance(a, b, most), edits) << a << " / " << b;
    }
    // Stems of one word the stemmer cut apart, and stems of two words.
    const std::tuple<const char*, const char*, bool> words[] = {
        {"перевозк", "перевозок", true}, {"автомоб", "автомобил", true},  {"пасек", "паст", false},
        {"сыр", "сырь", false},          {"машин", "машинострои", false},
    };
    for (const auto& [a, b, same] : words) {
        EXPECT_EQ(SameWord(a, b), same) << a << " / " << b;
    }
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

// Notes say what a row includes and what it does not; what it does not may name the row that
// has it.
TEST(FindNotes, ExclusionsAndTheCodesTheyName) {
    const QString notes =
        "1. В данную группу не включаются:  (а) свечи (товарная позиция 3406);  (б) фейерверки "
        "товарной позиции 3604. Сюда относятся и бенгальские огни. 2. В товарную позицию 9503 "
        "включаются игрушки, кроме изделий товарной позиции 9504.";
    std::vector<std::pair<QString, bool>> phrases;
    for (const NotePhrase& p : SplitNotes(notes)) {
        phrases.emplace_back(p.text, p.excluded);
    }
    EXPECT_EQ(phrases, (std::vector<std::pair<QString, bool>>{
                           {"1. В данную группу не включаются:", true},
                           {"свечи (товарная позиция 3406)", true},
                           {"фейерверки товарной позиции 3604.", true},
                           {"Сюда относятся и бенгальские огни.", false},
                           {"2. В товарную позицию 9503 включаются игрушки,", false},
                           {"кроме изделий товарной позиции 9504.", true}}));
    EXPECT_TRUE(SplitNotes("ремонт автомобилей", true).front().excluded);
    EXPECT_EQ(NamedCodes("позиции 0106 11 и 3406, см. 45.20"),
              (QList<QStringList>{{"010611", "0106"}, {"3406"}, {"4520", "45"}}));
    EXPECT_EQ(NamedCodes("(группы 03 или 04) с содержанием более 10 мас.%, не менее 12 м"),
              (QList<QStringList>{{"03"}, {"04"}}));
}

namespace {

// The shares of the judged queries reached.
constexpr double kJudgedFirst = 0.56;
constexpr double kJudgedTopFive = 0.79;

const QByteArray kBakery =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
    "C,Обрабатывающие производства,,1,,\r\n"
    "10,Производство пищевых продуктов,C,2,,\r\n"
    "10.5,Производство молочной продукции,10,3,\"Включает: производство сыра и творога\",\r\n"
    "10.7,Производство хлебобулочных и мучных изделий,10,3,,\r\n"
    "10.71,Производство хлеба и мучных кондитерских изделий,10.7,4,,\r\n"
    "10.71.1,Производство хлеба и хлебобулочных изделий недлительного хранения,10.71,5,,\r\n"
    "10.72,Производство сухарей и печенья,10.7,4,,сухари из хлеба\r\n"
    "45,Торговля автотранспортными средствами,,1,,\r\n"
    "45.1,Торговля автомобилями,45,2,,\"кроме ремонта автомобилей, см. 45.20\"\r\n"
    "45.20,Техническое обслуживание и ремонт автотранспортных средств,45,2,,\r\n"
    "47,Торговля розничная,,1,,\r\n"
    "47.24,Торговля розничная хлебом,47,2,,\r\n"
    "47.29,Торговля розничная сырами,47,2,,\r\n"
    "01,Растениеводство,,1,,\r\n"
    "01.11,Выращивание зерновых культур,01,2,"
    "\"В группировку 10.72 не включается кукуруза сахарная (группа 01.2)\",\r\n"
    "01.2,Растениеводство,01,3,,\r\n";

QStringList codesOf(const FindResults& r) {
    QStringList out;
    for (const FindMatch& m : r.shown) {
        out << m.code;
    }
    return out;
}

const FindMatch* matchOf(const FindResults& r, const QString& code) {
    for (const FindMatch& m : r.shown) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

}  // namespace

// What a row says of the query ranks it: each word by its rarity, how much of the query it
// covers, the name before the notes; the level only breaks a tie, a top level below a deeper
// row as good. The same with the index kept at import and with one built from the rows.
TEST(FindEngine, RanksByHowWellARowAnswers) {
    Fixture fx;
    const QString path = fx.import("OKVED", kBakery);
    Database db(path, Database::Mode::ReadWrite);
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        if (!stored) {
            db.exec("DROP TABLE " + TermIndexTable("OKVED"));
        }
        FindEngine engine(db, "OKVED", FindDetailFields(db, "OKVED"));
        EXPECT_TRUE(engine.takeIndexFailure().isEmpty());
        // Both words before one; of one, the rarer ("хлеб") before the common ("производство"),
        // and a row with any of the words is a candidate.
        const QStringList bread = codesOf(engine.find("производство хлеба ", false));
        EXPECT_EQ(bread.mid(0, 2), (QStringList{"10.71", "10.71.1"}));
        EXPECT_LT(bread.indexOf("47.24"), bread.indexOf("C"));
        EXPECT_LT(bread.indexOf("10.71.1"), bread.indexOf("47.24"));
        // A word the classifier does not use leaves the others to answer; a beginning typed
        // finds the words it begins, after the whole word.
        QStringList whole = codesOf(engine.find("хлеб клиника", false)).mid(0, 3);
        std::sort(whole.begin(), whole.end());
        EXPECT_EQ(whole, (QStringList{"10.71", "10.71.1", "47.24"}));
        const QStringList begun = codesOf(engine.find("хлеб", false));
        EXPECT_EQ(begun.indexOf("10.7"), 3);
        EXPECT_TRUE(codesOf(engine.find("хлебобул", false)).contains("10.7"));
        // The same name on two levels: the deeper first; then a row by its ancestor's name.
        EXPECT_EQ(codesOf(engine.find("растениеводство", false)),
                  (QStringList{"01.2", "01", "01.11"}));
        // A misspelt word, a compound of two of the classifier's words.
        EXPECT_EQ(codesOf(engine.find("сухрей", false)).value(0), "10.72");
        EXPECT_EQ(codesOf(engine.find("хлеботорговля", false)).value(0), "47.24");
        // The name counts above a note; the note's phrase tells why a row was found.
        const FindResults cheese = engine.find("сыр", true);
        EXPECT_EQ(codesOf(cheese).mid(0, 2), (QStringList{"47.29", "10.5"}));
        ASSERT_NE(matchOf(cheese, "10.5"), nullptr);
        EXPECT_EQ(matchOf(cheese, "10.5")->phrase, "Включает: производство сыра и творога");
        EXPECT_EQ(codesOf(engine.find("сыр", false)), QStringList{"47.29"});
        // An exclusion is no match of its row, but offers the row it names.
        const FindResults repair = engine.find("ремонт автомобилей", true);
        EXPECT_EQ(codesOf(repair).value(0), "45.20");
        EXPECT_EQ(matchOf(repair, "45.20")->phrase, "кроме ремонта автомобилей, см. 45.20");
        ASSERT_NE(matchOf(repair, "45.1"), nullptr);  // by its name's "автомобилями" alone
        EXPECT_TRUE(matchOf(repair, "45.1")->phrase.isEmpty());
        // It names where the thing is, not the row that leaves it out.
        EXPECT_EQ(codesOf(engine.find("кукуруза", true)), QStringList{"01.2"});
        // Codes first, by prefix.
        EXPECT_EQ(codesOf(engine.find("10.7", false)),
                  (QStringList{"10.7", "10.71", "10.72", "10.71.1"}));
        EXPECT_EQ(codesOf(engine.find("1071", false)), (QStringList{"10.71", "10.71.1"}));
        EXPECT_TRUE(engine.find("хл", false).tooShort);
    }
    EXPECT_EQ(FindAncestors(db, "OKVED", "10.71.1"),
              (QStringList{"C Обрабатывающие производства", "10 Производство пищевых продуктов",
                           "10.7 Производство хлебобулочных и мучных изделий",
                           "10.71 Производство хлеба и мучных кондитерских изделий"}));
}

// The words people use stand for the classifier's; the words matched are marked in the name.
TEST(FindEngine, TheWordsPeopleUse) {
    Fixture fx;
    Database db(fx.import("OKVED", kBakery), Database::Mode::ReadOnly);
    auto synonyms = std::make_shared<Synonyms>();
    synonyms->add("# a comment; ignored\nавтосервис; ремонт автотранспортных средств\n");
    FindEngine engine(db, "OKVED", {}, synonyms);
    const FindResults r = engine.find("автосервис", false);
    ASSERT_FALSE(r.shown.empty());
    EXPECT_EQ(r.shown[0].code, "45.20");
    EXPECT_EQ(r.shown[0].spans, (std::vector<std::pair<int, int>>{{27, 6}, {34, 16}, {51, 7}}));
    EXPECT_TRUE(FindEngine(db, "OKVED", {}).find("автосервис", false).shown.empty());
    // The dictionary shipped and the installation's own words.
    EXPECT_FALSE(Synonyms::load(QString())->groups().empty());
    fx.writeFile("synonyms.txt", "# свои слова\nгалеты; сухари\n");
    FindEngine own(db, "OKVED", {}, Synonyms::load(fx.home()));
    EXPECT_EQ(codesOf(own.find("галеты", false)).value(0), "10.72");
}

// A stored index damaged under the running program: given up once, built from the rows.
TEST(FindEngine, ADamagedIndexIsBuiltFromTheRows) {
    Fixture fx;
    Database db(fx.import("OKVED", kBakery), Database::Mode::ReadWrite);
    FindEngine engine(db, "OKVED", {});
    EXPECT_EQ(codesOf(engine.find("сухарей", false)), QStringList{"10.72"});
    db.exec("DROP TABLE " + TermIndexTable("OKVED"));
    EXPECT_EQ(codesOf(engine.find("печенье", false)), QStringList{"10.72"});
    EXPECT_FALSE(engine.takeIndexFailure().isEmpty());
    EXPECT_EQ(codesOf(engine.find("растениеводство", false)).mid(0, 2),
              (QStringList{"01.2", "01"}));
    EXPECT_TRUE(engine.takeIndexFailure().isEmpty());
}

// The judged everyday queries over the real files: the right code first, or among the first
// five, for at least the shares reached (first 56 %, among five 80 %: a fall is a fault), and
// something shown for every query holding a word of its classifier.
TEST(FindRelevance, TheJudgedEverydayQueries) {
    const std::vector<JudgedQuery> set = ReadJudgedSet(JudgedSetPath());
    ASSERT_GE(set.size(), 150u);
    const std::pair<const char*, const char*> files[] = {{"OKVED", "okved2001.csv"},
                                                         {"OKPD", "okpd2.csv"},
                                                         {"TNVD", "tnved.csv"},
                                                         {"OKP", "okp.csv"}};
    Fixture fx;
    std::map<QString, std::unique_ptr<Database>> dbs;
    std::map<QString, std::unique_ptr<FindEngine>> engines;
    const auto synonyms = Synonyms::load(fx.home());
    for (const auto& [key, file] : files) {
        const QString path = Fixture::sharedData(file);
        if (!path.isEmpty()) {
            dbs[key] = std::make_unique<Database>(
                ImportClassifier(fx.home(), key, path).databasePath, Database::Mode::ReadOnly);
            engines[key] = std::make_unique<FindEngine>(*dbs[key], key,
                                                        FindDetailFields(*dbs[key], key), synonyms);
        }
    }
    if (engines.size() < std::size(files)) {
        GTEST_SKIP() << "the real files are not all there";
    }
    const Judgement j =
        Judge(set, [&](const JudgedQuery& q, Database*& db, QString& table, FindResults& r) {
            if (!engines.count(q.key)) {
                ADD_FAILURE() << "no classifier " << q.key.toStdString();
                return false;
            }
            db = dbs[q.key].get();
            table = q.key;
            r = engines[q.key]->find(q.text, false);
            return true;
        });
    EXPECT_EQ(j.queries, int(set.size()));
    EXPECT_GE(j.firstShare(), kJudgedFirst);
    EXPECT_GE(j.topFiveShare(), kJudgedTopFive);
    for (const JudgedQuery* q : j.unanswered) {
        const auto index = TermIndex::open(*dbs[q->key], q->key);
        for (const FindWord& w : FindWords(q->text)) {
            EXPECT_EQ(index->frequency(w.stem, TermField::Name), 0)
                << q->text.toStdString() << ": nothing shown for a word of the classifier";
        }
    }
    std::cout << "first " << j.firstShare() << ", among five " << j.topFiveShare()
              << ", nothing shown " << j.nothing << "\n";
    for (const QString& miss : j.misses) {
        std::cout << "  " << miss.toStdString() << "\n";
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
    EXPECT_TRUE(typed(*panel, "хлеба").contains("47.24"));
    const QStringList shown = typed(*panel, "хлеба произв");
    const int first = int(shown.indexOf("10.71"));
    const int second = int(shown.indexOf("10.71.1"));
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const QStringList before = w.codes();
    w.click(0, Qt::LeftButton, Qt::ControlModifier);  // a mark the list already had stays
    panel->choose({first, second});
    QTest::keyClick(panel->field(), Qt::Key_Insert);
    EXPECT_EQ(w.codes(), (QStringList{"01", "10.71", "10.71.1", "45", "47", "C"}));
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

// A term index damaged (a table of another shape in its place): the panel logs it once and
// finds from the rows, ranked as ever.
TEST(FindPanel, ADamagedIndexIsGivenUpAndTheRowsAnswer) {
    Window w;
    const QString path = w.fx.import("OKVED", kBakery);
    Database db(path, Database::Mode::ReadWrite);
    db.exec("DROP TABLE " + TermIndexTable("OKVED"));
    db.exec("CREATE TABLE " + TermIndexTable("OKVED") + " (x)");
    w.start();
    w.show();
    FindPanel* panel = w.form->findChild<FindPanel*>();
    ASSERT_NE(panel, nullptr);
    w.key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(typed(*panel, "хлеба произв").mid(0, 3).contains("10.71.1"));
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
