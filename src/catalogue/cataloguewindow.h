#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "catalogue.h"
#include "operation.h"

class Database;
class ListSession;
class Prompts;
class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class QTableView;
class Search;

// The entries shown by the catalogue window.
class CatalogueModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    // With marked (one flag per entry), the comment says whether a code is marked in each.
    void setEntries(std::vector<CatalogueEntry> entries, std::vector<char> marked = {});
    const std::vector<CatalogueEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<CatalogueEntry> entries_;
    std::vector<char> marked_;
};

// The catalogue of saved lists or of reports of the current classifier: open an entry (a list
// is combined with the working list in the chosen mode), view a list's codes, read an entry's
// details, delete, find, copy or move it. Created once and shown modally for each use.
class CatalogueWindow : public QDialog {
    Q_OBJECT
  public:
    CatalogueWindow(Database& catalogue, ListSession& session, Search* search, Prompts& prompts,
                    QWidget* parent = nullptr);

    // Shows the catalogue of key modally: the lists (listMode) or the reports.
    void open(const QString& key, bool listMode, const QString& caption);
    // Shows the catalogue of the lists of key that hold code, each saying whether the code is
    // marked there; a list opens as from the whole catalogue.
    void openHolding(const QString& key, const QString& code);

    // Shows a report document in the main window's report view; viewersAside when it was
    // opened by double click or Enter, so that the open text viewers step aside too.
    using ReportShower = std::function<void(const QString& fileName, bool viewersAside)>;
    void setReportShower(ReportShower shower) { showReport_ = std::move(shower); }
    // "Помощь": the main window's help at the catalogue's topic; the item stays off without it.
    void setHelp(std::function<void()> help);

    // The commands.
    void openEntry();
    void showInformation();
    // How an opened list joins the working list ("Режим").
    void setCombineMode(CombineMode mode);
    CombineMode combineMode() const { return combineMode_; }
    void viewCodes();
    void returnToGrid();
    void deleteEntry();
    void findEntry();
    void copyEntry(bool move);
    // "Добавить документ…": registers a report document the user has elsewhere.
    void addDocument();
    void loadEntries();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // State of the window, as its commands leave it.
    bool listMode_ = true;
    QString catalogueKey_;
    QString entryNoun_;
    bool resultNotEmpty_ = true;
    QString fileListCodes_;
    QString fileMarkedCodes_;
    CombineMode combineMode_ = CombineMode::Replace;
    QAction *infoAction_, *replaceModeAction_, *unionModeAction_, *intersectModeAction_,
        *excludeModeAction_, *viewCodesAction_, *copyEntryAction_, *moveEntryAction_,
        *deleteEntryAction_, *findEntryAction_, *addDocumentAction_, *returnToGridAction_,
        *helpAction_, *exitAction_;
    QTableView* grid_;
    QListWidget* codesView_;
    QLabel* modePanel_;
    QLabel* countPanel_;
    QMenu* modeMenu_;
    QMenu* serviceMenu_;
    const CatalogueEntry* currentEntry() const;
    // The current entry's file, or empty; a missing file asks whether to drop the stale entry.
    QString existingEntryFile();
    void removeEntry(const CatalogueEntry& entry);
    // Says so and answers true when the entry names no file of its own directory.
    bool refusedForFiles(const CatalogueEntry& entry);
    void applySavedList(const QString& fileName);
    void readListFileOf(const QString& fileName);
    void showReport(const QString& fileName, bool viewersAside);
    void setGridView(bool grid);

    Database& catalogue_;
    std::optional<QString> holding_;  // only the lists holding this code are shown
    ListSession& session_;
    Search* search_;
    Prompts& prompts_;
    ReportShower showReport_;
    CatalogueModel* model_;
    QActionGroup* modes_;
    QStatusBar* statusBar_;
};
