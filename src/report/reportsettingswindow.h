#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "reportcolumns.h"
#include "reportdocument.h"
#include "reportprofile.h"
#include "reporttext.h"
#include "xlsxreport.h"

class Database;
class ListSession;
class Prompts;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QToolButton;

// The report settings window: which levels, codes and parameters a report of the working list
// holds, with column titles and widths; its button builds the report as a spreadsheet or an
// RTF document. Created once and reset every time it becomes active.
class ReportSettingsWindow : public QDialog {
    Q_OBJECT
  public:
    enum Output { DocumentOutput = 0, SpreadsheetOutput = 1 };  // the items of "Вид"

    // What the window needs from the program around it.
    struct Environment {
        Database& classifier;
        Database* catalogue;  // null: documents are written but not registered
        ListSession& session;
        Prompts& prompts;
        ReportProfile profile;  // what the classifier's reports offer
        QString title;          // the classifier's, the document's title
        QString classifierKey;
        QString reportsDir;  // spreadsheets go there; created when missing
        std::function<void(const QString& anchor)> showHelp;  // shows a topic of the help
    };

    ReportSettingsWindow(Environment env, QWidget* parent = nullptr);

    // Shows the window modally through the prompts seam; the caller has captured the list.
    int open(bool allCodes);

    // Hands a written workbook to the spreadsheet program; tests replace it.
    std::function<bool(const QString& path)> openWorkbook = OpenReportWorkbook;

    // Rows of the last report built.
    int rowCount() const { return rowCount_; }

    // What report building reads from the window.
    ReportSettings settings() const;

    // The commands.
    void resetChoices();
    void formReport();
    void addParameter();
    void addAllParameters();
    void removeParameter();
    void moveColumnUp();
    void moveColumnDown();
    void applyTitle();

  protected:
  private:
    int rowCount_ = 0;
    bool allCodes_ = false;  // the report takes every code of the list
    ReportColumns columns_;
    QGroupBox* levelsGroup_;
    QListWidget* levels_;
    QGroupBox* codesGroup_;
    QButtonGroup* codes_;
    QGroupBox* typeGroup_;
    QButtonGroup* type_;
    QPushButton* formButton_;
    QPushButton* helpButton_;
    QSpinBox* indent_;
    QButtonGroup* format_;
    QButtonGroup* orientation_;
    QCheckBox* tableBorder_;
    QCheckBox* pageNumbers_;
    QCheckBox* pageTitle_;
    QListWidget* parameters_;
    QListWidget* reportParameters_;
    QListWidget* columnsName_;
    QListWidget* columnsWidth_;
    QToolButton* rightButton_;
    QToolButton* leftButton_;
    QToolButton* rightAllButton_;
    QToolButton* upButton_;
    QToolButton* downButton_;
    QLineEdit* titleEdit_;
    QToolButton* titleButton_;
    QSpinBox* widthEdit_;
    void fillLevels();
    std::vector<bool> checkMarks() const;
    void levelChecked(QListWidgetItem* item);
    void offerParameters();
    void showColumns();
    void columnClicked(int row, bool keepArrows);
    bool runReport();
    bool toSpreadsheet(const ReportTable& table);
    bool toDocument(const ReportTable& table);
    ReportPageLayout pageLayout() const;  // what the page layout group says, for documents
    void registerDocument(const QString& fileName);

    Environment env_;
    bool syncing_ = false;  // the lists are being filled from columns
    // The help stands for the desktop's help program: coming back from it is no fresh start.
};
