// Start-up, activation and shutdown of the main window.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QTextEdit>

#include "database.h"
#include "description.h"
#include "errorlog.h"
#include "guards.h"
#include "hierarchy.h"
#include "listgrid.h"
#include "mainwindow.h"
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "prompts.h"
#include "registry.h"
#include "snapshot.h"
#include "textviewer.h"
#include "workinglist.h"

namespace {
const QString kNoCatalogue = QStringLiteral("База данных Catalog.mdb не найдена");
const QString kNoClassifier = QStringLiteral(
    "Завершение работы.\r\nКлассификатор отсутствует или поврежден!\r\n"
    "Целесообразно восстановить БД с дистрибутивного диска.");
}  // namespace

MainWindow::MainWindow(const StartupOptions& options, QWidget* parent)
    : QMainWindow(parent), configDir_(options.configDir), errorLogFile_(options.errorLogFile) {
    if (options.prompts) {
        prompts_ = options.prompts;
    } else {
        ownPrompts_ = std::make_unique<WidgetPrompts>(this);
        prompts_ = ownPrompts_.get();
    }
    CreateMenus();
    CreateToolBar();
    CreatePanels();
    CreateStatusBar();
    StartUp();
}

MainWindow::~MainWindow() {
    for (TextViewer* view : textViewers_) {
        delete view;
    }
}

void MainWindow::LogException(const QString& message) {
    AppendErrorLog(errorLogFile_, message);
}

void MainWindow::runCommand(const std::function<void()>& command) {
    if (!session_) {
        return;  // the start-up did not get as far as the working list
    }
    try {
        command();
    } catch (const std::exception& e) {
        LogException(QString::fromStdString(e.what()));
    }
}

void MainWindow::StartUp() {
    for (size_t i = 0; i < textViewers_.size(); ++i) {
        textViewers_[i] = new TextViewer;
        connect(textViewers_[i], &TextViewer::closed, this, [this, i] {
            TextViewOpen[i] = false;
            focusListGrid();
        });
    }
    // From here on a failure ends the start-up where it happened and goes to the error log.
    try {
        OpenCatalogueDatabase();
        InstalledClassifiers = DetectInstalledClassifiers(*registry_);
        IniFileName = QDir(configDir_).filePath("Morvel.ini");
        const WorkSettings settings =
            ReadSettings(IniFileName, *registry_, InstalledClassifiers,
                         [this](const QString& message) { LogException(message); });
        BaseName = settings.baseName;
        DatabasePath = settings.databasePath;
        ClassifierIndex = FindClassifierIndex(BaseName);
        if (!ConnectClassifierDatabase()) {
            return;
        }
        setWindowTitle(Classifier(ClassifierIndex).fullName);
        ReadMaxLevel();
        LayoutPanels();
        SetupViewMenu();

        workingList_ = new WorkingList(*classifierDb_, BaseName, this);
        session_ =
            std::make_unique<ListSession>(*workingList_, static_cast<ListHost&>(*this), *prompts_);
        session_->workDir = WorkDir;
        session_->savedListCodes = settings.listCodes;
        session_->savedMarkedCodes = settings.markedCodes;
        hierarchy_ = std::make_unique<Hierarchy>(*classifierDb_, BaseName,
                                                 Classifier(ClassifierIndex).levelNames);
        marks_ = std::make_unique<MarkCommands>(*session_);
        listGrid_->setList(workingList_);

        navigation_ = std::make_unique<LevelNavigation>(*session_, MaxLevel);
        WireCommands();
        SetupPanels();
        RestoreWorkingList();
        ShowHierarchy();
        FirstActivation = true;
        navigation_->idle = true;
        hierarchyGrid_->setColumnWidth(2, 10000);
        descriptionGrid_->setColumnWidth(1, 10000);
    } catch (const std::exception& e) {
        LogException(QString::fromStdString(e.what()));
    }
}

void MainWindow::OpenCatalogueDatabase() {
    registry_ = std::make_unique<Registry>(QDir(configDir_).filePath("registry.ini"));
    const QString key = Registry::productKey();
    QString catalogue;
    if (registry_->keyExists(key)) {
        HelpPath = registry_->readString(key, "Help");
        catalogue = registry_->readString(key, "Path");
        const QString upgrade = registry_->readString(key, "Upgrade");
        // An empty value would make the root directory the work directory.
        WorkDir = upgrade.isEmpty() ? QString() : QDir(upgrade).path() + '/';
    }
    try {
        catalogueDb_ = std::make_unique<Database>(catalogue, Database::Mode::ReadWrite);
    } catch (const DbError&) {
        catalogueDb_.reset();
        prompts_->error(kNoCatalogue);
        MListMenu->menuAction()->setVisible(false);
        MReportMenu->menuAction()->setVisible(false);
    }
}

bool MainWindow::ConnectClassifierDatabase() {
    classifierDb_.reset();
    try {
        auto db = std::make_unique<Database>(DatabasePath, Database::Mode::ReadOnly);
        if (ExactClassifierIndex(BaseName) < 0 || !db->hasTable(BaseName)) {
            throw DbError(DatabasePath + ": no table " + BaseName);
        }
        classifierDb_ = std::move(db);
        return true;
    } catch (const DbError&) {
        prompts_->message(kNoClassifier);
        terminated_ = true;
        return false;
    }
}

void MainWindow::ReadMaxLevel() {
    Statement q(*classifierDb_, "SELECT max(NUM_UR) FROM " + BaseName);
    MaxLevel = q.next() ? int(q.integer(0)) : 0;
}

void MainWindow::RestoreWorkingList() {
    const QString exitFile = session_->exitFile();
    if (QFile::exists(IniFileName) && QFile::exists(exitFile)) {
        try {
            session_->restoreSnapshot(exitFile);
            session_->restoreMarks();
            return;
        } catch (const DbError& e) {
            LogException(e.message());
        }
    }
    session_->savedMarkedCodes.clear();
    session_->openTopLevel();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        runCommand([this] { onActivated(); });
    }
}

void MainWindow::onActivated() {
    if (hierarchyGrid_->isVisible()) {
        hierarchyGrid_->viewport()->update();
    }
    if (descriptionGrid_->isVisible()) {
        descriptionGrid_->viewport()->update();
    }
    focusListGrid();
    if (FirstActivation) {
        ApplyOptions();
        FillNamesPanel();
        FirstActivation = false;
    }
    marks_->rangeAnchor = -1;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!session_ || FirstActivation) {
        return;
    }
    try {
        FillNamesPanel();
    } catch (...) {
        // A failed refill on resize is of no consequence; the next one will do.
    }
}

void MainWindow::ApplyOptions() {
    const QString key = Registry::classifierKey(BaseName);
    registry_->createKey(key);
    const std::optional<int> options = registry_->readInt(key, "Options");
    auto setQuick = [this](bool quick) {
        session_->namesQuickMode = quick;
        namesPanel_->setVerticalScrollBarPolicy(quick ? Qt::ScrollBarAlwaysOff
                                                      : Qt::ScrollBarAlwaysOn);
    };
    if (!options) {
        setQuick(true);
        session_->undoEnabled = true;
        ReportAllCodes = false;
        return;
    }
    const int bits = *options;
    setQuick(bits & 1);
    MVH->setChecked(!(bits & 2));
    MVN->setChecked(!(bits & 4));
    session_->undoEnabled = bits & 32;
    ReportAllCodes = bits & 64;
    if (DescriptionPanelOffered(ClassifierIndex)) {
        MVE->setChecked(!(bits & 16));
    }
    SwitchHierarchyPanel();
    SwitchNamesPanel();
    if (DescriptionPanelOffered(ClassifierIndex)) {
        SwitchDescriptionPanel();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (terminated_ || !session_) {
        event->accept();
        return;
    }
    bool close = true;
    runCommand([this, &close] { close = SaveOnExit(); });
    if (close) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool MainWindow::SaveOnExit() {
    const Prompts::Answer answer = prompts_->confirm("Сохранить текущий список?", true);
    if (answer == Prompts::Answer::Cancel) {
        return false;
    }
    if (answer == Prompts::Answer::Yes) {
        session_->collectMarkedCodes();
        {
            WaitCursor wait;
            WriteSnapshotFile(session_->exitFile(), workingList_->rows());
        }
        if (!WriteSettings(IniFileName, {BaseName, DatabasePath, session_->savedListCodes,
                                         session_->savedMarkedCodes})) {
            LogException(IniFileName + ": cannot be written");
        }
    }
    QFile::remove(session_->undoFile());
    return true;
}
