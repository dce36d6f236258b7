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
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "prompts.h"
#include "registry.h"
#include "snapshot.h"
#include "textview.h"
#include "veskmain.h"
#include "workinglist.h"

namespace {
// The first message is shown when the catalogue cannot be opened and the start goes on. The second
// is shown when the classifier database fails, and the window is then marked as terminated.
const QString kNoCatalogue = QStringLiteral("База данных Catalog.mdb не найдена");
const QString kNoClassifier = QStringLiteral(
    "Завершение работы.\r\nКлассификатор отсутствует или поврежден!\r\n"
    "Целесообразно восстановить БД с дистрибутивного диска.");
}  // namespace

// Prompts given in options are used but not owned; otherwise the window owns a WidgetPrompts.
// Menus, toolbar, panels and status bar are built before StartUp because it uses them.
TVeskForm::TVeskForm(const StartupOptions& options, QWidget* parent)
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

// The text views are created without a parent in StartUp, so they are deleted here.
TVeskForm::~TVeskForm() {
    for (TTextView* view : TextViews) {
        delete view;
    }
}

void TVeskForm::LogException(const QString& message) {
    AppendErrorLog(errorLogFile_, message);
}

// Only std::exception is caught and logged, leaving the window running. Other exceptions pass on
// to the caller.
void TVeskForm::runCommand(const std::function<void()>& command) {
    if (!session_) {
        return;  // the start-up did not get as far as the working list
    }
    try {
        command();
    } catch (const std::exception& e) {
        LogException(QString::fromStdString(e.what()));
    }
}

// The steps depend on each other in order: the catalogue sets the registry and WorkDir, the
// settings give the classifier, and its database must connect. If it does not, session_ stays
// null, and runCommand, resizeEvent and closeEvent then do nothing. navigation_ and marks_ must
// exist before WireCommands.
void TVeskForm::StartUp() {
    for (size_t i = 0; i < TextViews.size(); ++i) {
        TextViews[i] = new TTextView;
        // i is captured by value so each view clears its own open flag.
        connect(TextViews[i], &TTextView::closed, this, [this, i] {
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

        ADOQuery1 = new WorkingList(*ADOConnection1, BaseName, this);
        session_ =
            std::make_unique<ListSession>(*ADOQuery1, static_cast<ListHost&>(*this), *prompts_);
        session_->workDir = WorkDir;
        session_->savedListCodes = settings.listCodes;
        session_->savedMarkedCodes = settings.markedCodes;
        hierarchy_ = std::make_unique<Hierarchy>(*ADOConnection1, BaseName,
                                                 Classifier(ClassifierIndex).levelNames);
        marks_ = std::make_unique<MarkCommands>(*session_);
        RxDBGrid1->setList(ADOQuery1);

        navigation_ = std::make_unique<LevelNavigation>(*session_, MaxLevel);
        WireCommands();
        SetupPanels();
        RestoreWorkingList();
        ShowHierarchy();
        // The display options and the names fill wait for the first activation (see FormActivate).
        FirstActivation = true;
        navigation_->idle = true;
        StringGrid1->setColumnWidth(2, 10000);
        StringGrid2->setColumnWidth(1, 10000);
    } catch (const std::exception& e) {
        LogException(QString::fromStdString(e.what()));
    }
}

// Without the product key, HelpPath, the catalogue path and WorkDir stay empty. On a DbError the
// list and report menus are hidden, ADOConnection2 stays null and the start continues.
void TVeskForm::OpenCatalogueDatabase() {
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
        ADOConnection2 = std::make_unique<Database>(catalogue, Database::Mode::ReadWrite);
    } catch (const DbError&) {
        ADOConnection2.reset();
        prompts_->error(kNoCatalogue);
        MListMenu->menuAction()->setVisible(false);
        MReportMenu->menuAction()->setVisible(false);
    }
}

// ADOConnection1 is cleared first, so a failed attempt leaves it null. Any DbError, including the
// one thrown for an unknown classifier or a missing table, sets terminated_, and closeEvent then
// closes without asking to save.
bool TVeskForm::ConnectClassifierDatabase() {
    ADOConnection1.reset();
    try {
        auto db = std::make_unique<Database>(DatabasePath, Database::Mode::ReadOnly);
        if (ExactClassifierIndex(BaseName) < 0 || !db->hasTable(BaseName)) {
            throw DbError(DatabasePath + ": no table " + BaseName);
        }
        ADOConnection1 = std::move(db);
        return true;
    } catch (const DbError&) {
        prompts_->message(kNoClassifier);
        terminated_ = true;
        return false;
    }
}

void TVeskForm::ReadMaxLevel() {
    Statement q(*ADOConnection1, "SELECT max(NUM_UR) FROM " + BaseName);
    // MaxLevel is 0 when the query yields no row.
    MaxLevel = q.next() ? int(q.integer(0)) : 0;
}

void TVeskForm::RestoreWorkingList() {
    const QString exitFile = session_->exitFile();
    // The exit snapshot is used only when the settings file also exists. A DbError is logged and
    // falls back to the top level; other exceptions reach StartUp's handler.
    if (QFile::exists(IniFileName) && QFile::exists(exitFile)) {
        try {
            session_->restoreSnapshot(exitFile);
            session_->restoreMarks();
            return;
        } catch (const DbError& e) {
            LogException(e.message());
        }
    }
    // The saved marks are cleared so they are not applied to the fresh top-level list.
    session_->savedMarkedCodes.clear();
    session_->openTopLevel();
}

void TVeskForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only the change that makes the window active runs FormActivate, not the one that deactivates
    // it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        runCommand([this] { FormActivate(); });
    }
}

void TVeskForm::FormActivate() {
    if (StringGrid1->isVisible()) {
        StringGrid1->viewport()->update();
    }
    if (StringGrid2->isVisible()) {
        StringGrid2->viewport()->update();
    }
    focusListGrid();
    // The first activation applies the options before filling the names panel, because the fill
    // depends on the quick mode they set.
    if (FirstActivation) {
        ApplyOptions();
        FillNamesPanel();
        FirstActivation = false;
    }
    // The range anchor is reset on each activation, so a Shift range never starts from a row
    // chosen before the window lost focus.
    marks_->rangeAnchor = -1;
}

void TVeskForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Before the first activation the quick mode is not yet set, so a resize does not fill the
    // panel.
    if (!session_ || FirstActivation) {
        return;
    }
    try {
        FillNamesPanel();
    } catch (...) {
        // A failed refill on resize is of no consequence; the next one will do.
    }
}

// With Options 35 (32+2+1): quick mode on, hierarchy unchecked, names checked (bit 4 clear), undo
// on, all codes not reported. Without the value, the panel switches are not touched at all.
void TVeskForm::ApplyOptions() {
    const QString key = Registry::classifierKey(BaseName);
    registry_->createKey(key);
    const std::optional<int> options = registry_->readInt(key, "Options");
    auto setQuick = [this](bool quick) {
        session_->namesQuickMode = quick;
        // The quick mode has no scroll bar in the names panel; the full mode always has one.
        RichEdit1->setVerticalScrollBarPolicy(quick ? Qt::ScrollBarAlwaysOff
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

void TVeskForm::closeEvent(QCloseEvent* event) {
    // A terminated start, or one without a session, closes without the save prompt.
    if (terminated_ || !session_) {
        event->accept();
        return;
    }
    // close starts as true, so if SaveOnExit throws, the error is logged and the window still
    // closes.
    bool close = true;
    runCommand([this, &close] { close = SaveOnExit(); });
    if (close) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Cancel keeps the window open. Yes writes the snapshot and then the settings, and No saves
// nothing. The undo file is removed after either answer, unless writing the snapshot throws.
bool TVeskForm::SaveOnExit() {
    const Prompts::Answer answer = prompts_->confirm("Сохранить текущий список?", true);
    if (answer == Prompts::Answer::Cancel) {
        return false;
    }
    if (answer == Prompts::Answer::Yes) {
        session_->collectMarkedCodes();
        {
            WaitCursor wait;
            WriteSnapshotFile(session_->exitFile(), ADOQuery1->rows());
        }
        // A settings file that cannot be written is only logged; the window still closes.
        if (!WriteSettings(IniFileName, {BaseName, DatabasePath, session_->savedListCodes,
                                         session_->savedMarkedCodes})) {
            LogException(IniFileName + ": cannot be written");
        }
    }
    QFile::remove(session_->undoFile());
    return true;
}
