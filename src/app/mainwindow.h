#pragma once

#include <QMainWindow>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <memory>

#include "listsession.h"
#include "settings.h"

class Database;
class DescriptionModel;
class HelpWindow;
class HierarchyModel;
class LevelNavigation;
class ListCommands;
class MarkCommands;
class ListGrid;
class NamesPanel;
class PanelGrid;
class Search;
class FindPanel;
class CatalogueWindow;
class ClassifierTraits;
class ClassifierLinks;
class ContextSearchWindow;
class Prompts;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class Registry;
class ReportView;
class ReportSettingsWindow;
class TextViewer;
class TreePanel;
class WorkingList;

// Where the main window finds its world; tests point it at a scratch installation.
struct StartupOptions {
    QString configDir;           // registry.ini and Morvel.ini
    QString errorLogFile;        // "Error.log" in the current directory
    Prompts* prompts = nullptr;  // null: real message boxes
    // The installation cannot be written: the list lives in a private work directory and
    // nothing is kept at the exit.
    bool browseOnly = false;
};

// The main window: owns both connections, the working list, the panels and the state of the
// run. Its creation runs the start-up sequence; closing it runs the shutdown.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(const StartupOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up ended with the termination message: the program must end.
    bool terminated() const { return terminated_; }

    // Keeps or drops the current list as the exit does, then makes key the classifier of the
    // next start. True when the window must give way to a new one on key: classifierSwitched is
    // emitted and closing the window asks nothing more.
    // codesToShow go with classifierSwitched to the window that takes this one's place.
    bool switchClassifier(const QString& key, const QStringList& codesToShow = {});

    // The codes of another classifier that the current code names, followed: that classifier
    // becomes the one in use (the list dealt with as a switch does) and the codes join its
    // list, the first current; codes of this classifier join this list.
    void followLink();
    // Brings the codes this classifier holds into the list, the first current; says so when it
    // holds none of them.
    void showLinkedCodes(const QStringList& codes);

    // The handler of every failure that no command handles: it goes to the error log only.
    void logException(const QString& message);

    // Runs a command; a failure that escapes it is logged, never shown.
    void runCommand(const std::function<void()>& command);

    // The state of the run, as the commands and the start-up leave it.
    const QString& classifierKey() const { return classifierKey_; }
    int classifierIndex() const { return classifierIndex_; }
    int maxLevel() const { return maxLevel_; }
    const QString& workDir() const { return workDir_; }
    const QString& helpPath() const { return helpPath_; }
    bool textViewOpen(int viewer) const { return textViewOpen_[size_t(viewer)]; }
    // Opens a text viewer (0: the level's, then one per detail row) as a click on its cell does,
    // with what it shows now.
    void openTextViewer(int viewer);
    // "Отчет по всем кодам списка" (the options): the report takes every code of the list.
    bool reportAllCodes() const { return reportAllCodes_; }
    void setReportAllCodes(bool all) { reportAllCodes_ = all; }
    // The rows of the last report built, which a copy of the report on view is registered with.
    int reportRowCount() const { return reportRowCount_; }
    void setReportRowCount(int rows) { reportRowCount_ = rows; }
    const QString& reportFileName() const { return reportFileName_; }  // the document on view

    Database* classifierDatabase() const { return classifierDb_.get(); }
    const ClassifierTraits& traits() const { return *traits_; }
    Database* catalogueDatabase() const { return catalogueDb_.get(); }
    WorkingList* workingList() const { return workingList_; }
    ListSession* session() const { return session_.get(); }
    Prompts& prompts() const { return *prompts_; }
    MarkCommands* marks() const { return marks_.get(); }
    LevelNavigation* navigation() const { return navigation_.get(); }
    Search* search() const { return search_.get(); }
    CatalogueWindow* catalogueWindow() const { return catalogueWindow_.get(); }
    ContextSearchWindow* contextSearch() const { return contextSearch_.get(); }

    // Routines other windows call.
    void openTopLevel();
    void fillNamesPanel();
    void scrollNamesToCode(const QString& code);
    // Quick mode shows the names of the screenful around the current code; full mode the
    // whole list (the options).
    bool namesQuickMode() const { return namesQuickMode_; }
    void setNamesQuickMode(bool quick);
    void updateLevelCommands();
    void applyOptions();
    void undoList();
    void saveList();
    void saveListAs(const QString& unmarked, int markedCount, int codeCount, const QString& marked);
    void switchTreePanel();
    void showOpenTextViewers(bool visible);
    // Opens the help file at the anchor (empty: its top).
    void showHelp(const QString& helpFile, const QString& anchor);
    HelpWindow* helpWindow() const { return helpWindow_; }  // null until help is first shown
    // The report view (mainwindow_reportview.cpp).
    bool reportViewShown() const;
    void leaveReportView();

    // Shows the report document fileName; viewersAside hides the open text viewers too.
    void showReport(const QString& fileName, bool viewersAside);
    // Hands a report document to the desktop's word processor; false when there is none.
    // Tests replace it.
    std::function<bool(const QString& fileName)> openDocument;
    // Shows a folder in the desktop's file manager; false when there is none. Tests replace it.
    std::function<bool(const QString& dir)> openFolder;
    TreePanel* treePanel() const { return tree_.get(); }  // null until the commands are wired

  signals:
    void classifierSwitched(const QStringList& codesToShow);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // State of the run.
    QString classifierKey_;
    int classifierIndex_ = 0;
    QString databasePath_;
    QString iniFileName_;
    QString workDir_;
    QString helpPath_;
    int maxLevel_ = 0;
    InstalledSet installed_{};
    bool firstActivation_ = true;
    bool reportAllCodes_ = false;
    std::array<bool, 5> textViewOpen_{};
    int reportRowCount_ = 0;  // rows of the last report built
    QString reportFileName_;  // the report document on view

    // Widgets, named as the rest of the program refers to them.
    QToolBar* toolBar_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QWidget* listPanel_ = nullptr;
    QGroupBox* listGroup_ = nullptr;
    ListGrid* listGrid_ = nullptr;
    QSplitter* rightSplitter_ = nullptr;
    PanelGrid* hierarchyGrid_ = nullptr;
    PanelGrid* descriptionGrid_ = nullptr;
    QGroupBox* treeGroup_ = nullptr;
    QTreeWidget* hierarchyTree_ = nullptr;
    QGroupBox* namesGroup_ = nullptr;
    NamesPanel* namesPanel_ = nullptr;
    std::array<QLabel*, 3> statusPanels_{};
    QProgressBar* progressBar_ = nullptr;
    QLabel* clock_ = nullptr;
    std::array<TextViewer*, 5> textViewers_{};  // the level viewer, then one per detail row

    // Menus and commands.
    QMenu *runMenu_ = nullptr, *reportMenu_ = nullptr, *listMenu_ = nullptr, *viewMenu_ = nullptr,
          *helpMenu_ = nullptr;
    QAction *findCodeAction_ = nullptr, *findCodePartAction_ = nullptr,
            *findInNamesAction_ = nullptr, *findBelowAction_ = nullptr, *findNextAction_ = nullptr,
            *contextSearchAction_ = nullptr, *searchFoundAction_ = nullptr,
            *deleteCodeAction_ = nullptr, *deleteMarkedAction_ = nullptr,
            *deleteUnmarkedAction_ = nullptr, *markAllAction_ = nullptr,
            *unmarkAllAction_ = nullptr, *invertMarksAction_ = nullptr, *nextLevelAction_ = nullptr,
            *previousLevelAction_ = nullptr, *topLevelAction_ = nullptr,
            *markBelowAction_ = nullptr, *unmarkBelowAction_ = nullptr,
            *outputBelowAction_ = nullptr, *undoAction_ = nullptr, *exitAction_ = nullptr,
            *copyCodesAction_ = nullptr, *buildReportAction_ = nullptr,
            *reportCatalogueAction_ = nullptr, *reportFolderAction_ = nullptr,
            *saveListAction_ = nullptr, *loadListAction_ = nullptr, *viewHierarchyAction_ = nullptr,
            *viewNamesAction_ = nullptr, *viewDescriptionAction_ = nullptr,
            *viewTreeAction_ = nullptr, *optionsAction_ = nullptr, *fontAction_ = nullptr,
            *helpContentsAction_ = nullptr, *helpKeysAction_ = nullptr,
            *helpDocumentationAction_ = nullptr, *aboutAction_ = nullptr;
    // The toolbar's own commands; its other buttons are the menus' actions.
    QAction *printNamesAction_ = nullptr, *copyNamesAction_ = nullptr;

    // The report view: its menu-bar items (hidden outside it) and the document shown.
    QAction *reportReturnAction_ = nullptr, *reportToWordAction_ = nullptr,
            *reportSaveAction_ = nullptr, *reportPrintAction_ = nullptr;
    ReportView* reportView_ = nullptr;
    // Names the widgets and commands, so that tests drive the window through them.
    void nameParts();

    void listenToSession();
    void followCurrentCode();
    void setStatusText(int panel, const QString& text);
    void focusListGrid();
    bool namesQuickMode_ = true;
    void wireCommands();
    void wireSearch();
    void wireFindPanel();
    void wireCatalogue();
    void captureKeepingUndo();

    // Report settings and building (mainwindow_report.cpp).
    void wireReports();
    void openReportSettings();
    ReportSettingsWindow* reportWindow_ = nullptr;  // a child: lives as long as the window

    // Report view, printing and the clipboard (mainwindow_reportview.cpp).
    void wireReportView();
    void enterReportView();
    void showReportLayout(bool report);
    void saveReportCopy();
    void printNamesPanel();
    void copyNamesPanel();

    // Descend-all (mainwindow_descend.cpp).
    void wireDescend();

    // Hierarchy tree (mainwindow_tree.cpp).
    void wireTree();
    std::unique_ptr<TreePanel> tree_;

    // Options and font (mainwindow_options.cpp).
    void wireOptions();
    void editOptions();
    void choosePanelFont();
    void setPanelFont(const QFont& font);
    void fitPanelsToFont();

    // Help, about box (mainwindow_help.cpp).
    void wireHelp();
    void showDocumentation();
    void showAboutBox();
    HelpWindow* helpWindow_ = nullptr;  // one window, reused; a child window of this one

    // Layout (mainwindow.cpp).
    void createMenus();
    void createToolBar();
    void createPanels();
    void createStatusBar();
    QAction* command(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {});
    QAction* button(const QString& hint, const QIcon& icon);
    void button(QAction* command, const QString& hint, const QIcon& icon);
    // Enables an action and runs routine on it, guarded by runCommand.
    void onCommand(QAction* action, std::function<void()> routine);
    void exitCommand(QAction* action);
    void layoutPanels();
    void fitPanelColumns();
    void setupViewMenu();
    // Shows or hides a panel; a panel that goes with the focus gives it back to the list.
    void setPanelVisible(QWidget* panel, bool visible);
    void switchHierarchyPanel();
    void switchNamesPanel();
    void setupPanels();

    // The hierarchy and description panels, the level commands and the text viewers follow
    // the current code (mainwindow_panels.cpp).
    void followPanels();
    void showDescription();
    void switchDescriptionPanel();
    void showTextViewer(int viewer);
    void fillTextViewer(int viewer);

    // Start-up and shutdown (mainwindow_startup.cpp).
    void startUp();
    void openCatalogueDatabase();
    bool connectClassifierDatabase();
    void loadTraits();
    // The list kept at the last exit; markedCodes (from the settings) mark it when the snapshot
    // keeps no marks.
    void restoreWorkingList(const QString& markedCodes);
    void onActivated();
    bool saveOnExit(const QString& goOnQuestion);
    void offerClassifierChoice(WorkSettings& settings);
    void fillClassifierMenu();
    QMenu* classifierMenu_ = nullptr;
    bool switched_ = false;     // the list was dealt with for a switch: closing asks nothing
    QStringList longestCodes_;  // the widest codes of the classifier, to size code columns
    void keepListForNextRun();

    std::unique_ptr<Prompts> ownPrompts_;
    Prompts* prompts_ = nullptr;
    QString configDir_;
    // Browsing an installation that cannot be written: undo snapshots go to a directory of
    // the run's own, and nothing is kept at the exit.
    std::unique_ptr<QTemporaryDir> browseWorkDir_;
    QString errorLogFile_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<Database> classifierDb_;    // classifier database, read-only
    std::unique_ptr<Database> catalogueDb_;     // catalogue database
    std::unique_ptr<ClassifierTraits> traits_;  // the rules of the classifier in use
    WorkingList* workingList_ = nullptr;
    std::unique_ptr<ListSession> session_;
    std::unique_ptr<ClassifierLinks> links_;
    // The panels' models refer to the classifier database and the links: they go before them.
    std::unique_ptr<HierarchyModel> hierarchy_;
    std::unique_ptr<DescriptionModel> description_;
    QAction* followLinkAction_ = nullptr;
    void loadLinks();
    void wireLinks();
    std::unique_ptr<MarkCommands> marks_;
    std::unique_ptr<LevelNavigation> navigation_;
    std::unique_ptr<Search> search_;
    std::unique_ptr<ListCommands> listCommands_;  // the grid's keys and mouse
    FindPanel* findPanel_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;  // the list beside the other panels
    std::unique_ptr<CatalogueWindow> catalogueWindow_;
    std::unique_ptr<ContextSearchWindow> contextSearch_;
    bool terminated_ = false;
    bool settingsNameClassifier_ = false;  // the exit snapshot may be restored
};
