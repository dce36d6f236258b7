// The report settings window: its parameter lists, its reset, and reports built from it as a
// spreadsheet or a registered RTF document.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "catalogue.h"
#include "classifiers.h"
#include "commentdialog.h"
#include "database.h"
#include "helpwindow.h"
#include "reportcolumns.h"
#include "reportprofile.h"
#include "reportsettingswindow.h"
#include "scratchmount.h"
#include "traits.h"
#include "window.h"

namespace {

ReportColumns Chosen(const QStringList& names) {
    ReportColumns c;
    c.reset(names);
    c.chooseAll();
    return c;
}

TEST(ReportColumns, ArrowsMoveTheColumnWithWrapAround) {
    struct Case {
        bool up;
        int selected;
        QStringList order;
        int selection;
    };
    const Case cases[] = {
        {true, 0, {"B", "C", "A"}, 0},  {true, 2, {"A", "C", "B"}, 1},
        {true, 1, {"B", "A", "C"}, 0},  {false, 2, {"C", "A", "B"}, 2},
        {false, 0, {"B", "A", "C"}, 1}, {false, 1, {"A", "C", "B"}, 2},
    };
    for (const Case& c : cases) {
        ReportColumns cols = Chosen({"A", "B", "C"});
        cols.ColumnsName = QStringList{"a", "b", "c"};
        cols.ColumnsWidth = QStringList{"4", "5", "6"};
        cols.selectChosen(c.selected);
        c.up ? cols.moveUp() : cols.moveDown();
        const QString where = QString("%1 %2").arg(c.up ? "up" : "down").arg(c.selected);
        EXPECT_EQ(cols.ReportParameters, c.order) << where.toStdString();
        EXPECT_EQ(cols.ColumnsName, c.order.join(',').toLower().split(',')) << where.toStdString();
        EXPECT_EQ(cols.chosenRow, c.selection) << where.toStdString();
        EXPECT_EQ(cols.columnRow, c.selection) << where.toStdString();
        EXPECT_EQ(cols.editTitle, cols.ColumnsName[c.selection]) << where.toStdString();
        EXPECT_EQ(cols.editWidth, cols.ColumnsWidth[c.selection].toInt()) << where.toStdString();
        EXPECT_TRUE(cols.canMove());
    }
}

TEST(ReportColumns, ChoosingAndGivingBack) {
    ReportColumns c;
    c.reset({"Код", "Наименование группировки", "Примечания", "Нечто"});
    EXPECT_FALSE(c.canGiveBack());
    EXPECT_FALSE(c.canMove());
    c.parameterRow = 2;
    c.chooseSelected();
    EXPECT_EQ(c.ReportParameters, QStringList{"Примечания"});
    EXPECT_EQ(c.ColumnsWidth, QStringList{"90"});
    EXPECT_EQ(c.parameterRow, 0);
    EXPECT_TRUE(c.canGiveBack() && c.canMove());
    c.chooseAll();
    EXPECT_EQ(c.ReportParameters,
              QStringList({"Примечания", "Код", "Наименование группировки", "Нечто"}));
    EXPECT_EQ(c.ColumnsName, c.ReportParameters);
    EXPECT_EQ(c.ColumnsWidth, QStringList({"90", "20", "50", "30"}));
    EXPECT_FALSE(c.canChoose());

    c.selectChosen(1);
    c.giveBack();  // "Код" goes back to the end of the available list
    EXPECT_EQ(c.Parameters, QStringList{"Код"});
    EXPECT_TRUE(c.canChoose());
    EXPECT_EQ(c.ReportParameters, QStringList({"Примечания", "Наименование группировки", "Нечто"}));
    EXPECT_EQ(c.ColumnsWidth, QStringList({"90", "50", "30"}));
    EXPECT_EQ(c.chosenRow, 0);

    for (int i = 0; i < 3; ++i) {
        c.giveBack();
    }
    EXPECT_EQ(c.Parameters,
              QStringList({"Код", "Примечания", "Наименование группировки", "Нечто"}));
    EXPECT_FALSE(c.canGiveBack() || c.canMove());
    EXPECT_EQ(c.editTitle, "");
    EXPECT_EQ(c.editWidth, ReportColumns::kResetWidth);
    EXPECT_EQ(c.parameterRow, 0);

    c.parameterRow = -1;  // nothing selected: nothing chosen, nothing enabled
    c.chooseSelected();
    EXPECT_FALSE(c.canGiveBack());
}

TEST(ReportColumns, TitleEditsChangeOnlyTitleAndWidthAndClicksStopTheArrows) {
    ReportColumns c = Chosen({"Код", "Наименование группировки"});
    c.selectColumn(1, false);
    EXPECT_FALSE(c.canMove());
    EXPECT_EQ(c.editTitle, "Наименование группировки");
    c.editTitle = "";
    c.editWidth = 120;
    EXPECT_TRUE(c.storeColumn());
    EXPECT_EQ(c.ColumnsName, QStringList({"Код", ""}));
    EXPECT_EQ(c.ColumnsWidth, QStringList({"20", "120"}));
    EXPECT_EQ(c.ReportParameters, QStringList({"Код", "Наименование группировки"}));
    c.selectColumn(0, true);
    EXPECT_FALSE(c.canMove());  // a double click leaves the arrows as they were
    c.selectChosen(0);
    EXPECT_TRUE(c.canMove());
    c.reset({"Код"});
    EXPECT_FALSE(c.storeColumn());
}

TEST(ReportColumns, OfferedParametersFollowTheDetailCheckMarks) {
    std::vector<bool> okp(size_t(ReportProfileOf(OKP).itemCount()), true);
    EXPECT_EQ(CollectOfferedParameters(ReportProfileOf(OKP), okp),
              QStringList({"Код", "Наименование группировки", "Примечание", "ПП РФ N 908",
                           "ПП РФ N 19", "ПП РФ N 766"}));
    okp[6] = false;
    okp[0] = false;  // levels play no part
    EXPECT_EQ(CollectOfferedParameters(ReportProfileOf(OKP), okp),
              QStringList(
                  {"Код", "Наименование группировки", "Примечание", "ПП РФ N 908", "ПП РФ N 766"}));
    EXPECT_EQ(CollectOfferedParameters(ReportProfileOf(OKDP_VD), {}),
              QStringList({"Код", "Наименование группировки"}));
    EXPECT_TRUE(IsDetailItemText("Категория"));
    EXPECT_TRUE(IsDetailItemText("ПП РФ N 19"));
    EXPECT_FALSE(IsDetailItemText("Подкатегория"));
}

QStringList Items(const QListWidget* list, bool checkedOnly = false) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked) {
            out << list->item(i)->text();
        }
    }
    return out;
}

// Opens "Формировать отчет" on the demo classifier key, running act inside the window;
// a comment dialog gets the comment "итоги" and OK.
int WithReportWindow(Window& w, const std::function<void(ReportSettingsWindow&)>& act) {
    int result = -1;
    w.prompts.dialogHandler = [&](QDialog& d) {
        if (auto* comment = qobject_cast<CommentDialog*>(&d)) {
            Part<QLineEdit>(*comment, "commentEdit")->setText("итоги");
            Part<QPushButton>(*comment, "okButton")->click();
            return comment->result();
        }
        auto* report = qobject_cast<ReportSettingsWindow*>(&d);
        if (!report) {
            return int(QDialog::Rejected);
        }
        report->setResult(QDialog::Rejected);
        act(*report);
        result = report->result();
        return result;
    };
    Command(*w.form, "buildReport")->trigger();
    return result;
}

TEST(ReportSettingsWindow, EveryOpeningStartsFromTheProfile) {
    struct Case {
        QString key;
        bool allCodes;
        int levels;
    };
    for (const Case& c :
         {Case{"OKDP", false, 6}, Case{"OKDP_VD", false, 4}, Case{"OKVED", true, 8}}) {
        Window w;
        w.startDemo(c.key);
        w.form->setReportAllCodes(c.allCodes);
        for (int opening = 0; opening < 2; ++opening) {
            WithReportWindow(w, [&](ReportSettingsWindow& r) {
                const QString what = c.key + " " + QString::number(opening);
                EXPECT_EQ(Items(Part<QListWidget>(r, "levels"), true).size(), c.levels)
                    << what.toStdString();
                EXPECT_EQ(Items(Part<QListWidget>(r, "levels")).size(), c.levels)
                    << what.toStdString();
                EXPECT_EQ(Items(Part<QListWidget>(r, "parameters")).mid(0, 2),
                          QStringList({"Код", "Наименование группировки"}));
                EXPECT_EQ(Part<QListWidget>(r, "reportParameters")->count(), 0);
                EXPECT_EQ(r.settings().codes, ReportCodes::All);
                EXPECT_EQ(Part<QButtonGroup>(r, "type")->checkedId(),
                          ReportSettingsWindow::SpreadsheetOutput);
                EXPECT_EQ(Part<QGroupBox>(r, "levelsGroup")->isEnabled(), !c.allCodes);
                EXPECT_EQ(Part<QGroupBox>(r, "codesGroup")->isEnabled(), !c.allCodes);
                EXPECT_FALSE(Part<QPushButton>(r, "formButton")->isEnabled() ||
                             Part<QToolButton>(r, "leftButton")->isEnabled() ||
                             Part<QToolButton>(r, "upButton")->isEnabled());
                EXPECT_TRUE(Part<QToolButton>(r, "rightButton")->isEnabled() &&
                            Part<QToolButton>(r, "rightAllButton")->isEnabled());
                // Choices of this opening are gone at the next.
                r.addAllParameters();
                Part<QButtonGroup>(r, "codes")->button(2)->setChecked(true);
                if (Part<QListWidget>(r, "levels")->count() > 0) {
                    Part<QListWidget>(r, "levels")->item(0)->setCheckState(Qt::Unchecked);
                }
            });
        }
    }
}

// Coming back from the help or another window (its own messages among them) keeps the choices;
// only the next opening starts afresh.
TEST(ReportSettingsWindow, ComingBackFromAnotherWindowKeepsTheChoices) {
    for (bool viaHelp : {true, false}) {
        Window w;
        w.startDemo("OKVED");
        w.show();
        int chosen = -1;
        WithReportWindow(w, [&](ReportSettingsWindow& r) {
            r.show();
            r.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&r));
            r.addAllParameters();
            QWidget other;
            if (viaHelp) {
                Part<QPushButton>(r, "helpButton")->click();
            } else {
                other.show();
                other.activateWindow();
            }
            QWidget* away = viaHelp ? w.form->helpWindow() : &other;
            ASSERT_TRUE(away &&
                        QTest::qWaitFor([away] { return QApplication::activeWindow() == away; }));
            away->close();
            r.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&r));
            chosen = Part<QListWidget>(r, "reportParameters")->count();
            r.hide();
        });
        EXPECT_EQ(chosen, 4) << "via help: " << viaHelp;  // every parameter of ОКВЭД
    }
}

TEST(ReportSettingsWindow, DetailCheckMarksRebuildTheListsLevelsDoNot) {
    Window w;
    w.startDemo("OKP");
    WithReportWindow(w, [](ReportSettingsWindow& r) {
        r.addParameter();
        Part<QListWidget>(r, "levels")->item(0)->setCheckState(Qt::Unchecked);  // a level
        EXPECT_EQ(Items(Part<QListWidget>(r, "reportParameters")), QStringList{"Код"});
        Part<QListWidget>(r, "levels")->item(6)->setCheckState(Qt::Unchecked);  // "ПП РФ N 19"
        EXPECT_EQ(Part<QListWidget>(r, "reportParameters")->count(), 0);
        EXPECT_FALSE(Items(Part<QListWidget>(r, "parameters")).contains("ПП РФ N 19"));
        Part<QListWidget>(r, "levels")->item(6)->setCheckState(Qt::Checked);
        EXPECT_EQ(Items(Part<QListWidget>(r, "parameters")).mid(3),
                  QStringList({"ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"}));
    });
}

TEST(ReportSettingsWindow, WidgetsFollowTheColumns) {
    Window w;
    w.startDemo("OKVED");
    WithReportWindow(w, [](ReportSettingsWindow& r) {
        r.addAllParameters();
        EXPECT_FALSE(Part<QToolButton>(r, "rightButton")->isEnabled());
        EXPECT_TRUE(Part<QPushButton>(r, "formButton")->isEnabled() &&
                    Part<QToolButton>(r, "upButton")->isEnabled());
        Part<QListWidget>(r, "columnsWidth")
            ->setCurrentRow(1);  // as a click: the title and width of row 1
        EXPECT_EQ(Part<QListWidget>(r, "columnsName")->currentRow(), 1);
        EXPECT_EQ(Part<QLineEdit>(r, "titleEdit")->text(), "Наименование группировки");
        EXPECT_EQ(Part<QSpinBox>(r, "widthEdit")->value(), 50);
        EXPECT_FALSE(Part<QToolButton>(r, "upButton")->isEnabled());
        Part<QLineEdit>(r, "titleEdit")->setText("Имя");
        Part<QSpinBox>(r, "widthEdit")->setValue(70);
        Part<QToolButton>(r, "titleButton")->click();
        EXPECT_EQ(Items(Part<QListWidget>(r, "columnsName")).mid(0, 2),
                  QStringList({"Код", "Имя"}));
        EXPECT_EQ(Part<QListWidget>(r, "columnsWidth")->item(1)->text(), "70");
        Part<QListWidget>(r, "reportParameters")->setCurrentRow(2);
        EXPECT_TRUE(Part<QToolButton>(r, "upButton")->isEnabled());
        Part<QToolButton>(r, "upButton")->click();
        EXPECT_EQ(Items(Part<QListWidget>(r, "reportParameters")).mid(0, 3),
                  QStringList({"Код", "Описание группировки", "Наименование группировки"}));
        EXPECT_EQ(r.settings().titles.mid(0, 3),
                  QStringList({"Код", "Описание группировки", "Имя"}));
        EXPECT_EQ(Part<QListWidget>(r, "reportParameters")->currentRow(), 1);
    });
}

TEST(ReportSettingsWindow, HelpOpensTopicFour) {
    Window w;
    w.startDemo("OKVED");
    QStringList topics;
    ReportSettingsWindow r({*w.form->classifierDatabase(),
                            nullptr,
                            w.session(),
                            w.prompts,
                            w.form->traits().reportProfile(),
                            w.form->traits().title(),
                            "OKVED",
                            w.fx.path("reports"),
                            [&](const QString& topic) { topics << topic; }});
    Part<QPushButton>(r, "helpButton")->click();
    EXPECT_EQ(topics, QStringList{"topic4"});
}

TEST(ReportSettingsWindow, SpreadsheetGoesToTheReportsDirectoryAndOpens) {
    Window w;
    w.startDemo("OKVED");
    QStringList opened;
    const int rows = w.list().count();
    ASSERT_GT(rows, 0);
    const int result = WithReportWindow(w, [&](ReportSettingsWindow& r) {
        r.openWorkbook = [&](const QString& path) {
            opened << path;
            return true;
        };
        r.addAllParameters();
        r.formReport();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(w.form->reportRowCount(), rows);
    const QStringList files = QDir(w.fx.path("reports")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(".xlsx"));
    EXPECT_EQ(opened, QStringList{w.fx.path("reports/" + files[0])});
    EXPECT_TRUE(w.prompts.errors.isEmpty() && w.prompts.messages.isEmpty());
    // Where it went stays on view, and "Открыть папку отчетов" shows the folder.
    EXPECT_EQ(w.status(2), kReportWrittenTo + files[0]);
    EXPECT_EQ(Part<QProgressBar>(*w.form, "progressBar")->value(), 0);
    QStringList folders;
    w.form->openFolder = [&folders](const QString& dir) {
        folders << dir;
        return false;
    };
    Command(*w.form, "reportFolder")->trigger();
    EXPECT_EQ(folders, QStringList{w.fx.path("reports")});
    EXPECT_EQ(w.prompts.errors,
              QStringList{"Папку отчетов открыть не удалось:\n" + w.fx.path("reports")});
    w.prompts.errors.clear();

    // A desktop without a spreadsheet program: the user learns where the workbook is.
    WithReportWindow(w, [&](ReportSettingsWindow& r) {
        r.openWorkbook = [](const QString&) { return false; };
        r.addAllParameters();
        r.formReport();
    });
    const QStringList now = QDir(w.fx.path("reports")).entryList(QDir::Files);
    ASSERT_EQ(now.size(), 2);
    const QString second = now[0] == files[0] ? now[1] : now[0];
    EXPECT_EQ(w.prompts.errors, QStringList{kReportNoSpreadsheet + "\n" + kReportWrittenTo +
                                            w.fx.path("reports/" + second)});
}

TEST(ReportSettingsWindow, MarkedCodesAsAnRtfDocumentRegisteredAsAReport) {
    Window w;
    w.startDemo("OKVED");
    ASSERT_EQ(w.codes(), QStringList({"A", "B", "D"}));
    w.list().setMarked(0, true);
    w.list().setMarked(2, true);
    const QString file = w.fx.path("итоги.rtf");
    w.prompts.saveNames = {file};
    const int result = WithReportWindow(w, [](ReportSettingsWindow& r) {
        Part<QButtonGroup>(r, "codes")->button(int(ReportCodes::Marked))->setChecked(true);
        Part<QButtonGroup>(r, "type")
            ->button(ReportSettingsWindow::DocumentOutput)
            ->setChecked(true);
        Part<QButtonGroup>(r, "orientation")->button(1)->setChecked(true);  // Landscape
        Part<QButtonGroup>(r, "format")->button(0)->setChecked(true);       // A3
        r.addParameter();
        r.formReport();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(w.form->reportRowCount(), 2);
    QFile rtf(file);
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const QByteArray text = rtf.readAll();
    EXPECT_TRUE(text.startsWith("{\\rtf1"));
    EXPECT_EQ(text.count("\\row"), 3);  // the header and the two marked codes
    EXPECT_TRUE(text.contains("\\paperw23811\\paperh16838\\margl567"));  // as the window says
    EXPECT_TRUE(text.contains("\\landscape"));
    const std::vector<CatalogueEntry> entries =
        ListEntries(*w.form->catalogueDatabase(), "OKVED", false);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(EntryFileName(entries[0]), file);
    EXPECT_EQ(entries[0].type, "Report");
    EXPECT_EQ(entries[0].codeNum, 2);
    EXPECT_EQ(entries[0].comment, "итоги");
}

TEST(ReportSettingsWindow, FailuresSayWhyAndKeepTheWindowOpen) {
    Window w;
    w.startDemo("OKVED");
    QStringList opened;
    const QString reports = w.fx.path("reports");
    ASSERT_TRUE(QDir().mkpath(reports));
    struct Case {
        const char* what;
        std::function<void(ReportSettingsWindow&)> settings;
        QStringList messages;
        QString errorStart;
    };
    const Case cases[] = {
        {"no marked codes",
         [](ReportSettingsWindow& r) {
             Part<QButtonGroup>(r, "codes")->button(int(ReportCodes::Marked))->setChecked(true);
         },
         {kReportEmpty},
         {}},
        {"no level checked",
         [](ReportSettingsWindow& r) {
             Part<QButtonGroup>(r, "codes")->button(int(ReportCodes::Unmarked))->setChecked(true);
             for (int i = 0; i < 6; ++i) {
                 Part<QListWidget>(r, "levels")->item(i)->setCheckState(Qt::Unchecked);
             }
         },
         {kReportEmpty},
         {}},
        {"unwritable reports directory",
         [](ReportSettingsWindow&) {},
         {},
         kReportNoSpreadsheet + "\n" + kReportNotWritten},
    };
    UnwritableDir locked(reports);
    ASSERT_TRUE(locked.ok());
    for (const Case& c : cases) {
        w.prompts.messages.clear();
        w.prompts.errors.clear();
        const int result = WithReportWindow(w, [&](ReportSettingsWindow& r) {
            r.openWorkbook = [&](const QString& path) {
                opened << path;
                return true;
            };
            c.settings(r);
            r.addAllParameters();
            r.formReport();
            EXPECT_EQ(w.status(2), "") << c.what;
        });
        EXPECT_NE(result, QDialog::Accepted) << c.what;
        EXPECT_EQ(w.prompts.messages, c.messages) << c.what;
        if (c.errorStart.isEmpty()) {
            EXPECT_TRUE(w.prompts.errors.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(w.prompts.errors.size(), 1) << c.what;
            EXPECT_TRUE(w.prompts.errors[0].startsWith(c.errorStart)) << c.what;
        }
    }
    EXPECT_TRUE(QDir(reports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
