#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "classifiers.h"
#include "contextsearch.h"
#include "contextsearchwindow.h"
#include "database.h"
#include "listsession.h"
#include "traits.h"
#include "window.h"

namespace {

// "молок" in two names (one in capitals), "молоч" in two detail fields only, an apostrophe in
// one name.
const QByteArray kOkp =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR,NB1,NB2,NB3,NB4\r\n"
    "01 0000,МОЛОКО И СЛИВКИ,,1,,,,\r\n"
    "01 1000,Молоко цельное,01 0000,2,,,,\r\n"
    "01 2000,Сливки,01 0000,2,сливки молочные,,,\r\n"
    "02 0000,ХЛЕБ,,1,,,,\r\n"
    "02 1000,Хлеб 'Дарницкий',02 0000,2,,,,\r\n"
    "02 2000,Булка,02 0000,2,,,,молочная\r\n";

const QString kNothingFound = "Нет кодов, соответствующих заданным условиям поиска";

struct SaveCall {
    int calls = 0;
    QString unmarked;
    int markedCount = -1;
    int codeCount = -1;
    QString marked;
};

// The main window on kOkp (top level: 01 0000, 02 0000) and a context search window over it.
struct Scene {
    Window w;
    SaveCall saved;
    std::unique_ptr<ContextSearchWindow> cs;

    Scene() {
        w.fx.import("OKP", kOkp);
        w.start();
        w.show();
        make();
    }
    explicit Scene(const QString& demoKey) {
        w.startDemo(demoKey);
        w.show();
        make();
    }
    void make() {
        cs = std::make_unique<ContextSearchWindow>(
            w.session(), w.form->classifierIndex(),
            [this](const QString& unmarked, int markedCount, int codeCount, const QString& marked) {
                saved = {saved.calls + 1, unmarked, markedCount, codeCount, marked};
            },
            w.form.get());
    }

    // Opens the window as the main window's commands do, the list codes captured first, and
    // runs script while it is shown. True when the window closed itself.
    bool open(bool wholeClassifier, const std::function<void()>& script) {
        w.session().capture();
        bool closed = false;
        w.prompts.dialogHandler = [&](QDialog& d) {
            d.show();
            script();
            closed = !d.isVisible();
            d.hide();
            return d.result();
        };
        cs->showModal(wholeClassifier);
        return closed;
    }
    void find(const QString& text) {
        Part<QLineEdit>(*cs, "contextString")->setText(text);
        Part<QPushButton>(*cs, "searchButton")->click();
    }
    QStringList found() const {
        QStringList out;
        for (int i = 0; i < Part<QListWidget>(*cs, "foundList")->count(); ++i) {
            out << Part<QListWidget>(*cs, "foundList")->item(i)->text();
        }
        return out;
    }
    bool executeEnabled() const {
        return Part<QMenu>(*cs, "executeMenu")->menuAction()->isEnabled();
    }
    QStringList shownRegions() const {
        QStringList out;
        for (QAction* item : cs->regionItems_) {
            if (item->isVisible()) {
                out << item->text();
            }
        }
        return out;
    }
    long long statements() const { return w.form->classifierDatabase()->statementCount(); }
};

}  // namespace

TEST(ContextSearch, RegionsPerClassifier) {
    struct Case {
        int classifier;
        QStringList offered;  // caption:field of every item shown, in menu order
    };
    const QString names = "Наименования группировок:INTERPRET";
    const Case cases[] = {
        {OKDP_VD, {names, "Описание группировки:GROUP_NAME", "Исключения:ISKL"}},
        {OKVED, {names, "Описание группировки:GROUP_NAME", "Исключения:ISKL"}},
        {OKP, {names, "Примечание:NB1", "ПП РФ N 908:NB2", "ПП РФ N 19:NB3", "ПП РФ N 766:NB4"}},
        {OKOF, {names, "Группа амортизации:AMRT", "Примечание:PRIM"}},
        {ENAO, {names, "Примечание:PRIM"}},
        {MORVEL,
         {names, "Описание группировки:INCLUDE", "Исключения:EXCLUDE", "Федеральные органы:NB"}},
        {OKPD, {names, "Группировка не включает:Exclude", "Группировка включает:Include"}},
        {OKDP, {names}},
        {OKONX, {names}},
        {OKZ, {names}},
        {OK_P, {names}},
        {OK_D, {names}},
        {TNVD, {names}},
        {TNVDR, {names}},
    };
    for (const Case& c : cases) {
        QStringList offered;
        for (const SearchRegion& r : ContextSearchRegions(c.classifier)) {
            if (r.offered()) {
                offered << r.caption + ":" + r.field;
            }
        }
        EXPECT_EQ(offered, c.offered) << c.classifier;
    }
}

TEST(ContextSearch, StatementLinesAndBoundValues) {
    const QString in = " K_O_D IN (SELECT value FROM json_each(?))";
    struct Case {
        const char* what;
        ContextSearchRequest request;
        QStringList lines;  // empty: no statement
        QStringList values;
    };
    const auto request = [](std::array<bool, kSearchRegionCount> checked, SearchMethod method,
                            bool whole, const QStringList& listCodes) {
        return ContextSearchRequest{"OKP", "молоко 5%", checked, method, whole, listCodes};
    };
    const std::array<bool, kSearchRegionCount> all{true, true, true, true, true};
    const std::array<bool, kSearchRegionCount> namesOnly{true, false, false, false, false};
    const QString p = "%молоко 5%%";
    const Case cases[] = {
        {"five regions, union",
         request(all, SearchMethod::Union, true, {"01 0000"}),
         {"SELECT DISTINCT K_O_D", " FROM OKP", " WHERE", " INTERPRET LIKE ?", " or", " NB1 LIKE ?",
          " or", " NB2 LIKE ?", " or", " NB3 LIKE ?", " or", " NB4 LIKE ?", " ORDER BY K_O_D"},
         {p, p, p, p, p}},
        {"five regions, intersection",
         request(all, SearchMethod::Intersection, true, {}),
         {"SELECT DISTINCT K_O_D", " FROM OKP", " WHERE", " INTERPRET LIKE ?", " and",
          " NB1 LIKE ?", " and", " NB2 LIKE ?", " and", " NB3 LIKE ?", " and", " NB4 LIKE ?",
          " ORDER BY K_O_D"},
         {p, p, p, p, p}},
        {"within the list, names only",
         request(namesOnly, SearchMethod::Union, false, {"01 0000", "02 1000"}),
         {"SELECT DISTINCT K_O_D", " FROM OKP", " WHERE", " (", " INTERPRET LIKE ?", ") and", in,
          " ORDER BY K_O_D"},
         {p, R"(["01 0000","02 1000"])"}},
        {"within a list without unmarked codes",
         request(namesOnly, SearchMethod::Union, false, {}),
         {},
         {}},
    };
    for (const Case& c : cases) {
        const std::optional<BoundStatement> st = BuildContextStatement(OKP, c.request);
        ASSERT_EQ(st.has_value(), !c.lines.isEmpty()) << c.what;
        if (st) {
            EXPECT_EQ(st->lines, c.lines) << c.what;
            EXPECT_EQ(st->values, c.values) << c.what;
        }
    }
}

TEST(ContextSearch, FoundListIsACodeListString) {
    EXPECT_EQ(BuildFoundList({}), "");
    EXPECT_EQ(BuildFoundList({"01 0000", "02 1000"}), "('01 0000','02 1000')");
}

TEST(ContextSearchWindow, SearchNeedsThreeCharactersAndEnterDoesNotSearch) {
    Scene s;
    s.open(true, [&] {
        struct Case {
            const char* typed;
            bool enabled;
        };
        for (const Case c :
             {Case{"ab", false}, Case{" ab ", false}, Case{"abc", true}, Case{"  ab", false}}) {
            Part<QLineEdit>(*s.cs, "contextString")->clear();
            QTest::keyClicks(Part<QLineEdit>(*s.cs, "contextString"), c.typed);
            EXPECT_EQ(Part<QPushButton>(*s.cs, "searchButton")->isEnabled(), c.enabled) << c.typed;
        }
        Part<QLineEdit>(*s.cs, "contextString")->setText("молоко");
        const long long before = s.statements();
        QTest::keyClick(Part<QLineEdit>(*s.cs, "contextString"), Qt::Key_Return);
        EXPECT_EQ(s.statements(), before);
        EXPECT_TRUE(s.cs->isVisible());
        EXPECT_TRUE(s.found().isEmpty());
        // Blanks only, the routine run without the button.
        Part<QLineEdit>(*s.cs, "contextString")->setText("   ");
        s.cs->search();
        EXPECT_EQ(s.statements(), before);
    });
    EXPECT_EQ(s.w.prompts.messages, QStringList({"Строка поиска пуста..."}));
    EXPECT_EQ(s.cs->windowTitle(), "Контекстный поиск");
}

TEST(ContextSearchWindow, OpeningResetsRegionsAndFoundCodesButKeepsTextAndMethod) {
    Scene s;
    QAction* names = s.cs->regionItems_[GroupRegion];
    QAction* note = s.cs->regionItems_[DescriptionRegion];
    s.open(true, [&] {
        names->trigger();  // the only checked region stays checked
        EXPECT_TRUE(names->isChecked());
        note->trigger();
        names->trigger();  // now it may go
        EXPECT_FALSE(names->isChecked());
        note->trigger();  // the last one left stays
        EXPECT_TRUE(note->isChecked());
        EXPECT_EQ(s.cs->checkedRegionCount(), 1);
        Command(*s.cs, "intersectMethod")->trigger();
        s.find("молоч");
        EXPECT_EQ(s.found(), QStringList({"01 2000"}));
        EXPECT_EQ(Part<QLabel>(*s.cs, "countLabel")->text(), "1");
        EXPECT_TRUE(s.executeEnabled());
    });
    s.open(false, [&] {
        EXPECT_TRUE(names->isChecked());
        EXPECT_FALSE(note->isChecked());
        EXPECT_TRUE(s.found().isEmpty());
        EXPECT_EQ(Part<QLabel>(*s.cs, "countLabel")->text(), "0");
        EXPECT_FALSE(s.executeEnabled());
        EXPECT_EQ(Part<QLineEdit>(*s.cs, "contextString")->text(), "молоч");
        EXPECT_TRUE(Part<QPushButton>(*s.cs, "searchButton")->isEnabled());
        EXPECT_TRUE(Command(*s.cs, "intersectMethod")->isChecked());
        EXPECT_FALSE(Command(*s.cs, "unionMethod")->isChecked());
    });
    EXPECT_EQ(s.cs->windowTitle(), "Поиск в найденном");
}

TEST(ContextSearchWindow, RegionItemsFollowTheClassifierOnEachOpening) {
    Scene s("OKP");
    const QString names = "Наименования группировок";
    struct Case {
        int classifier;
        QStringList shown;
    };
    const Case cases[] = {
        {OKP, {names, "Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"}},
        {OKPD, {names, "Группировка не включает", "Группировка включает"}},
        {OKONX, {names}},
    };
    for (const Case& c : cases) {
        s.cs->setClassifierIndex(c.classifier);
        s.open(true, [&] { EXPECT_EQ(s.shownRegions(), c.shown) << c.classifier; });
    }
}

TEST(ContextSearchWindow, RegionsAndMethodDecideWhatIsFound) {
    struct Case {
        std::array<bool, kSearchRegionCount> checked;
        bool intersection;
        QStringList found;
    };
    const Case cases[] = {
        {{true, false, false, false, false}, false, {}},
        {{true, true, true, true, true}, false, {"01 2000", "02 2000"}},
        {{false, false, false, false, true}, false, {"02 2000"}},
        {{false, true, false, false, true}, true, {}},
    };
    Scene s;
    for (const Case& c : cases) {
        s.open(true, [&] {
            for (int i = kSearchRegionCount - 1; i >= 0; --i) {
                if (s.cs->regionItems_[size_t(i)]->isChecked() != c.checked[size_t(i)]) {
                    s.cs->regionItems_[size_t(i)]->trigger();
                }
            }
            (c.intersection ? Command(*s.cs, "intersectMethod") : Command(*s.cs, "unionMethod"))
                ->trigger();
            s.w.prompts.messages.clear();
            s.find("молоч");
            EXPECT_EQ(s.found(), c.found);
            EXPECT_EQ(s.w.prompts.messages,
                      c.found.isEmpty() ? QStringList{kNothingFound} : QStringList{});
            EXPECT_EQ(s.executeEnabled(), !c.found.isEmpty());
        });
    }
    EXPECT_TRUE(s.w.fx.readErrorLog().isEmpty());
}

TEST(ContextSearchWindow, EachCommandCombinesTheFoundCodesWithTheListAndCloses) {
    using Combine = ContextSearchWindow::Combine;
    struct Case {
        Combine how;
        QStringList codes;
        QStringList marked;
    };
    // The list: 01 0000, 02 0000 (marked); found: 01 0000, 01 1000.
    const Case cases[] = {
        {Combine::Replace, {"01 0000", "01 1000"}, {}},
        {Combine::Union, {"01 0000", "01 1000", "02 0000"}, {"02 0000"}},
        {Combine::Intersect, {"01 0000"}, {}},
        {Combine::Exclude, {"02 0000"}, {"02 0000"}},
    };
    for (const Case& c : cases) {
        Scene s;
        s.w.list().setMarked(1, true);
        QFile::remove(s.w.session().undoFile());
        const bool closed = s.open(true, [&] {
            s.find("молок");  // typed in lower case, found in capitals too
            ASSERT_EQ(s.found(), QStringList({"01 0000", "01 1000"}));
            s.cs->apply(c.how);
        });
        EXPECT_TRUE(closed) << int(c.how);
        EXPECT_EQ(s.w.codes(), c.codes) << int(c.how);
        EXPECT_EQ(s.w.marked(), c.marked) << int(c.how);
        EXPECT_TRUE(QFile::exists(s.w.session().undoFile())) << int(c.how);
        EXPECT_TRUE(s.w.prompts.messages.isEmpty()) << int(c.how);
    }
}

TEST(ContextSearchWindow, EmptyIntersectionKeepsTheListAndTheWindowOpen) {
    Scene s;
    s.w.list().setMarked(1, true);
    const bool closed = s.open(true, [&] {
        s.find("булка");
        ASSERT_EQ(s.found(), QStringList({"02 2000"}));
        Command(*s.cs, "intersectCommand")->trigger();
        EXPECT_TRUE(s.cs->isVisible());
        EXPECT_TRUE(s.found().isEmpty());
        EXPECT_EQ(Part<QLabel>(*s.cs, "countLabel")->text(), "0");
        EXPECT_FALSE(s.executeEnabled());
    });
    EXPECT_FALSE(closed);
    EXPECT_EQ(s.w.prompts.messages,
              QStringList({"Результирующий список пуст.\nБудет восстановлен текущий"}));
    EXPECT_EQ(s.w.codes(), QStringList({"01 0000", "02 0000"}));
    EXPECT_EQ(s.w.marked(), QStringList({"02 0000"}));
}

TEST(ContextSearchWindow, SearchInFoundLooksAtUnmarkedCodesOnly) {
    Scene s;
    s.w.list().setMarked(0, true);  // 01 0000
    s.open(false, [&] {
        s.find("молоко");
        EXPECT_TRUE(s.found().isEmpty());
        s.find("хлеб");
        EXPECT_EQ(s.found(), QStringList({"02 0000"}));
    });
    EXPECT_EQ(s.w.prompts.messages, QStringList({kNothingFound}));

    // Every code marked: nothing to look at, and no statement is built.
    s.w.list().setMarked(1, true);
    s.w.prompts.messages.clear();
    s.open(false, [&] {
        const long long before = s.statements();
        s.find("хлеб");
        EXPECT_EQ(s.statements(), before);
        EXPECT_TRUE(s.found().isEmpty());
        EXPECT_FALSE(s.executeEnabled());
    });
    EXPECT_EQ(s.w.prompts.messages, QStringList({kNothingFound}));
    EXPECT_TRUE(s.w.fx.readErrorLog().isEmpty());
}

TEST(ContextSearchWindow, ApostropheIsSearchedAndSavingHandsOverTheFoundCodes) {
    Scene s;
    s.w.list().setMarked(1, true);
    const bool closed = s.open(true, [&] {
        s.find("'дарницкий'");
        ASSERT_EQ(s.found(), QStringList({"02 1000"}));
        Command(*s.cs, "saveCommand")->trigger();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(s.saved.calls, 1);
    EXPECT_EQ(s.saved.unmarked, "('02 1000')");
    EXPECT_EQ(s.saved.markedCount, 0);
    EXPECT_EQ(s.saved.codeCount, 1);
    EXPECT_EQ(s.saved.marked, "");
    EXPECT_EQ(s.w.codes(), QStringList({"01 0000", "02 0000"}));
    EXPECT_EQ(s.w.marked(), QStringList({"02 0000"}));
    EXPECT_TRUE(s.w.fx.readErrorLog().isEmpty()) << s.w.fx.readErrorLog().toStdString();
}

// A word index damaged under the running program: the failure is logged once, the index given
// up, and the rows answer every search.
TEST(ContextSearch, ADamagedWordIndexIsGivenUp) {
    Scene s;
    Database(s.w.fx.path("data/OKP.db"), Database::Mode::ReadWrite)
        .exec("DROP TABLE " + NameIndexTable("OKP") + "_idx");
    QString log;
    s.open(true, [&] {
        s.find("молок");
        EXPECT_EQ(s.found(), (QStringList{"01 0000", "01 1000"}));
        log = s.w.fx.readErrorLog();
        s.find("сливк");
        EXPECT_EQ(s.found(), (QStringList{"01 0000", "01 2000"}));
    });
    EXPECT_FALSE(log.isEmpty());
    EXPECT_EQ(s.w.fx.readErrorLog(), log);
}
