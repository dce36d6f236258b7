#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWidgetAction>

#include "aboutbox.h"
#include "cataloguewindow.h"
#include "classifiers.h"
#include "helpwindow.h"
#include "registry.h"
#include "splashscreen.h"
#include "window.h"

namespace {

// A page long enough to scroll, with a heading at each topic anchor.
QByteArray helpPage(const QString& title, const QString& linkTo = {}) {
    QString html = "<html><body><h1>" + title + "</h1>";
    if (!linkTo.isEmpty()) {
        html += "<p><a href=\"" + linkTo + "\">Ссылка дальше</a></p>";
    }
    for (int topic = 0; topic <= 3; ++topic) {
        if (topic > 0) {
            html += QString("<h2><a name=\"topic%1\"></a>Раздел %1</h2>").arg(topic);
        }
        for (int i = 0; i < 60; ++i) {
            html += QString("<p>Строка %1.%2 пшеница</p>").arg(topic).arg(i);
        }
    }
    return (html + "</body></html>").toUtf8();
}

struct HelpFixture : ::testing::Test {
    Fixture fx;
    HelpWindow help;
    QString index = fx.writeFile("index.html", helpPage("Содержание", "second.html"));
    QString second = fx.writeFile("second.html", helpPage("Вторая страница", "absent.html"));

    QString pageTitle() const {
        return Part<QTextBrowser>(help, "browser")->document()->begin().text();
    }
    QString cursorBlock() const {
        return Part<QTextBrowser>(help, "browser")->textCursor().block().text();
    }
    QString topVisibleBlock() const {
        return Part<QTextBrowser>(help, "browser")->cursorForPosition(QPoint(4, 4)).block().text();
    }
    void clickLink() {
        QTextCursor c = Part<QTextBrowser>(help, "browser")->document()->find("Ссылка дальше");
        ASSERT_FALSE(c.isNull());
        c.setPosition(c.selectionStart() + 2);
        const QPoint at = Part<QTextBrowser>(help, "browser")->cursorRect(c).center();
        QTest::mouseClick(Part<QTextBrowser>(help, "browser")->viewport(), Qt::LeftButton, {}, at);
    }
};

}  // namespace

TEST_F(HelpFixture, OpensThePageAtTheTopicWithTheCursorThere) {
    for (int topic : {2, 1, 3, 0}) {
        SCOPED_TRACE(topic);
        help.showTopic(index, topic);
        EXPECT_EQ(Part<QTextBrowser>(help, "browser")->source().toLocalFile(), index);
        EXPECT_EQ(pageTitle(), "Содержание");
        if (topic == 0) {
            EXPECT_EQ(Part<QTextBrowser>(help, "browser")->verticalScrollBar()->value(), 0);
            EXPECT_EQ(Part<QTextBrowser>(help, "browser")->textCursor().position(), 0);
        } else {
            const QString heading = QString("Раздел %1").arg(topic);
            EXPECT_EQ(cursorBlock(), heading);
            EXPECT_EQ(topVisibleBlock(), heading);
        }
    }
}

TEST_F(HelpFixture, FollowsLinksAndGoesBackAndForward) {
    help.showTopic(index, 0);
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
    help.showTopic(index, 3);
    Part<QLineEdit>(help, "findField")->setText("ПШЕНИЦА");
    EXPECT_TRUE(help.findNext());
    EXPECT_EQ(cursorBlock(), "Строка 3.0 пшеница");
    EXPECT_EQ(Part<QTextBrowser>(help, "browser")->textCursor().selectedText(), "пшеница");
    // Enter in the field and F3 both go on; past the end the search starts from the top.
    Part<QTextBrowser>(help, "browser")->moveCursor(QTextCursor::End);
    QTest::keyClick(Part<QLineEdit>(help, "findField"), Qt::Key_Return);
    EXPECT_EQ(cursorBlock(), "Строка 0.0 пшеница");
    help.show();
    help.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    QTest::keyClick(help.windowHandle(), Qt::Key_F3);
    EXPECT_EQ(cursorBlock(), "Строка 0.1 пшеница");
    EXPECT_TRUE(Part<QLabel>(help, "findStatus")->text().isEmpty());

    Part<QLineEdit>(help, "findField")->setText("рожь");
    EXPECT_FALSE(help.findNext());
    EXPECT_EQ(Part<QLabel>(help, "findStatus")->text().trimmed(), "Не найдено");

    QTest::keyClick(help.windowHandle(), Qt::Key_Escape);  // closes it without a title bar
    EXPECT_FALSE(help.isVisible());
}

TEST_F(HelpFixture, AMissingFileOrPageSaysSoInTheWindow) {
    const QString missing = fx.path("nowhere/help.html");
    help.showTopic(missing, 1);
    EXPECT_TRUE(
        Part<QTextBrowser>(help, "browser")->toPlainText().contains("Файл справки не найден"));
    EXPECT_TRUE(Part<QTextBrowser>(help, "browser")->toPlainText().contains(missing));
    help.showTopic({}, 1);
    EXPECT_TRUE(
        Part<QTextBrowser>(help, "browser")->toPlainText().contains("Файл справки не указан"));
    help.showTopic(second, 0);
    help.showTopic({}, 1);
    help.showTopic(second, 0);  // the page comes back after a message
    EXPECT_EQ(pageTitle(), "Вторая страница");
    clickLink();  // a link to a page that is not there
    EXPECT_TRUE(
        Part<QTextBrowser>(help, "browser")->toPlainText().contains(fx.path("absent.html")));
}

TEST(HelpCommands, OpenTheirFileAndTopic) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    Registry(w.fx.path("registry.ini"))
        .writeString(Registry::classifierKey("OKVED"), "Help", w.fx.path("help/okved.html"));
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
        if (c.command == Command(f, "helpDocumentation")) {
            // The installed edition and its levels, right below the topic's heading.
            EXPECT_EQ(Part<QTextBrowser>(*help, "browser")->textCursor().block().next().text(),
                      "Установлено: ОКВЭД — " + Classifier(OKVED).fullName);
            EXPECT_TRUE(Part<QTextBrowser>(*help, "browser")->toPlainText().contains("Подкласс"));
        }
    }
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
    Qt::WindowModality overDialog = Qt::NonModal;
    w.prompts.dialogHandler = [&](QDialog& dialog) {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        auto* catalogue = qobject_cast<CatalogueWindow*>(&dialog);
        EXPECT_NE(catalogue, nullptr);
        if (catalogue) {
            EXPECT_TRUE(Command(*catalogue, "help")->isEnabled());
            Command(*catalogue, "help")->trigger();
        }
        overDialog = f.helpWindow() ? f.helpWindow()->windowModality() : Qt::NonModal;
        dialog.hide();
        return int(QDialog::Rejected);
    };
    Command(f, "reportCatalogue")->trigger();
    ASSERT_NE(f.helpWindow(), nullptr);
    EXPECT_EQ(overDialog, Qt::ApplicationModal);
    EXPECT_EQ(Part<QTextBrowser>(*f.helpWindow(), "browser")->textCursor().block().text(),
              "Раздел 2");
    Command(f, "helpKeys")->trigger();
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
    EXPECT_TRUE(w.fx.readErrorLog().isEmpty());
}

TEST(AboutBox, LinksGoToTheOpenerAndOkCloses) {
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    MainWindow& f = w.start();
    QList<QUrl> opened;
    int shown = 0;
    w.prompts.dialogHandler = [&](QDialog& dialog) {
        auto* about = dynamic_cast<AboutBox*>(&dialog);
        if (!about) {
            return int(QDialog::Rejected);
        }
        ++shown;
        about->urlOpener = [&opened](const QUrl& url) { opened << url; };
        about->show();
        EXPECT_EQ(about->windowTitle(), "О программе");
        EXPECT_GE(about->width(), 426);
        EXPECT_GE(about->height(), 353);
        EXPECT_FALSE(Part<QLabel>(*about, "picture")->pixmap().isNull());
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
    QPointer<SplashScreen> splash = ShowSplash();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_GE(splash->width(), 648);
    EXPECT_GE(splash->height(), 445);
    EXPECT_FALSE(Part<QLabel>(*splash, "picture")->pixmap().isNull());
    EXPECT_TRUE(Part<QTimer>(*splash, "timer")->isActive());
    EXPECT_EQ(Part<QTimer>(*splash, "timer")->interval(), 4000);
    Part<QTimer>(*splash, "timer")->setInterval(0);  // the tick now, rather than in four seconds
    QTRY_VERIFY(splash.isNull());
}

TEST(Toolbar, EveryButtonHasItsOwnPictureWithoutAnIconTheme) {
    const QString theme = QIcon::themeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({});  // a bare machine
    QIcon::setThemeName({});
    Window w;
    w.fx.import("OKVED", kSmallOkved);
    MainWindow& f = w.start();
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);

    const QList<QAction*> buttons = Part<QToolBar>(f, "toolBar")->actions();
    QSet<QByteArray> pictures;
    int count = 0;
    for (QAction* a : buttons) {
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
                opaque += qAlpha(image.pixel(x, y)) > 128;
            }
        }
        EXPECT_GT(opaque, 20);
        pictures.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(count, 20);
    EXPECT_EQ(pictures.size(), count);
}
