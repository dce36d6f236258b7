// Layout of the main window: menus, toolbar, panels and status bar.
#include "mainwindow.h"
#include "traits.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "database.h"
#include "hierarchy.h"
#include "links.h"
#include "listgrid.h"
#include "namespanel.h"
#include "panelgrid.h"
#include "partnames.h"
#include "prompts.h"
#include "registry.h"
#include "reportview.h"
#include "textviewer.h"
#include "workinglist.h"

namespace {

// A toolbar picture: the desktop theme's icon where it has one by that freedesktop name, else
// the program's own, so that a bare machine shows the same set.
QIcon toolIcon(const char* themeName, const char* ownName) {
    const QIcon own(QStringLiteral(":/images/%1.svg").arg(QLatin1String(ownName)));
    return themeName ? QIcon::fromTheme(QLatin1String(themeName), own) : own;
}

}  // namespace

QAction* MainWindow::command(QMenu* menu, const QString& caption, const QKeySequence& shortcut) {
    auto* a = menu->addAction(caption);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setEnabled(false);  // enabled as its command is wired
    return a;
}

QAction* MainWindow::button(const QString& hint, const QIcon& icon) {
    auto* a = toolBar_->addAction(icon, QString());
    a->setToolTip(hint);
    a->setEnabled(false);
    return a;
}

// The toolbar shows the menu's own action: one command, one enabled state.
void MainWindow::button(QAction* command, const QString& hint, const QIcon& icon) {
    command->setIcon(icon);
    command->setToolTip(hint);
    toolBar_->addAction(command);
}

void MainWindow::onCommand(QAction* action, std::function<void()> routine) {
    action->setEnabled(true);
    connect(action, &QAction::triggered, this,
            [this, routine = std::move(routine)] { runCommand(routine); });
}

// Closing must work whatever state a failed start-up left behind, so it bypasses runCommand.
void MainWindow::exitCommand(QAction* action) {
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::createMenus() {
    QMenuBar* bar = menuBar();
    MRun = bar->addMenu("Выполнить");
    MFind = command(MRun, "Найти код", QKeySequence(Qt::ALT | Qt::Key_F7));
    MContext = command(MRun, "Найти часть кода", QKeySequence(Qt::CTRL | Qt::Key_F7));
    MFindName = command(MRun, "Найти контекст в наименованиях группировок",
                        QKeySequence(Qt::CTRL | Qt::Key_F8));
    MFindDown =
        command(MRun, "Найти контекст вниз от текущего кода", QKeySequence(Qt::CTRL | Qt::Key_F9));
    MFindNext = command(MRun, "Продолжить поиск по контексту", QKeySequence(Qt::Key_F3));
    MRun->addSeparator();
    MCSearch = command(MRun, "Контекстный поиск");
    MSearchFound = command(MRun, "Поиск в найденном");
    MRun->addSeparator();
    MDel = command(MRun, "Удалить код", QKeySequence(Qt::Key_Delete));
    MSDel = command(MRun, "Удалить отмеченные коды", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    MUDel = command(MRun, "Удалить неотмеченные коды", QKeySequence(Qt::ALT | Qt::Key_Delete));
    MRun->addSeparator();
    MASel = command(MRun, "Отметить все коды");
    MNSel = command(MRun, "Снять все отметки");
    MISel = command(MRun, "Инвертировать отметки");
    MRun->addSeparator();
    MNext = command(MRun, "Перейти на следующий уровень");
    MPrior = command(MRun, "Перейти на предыдущий уровень");
    MTop = command(MRun, "Перейти на верхний уровень");
    MRun->addSeparator();
    MAllDown = command(MRun, "Показать и отметить все коды ниже по иерархии");
    MAllDownUn = command(MRun, "Снять отметки со всех кодов ниже по иерархии");
    MAllOut = command(MRun, "Вывести все коды ниже по иерахии");
    MRun->addSeparator();
    MUndo = command(MRun, "Откат списка", QKeySequence(Qt::CTRL | Qt::Key_Z));
    MRun->addSeparator();
    MCopy = command(MRun, "Копировать отмеченные коды (или текущий) с наименованиями",
                    QKeySequence(Qt::CTRL | Qt::Key_C));
    MCopy->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    MRun->addSeparator();
    MExit = command(MRun, "Выход", QKeySequence(Qt::ALT | Qt::Key_F4));

    MReportMenu = bar->addMenu("Отчет");
    MReport = command(MReportMenu, "Формировать отчет");
    MReportCatalog = command(MReportMenu, "Каталог отчетов");
    MReportFolder = command(MReportMenu, "Открыть папку отчетов");

    MListMenu = bar->addMenu("Список");
    MLSave = command(MListMenu, "Сохранить");
    MLLoad = command(MListMenu, "Загрузить");

    MViewMenu = bar->addMenu("Вид");
    MVH = command(MViewMenu, "Иерархия");
    MVN = command(MViewMenu, "Наименования группировок");
    MVE = command(MViewMenu, "Описание группировки. Исключения");
    MVT = command(MViewMenu, "Дерево Иерархии Кодов");
    MViewMenu->addSeparator();
    MOptions = command(MViewMenu, "Настройки");
    MFont = command(MViewMenu, "Шрифт");
    for (QAction* a : {MVH, MVN, MVE, MVT}) {
        a->setCheckable(true);
    }
    MVH->setChecked(true);
    MVN->setChecked(true);

    MClassifierMenu = bar->addMenu("Классификатор");
    MHelpMenu = bar->addMenu("Помощь");
    MContent = command(MHelpMenu, "Содержание");
    MKeyboard = command(MHelpMenu, "Клавиши управления");
    MDoc = command(MHelpMenu, "Документация");
    MHelpMenu->addSeparator();
    MAbout = command(MHelpMenu, "О программе");

    exitCommand(MExit);
    onCommand(MUndo, [this] { undoList(); });
    MUndo->setEnabled(false);
    // A view switch flips its own tick: undo the flip Qt made on the click first.
    for (auto [item, routine] : {std::pair{MVH, &MainWindow::switchHierarchyPanel},
                                 std::pair{MVN, &MainWindow::switchNamesPanel}}) {
        onCommand(item, [this, item, routine] {
            item->setChecked(!item->isChecked());
            (this->*routine)();
        });
    }
}

void MainWindow::createToolBar() {
    toolBar_ = addToolBar("toolBar_");
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    button(MLLoad, "Загрузить список", toolIcon("document-open", "open"));
    button(MLSave, "Сохранить список", toolIcon("document-save", "save"));
    TBPrint = button("Печать наименований\nгруппировок", toolIcon("document-print", "print"));
    TBClip =
        button("Забрать в буфер обмена\nнаименования группировок", toolIcon("edit-copy", "copy"));
    toolBar_->addSeparator();
    button(MTop, "Верхний уровень", toolIcon("go-top", "top"));
    button(MPrior, "Предыдущий уровень", toolIcon("go-up", "prior"));
    button(MNext, "Следующий уровень", toolIcon("go-down", "next"));
    toolBar_->addSeparator();
    button(MAllDown, "Показать и отметить все\nкоды ниже по иерерхии",
           toolIcon(nullptr, "alldown"));
    button(MAllDownUn, "Снять отметки со всех\nкодов ниже по иерархии",
           toolIcon(nullptr, "alldownun"));
    toolBar_->addSeparator();
    button(MFind, "Поиск кода", toolIcon("edit-find", "find"));
    button(MContext, "Найти часть кода", toolIcon(nullptr, "findpart"));
    button(MFindNext, "Найти далее", toolIcon(nullptr, "findnext"));
    button(MCSearch, "Контекстный поиск", toolIcon("system-search", "csearch"));
    toolBar_->addSeparator();
    button(MASel, "Отметить все коды", toolIcon("edit-select-all", "selectall"));
    button(MNSel, "Снять отметки", toolIcon(nullptr, "unselect"));
    button(MISel, "Инвертировать отметки", toolIcon(nullptr, "invert"));
    toolBar_->addSeparator();
    button(MDel, "Удалить текущий код", toolIcon("edit-delete", "delete"));
    button(MSDel, "Удалить отмеченные коды", toolIcon(nullptr, "delmarked"));
    button(MUDel, "Удалить неотмеченные коды", toolIcon(nullptr, "delunmarked"));
    toolBar_->addSeparator();
    button(MExit, "Выход", toolIcon("application-exit", "exit"));
}

namespace {

QGroupBox* groupAround(const QString& title, QWidget* inner, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(inner);
    return box;
}

}  // namespace

void MainWindow::createPanels() {
    // The panels side by side, under the whole width of the find panel's results when shown.
    auto* outer = new QSplitter(Qt::Vertical, this);
    outer->setChildrenCollapsible(false);
    auto* main = new QSplitter(Qt::Horizontal, outer);
    main->setChildrenCollapsible(false);
    mainSplitter_ = main;
    listPanel_ = new QWidget(main);
    auto* listLayout = new QVBoxLayout(listPanel_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listGrid_ = new ListGrid;
    listGroup_ = groupAround("Список", listGrid_, listPanel_);
    listLayout->addWidget(listGroup_);

    rightSplitter_ = new QSplitter(Qt::Vertical, main);
    rightSplitter_->setChildrenCollapsible(false);
    hierarchyGrid_ = new PanelGrid(3, rightSplitter_);
    descriptionGrid_ = new PanelGrid(2, rightSplitter_);
    descriptionGrid_->hide();
    auto* bottom = new QSplitter(Qt::Horizontal, rightSplitter_);
    bottom->setChildrenCollapsible(false);
    hierarchyTree_ = new QTreeWidget;
    hierarchyTree_->setHeaderHidden(true);
    treeGroup_ = groupAround("Дерево Иерархии Кодов", hierarchyTree_, bottom);
    treeGroup_->hide();
    namesPanel_ = new NamesPanel;
    namesGroup_ = groupAround("Наименования группировок", namesPanel_, bottom);
    rightSplitter_->setStretchFactor(2, 1);
    main->setStretchFactor(1, 1);
    setCentralWidget(outer);
}

void MainWindow::createStatusBar() {
    statusBar_ = statusBar();
    // Each panel is as wide as the longest text it takes, in the font in use.
    const QStringList widest[3] = {
        {"Кодов: 999999"},
        {"Выделено: 999999"},
        {"Сохранение списка. Ждите...", "Формируется список. Ждите...", "Откат списка. Ждите...",
         "Построение дерева", "Отчет записан в файл report-20261231-235959-2.xlsx"}};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(statusBar_);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        int width = 0;
        for (const QString& text : widest[i]) {
            panel->setText(text);
            width = std::max(width, panel->sizeHint().width());
        }
        panel->clear();
        panel->setFixedWidth(width);
        statusPanels_[size_t(i)] = panel;
        statusBar_->addWidget(panel);
    }
    progressBar_ = new QProgressBar(statusBar_);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    statusBar_->addWidget(progressBar_, 1);
    clock_ = new QLabel(statusBar_);
    statusBar_->addPermanentWidget(clock_);
    auto* tick = new QTimer(clock_);
    auto show = [this] { clock_->setText(QTime::currentTime().toString("HH:mm:ss")); };
    connect(tick, &QTimer::timeout, clock_, show);
    show();
    tick->start(1000);
}

void MainWindow::layoutPanels() {
    const ClassifierDescriptor& d = Classifier(ClassifierIndex);
    mainSplitter_->setSizes({d.listPanelWidth, std::max(1, width() - d.listPanelWidth)});
    hierarchyGrid_->setRowCount(traits_->maxLevel());
    descriptionGrid_->setRowCount(d.descriptionRows + (linkRow_ >= 0 ? 1 : 0));

    fitPanelColumns();

    const int hierarchyHeight = hierarchyGrid_->fitHeight(hierarchyGrid_->rowCount());
    const int descriptionHeight = descriptionGrid_->fitHeight(
        DescriptionShowsOneRow(ClassifierIndex) ? 1 : descriptionGrid_->rowCount());
    rightSplitter_->setSizes({hierarchyHeight, descriptionHeight,
                              std::max(1, height() - hierarchyHeight - descriptionHeight)});
}

// Rows follow the font; the classifier's column widths are minimums that grow until level
// names, codes and labels show whole.
void MainWindow::fitPanelColumns() {
    const ClassifierDescriptor& d = Classifier(ClassifierIndex);
    for (PanelGrid* grid : {hierarchyGrid_, descriptionGrid_}) {
        grid->setRowHeightFromFont();
    }
    hierarchyGrid_->fitColumn(0, traits_->levelNames(), d.hierarchyCol0);
    // Read once: a font change refits the columns without scanning the table again.
    if (longestCodes_.isEmpty()) {
        longestCodes_ = LongestCodes(*classifierDb_, BaseName, 50);
    }
    hierarchyGrid_->fitColumn(1, longestCodes_, d.hierarchyCol1);
    listGrid_->fitCodeColumn(longestCodes_);
    QStringList labels;
    for (const DetailRow& row : d.detailRows) {
        labels << row.label;
    }
    if (linkRow_ >= 0) {
        labels << links_->label();
    }
    descriptionGrid_->fitColumn(0, labels, d.descriptionCol0);
}

void MainWindow::setupViewMenu() {
    MVE->setText(DescriptionMenuCaption(ClassifierIndex));
    MVE->setVisible(DescriptionPanelOffered(ClassifierIndex));
    MVT->setVisible(true);
}

void MainWindow::switchHierarchyPanel() {
    MVH->setChecked(!MVH->isChecked());
    hierarchyGrid_->setVisible(MVH->isChecked());
}

void MainWindow::switchNamesPanel() {
    MVN->setChecked(!MVN->isChecked());
    namesGroup_->setVisible(MVN->isChecked());
}

void MainWindow::nameParts() {
    NameParts({
        {MRun, "runMenu"},
        {MReportMenu, "reportMenu"},
        {MListMenu, "listMenu"},
        {MViewMenu, "viewMenu"},
        {MHelpMenu, "helpMenu"},
        {MFind, "findCode"},
        {MContext, "findCodePart"},
        {MFindName, "findInNames"},
        {MFindDown, "findBelow"},
        {MFindNext, "findNext"},
        {MCSearch, "contextSearch"},
        {MSearchFound, "searchFound"},
        {MDel, "deleteCode"},
        {MSDel, "deleteMarked"},
        {MUDel, "deleteUnmarked"},
        {MASel, "markAll"},
        {MNSel, "unmarkAll"},
        {MISel, "invertMarks"},
        {MNext, "nextLevel"},
        {MPrior, "previousLevel"},
        {MTop, "topLevel"},
        {MAllDown, "markBelow"},
        {MAllDownUn, "unmarkBelow"},
        {MAllOut, "outputBelow"},
        {MUndo, "undo"},
        {MExit, "exit"},
        {MCopy, "copyCodes"},
        {MReport, "buildReport"},
        {MReportCatalog, "reportCatalogue"},
        {MReportFolder, "reportFolder"},
        {MLSave, "saveList"},
        {MLLoad, "loadList"},
        {MVH, "viewHierarchy"},
        {MVN, "viewNames"},
        {MVE, "viewDescription"},
        {MVT, "viewTree"},
        {MOptions, "options"},
        {MFont, "font"},
        {MContent, "helpContents"},
        {MKeyboard, "helpKeys"},
        {MDoc, "helpDocumentation"},
        {MAbout, "about"},
        {MReturn, "reportReturn"},
        {MWord, "reportToWord"},
        {MRSave, "reportSave"},
        {MRPrint, "reportPrint"},
        {TBPrint, "printNames"},
        {TBClip, "copyNames"},
        {toolBar_, "toolBar"},
        {listPanel_, "listPanel"},
        {listGroup_, "listGroup"},
        {listGrid_, "listGrid"},
        {rightSplitter_, "rightSplitter"},
        {hierarchyGrid_, "hierarchyGrid"},
        {descriptionGrid_, "descriptionGrid"},
        {treeGroup_, "treeGroup"},
        {hierarchyTree_, "hierarchyTree"},
        {namesGroup_, "namesGroup"},
        {namesPanel_, "namesPanel"},
        {progressBar_, "progressBar"},
        {reportView_, "reportView"},
    });
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i]->setObjectName(QString("statusPanel%1").arg(i));
    }
    for (size_t i = 0; i < textViewers_.size(); ++i) {
        if (textViewers_[i]) {
            textViewers_[i]->setObjectName(QString("textViewer%1").arg(i));
        }
    }
}
