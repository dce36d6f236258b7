// Start-up, activation and shutdown of the main window.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <optional>

#include "cataloguewindow.h"
#include "codelist.h"
#include "contextsearchwindow.h"
#include "database.h"
#include "descriptionmodel.h"
#include "errorlog.h"
#include "guards.h"
#include "hierarchymodel.h"
#include "links.h"
#include "listcommands.h"
#include "listgrid.h"
#include "mainwindow.h"
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "panelgrid.h"
#include "prompts.h"
#include "registry.h"
#include "safefile.h"
#include "search.h"
#include "snapshot.h"
#include "textviewer.h"
#include "traits.h"
#include "treepanel.h"
#include "workinglist.h"

namespace {
const QString kNoCatalogue = QStringLiteral("База данных Catalog.mdb не найдена");
const QString kNoClassifier = QStringLiteral(
    "Завершение работы.\r\nКлассификатор отсутствует или поврежден!\r\n"
    "Целесообразно восстановить БД с дистрибутивного диска.");
const QString kNotKept = QStringLiteral("Текущий список сохранить не удалось:\n");
const QString kCloseAnyway = QStringLiteral("\n\nЗакрыть программу без сохранения списка?");
}  // namespace

MainWindow::MainWindow(const StartupOptions& options, QWidget* parent)
    : QMainWindow(parent), configDir_(options.configDir), errorLogFile_(options.errorLogFile) {
    if (options.browseOnly) {
        browseWorkDir_ = std::make_unique<QTemporaryDir>();
    }
    if (options.prompts) {
        prompts_ = options.prompts;
    } else {
        ownPrompts_ = std::make_unique<WidgetPrompts>(this);
        prompts_ = ownPrompts_.get();
    }
    createMenus();
    createToolBar();
    createPanels();
    createStatusBar();
    wireHelp();
    startUp();
    nameParts();
}

MainWindow::~MainWindow() {
    for (TextViewer* view : textViewers_) {
        delete view;
    }
}

void MainWindow::logException(const QString& message) {
    AppendErrorLog(errorLogFile_, message);
}

void MainWindow::runCommand(const std::function<void()>& command) {
    if (!session_) {
        return;  // the start-up did not get as far as the working list
    }
    try {
        command();
    } catch (const std::exception& e) {
        logException(QString::fromStdString(e.what()));
    }
}

void MainWindow::startUp() {
    for (size_t i = 0; i < textViewers_.size(); ++i) {
        textViewers_[i] = new TextViewer(this);
        connect(textViewers_[i], &TextViewer::closed, this, [this, i] {
            textViewOpen_[i] = false;
            focusListGrid();
        });
    }
    // From here on a failure ends the start-up where it happened and goes to the error log.
    try {
        openCatalogueDatabase();
        installed_ = DetectInstalledClassifiers(*registry_);
        iniFileName_ = QDir(configDir_).filePath("Morvel.ini");
        WorkSettings settings =
            ReadSettings(iniFileName_, *registry_, installed_,
                         [this](const QString& message) { logException(message); });
        offerClassifierChoice(settings);
        classifierKey_ = settings.classifierKey;
        databasePath_ = settings.databasePath;
        settingsNameClassifier_ = settings.fromFile;
        classifierIndex_ = FindClassifierIndex(classifierKey_);
        if (!connectClassifierDatabase()) {
            return;
        }
        loadTraits();
        setWindowTitle(traits_->fullName());
        fillClassifierMenu();
        loadLinks();
        hierarchy_ = std::make_unique<HierarchyModel>(*classifierDb_, classifierKey_,
                                                      traits_->levelNames(), maxLevel_);
        description_ = std::make_unique<DescriptionModel>(*classifierDb_, classifierIndex_,
                                                          classifierKey_, *links_);
        layoutPanels();
        setupViewMenu();

        workingList_ = new WorkingList(*classifierDb_, classifierKey_, this);
        session_ = std::make_unique<ListSession>(*workingList_, *prompts_);
        session_->setWorkDir(workDir_);
        listenToSession();
        // An undo snapshot left by an earlier run belongs to a list that is gone.
        if (QFile::exists(session_->undoFile()) && !QFile::remove(session_->undoFile())) {
            logException(session_->undoFile() +
                         ": оставлен прежним запуском и не может быть удален");
        }
        marks_ = std::make_unique<MarkCommands>(*session_);
        listGrid_->setList(workingList_);

        navigation_ = std::make_unique<LevelNavigation>(*session_, maxLevel_);
        wireCommands();
        setupPanels();
        const QString fontText = ReadPanelFont(iniFileName_);
        QFont font;
        if (!fontText.isEmpty() && font.fromString(fontText)) {
            setPanelFont(font);
        }
        restoreWorkingList(settings.markedCodes);
        if (browseWorkDir_) {
            // The kept list was read from the installation; what the run writes goes aside.
            session_->setWorkDir(browseWorkDir_->path() + '/');
            setWindowTitle(windowTitle() + " (только просмотр)");
            classifierMenu_->setEnabled(false);  // a switch keeps the list in the settings
        }
        followPanels();
        firstActivation_ = true;
        navigation_->idle = true;
        hierarchyGrid_->setColumnWidth(2, 10000);
        descriptionGrid_->setColumnWidth(1, 10000);
    } catch (const std::exception& e) {
        logException(QString::fromStdString(e.what()));
    }
}

void MainWindow::openCatalogueDatabase() {
    registry_ = std::make_unique<Registry>(QDir(configDir_).filePath("registry.ini"));
    const QString key = Registry::productKey();
    QString catalogue;
    if (registry_->keyExists(key)) {
        helpPath_ = registry_->readString(key, "Help");
        catalogue = registry_->readString(key, "Path");
        const QString upgrade = registry_->readString(key, "Upgrade");
        // An empty value would make the root directory the work directory.
        workDir_ = upgrade.isEmpty() ? QString() : QDir(upgrade).path() + '/';
    }
    // Half-written snapshots, reports, settings and registry of a run that was killed (only one
    // copy runs on an installation, so none of them is being written now).
    const QDateTime startedAt = QDateTime::currentDateTime();
    if (!workDir_.isEmpty()) {
        RemoveLeftoverFiles(workDir_, {"Undo.db.??????", "Exit.db.??????", "Exit.*.db.??????"},
                            startedAt);
    }
    RemoveLeftoverFiles(QDir(configDir_).filePath("reports"), {"*.xlsx.part"}, startedAt);
    RemoveLeftoverFiles(configDir_, {"Morvel.ini.??????", "registry.ini.??????"}, startedAt);
    if (!workDir_.isEmpty() && !QDir().mkpath(workDir_)) {
        logException(workDir_ + ": рабочую папку создать не удалось");
    }
    try {
        catalogueDb_ = std::make_unique<Database>(catalogue, Database::Mode::ReadWrite);
    } catch (const DbError&) {
        catalogueDb_.reset();
        prompts_->error(kNoCatalogue);
        listMenu_->menuAction()->setVisible(false);
        reportMenu_->menuAction()->setVisible(false);
    }
}

bool MainWindow::connectClassifierDatabase() {
    classifierDb_.reset();
    try {
        auto db = std::make_unique<Database>(databasePath_, Database::Mode::ReadOnly);
        if (ExactClassifierIndex(classifierKey_) < 0 || !db->hasTable(classifierKey_)) {
            throw DbError(databasePath_ + ": нет таблицы " + classifierKey_);
        }
        classifierDb_ = std::move(db);
        return true;
    } catch (const DbError&) {
        prompts_->message(kNoClassifier);
        terminated_ = true;
        return false;
    }
}

void MainWindow::loadTraits() {
    traits_ = std::make_unique<ClassifierTraits>(
        ClassifierTraits::load(*classifierDb_, classifierIndex_));
    maxLevel_ = traits_->maxLevel();
}

void MainWindow::restoreWorkingList(const QString& markedCodes) {
    const QString exitFile = session_->exitFile();
    if (settingsNameClassifier_ && QFile::exists(exitFile)) {
        try {
            if (!session_->restoreSnapshot(exitFile)) {
                session_->restoreMarks(CodeSetOf(markedCodes));
            }
            return;
        } catch (const DbError& e) {
            logException(e.message());
        }
    }
    session_->openTopLevel();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        runCommand([this] { onActivated(); });
    }
}

// The first show, not the first activation, finishes the start-up: a window manager may
// never activate the window (a bare X server, focus-stealing prevention).
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstActivation_) {
        runCommand([this] {
            firstActivation_ = false;
            applyOptions();
            fillNamesPanel();
        });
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
    marks_->rangeAnchor = -1;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!session_ || firstActivation_) {
        return;
    }
    try {
        fillNamesPanel();
    } catch (...) {
        // A failed refill on resize is of no consequence; the next one will do.
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!terminated_ && session_ && !switched_ && !browseWorkDir_ && !saveOnExit(kCloseAnyway)) {
        event->ignore();
        return;
    }
    event->accept();
    for (TextViewer* viewer : textViewers_) {
        viewer->hide();
    }
}

bool MainWindow::saveOnExit(const QString& goOnQuestion) {
    const Prompts::Answer answer = prompts_->confirm("Сохранить текущий список?", true);
    if (answer == Prompts::Answer::Cancel) {
        return false;
    }
    if (answer == Prompts::Answer::Yes) {
        try {
            keepListForNextRun();
        } catch (const std::exception& e) {
            const QString failure = QString::fromStdString(e.what());
            logException(failure);
            if (prompts_->confirm(kNotKept + failure + goOnQuestion, false) !=
                Prompts::Answer::Yes) {
                return false;
            }
        }
    }
    QFile::remove(session_->undoFile());
    return true;
}

// The exit snapshot and the settings that go with it are kept both or neither: the snapshot
// is put in place only after the settings were written, and a failure to put it in place
// writes the earlier settings back. Throws, saying why, on failure.
void MainWindow::keepListForNextRun() {
    std::optional<PendingSnapshot> snapshot;
    {
        WaitCursor wait;
        const WorkingList& list = *workingList_;
        snapshot.emplace(session_->exitFile(), classifierKey_,
                         SnapshotList{list.codes(), list.marks(), true, list.currentCode()});
    }
    QFile old(iniFileName_);
    const bool existed = old.open(QIODevice::ReadOnly);
    const QByteArray earlier = existed ? old.readAll() : QByteArray();
    old.close();
    QString error;
    if (!WriteSettings(iniFileName_,
                       {classifierKey_, databasePath_, CodeListOf(session_->unmarkedCodes()),
                        CodeListOf(session_->markedCodes())},
                       &error)) {
        throw std::runtime_error(error.toStdString());
    }
    try {
        snapshot->commit();
    } catch (const DbError&) {
        const bool putBack =
            existed ? WriteFileWhole(iniFileName_, earlier) : QFile::remove(iniFileName_);
        if (!putBack) {
            logException(iniFileName_ + ": прежние настройки восстановить не удалось");
        }
        throw;
    }
}
