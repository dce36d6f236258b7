/*
 * Tests the help window, the commands and the F1 key that open it, the about box, the splash
 * screen and the toolbar pictures. helpPage builds long pages with anchored headings, so each test
 * can check which page is shown, where the text cursor stands and how far the view has scrolled.
 * HelpFixture writes two linked pages into a fixture home, and F1Window sets up a home with the
 * help pages from the source tree. Commands that open a dialog hand it to w.prompts.dialogHandler,
 * which the tests replace so they can act inside the dialog and then reject it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWidgetAction>

#include "aboutbox.h"
#include "cataloguewindow.h"
#include "classifiers.h"
#include "helpwindow.h"
#include "installation.h"
#include "registry.h"
#include "splashscreen.h"
#include "window.h"

namespace {

// A page long enough to scroll, with a heading at each topic anchor.
QByteArray helpPage(const QString& title, const QString& linkTo = {}) {
    // The title goes into the page as given, so the first block of the document is that title and
    // tells which page is open.
    QString html = "<html><body><h1>" + title + "</h1>";
    // The link paragraph is added only when a target is given; the second page links to a file
    // that is never written, so that a missing page can be tested.
    if (!linkTo.isEmpty()) {
        html += "<p><a href=\"" + linkTo + "\">Ссылка дальше</a></p>";
    }
    // Topic 0 has no heading and stands for the top of the page; topics 1 to 3 each get an h2 that
    // holds an anchor named topicN.
    for (int topic = 0; topic <= 3; ++topic) {
        if (topic > 0) {
            html += QString("<h2><a name=\"topic%1\"></a>Раздел %1</h2>").arg(topic);
        }
        // Sixty lines per topic make the page much taller than the view, so opening it at a topic
        // must scroll.
        for (int i = 0; i < 60; ++i) {
            // Every line carries the same word, and its text names the topic and the line index,
            // so find tests can tell exactly which hit they landed on.
            html += QString("<p>Строка %1.%2 пшеница</p>").arg(topic).arg(i);
        }
    }
    return (html + "</body></html>").toUtf8();
}

struct HelpFixture : ::testing::Test {
    // fx is declared first because members are initialised in declaration order, and the page
    // members below are written through it.
    Fixture fx;
    HelpWindow help;
    // writeFile returns the path it wrote, which is then compared with the browser's local source
    // file.
    QString index = fx.writeFile("index.html", helpPage("Содержание", "second.html"));
    QString second = fx.writeFile("second.html", helpPage("Вторая страница", "absent.html"));

    QString pageTitle() const {
        return Part<QTextBrowser>(help, "browser")->document()->begin().text();
    }
    QString cursorBlock() const {
        return Part<QTextBrowser>(help, "browser")->textCursor().block().text();
    }
    QString topVisibleBlock() const {
        // The block under viewport point (4, 4) is the topmost visible line, which shows where the
        // view was scrolled.
        return Part<QTextBrowser>(help, "browser")->cursorForPosition(QPoint(4, 4)).block().text();
    }
    void clickLink() {
        QTextCursor c = Part<QTextBrowser>(help, "browser")->document()->find("Ссылка дальше");
        ASSERT_FALSE(c.isNull());
        // setPosition drops the selection and puts the cursor two characters into the link text,
        // so the click lands inside the link and not on its edge.
        c.setPosition(c.selectionStart() + 2);
        const QPoint at = Part<QTextBrowser>(help, "browser")->cursorRect(c).center();
        QTest::mouseClick(Part<QTextBrowser>(help, "browser")->viewport(), Qt::LeftButton, {}, at);
    }
};

}  // namespace

TEST_F(HelpFixture, OpensThePageAtTheTopicWithTheCursorThere) {
    // The order 2, 1, 3, 0 reaches each topic from a different earlier position, including a
    // return to the top of the page after it has been scrolled.
    for (int topic : {2, 1, 3, 0}) {
        SCOPED_TRACE(topic);
        // An empty anchor stands for the top of the page.
        help.showTopic(index, topic > 0 ? QString("topic%1").arg(topic) : QString());
        EXPECT_EQ(Part<QTextBrowser>(help, "browser")->source().toLocalFile(), index);
        EXPECT_EQ(pageTitle(), "Содержание");
        if (topic == 0) {
            EXPECT_EQ(Part<QTextBrowser>(help, "browser")->verticalScrollBar()->value(), 0);
            EXPECT_EQ(Part<QTextBrowser>(help, "browser")->textCursor().position(), 0);
        } else {
            const QString heading = QString("Раздел %1").arg(topic);
            // The cursor and the first visible line must both be on the heading, so the heading is
            // scrolled to the top of the view.
            EXPECT_EQ(cursorBlock(), heading);
            EXPECT_EQ(topVisibleBlock(), heading);
        }
    }
}

TEST_F(HelpFixture, FollowsLinksAndGoesBackAndForward) {
    help.showTopic(index, {});
    // Nothing has been visited before the first page, so there is no history to go back to.
    EXPECT_FALSE(Command(help, "back")->isEnabled());
    clickLink();
    EXPECT_EQ(Part<QTextBrowser>(help, "browser")->source().toLocalFile(), second);
    EXPECT_EQ(pageTitle(), "Вторая страница");
    ASSERT_TRUE(Command(help, "back")->isEnabled());
    Command(help, "back")->trigger();
    EXPECT_EQ(pageTitle(), "Содержание");
    ASSERT_TRUE(Command(help, "forward")->isEnabled());
    Command(help, "forward")->trigger();
    EXPECT_EQ(pageTitle(), "Вторая страница");
    Command(help, "contents")->trigger();  // the file opened last, from its top
    EXPECT_EQ(pageTitle(), "Содержание");
}

TEST_F(HelpFixture, FindsWithinThePageFromTheTopicAndWrapsAround) {
    help.showTopic(index, "topic3");
    // The text is typed in capitals while the page has it in lower case, so the search must ignore
    // case.
    Part<QLineEdit>(help, "findField")->setText("ПШЕНИЦА");
    EXPECT_TRUE(help.findNext());
    EXPECT_EQ(cursorBlock(), "Строка 3.0 пшеница");
    EXPECT_EQ(Part<QTextBrowser>(help, "browser")->textCursor().selectedText(), "пшеница");
    // Enter in the field and F3 both go on; past the end the search starts from the top.
    Part<QTextBrowser>(help, "browser")->moveCursor(QTextCursor::End);
    QTest::keyClick(Part<QLineEdit>(help, "findField"), Qt::Key_Return);
    EXPECT_EQ(cursorBlock(), "Строка 0.0 пшеница");
    // F3 only works through the window's shortcut, so the window must be shown and active first.
    help.show();
    help.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    QTest::keyClick(help.windowHandle(), Qt::Key_F3);
    EXPECT_EQ(cursorBlock(), "Строка 0.1 пшеница");
    // After a hit the status label stays empty.
    EXPECT_TRUE(Part<QLabel>(help, "findStatus")->text().isEmpty());

    Part<QLineEdit>(help, "findField")->setText("рожь");
    // findNext returns false when the text is nowhere on the page, even after wrapping around.
    EXPECT_FALSE(help.findNext());
    EXPECT_EQ(Part<QLabel>(help, "findStatus")->text().trimmed(), "Не найдено");

    QTest::keyClick(help.windowHandle(), Qt::Key_Escape);  // closes it without a title bar
    EXPECT_FALSE(help.isVisible());
}

TEST_F(HelpFixture, AMissingFileOrPageSaysSoInTheWindow) {
    const QString missing = fx.path("nowhere/help.html");
    // A missing file is reported inside the browser with its path, instead of leaving the previous
    // page on view.
    help.showTopic(missing, "topic1");
    EXPECT_TRUE(
        Part<QTextBrowser>(help, "browser")->toPlainText().contains("Файл справки не найден"));
    EXPECT_TRUE(Part<QTextBrowser>(help, "browser")->toPlainText().contains(missing));
    // An empty path gets its own message.
    help.showTopic({}, "topic1");
    EXPECT_TRUE(
        Part<QTextBrowser>(help, "browser")->toPlainText().contains("Файл справки не указан"));
    help.showTopic(second, {});
    help.showTopic({}, "topic1");
    help.showTopic(second, {});  // the page comes back after a message
    EXPECT_EQ(pageTitle(), "Вторая страница");
    clickLink();  // a link to a page that is not there
    EXPECT_TRUE(
        Part<QTextBrowser>(help, "browser")->toPlainText().contains(fx.path("absent.html")));
}

TEST(HelpCommands, OpenTheirFileAndTopic) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    // The Help value in the classifier's registry section points the documentation command at
    // okved.html; the other commands use the installation's help/index.html.
    Registry(w.fx.path("registry.ini"))
        .writeString(Registry::classifierSection("OKVED"), "Help", w.fx.path("help/okved.html"));
    const QString index = w.fx.writeFile("help/index.html", helpPage("Содержание"));
    const QString okved = w.fx.writeFile("help/okved.html", helpPage("ОКВЭД"));
    MainWindow& f = w.start();
    ASSERT_EQ(f.helpPath(), index);
    struct Case {
        QAction* command;
        QString file;
        QString title;
        QString cursorAt;
    };
    // helpKeys opens the index at topic1, helpContents opens it at the top (the cursor on the
    // title block), and helpDocumentation opens the classifier's own file at topic1.
    for (const Case& c : {Case{Command(f, "helpKeys"), index, "Содержание", "Раздел 1"},
                          Case{Command(f, "helpContents"), index, "Содержание", "Содержание"},
                          Case{Command(f, "helpDocumentation"), okved, "ОКВЭД", "Раздел 1"}}) {
        SCOPED_TRACE(c.command->text().toStdString());
        ASSERT_TRUE(c.command->isEnabled());
        c.command->trigger();
        HelpWindow* help = f.helpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(Part<QTextBrowser>(*help, "browser")->source().toLocalFile(), c.file);
        EXPECT_EQ(Part<QTextBrowser>(*help, "browser")->document()->begin().text(), c.title);
        EXPECT_EQ(Part<QTextBrowser>(*help, "browser")->textCursor().block().text(), c.cursorAt);
    }
    // A later help command reuses the same help window rather than opening a second one.
    HelpWindow* first = f.helpWindow();
    Command(f, "helpKeys")->trigger();
    EXPECT_EQ(f.helpWindow(), first);
}

// Help asked from a modal window must not be blocked by it; from the main window it stays modeless.
TEST(HelpCommands, TheCatalogueOpensItsTopicAndHelpOverAModalWindowIsModal) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    w.fx.writeFile("help/index.html", helpPage("Содержание"));
    MainWindow& f = w.start();
    // The modality is recorded inside the handler, while the dialog is still up.
    Qt::WindowModality overDialog = Qt::NonModal;
    w.prompts.dialogHandler = [&](QDialog& dialog) {
        // Each dialog is made application-modal and shown, as it would be when run for real.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        auto* catalogue = qobject_cast<CatalogueWindow*>(&dialog);
        EXPECT_NE(catalogue, nullptr);
        if (catalogue) {
            EXPECT_TRUE(Command(*catalogue, "help")->isEnabled());
            // The catalogue asks for help while it is itself modal, so the help window must come
            // up application-modal, or the dialog would block it.
            Command(*catalogue, "help")->trigger();
        }
        overDialog = f.helpWindow() ? f.helpWindow()->windowModality() : Qt::NonModal;
        dialog.hide();
        return int(QDialog::Rejected);
    };
    Command(f, "reportCatalogue")->trigger();
    ASSERT_NE(f.helpWindow(), nullptr);
    EXPECT_EQ(overDialog, Qt::ApplicationModal);
    // The catalogue's topic is topic2.
    EXPECT_EQ(Part<QTextBrowser>(*f.helpWindow(), "browser")->textCursor().block().text(),
              "Раздел 2");
    Command(f, "helpKeys")->trigger();
    // The same help window opened from the main window goes back to being modeless.
    EXPECT_EQ(f.helpWindow()->windowModality(), Qt::NonModal);
    EXPECT_EQ(Part<QTextBrowser>(*f.helpWindow(), "browser")->textCursor().block().text(),
              "Раздел 1");
}

TEST(HelpCommands, DocumentationOfAClassifierWithoutHelpSaysSo) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    MainWindow& f = w.start();
    Command(f, "helpDocumentation")->trigger();
    ASSERT_NE(f.helpWindow(), nullptr);
    EXPECT_TRUE(Part<QTextBrowser>(*f.helpWindow(), "browser")
                    ->toPlainText()
                    .contains("Файл справки не указан"));
    // A classifier with no help file is a message in the window, not an error in the log.
    EXPECT_TRUE(w.fx.readErrorLog().isEmpty());
}

// The help pages kept in the source tree, which the installation tests set up in a fixture home.
const QString kHelpSource = QString(MORVEL_SOURCE_DIR) + "/help";

// "Документация" shows the page the installation wrote for the edition imported: its title and
// level names from the top, with what the import measured.
TEST(HelpCommands, DocumentationSpeaksOfTheEditionInstalled) {
    Window w;
    InstallHome(w.fx.home(), kHelpSource);
    ImportOptions edition;
    edition.title = "ОКВЭД-Т";
    edition.fullName = "Опытная редакция классификатора";
    edition.levelNames = {"Секция", "Отдел"};
    // The edition names only two levels; the page must use those two and the program's own names
    // for the deeper levels.
    ImportClassifier(w.fx.home(), "OKVED", w.fx.writeFile("o.csv", kSmallOkved), {}, edition);
    MainWindow& f = w.start();
    Command(f, "helpDocumentation")->trigger();
    ASSERT_NE(f.helpWindow(), nullptr);
    auto* browser = Part<QTextBrowser>(*f.helpWindow(), "browser");
    const QTextBlock heading = browser->textCursor().block();
    EXPECT_EQ(heading.text().trimmed(), "ОКВЭД-Т");
    // The full name and the key line sit in one block, split by Qt's line separator character,
    // which is how a line break inside a paragraph appears in the document.
    EXPECT_EQ(heading.next().text().trimmed(), QString("Опытная редакция классификатора") +
                                                   QChar(QChar::LineSeparator) +
                                                   "Ключ классификатора: OKVED");
    // The counts are the ones measured when kSmallOkved was imported: 10 codes on 4 levels.
    EXPECT_EQ(heading.next().next().text().trimmed(),
              "Установлено: ОКВЭД-Т; кодов — 10, уровней — 4.");
    // The levels as named at import, the others as the program names them.
    const QString page = browser->toPlainText();
    for (const char* text : {"Секция", "Отдел", "Подкласс"}) {
        EXPECT_TRUE(page.contains(text)) << text;
    }
    // None of these texts may be left on the filled-in page, including an unreplaced "{{" marker.
    for (const char* text : {"ОК 029-2001", "Раздел", "Подгруппа", "{{"}) {
        EXPECT_FALSE(page.contains(text)) << text;
    }
}

namespace {

// The help's own index page with the program's real topics, and a main window over it.
struct F1Window : Window {
    // The home gets the shipped help and a small classifier, then the window is started and shown
    // so that key presses reach it.
    F1Window() {
        InstallHome(fx.home(), kHelpSource);
        fx.import("OKVED", kSmallOkved);
        start();
        show();
    }
};

// Whether the help's text cursor stands at the anchor: the page was opened at that topic.
bool CursorAtAnchor(const QTextBrowser& browser, const QString& anchor) {
    const QTextCursor c = browser.textCursor();
    // In Qt, anchor names live in the character format of a fragment, so this looks for a fragment
    // of the cursor's block that begins exactly at the cursor and carries the anchor.
    for (auto it = c.block().begin(); !it.atEnd(); ++it) {
        if (it.fragment().position() == c.position() &&
            it.fragment().charFormat().anchorNames().contains(anchor)) {
            return true;
        }
    }
    return false;
}

// Makes window the active one, as a user's click would; offscreen this needs a wait.
void Activate(QWidget& window) {
    window.activateWindow();
    // Waits until Qt reports the window as active, and fails the test if that never happens.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

// What a press of F1 in window opened: the help's anchor, marked "(modal)" when the help came
// up modal; then the help is closed again so that the window goes on.
QString PressF1(MainWindow& f, QWidget& window) {
    Activate(window);
    // The key goes to the window handle, so it passes through shortcut handling as a real key
    // press would.
    QTest::keyClick(window.windowHandle(), Qt::Key_F1);
    HelpWindow* help = f.helpWindow();
    // When no help is visible the result reads "(no help)", so the list of topics shows the miss
    // instead of the test crashing.
    if (!help || !help->isVisible()) {
        return "(no help)";
    }
    const auto* browser = Part<QTextBrowser>(*help, "browser");
    // Every F1 topic is an anchor in the one main help file.
    EXPECT_EQ(browser->source().toLocalFile(), f.helpPath());
    const QString anchor = browser->source().fragment();
    EXPECT_TRUE(CursorAtAnchor(*browser, anchor)) << anchor.toStdString();
    const bool modal = help->windowModality() == Qt::ApplicationModal;
    // Closing the help lets the modal dialog go on, and the next F1 has to bring the help up
    // again.
    help->close();
    return anchor + (modal ? " (modal)" : "");
}

}  // namespace

// F1 opens the help at the topic of the window or dialog in use, modal over a modal dialog; a
// dialog's own help button opens the same topic.
TEST(HelpKey, OpensTheTopicOfTheWindowInUse) {
    struct Case {
        const char* what;
        // Opens the window: a dialog reaches the handler below, which presses F1 in it; in the
        // main window F1 is pressed here.
        std::function<QStringList(F1Window&)> open;
        QStringList topics;                      // what F1 opened in every window reached, in order
        const char* catalogueCommand = nullptr;  // opens a dialog of the catalogue window
    };
    // Only triggers the command; any F1 presses happen in the dialog handler when the dialog
    // appears, so this adds no topics itself.
    auto command = [](const char* name) {
        return [name](F1Window& w) {
            w.command(name)->trigger();
            return QStringList();
        };
    };
    // Runs the setup, then presses F1 in the main window and returns the single topic it opened.
    auto inMainWindow = [](std::function<void(F1Window&)> before) {
        return [before](F1Window& w) {
            before(w);
            return QStringList{PressF1(*w.form, *w.form)};
        };
    };
    // The catalogue cases expect two topics because the handler triggers a catalogue command,
    // whose nested dialog reaches the same handler and adds its own topic.
    const Case cases[] = {
        {"main window", inMainWindow([](F1Window&) {}), {"window"}},
        {"find panel",
         inMainWindow([](F1Window& w) { w.key(Qt::Key_K, Qt::ControlModifier); }),
         {"find"}},
        {"report view",
         inMainWindow([](F1Window& w) {
             w.form->showReport(w.fx.writeFile("r.rtf", "{\\rtf1\\ansi Report\\par}"), false);
         }),
         {"reportview"}},
        {"catalogue and its find dialog",
         command("loadList"),
         {"topic2 (modal)", "cataloguefind (modal)"},
         "findEntry"},
        {"report settings window", command("buildReport"), {"topic4 (modal)"}},
        {"search dialog", command("findCode"), {"search (modal)"}},
        {"context search window", command("contextSearch"), {"contextwindow (modal)"}},
        {"options dialog, both topics", command("options"), {"topic5 (modal)", "topic6 (modal)"}},
        {"comment dialog",
         [](F1Window& w) {
             // The save prompt is answered with this path, after which the comment dialog comes up
             // in the handler.
             w.prompts.saveNames = {w.fx.path("list.lst")};
             w.command("saveList")->trigger();
             return QStringList();
         },
         {"comment (modal)"}},
        {"copy dialog",
         [](F1Window& w) {
             // A list in the catalogue to copy, saved through the comment dialog's OK.
             w.prompts.saveNames = {w.fx.path("list.lst")};
             // The F1 handler is set aside while OK is pressed in the comment dialog, so the list
             // is really saved and the catalogue then has an entry to copy.
             auto pressing = w.prompts.dialogHandler;
             w.prompts.dialogHandler = [](QDialog& d) {
                 d.show();
                 QTest::mouseClick(Part<QPushButton>(d, "okButton"), Qt::LeftButton);
                 return d.result();
             };
             w.command("saveList")->trigger();
             // With the F1 handler back, loadList opens the catalogue, and copyEntry inside it
             // opens the copy dialog.
             w.prompts.dialogHandler = pressing;
             w.command("loadList")->trigger();
             return QStringList();
         },
         {"topic2 (modal)", "copymove (modal)"},
         "copyEntry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F1Window w;
        QStringList topics;
        // Every dialog is made modal and shown, and F1 is pressed in it; its help button, a second
        // tab and a nested catalogue command are tried where present, and the dialog is then
        // rejected.
        w.prompts.dialogHandler = [&](QDialog& dialog) {
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            topics << PressF1(*w.form, dialog);
            // A dialog's own help button must open the anchor that F1 opened; section drops the "
            // (modal)" mark before comparing.
            if (auto* button = dialog.findChild<QPushButton*>("helpButton")) {
                button->click();
                EXPECT_EQ(Part<QTextBrowser>(*w.form->helpWindow(), "browser")->source().fragment(),
                          topics.last().section(' ', 0, 0));
                w.form->helpWindow()->close();
            }
            // A dialog with a tab widget is switched to its third tab and F1 is pressed again,
            // which gives the options dialog its second topic.
            if (auto* tabs = dialog.findChild<QTabWidget*>("tabs")) {
                tabs->setCurrentIndex(2);
                topics << PressF1(*w.form, dialog);
            }
            // The nested dialog reaches this same handler while the catalogue is still open, so
            // its topic follows the catalogue's.
            if (qobject_cast<CatalogueWindow*>(&dialog) && c.catalogueCommand) {
                Command(dialog, c.catalogueCommand)->trigger();
            }
            dialog.hide();
            return int(QDialog::Rejected);
        };
        // Topics collected in the handler come first, then whatever open returns, which is only
        // the main window's single topic.
        topics << c.open(w);
        EXPECT_EQ(topics, c.topics);
    }
}

namespace {

// The keys the keys page names: every entry of its key column, "A, B" being two.
QSet<QString> KeysOnKeysPage() {
    QFile file(kHelpSource + "/index.html");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The keys page runs from the topic1 anchor up to the next h2 heading.
    const qsizetype from = html.indexOf("<a name=\"topic1\">");
    const QString page = html.mid(from, html.indexOf("<h2>", from) - from);
    // The lazy match with dot matching newlines takes each key cell on its own, even when it spans
    // lines.
    static const QRegularExpression cell(R"(<td class="key">(.*?)</td>)",
                                         QRegularExpression::DotMatchesEverythingOption);
    QSet<QString> keys;
    for (const QRegularExpressionMatch& m : cell.globalMatch(page)) {
        // simplified folds runs of whitespace, so a cell that reads "A, B" splits into two keys.
        for (const QString& key : m.captured(1).simplified().split(", ")) {
            keys.insert(key);
        }
    }
    return keys;
}

// Whether action belongs to the main window itself rather than to a dialog or the help.
bool OfMainWindow(const QAction* action, const QObject* form) {
    const QObject* o = action->parent();
    // The walk stops at the form; a dialog or help window along the way means the action is not
    // the main window's own.
    for (; o && o != form; o = o->parent()) {
        if (qobject_cast<const QDialog*>(o) || qobject_cast<const HelpWindow*>(o)) {
            return false;
        }
    }
    // The result is true only if the parent chain really reaches the form; a null parent or
    // another top window gives false.
    return o == form;
}

}  // namespace

// The keys page cannot fall behind the program: every shortcut of the main window's commands,
// as the menus show it, is on it, and so is F1.
TEST(HelpPages, TheKeysPageNamesEveryShortcutOfTheMainWindow) {
    F1Window w;
    Command(*w.form, "helpKeys")->trigger();  // the help window's own commands are not counted
    const QSet<QString> keys = KeysOnKeysPage();
    EXPECT_TRUE(keys.contains("F1"));
    int shortcuts = 0;
    for (const QAction* a : w.form->findChildren<QAction*>()) {
        if (!OfMainWindow(a, w.form.get())) {
            continue;
        }
        for (const QKeySequence& k : a->shortcuts()) {
            ++shortcuts;
            // PortableText gives the same spelling in every locale, such as Ctrl+K, which is the
            // form the page is expected to use.
            const QString key = k.toString(QKeySequence::PortableText);
            EXPECT_TRUE(keys.contains(key))
                << key.toStdString() << " of " << a->text().toStdString();
        }
    }
    // This makes sure the loop actually checked something, rather than passing with no actions
    // found.
    EXPECT_GT(shortcuts, 0);
}

TEST(AboutBox, LinksGoToTheOpenerAndOkCloses) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    MainWindow& f = w.start();
    QList<QUrl> opened;
    int shown = 0;
    w.prompts.dialogHandler = [&](QDialog& dialog) {
        // Any other dialog is rejected untouched.
        auto* about = dynamic_cast<AboutBox*>(&dialog);
        if (!about) {
            return int(QDialog::Rejected);
        }
        ++shown;
        // The opener is replaced so that the links are recorded instead of opened in a browser.
        about->urlOpener = [&opened](const QUrl& url) { opened << url; };
        about->show();
        EXPECT_EQ(about->windowTitle(), "О программе");
        EXPECT_GE(about->width(), 426);
        EXPECT_GE(about->height(), 353);
        EXPECT_FALSE(Part<QLabel>(*about, "picture")->pixmap().isNull());
        // Each link label hands its URL to the opener, so the expected list is in the order of
        // these clicks.
        QTest::mouseClick(Part<QLabel>(*about, "webLink"), Qt::LeftButton);
        QTest::mouseClick(Part<QLabel>(*about, "mailLink"), Qt::LeftButton);
        QTest::mouseClick(Part<QPushButton>(*about, "okButton"), Qt::LeftButton);
        EXPECT_FALSE(about->isVisible());
        return about->result();
    };
    Command(f, "about")->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(opened,
              QList<QUrl>({QUrl("https://morvel.example.org"), QUrl("mailto:morvel@example.org")}));
}

TEST(SplashScreen, ClosesAndDestroysItselfOnItsTimer) {
    // QPointer turns null when the splash is destroyed, which lets the test see it delete itself.
    QPointer<SplashScreen> splash = ShowSplash();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_GE(splash->width(), 648);
    EXPECT_GE(splash->height(), 445);
    EXPECT_FALSE(Part<QLabel>(*splash, "picture")->pixmap().isNull());
    EXPECT_TRUE(Part<QTimer>(*splash, "timer")->isActive());
    EXPECT_EQ(Part<QTimer>(*splash, "timer")->interval(), 4000);
    Part<QTimer>(*splash, "timer")->setInterval(0);  // the tick now, rather than in four seconds
    // The macro keeps running the event loop until the timer's tick has destroyed the splash.
    QTRY_VERIFY(splash.isNull());
}

TEST(Toolbar, EveryButtonHasItsOwnPictureWithoutAnIconTheme) {
    const QString theme = QIcon::themeName();
    const QStringList paths = QIcon::themeSearchPaths();
    // Clearing the search paths and the theme name leaves no system theme to take icons from while
    // the window is built.
    QIcon::setThemeSearchPaths({});  // a bare machine
    QIcon::setThemeName({});
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    MainWindow& f = w.start();
    // The theme is restored right after start, so the icons checked below were created with no
    // theme at all.
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);

    const QList<QAction*> buttons = Part<QToolBar>(f, "toolBar")->actions();
    QSet<QByteArray> pictures;
    int count = 0;
    for (QAction* a : buttons) {
        // Separators and widget actions are skipped, so only real buttons are counted.
        if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) {
            continue;  // the find panel's field is no button
        }
        SCOPED_TRACE(a->toolTip().toStdString());
        ++count;
        ASSERT_FALSE(a->icon().isNull());
        const QImage image = a->icon().pixmap(24, 24).toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A pixel counts as drawn when its alpha is above 128; needing more than 20 of
                // them rules out a blank or almost empty icon.
                opaque += qAlpha(image.pixel(x, y)) > 128;
            }
        }
        EXPECT_GT(opaque, 20);
        // The raw bytes of each rendered image go into a set; a set as large as the count means no
        // two buttons share the same picture.
        pictures.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    // The toolbar must have exactly 20 buttons.
    EXPECT_EQ(count, 20);
    EXPECT_EQ(pictures.size(), count);
}
