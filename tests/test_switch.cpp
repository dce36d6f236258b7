// Choosing and switching the classifier, with a kept list for each classifier.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include "inifile.h"
#include "installation.h"
#include "scratchmount.h"
#include "settings.h"
#include "window.h"

namespace {

const QByteArray kOkp =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
    "01 0000,ЭЛЕКТРОЭНЕРГИЯ,,1\r\n01 1000,Электроэнергия,01 0000,2\r\n02 0000,ТОПЛИВО,,1\r\n";

// OKVED and OKP installed, the program started on OKVED.
void startOnOkved(Window& w) {
    w.fx.import("OKVED", kSmallOkved);
    w.fx.import("OKP", kOkp);
    w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKVED\n");
    w.start();
    w.show();
}

QString iniValue(Window& w, const QString& section, const QString& key) {
    IniFile ini;
    ini.load(w.fx.path("Morvel.ini"));
    return ini.value(section, key);
}

}  // namespace

// Yes keeps the list of each classifier, which comes back when the user comes back to it, also
// across restarts; Cancel stays; No switches without keeping.
TEST(SwitchClassifier, EachClassifierKeepsItsList) {
    Window w;
    startOnOkved(w);
    w.click(1, Qt::LeftButton, Qt::ControlModifier);  // B marked
    w.showCodes({"A 01", "B", "C"}, {"B"});
    const QStringList okvedCodes = w.codes();
    ASSERT_EQ(w.marked(), QStringList({"B"}));

    EXPECT_FALSE(w.switchTo("OKP", Prompts::Answer::Cancel));
    EXPECT_EQ(w.form->classifierKey(), "OKVED");
    EXPECT_EQ(w.codes(), okvedCodes);

    ASSERT_TRUE(w.switchTo("OKP", Prompts::Answer::Yes));
    EXPECT_EQ(w.form->classifierKey(), "OKP");
    EXPECT_EQ(w.form->windowTitle(), Classifier(OKP).fullName);
    EXPECT_EQ(w.codes(), QStringList({"01 0000", "02 0000"}));
    EXPECT_EQ(iniValue(w, "Work", "Base"), "OKP");
    EXPECT_EQ(iniValue(w, "Kept OKVED", "Select"), "('B')");
    w.click(1, Qt::LeftButton, Qt::ControlModifier);  // 02 0000 marked

    // Exit and start again: OKP's list is kept as it always was, OKVED's beside it.
    ASSERT_TRUE(w.exit(Prompts::Answer::Yes));
    w.start();
    w.show();
    EXPECT_EQ(w.form->classifierKey(), "OKP");
    EXPECT_EQ(w.marked(), QStringList({"02 0000"}));

    ASSERT_TRUE(w.switchTo("OKVED", Prompts::Answer::Yes));
    EXPECT_EQ(w.codes(), okvedCodes);
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    EXPECT_TRUE(QFile::exists(w.fx.path("work/Exit.OKP.db")));

    // No: the list on screen is dropped, the one kept earlier stays.
    Command(*w.form, "topLevel")->trigger();
    ASSERT_TRUE(w.switchTo("OKP", Prompts::Answer::No));
    EXPECT_EQ(w.marked(), QStringList({"02 0000"}));
    ASSERT_TRUE(w.switchTo("OKVED", Prompts::Answer::No));
    EXPECT_EQ(w.codes(), okvedCodes);
    EXPECT_EQ(w.marked(), QStringList({"B"}));
    EXPECT_EQ(w.prompts.unexpected, 0);
    EXPECT_TRUE(w.prompts.errors.isEmpty());
    EXPECT_TRUE(w.fx.readErrorLog().isEmpty()) << w.fx.readErrorLog().toStdString();
}

// The menu lists the installed classifiers by their titles with the current one checked.
TEST(SwitchClassifier, TheMenuListsTheInstalledClassifiers) {
    Window w;
    startOnOkved(w);
    QMenu* menu = nullptr;
    for (QAction* a : w.form->menuBar()->actions()) {
        if (a->text() == "Классификатор") {
            menu = a->menu();
        }
    }
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions()) {
        items << a->text() + (a->isChecked() ? " *" : "");
    }
    EXPECT_EQ(items, QStringList({"ОКП", "ОКВЭД *"}));
    bool switched = false;
    QObject::connect(w.form.get(), &MainWindow::classifierSwitched, [&] { switched = true; });
    w.prompts.answers.push_back(Prompts::Answer::Cancel);
    menu->actions()[0]->trigger();
    EXPECT_FALSE(switched);
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    w.prompts.answers.push_back(Prompts::Answer::No);
    menu->actions()[0]->trigger();
    EXPECT_TRUE(switched);
    EXPECT_TRUE(w.form->close());  // asks nothing more
    EXPECT_TRUE(w.prompts.answers.empty());
    EXPECT_EQ(w.prompts.unexpected, 0);
}

// A read-only work directory: the list cannot be kept, and the user decides; the switch itself
// then fails and says why, leaving everything as it was.
TEST(SwitchClassifier, AWorkDirectoryThatCannotBeWrittenSaysWhy) {
    Window w;
    startOnOkved(w);
    {
        UnwritableDir locked(w.fx.path("work"));
        if (!locked.ok()) {
            GTEST_SKIP() << "cannot make a directory unwritable here";
        }
        // Keep the list: yes; switch without it: no.
        w.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::No};
        EXPECT_FALSE(w.form->switchClassifier("OKP"));
        ASSERT_EQ(w.prompts.questions.size(), 2);
        EXPECT_TRUE(
            w.prompts.questions[1].endsWith("Сменить классификатор без сохранения списка?"));
        EXPECT_EQ(w.form->classifierKey(), "OKVED");
    }
    // A kept OKVED snapshot must move aside, which the directory refuses.
    ASSERT_TRUE(w.exit(Prompts::Answer::Yes));
    w.start();
    w.show();
    UnwritableDir locked(w.fx.path("work"));
    ASSERT_TRUE(locked.ok());
    EXPECT_FALSE(w.switchTo("OKP", Prompts::Answer::No));
    ASSERT_EQ(w.prompts.errors.size(), 1);
    EXPECT_TRUE(w.prompts.errors[0].startsWith("Сменить классификатор не удалось:\n"));
    EXPECT_EQ(w.form->classifierKey(), "OKVED");
    EXPECT_EQ(iniValue(w, "Work", "Base"), "OKVED");
    EXPECT_TRUE(QFile::exists(w.fx.path("work/Exit.db")));
}

// The first start with several classifiers and no settings offers them once.
TEST(SwitchClassifier, TheFirstStartOffersTheInstalledClassifiersOnce) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.fx.import("OKP", kOkp);
    w.prompts.choices.push_back(1);
    w.start();
    EXPECT_EQ(w.prompts.choiceItems, QStringList({"ОКП", "ОКВЭД"}));
    EXPECT_EQ(w.form->classifierKey(), "OKVED");
    w.prompts.choiceItems.clear();
    ASSERT_TRUE(w.exit(Prompts::Answer::No));
    w.start();
    EXPECT_TRUE(w.prompts.choiceItems.isEmpty());
    EXPECT_EQ(w.form->classifierKey(), "OKVED");
}

// Settings naming a classifier no longer installed fall back to the first start's choice. The
// lists kept under the old settings are no one's: whichever classifier is chosen, leaving without
// keeping the list starts next time at the top level, and so does a switch to the other one.
TEST(SwitchClassifier, ListsKeptBeforeASettingsFallBackNeverComeBack) {
    const QStringList okvedTop{"A", "B", "C"};
    const QStringList okpTop{"01 0000", "02 0000"};
    for (int chosen : {0, 1}) {  // ОКП, whose list was kept last, or ОКВЭД
        Window w;
        startOnOkved(w);
        w.showCodes({"A 01", "B"});
        ASSERT_TRUE(w.switchTo("OKP", Prompts::Answer::Yes));
        w.showCodes({"01 1000"});
        ASSERT_TRUE(w.exit(Prompts::Answer::Yes));
        ASSERT_TRUE(QFile::exists(w.fx.path("work/Exit.db")));
        ASSERT_TRUE(QFile::exists(w.fx.path("work/Exit.OKVED.db")));

        w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKZ\n");
        w.prompts.choices.push_back(chosen);
        w.start();
        w.show();
        ASSERT_EQ(w.prompts.choiceItems, QStringList({"ОКП", "ОКВЭД"}));
        const QString key = chosen == 0 ? "OKP" : "OKVED";
        ASSERT_EQ(w.form->classifierKey(), key);
        ASSERT_TRUE(w.exit(Prompts::Answer::No));

        w.start();
        w.show();
        EXPECT_EQ(w.form->classifierKey(), key);
        EXPECT_EQ(w.codes(), chosen == 0 ? okpTop : okvedTop) << chosen;
        ASSERT_TRUE(w.switchTo(chosen == 0 ? "OKVED" : "OKP", Prompts::Answer::No));
        EXPECT_EQ(w.codes(), chosen == 0 ? okvedTop : okpTop) << chosen;
        EXPECT_EQ(w.prompts.unexpected, 0);
        EXPECT_TRUE(w.fx.readErrorLog().isEmpty()) << w.fx.readErrorLog().toStdString();
    }
}

// A code of ОКП names codes of ОКПД2: the description panel shows them with their names, and
// following them makes ОКПД2 the classifier in use with those codes in its list.
TEST(ClassifierLinks, ACodeOfAnotherClassifierIsShownAndFollowed) {
    Window w;
    const QByteArray okp =
        "K_O_D,INTERPRET,REL_KOD,NUM_UR,OKPD2_KOD\r\n"
        "01 0000,ПРОДУКЦИЯ,,1,01\r\n"
        "01 1000,Зерно,01 0000,2,\"01.11; 01.99\"\r\n"
        "02 0000,ТОПЛИВО,,1,\r\n"
        "03 0000,ПРОЧЕЕ,,1,99.9\r\n";
    w.fx.import("OKP", okp);
    w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKP\n");
    auto descriptionRow = [&w](int row) {
        const PanelGrid* g = Part<PanelGrid>(*w.form, "descriptionGrid");
        return CellText(*g, row, 0) + " | " + CellText(*g, row, 1);
    };

    // ОКПД2 not installed: the codes alone, and nothing to follow them to.
    w.start();
    w.show();
    Command(*w.form, "viewDescription")->trigger();
    w.form->showLinkedCodes({"01 1000"});
    ASSERT_EQ(Part<PanelGrid>(*w.form, "descriptionGrid")->model()->rowCount(), 5);
    EXPECT_EQ(descriptionRow(4), "ОКПД | 01.11; 01.99");
    w.form->followLink();
    EXPECT_EQ(w.prompts.messages, QStringList({"Классификатор ОКПД не установлен"}));
    ASSERT_TRUE(w.exit(Prompts::Answer::No));

    ImportOptions edition;
    edition.title = "ОКПД2";
    ImportClassifier(w.fx.home(), "OKPD",
                     w.fx.writeFile("okpd2.csv",
                                    "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n"
                                    "01,Продукция сельского хозяйства,,1\r\n"
                                    "01.1,Культуры однолетние,01,2\r\n"
                                    "01.11,Культуры зерновые,01.1,3\r\n"
                                    "02,Продукция лесоводства,,1\r\n"),
                     {}, edition);
    w.start();
    w.show();
    Command(*w.form, "viewDescription")->trigger();
    w.form->showLinkedCodes({"01 1000"});
    EXPECT_EQ(descriptionRow(4), "ОКПД2 | 01.11 Культуры зерновые; 01.99 (нет в ОКПД2)");
    QStringList classifiers;  // the other edition goes by its own title in the menu too
    for (QAction* a : w.form->menuBar()->actions()) {
        if (a->text() == "Классификатор") {
            for (QAction* item : a->menu()->actions()) {
                classifiers << item->text();
            }
        }
    }
    EXPECT_EQ(classifiers, QStringList({"ОКП", "ОКПД2"}));

    // Codes the other classifier lacks, or none at all: said, and the classifier stays.
    w.prompts.messages.clear();
    for (const char* code : {"03 0000", "02 0000"}) {
        w.form->showLinkedCodes({code});
        EXPECT_FALSE(w.givesWay([&] {
            w.form->followLink();
            return false;
        }));
    }
    EXPECT_EQ(w.prompts.messages, QStringList({"В классификаторе ОКПД2 нет кодов 99.9",
                                               "Код 02 0000 не связан с кодами ОКПД2"}));
    EXPECT_EQ(w.form->classifierKey(), "OKP");

    // Followed: the list of ОКП is kept as a switch keeps it, ОКПД2's list gains the code.
    w.form->showLinkedCodes({"01 1000"});
    w.click(w.list().find("01 1000"), Qt::LeftButton, Qt::ControlModifier);
    w.prompts.answers.push_back(Prompts::Answer::Yes);
    ASSERT_TRUE(w.givesWay([&] {
        w.form->followLink();
        return false;
    }));
    EXPECT_EQ(w.form->classifierKey(), "OKPD");
    EXPECT_EQ(w.codes(), QStringList({"01", "01.11", "02"}));
    EXPECT_EQ(w.form->workingList()->currentCode(), "01.11");
    EXPECT_EQ(w.hierarchy(2, 1), "01.11");
    ASSERT_TRUE(w.switchTo("OKP", Prompts::Answer::No));
    EXPECT_EQ(w.marked(), QStringList({"01 1000"}));
    EXPECT_EQ(w.prompts.unexpected, 0);
    EXPECT_TRUE(w.fx.readErrorLog().isEmpty()) << w.fx.readErrorLog().toStdString();
}
