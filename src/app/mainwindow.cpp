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
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "database.h"
#include "descriptionmodel.h"
#include "hierarchy.h"
#include "hierarchymodel.h"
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
    runMenu_ = bar->addMenu("Выполнить");
    findCodeAction_ = command(runMenu_, "Найти код", QKeySequence(Qt::ALT | Qt::Key_F7));
    findCodePartAction_ =
        command(runMenu_, "Найти часть кода", QKeySequence(Qt::CTRL | Qt::Key_F7));
    findInNamesAction_ = command(runMenu_, "Найти контекст в наименованиях группировок",
                                 QKeySequence(Qt::CTRL | Qt::Key_F8));
    findBelowAction_ = command(runMenu_, "Найти контекст вниз от текущего кода",
                               QKeySequence(Qt::CTRL | Qt::Key_F9));
    findNextAction_ = command(runMenu_, "Продолжить поиск по контексту", QKeySequence(Qt::Key_F3));
    runMenu_->addSeparator();
    contextSearchAction_ = command(runMenu_, "Контекстный поиск");
    searchFoundAction_ = command(runMenu_, "Поиск в найденном");
    runMenu_->addSeparator();
    deleteCodeAction_ = command(runMenu_, "Удалить код", QKeySequence(Qt::Key_Delete));
    deleteMarkedAction_ =
        command(runMenu_, "Удалить отмеченные коды", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    deleteUnmarkedAction_ =
        command(runMenu_, "Удалить неотмеченные коды", QKeySequence(Qt::ALT | Qt::Key_Delete));
    runMenu_->addSeparator();
    markAllAction_ = command(runMenu_, "Отметить все коды");
    unmarkAllAction_ = command(runMenu_, "Снять все отметки");
    invertMarksAction_ = command(runMenu_, "Инвертировать отметки");
    runMenu_->addSeparator();
    nextLevelAction_ = command(runMenu_, "Перейти на следующий уровень");
    previousLevelAction_ = command(runMenu_, "Перейти на предыдущий уровень");
    topLevelAction_ = command(runMenu_, "Перейти на верхний уровень");
    runMenu_->addSeparator();
    markBelowAction_ = command(runMenu_, "Показать и отметить все коды ниже по иерархии");
    unmarkBelowAction_ = command(runMenu_, "Снять отметки со всех кодов ниже по иерархии");
    outputBelowAction_ = command(runMenu_, "Вывести все коды ниже по иерахии");
    runMenu_->addSeparator();
    undoAction_ = command(runMenu_, "Откат списка", QKeySequence(Qt::CTRL | Qt::Key_Z));
    runMenu_->addSeparator();
    copyCodesAction_ =
        command(runMenu_, "Копировать отмеченные коды (или текущий) с наименованиями",
                QKeySequence(Qt::CTRL | Qt::Key_C));
    copyCodesAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    runMenu_->addSeparator();
    exitAction_ = command(runMenu_, "Выход", QKeySequence(Qt::ALT | Qt::Key_F4));

    reportMenu_ = bar->addMenu("Отчет");
    buildReportAction_ = command(reportMenu_, "Формировать отчет");
    reportCatalogueAction_ = command(reportMenu_, "Каталог отчетов");
    reportFolderAction_ = command(reportMenu_, "Открыть папку отчетов");

    listMenu_ = bar->addMenu("Список");
    saveListAction_ = command(listMenu_, "Сохранить");
    loadListAction_ = command(listMenu_, "Загрузить");

    viewMenu_ = bar->addMenu("Вид");
    viewHierarchyAction_ = command(viewMenu_, "Иерархия");
    viewNamesAction_ = command(viewMenu_, "Наименования группировок");
    viewDescriptionAction_ = command(viewMenu_, "Описание группировки. Исключения");
    viewTreeAction_ = command(viewMenu_, "Дерево Иерархии Кодов");
    viewMenu_->addSeparator();
    optionsAction_ = command(viewMenu_, "Настройки");
    fontAction_ = command(viewMenu_, "Шрифт");
    for (QAction* a :
         {viewHierarchyAction_, viewNamesAction_, viewDescriptionAction_, viewTreeAction_}) {
        a->setCheckable(true);
    }
    viewHierarchyAction_->setChecked(true);
    viewNamesAction_->setChecked(true);

    classifierMenu_ = bar->addMenu("Классификатор");
    helpMenu_ = bar->addMenu("Помощь");
    helpContentsAction_ = command(helpMenu_, "Содержание");
    helpKeysAction_ = command(helpMenu_, "Клавиши управления");
    helpDocumentationAction_ = command(helpMenu_, "Документация");
    helpMenu_->addSeparator();
    aboutAction_ = command(helpMenu_, "О программе");

    exitCommand(exitAction_);
    onCommand(undoAction_, [this] { undoList(); });
    undoAction_->setEnabled(false);
    // A view switch flips its own tick: undo the flip Qt made on the click first.
    for (auto [item, routine] : {std::pair{viewHierarchyAction_, &MainWindow::switchHierarchyPanel},
                                 std::pair{viewNamesAction_, &MainWindow::switchNamesPanel}}) {
        onCommand(item, [this, item = item, routine = routine] {
            item->setChecked(!item->isChecked());
            (this->*routine)();
        });
    }
}

void MainWindow::createToolBar() {
    toolBar_ = addToolBar("Панель инструментов");
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    button(loadListAction_, "Загрузить список", toolIcon("document-open", "open"));
    button(saveListAction_, "Сохранить список", toolIcon("document-save", "save"));
    printNamesAction_ =
        button("Печать наименований\nгруппировок", toolIcon("document-print", "print"));
    copyNamesAction_ =
        button("Забрать в буфер обмена\nнаименования группировок", toolIcon("edit-copy", "copy"));
    toolBar_->addSeparator();
    button(topLevelAction_, "Верхний уровень", toolIcon("go-top", "top"));
    button(previousLevelAction_, "Предыдущий уровень", toolIcon("go-up", "prior"));
    button(nextLevelAction_, "Следующий уровень", toolIcon("go-down", "next"));
    toolBar_->addSeparator();
    button(markBelowAction_, "Показать и отметить все\nкоды ниже по иерерхии",
           toolIcon(nullptr, "alldown"));
    button(unmarkBelowAction_, "Снять отметки со всех\nкодов ниже по иерархии",
           toolIcon(nullptr, "alldownun"));
    toolBar_->addSeparator();
    button(findCodeAction_, "Поиск кода", toolIcon("edit-find", "find"));
    button(findCodePartAction_, "Найти часть кода", toolIcon(nullptr, "findpart"));
    button(findNextAction_, "Найти далее", toolIcon(nullptr, "findnext"));
    button(contextSearchAction_, "Контекстный поиск", toolIcon("system-search", "csearch"));
    toolBar_->addSeparator();
    button(markAllAction_, "Отметить все коды", toolIcon("edit-select-all", "selectall"));
    button(unmarkAllAction_, "Снять отметки", toolIcon(nullptr, "unselect"));
    button(invertMarksAction_, "Инвертировать отметки", toolIcon(nullptr, "invert"));
    toolBar_->addSeparator();
    button(deleteCodeAction_, "Удалить текущий код", toolIcon("edit-delete", "delete"));
    button(deleteMarkedAction_, "Удалить отмеченные коды", toolIcon(nullptr, "delmarked"));
    button(deleteUnmarkedAction_, "Удалить неотмеченные коды", toolIcon(nullptr, "delunmarked"));
    toolBar_->addSeparator();
    button(exitAction_, "Выход", toolIcon("application-exit", "exit"));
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
    hierarchyGrid_ = new PanelGrid(rightSplitter_);
    descriptionGrid_ = new PanelGrid(rightSplitter_);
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
    const ClassifierDescriptor& d = Classifier(classifierIndex_);
    mainSplitter_->setSizes({d.listPanelWidth, std::max(1, width() - d.listPanelWidth)});
    hierarchyGrid_->setModel(hierarchy_.get());
    descriptionGrid_->setModel(description_.get());

    fitPanelColumns();

    const int hierarchyHeight = hierarchyGrid_->fitHeight(hierarchy_->rowCount());
    const int descriptionHeight = descriptionGrid_->fitHeight(
        DescriptionShowsOneRow(classifierIndex_) ? 1 : description_->rowCount());
    rightSplitter_->setSizes({hierarchyHeight, descriptionHeight,
                              std::max(1, height() - hierarchyHeight - descriptionHeight)});
}

// Rows follow the font; the classifier's column widths are minimums that grow until level
// names, codes and labels show whole.
void MainWindow::fitPanelColumns() {
    const ClassifierDescriptor& d = Classifier(classifierIndex_);
    for (PanelGrid* grid : {hierarchyGrid_, descriptionGrid_}) {
        grid->setRowHeightFromFont();
    }
    hierarchyGrid_->fitColumn(0, traits_->levelNames(), d.hierarchyCol0);
    // Read once: a font change refits the columns without scanning the table again.
    if (longestCodes_.isEmpty()) {
        longestCodes_ = LongestCodes(*classifierDb_, classifierKey_, 50);
    }
    hierarchyGrid_->fitColumn(1, longestCodes_, d.hierarchyCol1);
    listGrid_->fitCodeColumn(longestCodes_);
    descriptionGrid_->fitColumn(0, description_->labels(), d.descriptionCol0);
}

void MainWindow::setupViewMenu() {
    viewDescriptionAction_->setText(DescriptionMenuCaption(classifierIndex_));
    viewDescriptionAction_->setVisible(DescriptionPanelOffered(classifierIndex_));
    viewTreeAction_->setVisible(true);
}

void MainWindow::setPanelVisible(QWidget* panel, bool visible) {
    // Qt would pass the focus of a panel that goes to the next one in the chain, where the
    // list's keys do nothing.
    const bool focused = !visible && panel->isAncestorOf(focusWidget());
    panel->setVisible(visible);
    if (focused) {
        focusListGrid();
    }
}

void MainWindow::switchHierarchyPanel() {
    viewHierarchyAction_->setChecked(!viewHierarchyAction_->isChecked());
    setPanelVisible(hierarchyGrid_, viewHierarchyAction_->isChecked());
}

void MainWindow::switchNamesPanel() {
    viewNamesAction_->setChecked(!viewNamesAction_->isChecked());
    setPanelVisible(namesGroup_, viewNamesAction_->isChecked());
}

void MainWindow::nameParts() {
    NameParts({
        {runMenu_, "runMenu"},
        {reportMenu_, "reportMenu"},
        {listMenu_, "listMenu"},
        {viewMenu_, "viewMenu"},
        {helpMenu_, "helpMenu"},
        {findCodeAction_, "findCode"},
        {findCodePartAction_, "findCodePart"},
        {findInNamesAction_, "findInNames"},
        {findBelowAction_, "findBelow"},
        {findNextAction_, "findNext"},
        {contextSearchAction_, "contextSearch"},
        {searchFoundAction_, "searchFound"},
        {deleteCodeAction_, "deleteCode"},
        {deleteMarkedAction_, "deleteMarked"},
        {deleteUnmarkedAction_, "deleteUnmarked"},
        {markAllAction_, "markAll"},
        {unmarkAllAction_, "unmarkAll"},
        {invertMarksAction_, "invertMarks"},
        {nextLevelAction_, "nextLevel"},
        {previousLevelAction_, "previousLevel"},
        {topLevelAction_, "topLevel"},
        {markBelowAction_, "markBelow"},
        {unmarkBelowAction_, "unmarkBelow"},
        {outputBelowAction_, "outputBelow"},
        {undoAction_, "undo"},
        {exitAction_, "exit"},
        {copyCodesAction_, "copyCodes"},
        {buildReportAction_, "buildReport"},
        {reportCatalogueAction_, "reportCatalogue"},
        {reportFolderAction_, "reportFolder"},
        {saveListAction_, "saveList"},
        {loadListAction_, "loadList"},
        {viewHierarchyAction_, "viewHierarchy"},
        {viewNamesAction_, "viewNames"},
        {viewDescriptionAction_, "viewDescription"},
        {viewTreeAction_, "viewTree"},
        {optionsAction_, "options"},
        {fontAction_, "font"},
        {helpContentsAction_, "helpContents"},
        {helpKeysAction_, "helpKeys"},
        {helpDocumentationAction_, "helpDocumentation"},
        {aboutAction_, "about"},
        {reportReturnAction_, "reportReturn"},
        {reportToWordAction_, "reportToWord"},
        {reportSaveAction_, "reportSave"},
        {reportPrintAction_, "reportPrint"},
        {printNamesAction_, "printNames"},
        {copyNamesAction_, "copyNames"},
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
