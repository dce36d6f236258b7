// The report view of the main window: entering it from the catalogue of reports, leaving it,
// "Сохранить", the word processor, printing and copying the names panel.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPageRanges>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>
#include <optional>

#include "catalogue.h"
#include "cataloguewindow.h"
#include "classifiers.h"
#include "commentdialog.h"
#include "database.h"
#include "namespanel.h"
#include "printing.h"
#include "reportview.h"
#include "rtfwriter.h"
#include "scratchmount.h"
#include "textviewer.h"
#include "window.h"
#include "wordwindow.h"

namespace {

// Records the save requests as well.
struct RecordingPrompts : ScriptedPrompts {
    std::vector<SaveFileRequest> requests;
    QString saveFileName(const SaveFileRequest& request) override {
        requests.push_back(request);
        return ScriptedPrompts::saveFileName(request);
    }
};

struct ReportWindow {
    RecordingPrompts prompts;  // outlives the window
    Window w;
    QString report;           // Rep/Итоги.rtf, registered as a report of OKVED
    QStringList opened;       // files handed to the word processor
    bool editorFound = true;  // whether the desktop has a word processor
    MainWindow* form = nullptr;

    ReportWindow() {
        w.fx.import("OKVED", kSmallOkved);
        QDir(w.fx.home()).mkpath("Rep");
        report = w.fx.writeFile(
            "Rep/Итоги.rtf",
            WriteRtfTable("Итоги", {"Код", "Наименование"},
                          {{"A", "СЕЛЬСКОЕ ХОЗЯЙСТВО"}, {"B", "РЫБОЛОВСТВО"}}, {60, 300}));
        Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadWrite);
        const FileNameParts parts = SplitFileName(report);
        RegisterEntry(cat,
                      {"OKVED", parts.name, parts.ext, parts.path, "", 2, 0, "Report", {}, {}});

        StartupOptions o;
        o.configDir = w.fx.home();
        o.errorLogFile = w.fx.errorLog();
        o.prompts = &prompts;
        w.form = std::make_unique<MainWindow>(o);
        form = &w.show();
        form->openDocument = [this](const QString& file) {
            opened << file;
            return editorFound;
        };
    }

    // Opens the report from the catalogue of reports: by double click (open) or "Просмотреть".
    // The catalogue window must close.
    void openReport(bool byDoubleClick) {
        prompts.dialogHandler = [byDoubleClick](QDialog& d) {
            auto& c = dynamic_cast<CatalogueWindow&>(d);
            c.show();
            Part<QTableView>(c, "grid")->setCurrentIndex(
                Part<QTableView>(c, "grid")->model()->index(0, 0));
            byDoubleClick ? c.openEntry() : c.viewCodes();
            EXPECT_TRUE(c.isHidden());
            return c.result();
        };
        Command(*form, "reportCatalogue")->trigger();
        prompts.dialogHandler = {};
    }

    // Entries of the catalogue as "name|path|ext|type|codes".
    QStringList entries() const {
        Database cat(w.fx.path("Catalog.db"), Database::Mode::ReadOnly);
        QStringList out;
        for (const CatalogueEntry& e : ListEntries(cat, "OKVED", false)) {
            out << e.name + "|" + e.path + "|" + e.ext + "|" + e.type + "|" +
                       QString::number(e.codeNum);
        }
        return out;
    }

    // Answers the comment dialog with a comment; true when it was shown.
    void answerComment(const QString& comment, bool* shown) {
        prompts.dialogHandler = [comment, shown](QDialog& d) {
            auto& dialog = dynamic_cast<CommentDialog&>(d);
            dialog.show();
            Part<QLineEdit>(dialog, "commentEdit")->setText(comment);
            Part<QPushButton>(dialog, "okButton")->click();
            *shown = true;
            return dialog.result();
        };
    }
};

QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PDF file as poppler reads it back: its words with their pages and box heights, in points.
struct Printed {
    struct Word {
        int page;  // from 1
        QString text;
        QRectF box;
    };
    int pages = 0;
    QSizeF paper;  // of the last page
    std::vector<Word> words;

    QString pageText(int page) const {
        QStringList out;
        for (const Word& w : words) {
            if (w.page == page) {
                out << w.text;
            }
        }
        return out.join(' ');
    }
    int count(const QString& text) const {
        return int(std::count_if(words.begin(), words.end(),
                                 [&](const Word& w) { return w.text == text; }));
    }
};

Printed readPdf(const QString& file) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-bbox", file, "-"});
    Printed out;
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext cannot read " << file.toStdString();
        return out;
    }
    static const QRegularExpression item(
        R"re(<page width="([^"]*)" height="([^"]*)">|)re"
        R"re(<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">([^<]*)</word>)re");
    const QString xhtml = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QRegularExpressionMatch& m : item.globalMatch(xhtml)) {
        if (m.captured(0).startsWith("<page ")) {
            ++out.pages;
            out.paper = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        QString text = m.captured(7);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
        text.replace("&apos;", "'").replace("&amp;", "&");
        out.words.push_back({out.pages, text,
                             QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                    QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
    return out;
}

// Poppler makes a word's box as high as the font's ascent and descent, which the PDF records
// for the font: their sum per point of the font's size.
double boxPerPoint(QFont font) {
    font.setPixelSize(1000);
    const QFontMetricsF m(font);
    return (m.ascent() + m.descent()) / 1000;
}

// Every page says which it is and of how many, under the title, and keeps within the
// margins (in points).
void expectNumberedPages(const Printed& printed, const QString& title, QMarginsF margins) {
    margins -= QMarginsF(0.5, 0.5, 0.5, 0.5);
    const QRectF body = QRectF(QPointF(0, 0), printed.paper) - margins;
    for (const Printed::Word& w : printed.words) {
        EXPECT_TRUE(body.contains(w.box)) << w.page << ": " << w.text.toStdString();
    }
    for (int page = 1; page <= printed.pages; ++page) {
        const QString text = printed.pageText(page);
        EXPECT_TRUE(text.contains(title)) << page << ": " << text.left(200).toStdString();
        EXPECT_TRUE(text.contains(QString("Страница %1 из %2").arg(page).arg(printed.pages)))
            << page << ": " << text.left(200).toStdString();
    }
}

// Margins of 2 cm, in points.
const QMarginsF kTwoCentimetres(56.7, 56.7, 56.7, 56.7);

// The printed size of each word in texts, in points, as poppler's boxes tell for font.
void expectPrintedSize(const Printed& printed, const QStringList& texts, const QFont& font,
                       double points) {
    const double perPoint = boxPerPoint(font);
    for (const Printed::Word& w : printed.words) {
        if (texts.contains(w.text)) {
            EXPECT_NEAR(w.box.height() / perPoint, points, points * 0.15) << w.text.toStdString();
        }
    }
}

QTextTable* firstTable(QTextDocument* doc) {
    for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
}

}  // namespace

TEST(WordWindow, TitlesOfAReport) {
    EXPECT_EQ(WordWindowTitles("/home/u/Rep/Итоги.rtf"),
              QStringList({"Итоги - Microsoft Word", "Microsoft Word - Итоги",
                           "Итоги.rtf - LibreOffice Writer"}));
}

TEST(ReportView, ShowsTheReportInPlaceOfThePanels) {
    ReportWindow r;
    MainWindow& f = *r.form;
    EXPECT_FALSE(f.reportViewShown());
    EXPECT_FALSE(Command(f, "reportReturn")->isVisible());
    r.openReport(true);
    ASSERT_TRUE(f.reportViewShown());
    EXPECT_EQ(f.reportFileName(), r.report);
    for (QWidget* hidden : {static_cast<QWidget*>(Part<QToolBar>(f, "toolBar")),
                            static_cast<QWidget*>(f.statusBar()), Part<QWidget>(f, "listPanel"),
                            static_cast<QWidget*>(Part<QSplitter>(f, "rightSplitter"))}) {
        EXPECT_FALSE(hidden->isVisible()) << hidden->metaObject()->className();
    }
    EXPECT_TRUE(Part<ReportView>(f, "reportView")->isVisible());
    for (QMenu* m :
         {Part<QMenu>(f, "runMenu"), Part<QMenu>(f, "listMenu"), Part<QMenu>(f, "viewMenu")}) {
        EXPECT_FALSE(m->menuAction()->isVisible()) << m->title().toStdString();
    }
    for (QAction* a :
         {Part<QMenu>(f, "reportMenu")->menuAction(), Part<QMenu>(f, "helpMenu")->menuAction(),
          Command(f, "reportReturn"), Command(f, "reportToWord"), Command(f, "reportSave"),
          Command(f, "reportCatalogue")}) {
        EXPECT_TRUE(a->isVisible() && a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_EQ(Command(f, "reportToWord")->text(), "Открыть в редакторе");

    // The report written by the program comes back with its table.
    QTextTable* table = firstTable(Part<ReportView>(f, "reportView")->document());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->cellAt(2, 1).firstCursorPosition().block().text(), "РЫБОЛОВСТВО");

    Command(f, "reportReturn")->trigger();
    EXPECT_FALSE(f.reportViewShown());
    EXPECT_FALSE(Part<ReportView>(f, "reportView")->isVisible());
    for (QWidget* shown : {static_cast<QWidget*>(Part<QToolBar>(f, "toolBar")),
                           static_cast<QWidget*>(f.statusBar()), Part<QWidget>(f, "listPanel"),
                           static_cast<QWidget*>(Part<QSplitter>(f, "rightSplitter"))}) {
        EXPECT_TRUE(shown->isVisible()) << shown->metaObject()->className();
    }
    for (QMenu* m :
         {Part<QMenu>(f, "runMenu"), Part<QMenu>(f, "listMenu"), Part<QMenu>(f, "viewMenu")}) {
        EXPECT_TRUE(m->menuAction()->isVisible()) << m->title().toStdString();
    }
    EXPECT_FALSE(Command(f, "reportSave")->isVisible());
    EXPECT_EQ(r.prompts.unexpected, 0);
}

TEST(ReportView, OnlyTheRightButtonLeaves) {
    ReportWindow r;
    r.openReport(true);
    // Through the window, as a user's clicks come.
    QCoreApplication::processEvents();  // lays the view out
    QWindow* window = r.form->windowHandle();
    const QPoint at =
        Part<ReportView>(*r.form, "reportView")->viewport()->mapTo(r.form, QPoint(20, 20));
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    EXPECT_TRUE(r.form->reportViewShown());
    QTest::mouseClick(window, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_FALSE(r.form->reportViewShown());
    EXPECT_TRUE(Part<QWidget>(*r.form, "listPanel")->isVisible());
}

TEST(ReportView, TextViewersStepAsideAndComeBack) {
    struct Case {
        bool byDoubleClick;
        std::array<bool, 4> duringReport;  // viewers 0..3 while the report is shown
    };
    const Case cases[] = {{true, {false, false, false, true}}, {false, {true, false, false, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byDoubleClick);
        ReportWindow r;
        MainWindow& f = *r.form;
        for (size_t i : {0, 2, 3}) {
            Viewer(f, int(i))->setContent("v", "text");
            f.openTextViewer(int(i));
        }
        Viewer(f, int(2))->close();  // the user closes it: it stays closed
        r.openReport(c.byDoubleClick);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Viewer(f, int(i))->isVisible(), c.duringReport[i]) << i;
        }
        Command(f, "reportReturn")->trigger();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Viewer(f, int(i))->isVisible(), i == 0 || i == 3) << i;
        }
        for (TextViewer* v : Viewers(f)) {
            v->hide();
        }
    }
}

TEST(ReportView, DamagedDocumentSaysSo) {
    ReportWindow r;
    const QString cases[] = {r.w.fx.writeFile("Rep/bad.rtf", "PK\x03\x04 not a document"),
                             r.w.fx.writeFile("Rep/empty.rtf", ""), r.w.fx.path("Rep/missing.rtf")};
    for (const QString& file : cases) {
        r.form->showReport(file, false);
        EXPECT_TRUE(r.form->reportViewShown());
        EXPECT_TRUE(Part<ReportView>(*r.form, "reportView")
                        ->toPlainText()
                        .startsWith("Документ отчета " + file + " показать нельзя:\n"))
            << Part<ReportView>(*r.form, "reportView")->toPlainText().toStdString();
    }
}

TEST(ReportView, SaveCopiesRegistersAndOpensTheCopy) {
    ReportWindow r;
    r.openReport(true);
    r.form->setReportRowCount(7);  // a report of 7 rows was built before
    QDir(r.w.fx.home()).mkpath("Мои");
    const QString copy = r.w.fx.path("Мои/Новый.rtf");
    r.prompts.saveNames.push_back(copy);
    bool commented = false;
    r.answerComment("копия", &commented);
    Command(*r.form, "reportSave")->trigger();

    ASSERT_EQ(r.prompts.requests.size(), 1u);
    const Prompts::SaveFileRequest& q = r.prompts.requests[0];
    EXPECT_EQ(q.title, "Запись списка на диск");
    EXPECT_EQ(q.defaultSuffix, "rtf");
    EXPECT_EQ(q.filter, "*.rtf");
    EXPECT_EQ(q.directory, r.report);  // the current name is proposed
    EXPECT_TRUE(commented);
    EXPECT_EQ(contents(copy), contents(r.report));
    EXPECT_EQ(r.entries(), QStringList({"Итоги|" + r.w.fx.path("Rep") + "|rtf|Report|2",
                                        "Новый|" + r.w.fx.path("Мои") + "|rtf|Report|7"}));
    EXPECT_TRUE(r.form->reportViewShown());
    Command(*r.form, "reportToWord")->trigger();
    EXPECT_EQ(r.opened, QStringList{copy});
    EXPECT_TRUE(r.prompts.errors.isEmpty());

    // Without a word processor the command says so instead of doing nothing.
    r.editorFound = false;
    Command(*r.form, "reportToWord")->trigger();
    ASSERT_EQ(r.prompts.errors.size(), 1);
    EXPECT_EQ(r.prompts.errors[0], "Невозможно открыть документ в редакторе\nДокумент: " + copy);
}

TEST(ReportView, SaveOntoItsOwnNameKeepsTheFileAndOneEntry) {
    ReportWindow r;
    r.openReport(true);
    const QByteArray before = contents(r.report);
    r.prompts.saveNames.push_back(r.report);
    bool commented = false;
    r.answerComment("снова", &commented);
    Command(*r.form, "reportSave")->trigger();
    EXPECT_TRUE(commented);
    EXPECT_EQ(contents(r.report), before);
    EXPECT_EQ(r.entries().size(), 1);
    EXPECT_TRUE(r.prompts.errors.isEmpty());
}

TEST(ReportView, FailedCopyIsSaidAndLeavesNothing) {
    ScratchMount full("size=64k");
    ReportWindow r;
    r.openReport(true);
    QStringList targets = {r.w.fx.path("нет/Новый.rtf")};
    if (full.mounted()) {
        full.fill();
        targets << full.filePath("Новый.rtf");
    }
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        r.prompts.errors.clear();
        r.prompts.saveNames.push_back(target);
        bool commented = false;
        r.answerComment("x", &commented);
        Command(*r.form, "reportSave")->trigger();
        ASSERT_EQ(r.prompts.errors.size(), 1);
        EXPECT_TRUE(r.prompts.errors[0].startsWith("Отчет записать не удалось:\n"));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(commented);
        EXPECT_EQ(r.form->reportFileName(), r.report);
        EXPECT_EQ(r.entries().size(), 1);
    }
    if (full.mounted()) {
        EXPECT_EQ(QDir(full.path()).entryList(QDir::Files), QStringList{"filler"});
    }
}

// The names panel and the report on view go through the print dialog to a printer or a PDF
// file; a cancelled print is no failure, a printer that fails is said so.
TEST(ReportView, PrintsTheNamesPanelAndTheReport) {
    ReportWindow r;
    ASSERT_FALSE(Part<NamesPanel>(*r.form, "namesPanel")->toPlainText().isEmpty());
    struct Case {
        QString output;  // empty: cancelled
        bool fails;
    };
    const Case cases[] = {{r.w.fx.path("names.pdf"), false},
                          {r.w.fx.path("нет/names.pdf"), true},
                          {QString(), false}};
    for (const Case& c : cases) {
        r.prompts.errors.clear();
        r.prompts.printFile = c.output;
        Command(*r.form, "printNames")->trigger();
        EXPECT_EQ(r.prompts.errors, c.fails ? QStringList{"Ошибка принтера"} : QStringList());
        EXPECT_EQ(contents(c.output).startsWith("%PDF"), !c.fails && !c.output.isEmpty());
    }
    r.openReport(false);
    ASSERT_TRUE(Command(*r.form, "reportPrint")->isVisible());
    r.prompts.printFile = r.w.fx.path("report.pdf");
    Command(*r.form, "reportPrint")->trigger();
    EXPECT_TRUE(r.prompts.errors.isEmpty());
    EXPECT_TRUE(contents(r.prompts.printFile).startsWith("%PDF"));
}

// The names panel prints every entry of the list, however few the pane shows, in the pane's
// font at the size it has on screen, on numbered pages under the classifier's title; only the
// chosen entries when some are chosen.
TEST(ReportView, PrintsEveryEntryOfTheNamesReadably) {
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    QStringList codes;
    QStringList entries;  // as poppler reads them: the bullet, the code, the name
    for (int i = 1; i <= 60; ++i) {
        codes << QString("K%1").arg(i, 3, 10, QChar('0'));
        const QString name = "Код номер " + QString::number(i);
        csv += (codes.back() + "," + name + ",,1\r\n").toUtf8();
        entries << "• " + codes.back() + " " + name + " ";
    }
    Window w;
    w.fx.import("OKVED", csv);
    w.start();
    MainWindow& f = w.show();
    NamesPanel& panel = *Part<NamesPanel>(f, "namesPanel");
    ASSERT_LT(panel.entryCount(), codes.size());
    const QString title = Classifier(OKVED).title;
    const struct {
        const char* name;
        std::optional<QFont> chosen;  // through the font command
    } fonts[] = {{"pane's own font, sized in pixels", std::nullopt},
                 {"a chosen font in points", QFont("DejaVu Serif", 14)}};
    for (const auto& [name, chosen] : fonts) {
        SCOPED_TRACE(name);
        if (chosen) {
            w.prompts.fonts.push_back(*chosen);
            Command(f, "font")->trigger();
        }
        const QFont font = panel.font();
        const double points = font.pixelSize() > 0 ? font.pixelSize() * 72.0 / panel.logicalDpiY()
                                                   : font.pointSizeF();
        w.prompts.printFile = w.fx.path(QString("names%1.pdf").arg(chosen ? 2 : 1));
        Command(f, "printNames")->trigger();
        EXPECT_TRUE(w.prompts.errors.isEmpty());
        const Printed printed = readPdf(w.prompts.printFile);
        EXPECT_GT(printed.pages, 1);
        expectNumberedPages(printed, title, kTwoCentimetres);
        for (const QString& code : codes) {
            EXPECT_EQ(printed.count(code), 1) << code.toStdString();
        }
        // No page ends between a code and its name.
        QString pages;
        for (int page = 1; page <= printed.pages; ++page) {
            pages += printed.pageText(page) + '\n';
        }
        for (const QString& entry : entries) {
            EXPECT_TRUE(pages.contains(entry)) << entry.toStdString();
        }
        expectPrintedSize(printed, codes, font, points);
    }

    // Entries 2 to 4 of the pane chosen with the mouse, Shift extending.
    const int entry = 2 * panel.fontMetrics().height();
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, QPoint(20, 4 + entry + entry / 4));
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(20, 4 + 3 * entry + entry / 4));
    w.prompts.printFile = w.fx.path("chosen.pdf");
    Command(f, "printNames")->trigger();
    const Printed printed = readPdf(w.prompts.printFile);
    EXPECT_EQ(printed.pages, 1);
    expectNumberedPages(printed, title, kTwoCentimetres);
    const int top = panel.topRow();
    for (int row = 0; row < codes.size(); ++row) {
        EXPECT_EQ(printed.count(codes[row]), row >= top + 1 && row <= top + 3 ? 1 : 0)
            << codes[row].toStdString();
    }
}

// A report of several pages prints each row once on numbered pages under its name, on the
// paper and within the margins it was made for, at the sizes of the document; a table wider
// than the paper is made smaller to fit it.
TEST(ReportView, PrintsTheReportOnNumberedPages) {
    std::vector<QStringList> rows;
    QStringList codes;
    for (int i = 1; i <= 150; ++i) {
        codes << QString("R%1").arg(i, 3, 10, QChar('0'));
        rows.push_back({codes.back(), "Строка отчета " + QString::number(i)});
    }
    RtfPage turned;  // A4 on its side
    turned.landscape = true;
    turned.marginLeft = 1700;
    turned.marginRight = 600;
    turned.marginTop = 900;
    turned.marginBottom = 1300;
    const struct {
        const char* name;
        RtfPage page;
        QList<int> widths;  // of the columns, in pixels
        bool sized;         // printed at the document's sizes
    } cases[] = {{"the paper of the document", turned, {60, 300}, true},
                 {"a table wider than the paper", RtfPage(), {900, 200}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWindow r;
        r.w.fx.writeFile("Rep/Итоги.rtf", WriteRtfTable("Итоги", {"Код", "Наименование"}, rows,
                                                        c.widths, RtfWidthUnit::Pixels, c.page));
        r.openReport(false);
        QTextDocument* shown = Part<ReportView>(*r.form, "reportView")->document();
        const QTextCursor at = shown->find(codes[0]);
        ASSERT_FALSE(at.isNull());
        const QFont font = at.charFormat().font();
        r.prompts.printFile = r.w.fx.path("report.pdf");
        Command(*r.form, "reportPrint")->trigger();
        EXPECT_TRUE(r.prompts.errors.isEmpty());
        const Printed printed = readPdf(r.prompts.printFile);
        EXPECT_GT(printed.pages, 1);
        EXPECT_EQ(printed.paper.width() > printed.paper.height(), c.page.landscape);
        expectNumberedPages(printed, "Итоги.rtf",
                            QMarginsF(c.page.marginLeft, c.page.marginTop, c.page.marginRight,
                                      c.page.marginBottom) /
                                20);
        for (const QString& code : codes) {
            EXPECT_EQ(printed.count(code), 1) << code.toStdString();
        }
        EXPECT_EQ(printed.count("отчета"), codes.size());  // the last column too
        if (c.sized) {
            expectPrintedSize(printed, codes, font, font.pointSizeF());
        }
        EXPECT_EQ(shown, Part<ReportView>(*r.form, "reportView")->document());  // still on view
    }
}

// Pages chosen in the print dialog are the only ones printed, numbered as in the whole.
TEST(Printing, OnlyThePagesAsked) {
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (int line = 1; line <= 400; ++line) {
        cursor.insertText(QString("Строка%1").arg(line));
        cursor.insertBlock();
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("pages.pdf"));
    printer.setPageRanges(QPageRanges::fromString("2,4"));
    const int pages = PaintPages(doc, printer, "Строки");
    ASSERT_GE(pages, 4);
    const Printed printed = readPdf(printer.outputFileName());
    ASSERT_EQ(printed.pages, 2);
    for (int page : {1, 2}) {
        EXPECT_TRUE(
            printed.pageText(page).contains(QString("Страница %1 из %2").arg(2 * page).arg(pages)));
    }
    EXPECT_EQ(printed.count("Строка1"), 0);
}

TEST(ReportView, CopiesTheNamesToTheClipboard) {
    ReportWindow r;
    QGuiApplication::clipboard()->setText("old");
    Command(*r.form, "copyNames")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              Part<NamesPanel>(*r.form, "namesPanel")->toPlainText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("СЕЛЬСКОЕ ХОЗЯЙСТВО"));
}

TEST(ReportView, NewReportLeavesTheViewFirst) {
    ReportWindow r;
    r.openReport(true);
    bool viewShownAtSettings = true;
    r.prompts.dialogHandler = [&](QDialog&) {
        viewShownAtSettings = r.form->reportViewShown();
        return int(QDialog::Rejected);
    };
    Command(*r.form, "buildReport")->trigger();
    EXPECT_FALSE(viewShownAtSettings);
    EXPECT_TRUE(Part<QWidget>(*r.form, "listPanel")->isVisible());
}

namespace {

// The rows of the tables of a document, by their first cell.
QStringList firstCells(QTextDocument* doc) {
    QStringList out;
    for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            for (int r = 0; r < table->rows(); ++r) {
                QTextCursor c = table->cellAt(r, 0).firstCursorPosition();
                c.setPosition(table->cellAt(r, 0).lastCursorPosition().position(),
                              QTextCursor::KeepAnchor);
                out << c.selectedText();
            }
        }
    }
    return out;
}

}  // namespace

// A large report shows its beginning at once and is read whole while the window goes on; Esc
// stops the reading and shows what was read, saying so.
TEST(ReportView, ALargeReportShowsAtOnceAndReadsOnOrStops) {
    QTemporaryDir dir;
    std::vector<QStringList> rows;
    for (int n = 0; n < 6000; ++n) {
        rows.push_back(
            {QString::number(n), QString("Наименование группировки номер %1 ").repeated(4)});
    }
    const QString file = dir.filePath("big.rtf");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(WriteRtfTable("Отчет", {"Код", "Имя"}, rows, {60, 400}));
    }
    ASSERT_GT(QFileInfo(file).size(), 2 << 20);
    QStringList all{"Код"};
    for (int n = 0; n < 6000; ++n) {
        all << QString::number(n);
    }

    ReportView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(view.load(file));
    EXPECT_TRUE(view.reading());
    const QStringList preview = firstCells(view.document());
    EXPECT_GT(preview.size(), 10);
    EXPECT_LT(preview.size(), 6001);
    EXPECT_EQ(preview, all.mid(0, preview.size()));
    // The rows join the document on view as they are read, not all at the end.
    QTextDocument* const onView = view.document();
    bool grewWhileReading = false;
    QElapsedTimer clock;
    clock.start();
    while (view.reading() && clock.elapsed() < 20000) {
        QTest::qWait(20);
        grewWhileReading =
            grewWhileReading || (view.reading() && firstCells(onView).size() > preview.size());
    }
    EXPECT_FALSE(view.reading());
    EXPECT_TRUE(grewWhileReading);
    EXPECT_EQ(view.document(), onView);
    EXPECT_EQ(firstCells(view.document()), all);

    ASSERT_TRUE(view.load(file));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.reading());
    const QStringList part = firstCells(view.document());
    EXPECT_GE(part.size(), preview.size());
    EXPECT_EQ(part, all.mid(0, part.size()));
    EXPECT_TRUE(view.document()->lastBlock().text().startsWith("Чтение документа остановлено"));

    ASSERT_TRUE(view.load(file));
    view.finishReading();  // as printing asks: the whole document, at once
    EXPECT_FALSE(view.reading());
    EXPECT_EQ(firstCells(view.document()), all);

    ASSERT_TRUE(view.load(file));
    view.discard();  // leaving the view ends the reading
    EXPECT_FALSE(view.reading());
    EXPECT_TRUE(view.document()->isEmpty());
}
