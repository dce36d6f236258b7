#include "reportsettingswindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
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
#include <QVBoxLayout>
#include <algorithm>

#include "classifiers.h"
#include "commentdialog.h"
#include "guards.h"
#include "helpcontext.h"
#include "listsession.h"
#include "partnames.h"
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
    explicit RunIndicators(ListSession& session) : session_(session) {
        session_.setBusy(kReportBusyStatus);
    }
    ~RunIndicators() {
        session_.setProgress(0);
        session_.setBusy(QString());
    }
    RunIndicators(const RunIndicators&) = delete;
    RunIndicators& operator=(const RunIndicators&) = delete;

  private:
    ListSession& session_;
};

// Radio buttons for the items in a group box, in columns; the first column fills first.
QButtonGroup* RadioGroup(QGroupBox* box, const QStringList& items, int columns) {
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    const int rows = int((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        grid->addWidget(b, i % rows, i / rows);
        group->addButton(b, i);
    }
    return group;
}

QToolButton* MoveButton(QWidget* parent, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
    return b;
}

QLabel* Caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

}  // namespace

ReportSettingsWindow::ReportSettingsWindow(Environment env, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      env_(std::move(env)) {
    setWindowTitle("Формирование отчета");
    SetHelpContext(this, "topic4");
    levelsGroup_ = new QGroupBox("Уровни, выводимые в отчет", this);
    levels_ = new QListWidget(levelsGroup_);
    levels_->setFrameShape(QFrame::NoFrame);
    levels_->setBackgroundRole(QPalette::Window);
    (new QVBoxLayout(levelsGroup_))->addWidget(levels_);
    codesGroup_ = new QGroupBox("Коды, выводимые в отчет", this);
    codes_ = RadioGroup(codesGroup_, {"   Все", "   Отмеченные", "   Неотмеченные"}, 1);
    typeGroup_ = new QGroupBox("Вид", this);
    type_ = RadioGroup(typeGroup_, {"Документ RTF", "Электронная таблица"}, 1);
    formButton_ = new QPushButton("Сформировать отчет", this);
    helpButton_ = new QPushButton("Помощь", this);
    for (QPushButton* b : {formButton_, helpButton_}) {
        b->setAutoDefault(false);
    }

    // The page layout is kept while the program runs; no output reads it.
    indent_ = new QSpinBox(this);
    indent_->setRange(0, 100);
    indent_->setValue(10);
    auto* formatGroup = new QGroupBox("Формат", this);
    format_ = RadioGroup(formatGroup, {"А3", "А4"}, 2);
    auto* orientationGroup = new QGroupBox("Ориентация листа", this);
    orientation_ = RadioGroup(orientationGroup, {" Книжная", " Альбомная"}, 1);
    tableBorder_ = new QCheckBox("Рамки таблицы", this);
    pageNumbers_ = new QCheckBox("Номера страниц", this);
    pageTitle_ = new QCheckBox("Шапка на каждой странице", this);
    tableBorder_->setChecked(true);
    pageNumbers_->setChecked(true);

    parameters_ = new QListWidget(this);
    rightButton_ = MoveButton(this, ">");
    leftButton_ = MoveButton(this, "<");
    rightAllButton_ = MoveButton(this, ">>");
    reportParameters_ = new QListWidget(this);
    columnsName_ = new QListWidget(this);
    columnsWidth_ = new QListWidget(this);
    upButton_ = new QToolButton(this);
    upButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    downButton_ = new QToolButton(this);
    downButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    titleEdit_ = new QLineEdit(this);
    titleButton_ = new QToolButton(this);
    titleButton_->setText("...");
    titleButton_->setToolTip("Применить наименование и ширину колонки");
    widthEdit_ = new QSpinBox(this);
    widthEdit_->setRange(4, 200);
    widthEdit_->setValue(ReportColumns::kResetWidth);

    // Upper half: levels; codes, kind and the buttons; the page layout.
    auto* run = new QHBoxLayout;
    run->addWidget(formButton_);
    run->addWidget(helpButton_);
    auto* middle = new QVBoxLayout;
    middle->addWidget(codesGroup_);
    middle->addWidget(typeGroup_);
    middle->addLayout(run);
    middle->addStretch();
    auto* indentRow = new QHBoxLayout;
    indentRow->addWidget(new QLabel("Отступ (мм):", this));
    indentRow->addWidget(indent_);
    auto* page = new QVBoxLayout;
    page->setSpacing(2);
    page->addLayout(indentRow);
    page->addWidget(formatGroup);
    page->addWidget(orientationGroup);
    for (QCheckBox* box : {tableBorder_, pageNumbers_, pageTitle_}) {
        page->addWidget(box);
    }
    page->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addWidget(levelsGroup_, 1);
    upper->addSpacing(16);
    upper->addLayout(middle, 1);
    upper->addSpacing(16);
    upper->addLayout(page);

    // Lower half: the parameters offered and chosen, the columns' titles and widths.
    const int chars = fontMetrics().averageCharWidth();
    auto* moves = new QVBoxLayout;
    moves->addSpacing(4);
    for (QToolButton* b : {rightButton_, leftButton_, rightAllButton_}) {
        moves->addWidget(b);
    }
    moves->addStretch();
    auto* arrows = new QHBoxLayout;
    arrows->addStretch();
    arrows->addWidget(upButton_);
    arrows->addWidget(downButton_);
    arrows->addStretch();
    auto* title = new QHBoxLayout;
    title->setSpacing(2);
    title->addWidget(titleEdit_, 1);
    title->addWidget(titleButton_);
    auto* lower = new QGridLayout;
    lower->addWidget(Caption(this, "Параметры"), 0, 0);
    lower->addWidget(Caption(this, "Параметры,\nвыводимые в отчет"), 0, 2);
    lower->addWidget(Caption(this, "Наименование\nколонок отчета"), 0, 3);
    lower->addWidget(Caption(this, "Ширина\nколонок"), 0, 4);
    lower->addWidget(parameters_, 1, 0);
    lower->addLayout(moves, 1, 1);
    lower->addWidget(reportParameters_, 1, 2);
    lower->addWidget(columnsName_, 1, 3);
    lower->addWidget(columnsWidth_, 1, 4);
    lower->addLayout(arrows, 2, 2);
    lower->addLayout(title, 2, 3);
    lower->addWidget(widthEdit_, 2, 4);
    lower->setRowStretch(1, 1);
    lower->setColumnStretch(0, 121);
    lower->setColumnStretch(2, 121);
    lower->setColumnStretch(3, 225);
    for (QListWidget* list : {parameters_, reportParameters_, columnsName_}) {
        list->setMinimumWidth(chars * 14);
    }
    columnsWidth_->setMinimumWidth(chars * 6);
    columnsWidth_->setMaximumWidth(chars * 9);
    widthEdit_->setMaximumWidth(chars * 9);
    const int line = fontMetrics().height();
    levels_->setMinimumHeight(line * 5);
    for (QListWidget* list : {parameters_, reportParameters_, columnsName_, columnsWidth_}) {
        list->setMinimumHeight(line * 7);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addSpacing(8);
    layout->addLayout(lower, 1);
    // Its usual size, or larger when a larger font needs more.
    setFixedSize(QSize(592, 387).expandedTo(minimumSizeHint()));

    connect(levels_, &QListWidget::itemChanged, this, &ReportSettingsWindow::levelChecked);
    connect(parameters_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) {
            columns_.parameterRow = row;
        }
    });
    connect(reportParameters_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) {
            columns_.selectChosen(row);
            showColumns();
        }
    });
    connect(reportParameters_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        columns_.selectChosen(reportParameters_->row(item));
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
    connect(rightButton_, &QToolButton::clicked, this, &ReportSettingsWindow::addParameter);
    connect(rightAllButton_, &QToolButton::clicked, this, &ReportSettingsWindow::addAllParameters);
    connect(leftButton_, &QToolButton::clicked, this, &ReportSettingsWindow::removeParameter);
    connect(upButton_, &QToolButton::clicked, this, &ReportSettingsWindow::moveColumnUp);
    connect(downButton_, &QToolButton::clicked, this, &ReportSettingsWindow::moveColumnDown);
    connect(titleButton_, &QToolButton::clicked, this, &ReportSettingsWindow::applyTitle);
    connect(helpButton_, &QPushButton::clicked, this, [this] {
        if (env_.showHelp) {
            env_.showHelp(HelpContext(this));
        }
    });
    connect(formButton_, &QPushButton::clicked, this, &ReportSettingsWindow::formReport);
    NameParts({{levelsGroup_, "levelsGroup"},
               {levels_, "levels"},
               {codesGroup_, "codesGroup"},
               {codes_, "codes"},
               {typeGroup_, "typeGroup"},
               {type_, "type"},
               {formButton_, "formButton"},
               {helpButton_, "helpButton"},
               {indent_, "indent"},
               {format_, "format"},
               {orientation_, "orientation"},
               {tableBorder_, "tableBorder"},
               {pageNumbers_, "pageNumbers"},
               {pageTitle_, "pageTitle"},
               {parameters_, "parameters"},
               {reportParameters_, "reportParameters"},
               {columnsName_, "columnsName"},
               {columnsWidth_, "columnsWidth"},
               {rightButton_, "rightButton"},
               {leftButton_, "leftButton"},
               {rightAllButton_, "rightAllButton"},
               {upButton_, "upButton"},
               {downButton_, "downButton"},
               {titleEdit_, "titleEdit"},
               {titleButton_, "titleButton"},
               {widthEdit_, "widthEdit"}});
}

int ReportSettingsWindow::open(bool allCodes) {
    allCodes_ = allCodes;
    // Only a fresh opening starts afresh: the window's own messages, its save dialog and the
    // help leave the user's choices as they were.
    resetChoices();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    return env_.prompts.runDialog(*this);
}

void ReportSettingsWindow::resetChoices() {
    fillLevels();
    codes_->button(int(ReportCodes::All))->setChecked(true);
    orientation_->button(0)->setChecked(true);
    type_->button(SpreadsheetOutput)->setChecked(true);
    format_->button(1)->setChecked(true);
    parameters_->setFocus();
    offerParameters();
    codesGroup_->setEnabled(!allCodes_);
    levelsGroup_->setEnabled(!allCodes_);
}

void ReportSettingsWindow::fillLevels() {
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

void ReportSettingsWindow::levelChecked(QListWidgetItem* item) {
    if (IsDetailItemText(item->text())) {
        offerParameters();
    }
}

void ReportSettingsWindow::offerParameters() {
    columns_.reset(CollectOfferedParameters(env_.profile, checkMarks()));
    showColumns();
}

void ReportSettingsWindow::showColumns() {
    syncing_ = true;
    auto fill = [](QListWidget* list, const QStringList& items, int row) {
        list->clear();
        list->addItems(items);
        list->setCurrentRow(row);
    };
    fill(parameters_, columns_.Parameters, columns_.parameterRow);
    fill(reportParameters_, columns_.ReportParameters, columns_.chosenRow);
    fill(columnsName_, columns_.ColumnsName, columns_.columnRow);
    fill(columnsWidth_, columns_.ColumnsWidth, columns_.columnRow);
    titleEdit_->setText(columns_.editTitle);
    widthEdit_->setValue(columns_.editWidth);
    syncing_ = false;
    rightButton_->setEnabled(columns_.canChoose());
    rightAllButton_->setEnabled(columns_.canChoose());
    leftButton_->setEnabled(columns_.canGiveBack());
    formButton_->setEnabled(columns_.canGiveBack());
    upButton_->setEnabled(columns_.canMove());
    downButton_->setEnabled(columns_.canMove());
}

void ReportSettingsWindow::columnClicked(int row, bool keepArrows) {
    columns_.selectColumn(row, keepArrows);
    showColumns();
}

void ReportSettingsWindow::addParameter() {
    columns_.chooseSelected();
    showColumns();
    parameters_->setFocus();
}

void ReportSettingsWindow::addAllParameters() {
    columns_.chooseAll();
    showColumns();
    reportParameters_->setFocus();
}

void ReportSettingsWindow::removeParameter() {
    columns_.giveBack();
    showColumns();
    (columns_.canGiveBack() ? reportParameters_ : parameters_)->setFocus();
}

void ReportSettingsWindow::moveColumnUp() {
    columns_.moveUp();
    showColumns();
    reportParameters_->setFocus();
}

void ReportSettingsWindow::moveColumnDown() {
    columns_.moveDown();
    showColumns();
    reportParameters_->setFocus();
}

void ReportSettingsWindow::applyTitle() {
    columns_.editTitle = titleEdit_->text();
    columns_.editWidth = widthEdit_->value();
    if (columns_.storeColumn()) {
        showColumns();
    }
}

ReportSettings ReportSettingsWindow::settings() const {
    ReportSettings s;
    s.profile = env_.profile;
    s.classifierKey = env_.classifierKey;
    s.allCodesOption = allCodes_;
    s.checked = checkMarks();
    s.codes = ReportCodes(std::max(0, codes_->checkedId()));
    s.parameters = columns_.ReportParameters;
    s.titles = columns_.ColumnsName;
    return s;
}

void ReportSettingsWindow::formReport() {
    bool built = false;
    try {
        built = runReport();
    } catch (const std::exception& e) {
        env_.session.logFailure(QString::fromUtf8(e.what()));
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
        ListSession& session = env_.session;
        const RunIndicators indicators(session);
        const WorkingList& list = session.list();
        build = BuildReport(
            env_.classifier, settings(), [&list] { return list.readRows(); }, session.markedCodes(),
            session.unmarkedCodes(), [&session](int percent) { session.setProgress(percent); });
    }
    if (build.rowCount > 0) {
        rowCount_ = build.rowCount;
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
    return type_->checkedId() == DocumentOutput ? toDocument(build.table)
                                                : toSpreadsheet(build.table);
}

bool ReportSettingsWindow::toSpreadsheet(const ReportTable& table) {
    std::vector<double> widths;
    for (const QString& w : std::as_const(columns_.ColumnsWidth)) {
        widths.push_back(w.toDouble());
    }
    QString error;
    QString path;
    {
        const WaitCursor wait;
        if (QDir().mkpath(env_.reportsDir)) {
            path = WriteReportWorkbook(env_.reportsDir, table, widths, &error);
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
    env_.session.announce(kReportWrittenTo + QFileInfo(path).fileName());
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

bool ReportSettingsWindow::toDocument(const ReportTable& table) {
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
            fileName, ReportDocument(env_.title, table, columns_.ColumnsWidth, pageLayout()),
            &error);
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
        *env_.catalogue, env_.prompts, env_.classifierKey,
        [this](const QString& message) { env_.session.logFailure(message); }, fileName, rowCount_,
        this);
}
