/*
 * Tests how the seven choices of the "Настройки" dialog are packed into a per-classifier integer
 * in registry.ini, parsed back and applied to the main window's panels, names mode, undo and code
 * reporting. The helpers drive a real Window: runOptions answers the modal dialog through the
 * prompts hook, tickAll and clearAll set every control, and panels and expectFirstRunState read
 * the visible result. Packing and parsing are checked directly through OptionBits, ChoicesFromBits
 * and ParseOptionBits. The window tests then check persistence across restart, per-classifier
 * isolation, write failure and font propagation.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

#include "classifiers.h"
#include "namespanel.h"
#include "options.h"
#include "optionsdialog.h"
#include "registry.h"
#include "scratchmount.h"
#include "textviewer.h"
#include "window.h"

namespace {

// Every choice bit at once; 8 is not among them, so the full value is 247 and the stored text
// checked against it is "247".
constexpr int kAll = 1 | 2 | 4 | 16 | 32 | 64 | 128;

// Seven true fields in OptionChoices order, which the cases below pin to the bits 1, 2, 4, 16,
// 128, 32, 64.
OptionChoices allTicked() {
    return {true, true, true, true, true, true, true};
}

QString storedOptions(const Window& w, const QString& key) {
    return Registry(w.fx.path("registry.ini"))
        .readString(Registry::classifierSection(key), "Options");
}

// Opens "Настройки", lets edit change the dialog and closes it with OK (or Cancel).
// Returns what the dialog showed when it opened.
OptionChoices runOptions(Window& w, const std::function<void(OptionsDialog&)>& edit,
                         bool ok = true) {
    OptionChoices shown;
    // The handler captures shown, edit and ok by reference, so it is valid only while this call
    // runs; trigger opens the dialog synchronously, so shown is filled before it is returned.
    w.prompts.dialogHandler = [&](QDialog& d) {
        auto& dialog = dynamic_cast<OptionsDialog&>(d);
        shown = dialog.choices();
        edit(dialog);
        return int(ok ? QDialog::Accepted : QDialog::Rejected);
    };
    Command(*w.form, "options")->trigger();
    // Cleared so a later dialog is never answered by a lambda whose captured locals are gone.
    w.prompts.dialogHandler = nullptr;
    return shown;
}

void tickAll(OptionsDialog& d) {
    // The quick radio sets the first choice and the full radio clears it, so tickAll yields
    // allTicked() and clearAll yields seven false fields wherever the classifier offers the box.
    Part<QRadioButton>(d, "quickRadio")->setChecked(true);
    for (QCheckBox* box : {Part<QCheckBox>(d, "hierarchyBox"), Part<QCheckBox>(d, "namesBox"),
                           Part<QCheckBox>(d, "descriptionBox"), Part<QCheckBox>(d, "treeBox"),
                           Part<QCheckBox>(d, "undoBox"), Part<QCheckBox>(d, "reportAllBox")}) {
        box->setChecked(true);
    }
}

void clearAll(OptionsDialog& d) {
    Part<QRadioButton>(d, "fullRadio")->setChecked(true);
    for (QCheckBox* box : {Part<QCheckBox>(d, "hierarchyBox"), Part<QCheckBox>(d, "namesBox"),
                           Part<QCheckBox>(d, "descriptionBox"), Part<QCheckBox>(d, "treeBox"),
                           Part<QCheckBox>(d, "undoBox"), Part<QCheckBox>(d, "reportAllBox")}) {
        box->setChecked(false);
    }
}

struct Panels {
    bool hierarchy, names, description, tree;
    bool operator==(const Panels&) const = default;
};

// A panel counts as shown when it is not explicitly hidden, which holds even before the window has
// been painted.
Panels panels(const MainWindow& f) {
    return {!Part<PanelGrid>(f, "hierarchyGrid")->isHidden(),
            !Part<QGroupBox>(f, "namesGroup")->isHidden(),
            !Part<PanelGrid>(f, "descriptionGrid")->isHidden(),
            !Part<QGroupBox>(f, "treeGroup")->isHidden()};
}

void restart(Window& w) {
    // ASSERT_TRUE in a void helper returns only from restart, so the calling test goes on with a
    // stopped window and reports the later failures as well.
    ASSERT_TRUE(w.exit(Prompts::Answer::No));
    w.start();
    w.show();
}

// The state with no stored value: quick names mode with no vertical scroll bar, undo on,
// report-all off, and only the hierarchy and names panels visible.
void expectFirstRunState(Window& w) {
    MainWindow& f = *w.form;
    EXPECT_TRUE(w.form->namesQuickMode());
    EXPECT_EQ(Part<NamesPanel>(f, "namesPanel")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(w.session().undoEnabled());
    EXPECT_FALSE(f.reportAllCodes());
    EXPECT_EQ(panels(f), (Panels{true, true, false, false}));
}

}  // namespace

TEST(OptionBits, BoxesNotOfferedNeverSetTheirBit) {
    const struct {
        OptionChoices choices;
        int classifier;
        int bits;
    } cases[] = {
        {allTicked(), OKVED, kAll},
        {allTicked(), OKDP, kAll & ~16},
        {allTicked(), OK_P, kAll & ~128},
        {allTicked(), OK_D, kAll & ~128},
        {{false, false, false, false, false, false, false}, OKVED, 0},
        {{true, false, false, false, false, false, false}, OKVED, 1},
        {{false, false, true, false, false, false, true}, OKP, 4 | 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OptionBits(c.choices, c.classifier), c.bits) << c.classifier << " " << c.bits;
    }
}

TEST(OptionBits, EveryStorableValueReadsBackAsItsChoices) {
    for (int bits = 0; bits < 256; ++bits) {
        // Bit 8 belongs to no choice, so values carrying it cannot round-trip and are skipped; the
        // other 128 values must survive ChoicesFromBits and then OptionBits under OKVED, which
        // offers every box.
        if (!(bits & 8)) {
            EXPECT_EQ(OptionBits(ChoicesFromBits(bits), OKVED), bits);
        }
    }
}

TEST(OptionBits, OnlyNumbersFromZeroTo255AreBits) {
    const struct {
        const char* stored;
        std::optional<int> bits;
        bool garbage;
    } cases[] = {
        {"", std::nullopt, false},    {"0", 0, false},
        {"255", 255, false},          {" 39 ", 39, false},
        {"256", std::nullopt, true},  {"-1", std::nullopt, true},
        {"abc", std::nullopt, true},  {"12abc", std::nullopt, true},
        {"0x10", std::nullopt, true}, {"99999999999", std::nullopt, true},
    };
    // An empty value means unset, so it is no number and no error; surrounding spaces are allowed,
    // while hex, trailing letters, negatives and anything above 255 set the error text.
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(ParseOptionBits(c.stored, &error), c.bits) << c.stored;
        EXPECT_EQ(!error.isEmpty(), c.garbage) << c.stored;
    }
}

TEST(OptionsDialog, HelpTopicFollowsTheTab) {
    QStringList topics;
    OptionsDialog d(OptionChoices{}, OKVED, "Описание группировки. Исключения",
                    [&topics](const QString& topic) { topics << topic; });
    // The first two tabs share one help topic and the third has its own, so three clicks give
    // topic5, topic5, topic6.
    for (int tab : {0, 1, 2}) {
        Part<QTabWidget>(d, "tabs")->setCurrentIndex(tab);
        Part<QPushButton>(d, "helpButton")->click();
    }
    EXPECT_EQ(topics, QStringList({"topic5", "topic5", "topic6"}));
    EXPECT_EQ(d.windowTitle(), "Настройки");
}

TEST(OptionsDialog, GrowsBeyondTheDesignSizeOnlyWhenTheFontNeedsIt) {
    const QFont saved = QApplication::font();
    // Zero keeps the current application font; 26 pixels forces the dialog past its 349 by 246
    // design size.
    for (int pixels : {0, 26}) {
        if (pixels > 0) {
            QFont f = saved;
            f.setPixelSize(pixels);
            QApplication::setFont(f);
        }
        OptionsDialog d(OptionChoices{}, OKVED, "Описание группировки. Исключения",
                        [](const QString&) {});
        EXPECT_GE(d.width(), 349);
        EXPECT_GE(d.height(), 246);
        EXPECT_GE(d.width(), d.minimumSizeHint().width()) << pixels;
        EXPECT_GE(d.height(), d.minimumSizeHint().height()) << pixels;
        d.layout()->activate();
        EXPECT_GE(Part<QTabWidget>(d, "tabs")->width(),
                  Part<QTabWidget>(d, "tabs")->tabBar()->sizeHint().width())
            << pixels;
        // The dialog has a fixed size, its minimum equal to its maximum, whatever the font.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        if (pixels > 0) {
            EXPECT_GT(d.width(), 349);
        }
    }
    // Restored only after both passes, since the EXPECT checks above do not abort the test.
    QApplication::setFont(saved);
}

TEST(Options, FirstRunKeepsTheDefaultsAndCreatesTheKey) {
    Window w;
    w.startDemo("OKVED");
    w.show();
    expectFirstRunState(w);
    EXPECT_TRUE(
        Registry(w.fx.path("registry.ini")).keyExists(Registry::classifierSection("OKVED")));
    // The section exists after the first start, but its Options value stays empty until OK is
    // pressed.
    EXPECT_EQ(storedOptions(w, "OKVED"), "");
}

TEST(Options, GarbageReadsAsTheDefaultsAndIsLogged) {
    // Read as bits, "300" would hide the hierarchy and "-1" show every panel.
    for (const char* stored : {"abc", "300", "-1"}) {
        Window w;
        w.startDemo("OKVED");
        Registry(w.fx.path("registry.ini"))
            .writeString(Registry::classifierSection("OKVED"), "Options", stored);
        w.start();
        w.show();
        SCOPED_TRACE(stored);
        expectFirstRunState(w);
        EXPECT_TRUE(w.fx.readErrorLog().contains("Options")) << w.fx.readErrorLog().toStdString();
    }
}

TEST(Options, DialogShowsTheViewMenuAndOkStoresIt) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    // The menu change is not stored, yet the dialog opens showing it.
    Command(f, "viewHierarchy")->trigger();  // this run only
    EXPECT_TRUE(Part<PanelGrid>(f, "hierarchyGrid")->isHidden());
    // Cancel stores nothing and changes nothing.
    runOptions(w, clearAll, false);
    EXPECT_EQ(storedOptions(w, "OKVED"), "");
    EXPECT_EQ(panels(f), (Panels{false, true, false, false}));

    const OptionChoices shown = runOptions(w, [](OptionsDialog&) {});
    EXPECT_EQ(shown, (OptionChoices{true, false, true, false, false, true, false}));
    // Quick 1, names 4 and undo 32 give 37, with hierarchy bit 2 absent, so the hierarchy stays
    // hidden after the restart below.
    EXPECT_EQ(storedOptions(w, "OKVED"), "37");
    restart(w);
    EXPECT_EQ(panels(*w.form), (Panels{false, true, false, false}));
    EXPECT_TRUE(w.prompts.errors.isEmpty());
}

TEST(Options, AllClearedHidesEveryPanelNowAndAfterARestart) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    runOptions(w, tickAll);
    EXPECT_EQ(storedOptions(w, "OKVED"), QString::number(kAll));
    EXPECT_EQ(panels(f), (Panels{true, true, true, true}));
    EXPECT_TRUE(f.reportAllCodes());
    // The dialog opened showing everything ticked, since the previous OK stored and applied 247.
    EXPECT_EQ(runOptions(w, clearAll), allTicked());
    EXPECT_EQ(storedOptions(w, "OKVED"), "0");
    // Run 0 checks the state right after OK and run 1 checks it after a restart, so the stored 0
    // alone reproduces it.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        MainWindow& g = *w.form;
        EXPECT_EQ(panels(g), (Panels{false, false, false, false}));
        EXPECT_FALSE(w.form->namesQuickMode());
        EXPECT_EQ(Part<NamesPanel>(g, "namesPanel")->verticalScrollBarPolicy(),
                  Qt::ScrollBarAlwaysOn);
        EXPECT_FALSE(w.session().undoEnabled());
        EXPECT_FALSE(g.reportAllCodes());
        // Full mode holds every code of the list.
        EXPECT_EQ(Part<NamesPanel>(g, "namesPanel")->entryCount(), w.list().count());
        restart(w);
    }
}

TEST(Options, OkdpNeverStoresTheDescriptionBit) {
    Window w;
    MainWindow& f = w.startDemo("OKDP");
    w.show();
    runOptions(w, [](OptionsDialog& d) {
        EXPECT_TRUE(Part<QCheckBox>(d, "descriptionBox")->isHidden());
        EXPECT_FALSE(Part<QCheckBox>(d, "treeBox")->isHidden());
        tickAll(d);
    });
    EXPECT_EQ(storedOptions(w, "OKDP"), QString::number(kAll & ~16));
    EXPECT_TRUE(Part<PanelGrid>(f, "descriptionGrid")->isHidden());
}

TEST(Options, OkpdtrNeverStoresTheTreeBitSoAShownTreeGoesAtTheNextStart) {
    Window w;
    MainWindow& f = w.startDemo("OK_P");
    w.show();
    runOptions(w, [](OptionsDialog& d) {
        EXPECT_TRUE(Part<QCheckBox>(d, "treeBox")->isHidden());
        tickAll(d);
    });
    EXPECT_EQ(storedOptions(w, "OK_P"), QString::number(kAll & ~128));
    EXPECT_TRUE(Part<QGroupBox>(f, "treeGroup")->isHidden());
    // The menu can still show the tree for this run, but without bit 128 in the stored value the
    // restart hides it again.
    f.switchTreePanel();
    EXPECT_FALSE(Part<QGroupBox>(f, "treeGroup")->isHidden());
    restart(w);
    EXPECT_TRUE(Part<QGroupBox>(*w.form, "treeGroup")->isHidden());
}

TEST(Options, EachClassifierKeepsItsOwnValue) {
    Window w;
    w.startDemo("OKVED");
    w.show();
    runOptions(w, clearAll);
    ASSERT_TRUE(w.exit(Prompts::Answer::No));
    // Naming OKP as the base switches the classifier at the next start; its section has no value
    // yet, so it opens with the defaults while OKVED keeps its 0.
    w.fx.writeFile("Morvel.ini", "[Work]\nBase=OKP\n");
    w.start();
    w.show();
    EXPECT_EQ(w.form->classifierKey(), "OKP");
    expectFirstRunState(w);
    EXPECT_EQ(storedOptions(w, "OKP"), "");
    EXPECT_EQ(storedOptions(w, "OKVED"), "0");
    // The description box takes the caption of OKP's view-menu item.
    runOptions(w, [](OptionsDialog& d) {
        EXPECT_EQ(Part<QCheckBox>(d, "descriptionBox")->text(), "Примечания");
    });
}

TEST(Options, ChoicesThatCannotBeStoredStillApplyAndTheUserIsTold) {
    Window w;
    MainWindow& f = w.startDemo("OKVED");
    w.show();
    // Skipped where the fixture cannot take away write access to the home directory.
    UnwritableDir locked(w.fx.home());
    if (!locked.ok()) {
        GTEST_SKIP() << "the configuration directory cannot be made unwritable here";
    }
    // The choices are applied even though saving them fails, one error is reported, and the stored
    // value stays empty.
    runOptions(w, clearAll);
    EXPECT_EQ(panels(f), (Panels{false, false, false, false}));
    ASSERT_EQ(w.prompts.errors.size(), 1);
    EXPECT_TRUE(w.prompts.errors[0].startsWith("Настройки сохранить не удалось:"));
    EXPECT_EQ(storedOptions(w, "OKVED"), "");
}

TEST(Options, FontReachesGridsNamesAndViewersAndIsKept) {
    Window w;
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR,NOTE\r\n";
    // 80 codes from 10000 to 10079, enough to fill the names panel, so a bigger font visibly fits
    // fewer entries.
    for (int i = 0; i < 80; ++i) {
        csv += QString("%1,Отрасль %1,,1,\r\n").arg(10000 + i).toUtf8();
    }
    w.fx.import("OKONX", csv);
    MainWindow& f = w.start();
    w.show();
    const QFont design = Part<NamesPanel>(f, "namesPanel")->font();
    const int entriesBefore = Part<NamesPanel>(f, "namesPanel")->entryCount();
    const int rowBefore =
        Part<PanelGrid>(f, "hierarchyGrid")->verticalHeader()->defaultSectionSize();

    // No font is queued in the prompts, so the font command changes nothing.
    Command(f, "font")->trigger();  // cancelled
    EXPECT_EQ(Part<NamesPanel>(f, "namesPanel")->font(), design);

    QFont big("DejaVu Serif");
    big.setPixelSize(30);
    // The queued font is the answer to the next font prompt.
    w.prompts.fonts.push_back(big);
    Command(f, "font")->trigger();
    EXPECT_EQ(Part<ListGrid>(f, "listGrid")->font(), big);
    EXPECT_EQ(Part<PanelGrid>(f, "hierarchyGrid")->font(), big);
    EXPECT_EQ(Part<PanelGrid>(f, "descriptionGrid")->font(), big);
    EXPECT_EQ(Part<NamesPanel>(f, "namesPanel")->font(), big);
    EXPECT_EQ(Part<QTreeWidget>(f, "hierarchyTree")->font(), big);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Part<QPlainTextEdit>(*Viewer(f, int(i)), "textView")->font(), big) << i;
    }
    EXPECT_GT(Part<PanelGrid>(f, "hierarchyGrid")->verticalHeader()->defaultSectionSize(),
              rowBefore);
    EXPECT_GE(Part<ListGrid>(f, "listGrid")->verticalHeader()->defaultSectionSize(),
              Part<ListGrid>(f, "listGrid")->fontMetrics().height());
    // The names panel was refilled for the bigger font: fewer entries fit.
    const int entriesAfter = Part<NamesPanel>(f, "namesPanel")->entryCount();
    EXPECT_LT(entriesAfter, entriesBefore);
    // With the larger font the panel holds either one screen of entries or the rows from the
    // current one to the end, whichever is fewer.
    EXPECT_EQ(entriesAfter, std::min(w.list().count() - w.list().current(),
                                     Part<NamesPanel>(f, "namesPanel")->entriesPerScreen()));

    // Codes show whole in the bigger font, and the list panel holds the column.
    EXPECT_GE(Part<ListGrid>(f, "listGrid")->columnWidth(0),
              Part<ListGrid>(f, "listGrid")->fontMetrics().horizontalAdvance("10079"));
    QCoreApplication::processEvents();  // the splitter and layouts follow
    const int codeWidth = Part<ListGrid>(f, "listGrid")->fontMetrics().horizontalAdvance("10079");
    EXPECT_GE(Part<ListGrid>(f, "listGrid")->viewport()->width(), codeWidth);
    EXPECT_LT(Part<ListGrid>(f, "listGrid")->minimumWidth(),
              4 * codeWidth);  // no wider than the codes need

    // The font is stored too: after the restart the panels open with it and the hierarchy rows are
    // still taller than before.
    restart(w);
    EXPECT_EQ(Part<NamesPanel>(*w.form, "namesPanel")->font(), big);
    EXPECT_EQ(Part<ListGrid>(*w.form, "listGrid")->font(), big);
    EXPECT_GT(Part<PanelGrid>(*w.form, "hierarchyGrid")->verticalHeader()->defaultSectionSize(),
              rowBefore);
}
