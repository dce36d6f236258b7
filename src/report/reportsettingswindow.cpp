#include "reportsettingswindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "classifiers.h"
#include "commentdialog.h"
#include "guards.h"
#include "listsession.h"
#include "prompts.h"
#include "reportdocument.h"
#include "reportprofile.h"
#include "safefile.h"
#include "workinglist.h"
#include "xlsxreport.h"

namespace {

// The wait message and the progress bar of a run, cleared whichever way the run ends.
class RunIndicators {
  public:
    RunIndicators(ListHost& host, std::function<void(int)> progress)
        : host_(host), progress_(std::move(progress)) {
        host_.setStatusText(2, kReportBusyStatus);
    }
    ~RunIndicators() {
        if (progress_) {
            progress_(0);
        }
        host_.setStatusText(2, QString());
    }
    RunIndicators(const RunIndicators&) = delete;
    RunIndicators& operator=(const RunIndicators&) = delete;

  private:
    ListHost& host_;
    std::function<void(int)> progress_;
};

QButtonGroup* RadioGroup(QGroupBox* box, const QStringList& items, int columns) {
    auto* group = new QButtonGroup(box);
    const int rows = int((items.size() + columns - 1) / columns);
    const int cellWidth = (box->width() - 16) / columns;
    const int top = box->fontMetrics().height() + 4;
    const int rowHeight = (box->height() - top - 2) / std::max(1, rows);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setGeometry(8 + (i / rows) * cellWidth, top + (i % rows) * rowHeight, cellWidth,
                       rowHeight);
        group->addButton(b, i);
    }
    return group;
}

QGroupBox* Group(QWidget* parent, const QString& title, const QRect& place) {
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(place);
    return box;
}

QToolButton* MoveButton(QWidget* parent, const QString& caption, const QRect& place) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
    b->setGeometry(place);
    return b;
}

QListWidget* List(QWidget* parent, const QRect& place) {
    auto* list = new QListWidget(parent);
    list->setGeometry(place);
    return list;
}

void Caption(QWidget* parent, const QString& text, const QPoint& at) {
    auto* label = new QLabel(text, parent);
    label->move(at);
    label->adjustSize();
}

}  // namespace

ReportSettingsWindow::ReportSettingsWindow(Environment env, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      env_(std::move(env)) {
    setWindowTitle("Формирование отчета");
    // Laid out for a font of 13 pixels a line in which this caption takes 150 pixels; a
    // larger font scales the whole window.
    const QFontMetricsF metrics(font());
    const double scale = std::max({1.0, metrics.height() / 13.0,
                                   metrics.horizontalAdvance("Шапка на каждой странице") / 150.0});
    const auto at = [scale](int x, int y, int w, int h) {
        return QRect(qRound(x * scale), qRound(y * scale), qRound(w * scale), qRound(h * scale));
    };
    setFixedSize(at(0, 0, 592, 387).size());

    levelsGroup_ = Group(this, "Уровни, выводимые в отчет", at(8, 16, 177, 145));
    levels_ = List(levelsGroup_, at(8, 18, 161, 121));
    levels_->setFrameShape(QFrame::NoFrame);
    levels_->setBackgroundRole(QPalette::Window);
    codesGroup_ = Group(this, "Коды, выводимые в отчет", at(208, 16, 177, 73));
    codes_ = RadioGroup(codesGroup_, {"   Все", "   Отмеченные", "   Неотмеченные"}, 1);
    typeGroup_ = Group(this, "Вид", at(208, 91, 177, 52));
    type_ = RadioGroup(typeGroup_, {"Документ RTF", "Электронная таблица"}, 1);
    formButton_ = new QPushButton("Сформировать отчет", this);
    formButton_->setGeometry(at(208, 148, 124, 29));
    helpButton_ = new QPushButton("Помощь", this);
    helpButton_->setGeometry(at(336, 148, 65, 29));
    for (QPushButton* b : {formButton_, helpButton_}) {
        b->setAutoDefault(false);
    }

    // The page layout is kept while the program runs; no output reads it.
    Caption(this, "Отступ (мм):", at(416, 16, 0, 0).topLeft());
    indent_ = new QSpinBox(this);
    indent_->setRange(0, 100);
    indent_->setValue(10);
    indent_->setGeometry(at(496, 12, 49, 21));
    format_ = RadioGroup(Group(this, "Формат", at(416, 36, 129, 40)), {"А3", "А4"}, 2);
    orientation_ = RadioGroup(Group(this, "Ориентация листа", at(416, 78, 129, 52)),
                              {" Portrait", " Landscape"}, 1);
    tableBorder_ = new QCheckBox("Рамки таблицы", this);
    pageNumbers_ = new QCheckBox("Номера страниц", this);
    pageTitle_ = new QCheckBox("Шапка на каждой странице", this);
    tableBorder_->setGeometry(at(416, 132, 176, 16));
    pageNumbers_->setGeometry(at(416, 148, 176, 16));
    pageTitle_->setGeometry(at(416, 164, 176, 16));
    tableBorder_->setChecked(true);
    pageNumbers_->setChecked(true);

    Caption(this, "Параметры", at(24, 198, 0, 0).topLeft());
    parameters_ = List(this, at(14, 216, 121, 129));
    rightButton_ = MoveButton(this, ">", at(143, 224, 25, 25));
    leftButton_ = MoveButton(this, "<", at(143, 256, 25, 25));
    rightAllButton_ = MoveButton(this, ">>", at(143, 296, 25, 25));
    Caption(this, "Параметры,\nвыводимые в отчет", at(176, 182, 0, 0).topLeft());
    reportParameters_ = List(this, at(176, 216, 121, 129));
    Caption(this, "Наименование\nколонок отчета", at(304, 182, 0, 0).topLeft());
    columnsName_ = List(this, at(304, 216, 225, 129));
    Caption(this, "Ширина\nколонок", at(535, 182, 0, 0).topLeft());
    columnsWidth_ = List(this, at(535, 216, 49, 129));
    upButton_ = new QToolButton(this);
    upButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    upButton_->setGeometry(at(200, 352, 33, 25));
    downButton_ = new QToolButton(this);
    downButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    downButton_->setGeometry(at(248, 352, 33, 25));
    titleEdit_ = new QLineEdit(this);
    titleEdit_->setGeometry(at(304, 352, 200, 25));
    titleButton_ = new QToolButton(this);
    titleButton_->setText("...");
    titleButton_->setToolTip("Применить наименование и ширину колонки");
    titleButton_->setGeometry(at(506, 352, 23, 25));
    widthEdit_ = new QSpinBox(this);
    widthEdit_->setRange(4, 200);
    widthEdit_->setGeometry(at(535, 352, 49, 25));
    widthEdit_->setValue(ReportColumns::kResetWidth);

    connect(levels_, &QListWidget::itemChanged, this, &ReportSettingsWindow::LevelsClickCheck);
    connect(parameters_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) {
            columns.parameterRow = row;
        }
    });
    connect(reportParameters_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) {
            columns.selectChosen(row);
            showColumns();
        }
    });
    connect(reportParameters_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        columns.selectChosen(reportParameters_->row(item));
        showColumns();
    });
    for (QListWidget* list : {columnsName_, columnsWidth_}) {
        connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!syncing_) {
                columnClicked(row, false);
            }
        });
        connect(list, &QListWidget::itemClicked, this,
                [this, list](QListWidgetItem* item) { columnClicked(list->row(item), false); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, list](QListWidgetItem* item) { columnClicked(list->row(item), true); });
    }
    connect(rightButton_, &QToolButton::clicked, this, &ReportSettingsWindow::BRightClick);
    connect(rightAllButton_, &QToolButton::clicked, this, &ReportSettingsWindow::BRightAllClick);
    connect(leftButton_, &QToolButton::clicked, this, &ReportSettingsWindow::BLeftClick);
    connect(upButton_, &QToolButton::clicked, this, &ReportSettingsWindow::BUpClick);
    connect(downButton_, &QToolButton::clicked, this, &ReportSettingsWindow::BDownClick);
    connect(titleButton_, &QToolButton::clicked, this, &ReportSettingsWindow::applyTitle);
    connect(helpButton_, &QPushButton::clicked, this, [this] {
        if (env_.showHelp) {
            env_.showHelp(4);
        }
    });
    connect(formButton_, &QPushButton::clicked, this, &ReportSettingsWindow::FormButtonClick);
}

int ReportSettingsWindow::open(bool allCodes) {
    ReportAllCodes = allCodes;
    // Only a fresh opening starts afresh: the window's own messages, its save dialog and the
    // help leave the user's choices as they were.
    FormActivate();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    return env_.prompts.runDialog(*this);
}

void ReportSettingsWindow::FormActivate() {
    FillLevels();
    codes_->button(int(ReportCodes::All))->setChecked(true);
    orientation_->button(0)->setChecked(true);
    type_->button(SpreadsheetOutput)->setChecked(true);
    format_->button(1)->setChecked(true);
    parameters_->setFocus();
    offerParameters();
    codesGroup_->setEnabled(!ReportAllCodes);
    levelsGroup_->setEnabled(!ReportAllCodes);
}

void ReportSettingsWindow::FillLevels() {
    const QSignalBlocker blocker(levels_);
    levels_->clear();
    const ReportProfile& profile = env_.profile;
    QStringList items = profile.levelItems;
    for (const ReportDetailItem& d : profile.detailItems) {
        items << d.caption;
    }
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, levels_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

std::vector<bool> ReportSettingsWindow::checkMarks() const {
    std::vector<bool> marks;
    for (int i = 0; i < levels_->count(); ++i) {
        marks.push_back(levels_->item(i)->checkState() == Qt::Checked);
    }
    return marks;
}

void ReportSettingsWindow::LevelsClickCheck(QListWidgetItem* item) {
    if (IsDetailItemText(item->text())) {
        offerParameters();
    }
}

void ReportSettingsWindow::offerParameters() {
    columns.reset(CollectOfferedParameters(env_.profile, checkMarks()));
    showColumns();
}

void ReportSettingsWindow::showColumns() {
    syncing_ = true;
    auto fill = [](QListWidget* list, const QStringList& items, int row) {
        list->clear();
        list->addItems(items);
        list->setCurrentRow(row);
    };
    fill(parameters_, columns.Parameters, columns.parameterRow);
    fill(reportParameters_, columns.ReportParameters, columns.chosenRow);
    fill(columnsName_, columns.ColumnsName, columns.columnRow);
    fill(columnsWidth_, columns.ColumnsWidth, columns.columnRow);
    titleEdit_->setText(columns.editTitle);
    widthEdit_->setValue(columns.editWidth);
    syncing_ = false;
    rightButton_->setEnabled(columns.canChoose());
    rightAllButton_->setEnabled(columns.canChoose());
    leftButton_->setEnabled(columns.canGiveBack());
    formButton_->setEnabled(columns.canGiveBack());
    upButton_->setEnabled(columns.canMove());
    downButton_->setEnabled(columns.canMove());
}

void ReportSettingsWindow::columnClicked(int row, bool keepArrows) {
    columns.selectColumn(row, keepArrows);
    showColumns();
}

void ReportSettingsWindow::BRightClick() {
    columns.chooseSelected();
    showColumns();
    parameters_->setFocus();
}

void ReportSettingsWindow::BRightAllClick() {
    columns.chooseAll();
    showColumns();
    reportParameters_->setFocus();
}

void ReportSettingsWindow::BLeftClick() {
    columns.giveBack();
    showColumns();
    (columns.canGiveBack() ? reportParameters_ : parameters_)->setFocus();
}

void ReportSettingsWindow::BUpClick() {
    columns.moveUp();
    showColumns();
    reportParameters_->setFocus();
}

void ReportSettingsWindow::BDownClick() {
    columns.moveDown();
    showColumns();
    reportParameters_->setFocus();
}

void ReportSettingsWindow::applyTitle() {
    columns.editTitle = titleEdit_->text();
    columns.editWidth = widthEdit_->value();
    if (columns.storeColumn()) {
        showColumns();
    }
}

ReportSettings ReportSettingsWindow::settings() const {
    ReportSettings s;
    s.profile = env_.profile;
    s.baseName = env_.baseName;
    s.allCodesOption = ReportAllCodes;
    s.checked = checkMarks();
    s.codes = ReportCodes(std::max(0, codes_->checkedId()));
    s.parameters = columns.ReportParameters;
    s.titles = columns.ColumnsName;
    return s;
}

void ReportSettingsWindow::FormButtonClick() {
    bool built = false;
    try {
        built = runReport();
    } catch (const std::exception& e) {
        env_.session.host().logFailure(QString::fromUtf8(e.what()));
        env_.prompts.error(kReportNotBuilt);
    }
    if (built) {
        accept();
    }
}

bool ReportSettingsWindow::runReport() {
    ReportBuild build;
    {
        const WaitCursor wait;
        const RunIndicators indicators(env_.session.host(), env_.setProgress);
        const WorkingList& list = env_.session.list();
        build = BuildReport(
            env_.classifier, settings(), [&list] { return list.readRows(); },
            env_.session.savedMarkedCodes, env_.session.savedListCodes, env_.setProgress);
    }
    if (build.rowCount > 0) {
        ReportRowCount = build.rowCount;
    }
    for (const ReportBuild::Notice& notice : build.notices) {
        if (notice.error) {
            env_.prompts.error(notice.text);
        } else {
            env_.prompts.message(notice.text);
        }
    }
    if (!build.ready()) {
        return false;
    }
    return type_->checkedId() == DocumentOutput ? toDocument(build.text)
                                                : toSpreadsheet(build.text);
}

bool ReportSettingsWindow::toSpreadsheet(const QString& text) {
    std::vector<double> widths;
    for (const QString& w : std::as_const(columns.ColumnsWidth)) {
        widths.push_back(w.toDouble());
    }
    QString error;
    QString path;
    {
        const WaitCursor wait;
        if (QDir().mkpath(env_.reportsDir)) {
            path = WriteReportWorkbook(env_.reportsDir, text, widths, &error);
        } else {
            error = env_.reportsDir + ": cannot create the directory";
        }
    }
    if (path.isEmpty()) {
        env_.prompts.error(kReportNoSpreadsheet + "\n" + kReportNotWritten + error);
        return false;
    }
    PruneReportWorkbooks(env_.reportsDir);
    // Where the report went stays on view: "Отчет" opens the folder.
    env_.session.host().setStatusText(2, kReportWrittenTo + QFileInfo(path).fileName());
    if (!openWorkbook(path)) {
        env_.prompts.error(kReportNoSpreadsheet + "\n" + kReportWrittenTo + path);
        return false;
    }
    return true;
}

ReportPageLayout ReportSettingsWindow::pageLayout() const {
    ReportPageLayout page;
    page.a3 = format_->checkedId() == 0;
    page.landscape = orientation_->checkedId() == 1;
    page.marginMm = indent_->value();
    page.borders = tableBorder_->isChecked();
    page.pageNumbers = pageNumbers_->isChecked();
    page.headerOnEveryPage = pageTitle_->isChecked();
    return page;
}

bool ReportSettingsWindow::toDocument(const QString& text) {
    Prompts::SaveFileRequest request;
    request.title = "Запись отчета на диск";
    request.directory = env_.reportsDir;
    request.defaultSuffix = "rtf";
    request.filter = "*.rtf";
    QDir().mkpath(env_.reportsDir);  // only proposed: the user may choose another directory
    const QString fileName = env_.prompts.saveFileName(request);
    if (fileName.isEmpty()) {
        return false;
    }
    QString error;
    bool written = false;
    {
        const WaitCursor wait;
        written = WriteFileWhole(
            fileName, ReportDocument(env_.title, text, columns.ColumnsWidth, pageLayout()), &error);
    }
    if (!written) {
        env_.prompts.error(kReportNotWritten + error);
        return false;
    }
    registerDocument(fileName);
    return true;
}

void ReportSettingsWindow::registerDocument(const QString& fileName) {
    if (!env_.catalogue) {
        return;
    }
    RegisterReport(
        *env_.catalogue, env_.prompts, env_.baseName,
        [this](const QString& message) { env_.session.host().logFailure(message); }, fileName,
        ReportRowCount, this);
}
