/*
 * Shows one classifier's catalogue entries, lists or reports, in a grid fed by CatalogueModel and
 * lets the user open, inspect, find, copy, move or delete them. open and openHolding set
 * catalogueKey_, listMode_ and holding_ before running the dialog, and showEvent then resets the
 * view and mode and calls loadEntries. Opening a list reads its codes into fileListCodes_ and
 * fileMarkedCodes_ and combines them with the session's working list in combineMode_. Opening a
 * report hands the file to the showReport_ callback. viewCodes switches the same window to a code
 * list until returnToGrid switches it back.
 */
#include "cataloguewindow.h"

#include "commentdialog.h"

#include <QHash>

#include "workinglist.h"

#include "database.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "codelist.h"
#include "copyfiledialog.h"
#include "guards.h"
#include "helpcontext.h"
#include "listindex.h"
#include "listsession.h"
#include "operation.h"
#include "partnames.h"
#include "prompts.h"
#include "search.h"
#include "searchdialog.h"

namespace {
// The order here must match kTitles and the switch in data; CodeNumCol is reached through its
// default branch.
enum Column { NameCol, ExtCol, PathCol, DateCol, CommentCol, CodeNumCol, ColumnCount };
const char* const kTitles[ColumnCount] = {"Имя",        "Расш.",       "Путь",
                                          "Дата созд.", "Комментарий", "Кодов"};
// Indexed by the CombineMode value; slot 0 holds no text.
const char* const kModeTexts[] = {"", "Режим: Заменить", "Режим: Объединить", "Режим: Пересечь",
                                  "Режим: Исключить"};
}  // namespace

// A full reset; marked may be empty or shorter than entries, and data checks its size per row.
void CatalogueModel::setEntries(std::vector<CatalogueEntry> entries, std::vector<char> marked) {
    beginResetModel();
    entries_ = std::move(entries);
    marked_ = std::move(marked);
    endResetModel();
}

int CatalogueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const CatalogueEntry& e = entries_[size_t(index.row())];
    switch (index.column()) {
        case NameCol:
            return e.name;
        case ExtCol:
            return e.ext;
        case PathCol:
            return e.path;
        case DateCol:
            return e.createDate;
        case CommentCol:
            // marked_ has flags only in the holding view, so in the plain catalogue the bare
            // comment is shown.
            if (size_t(index.row()) < marked_.size()) {
                return (marked_[size_t(index.row())] ? "[отмечен] " : "[не отмечен] ") + e.comment;
            }
            return e.comment;
        default:
            return e.codeNum;
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return QString::fromUtf8(kTitles[section]);
    }
    return {};
}

CatalogueWindow::CatalogueWindow(Database& catalogue, ListSession& session, Search* search,
                                 Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      grid_(new QTableView(this)),
      codesView_(new QListWidget(this)),
      modePanel_(new QLabel(this)),
      countPanel_(new QLabel(this)),
      catalogue_(catalogue),
      session_(session),
      search_(search),
      prompts_(prompts),
      model_(new CatalogueModel(this)),
      modes_(new QActionGroup(this)),
      statusBar_(new QStatusBar(this)) {
    // This is the design size; showEvent widens it to fit the columns that are shown.
    resize(607, 214);
    SetHelpContext(this, "topic2");
    auto* bar = new QMenuBar(this);
    infoAction_ = bar->addAction("Информация");
    modeMenu_ = bar->addMenu("Режим");
    replaceModeAction_ = modeMenu_->addAction("Заменить");
    unionModeAction_ = modeMenu_->addAction("Объединить");
    intersectModeAction_ = modeMenu_->addAction("Пересечь");
    excludeModeAction_ = modeMenu_->addAction("Исключить");
    const std::pair<QAction*, CombineMode> modes[] = {
        {replaceModeAction_, CombineMode::Replace},
        {unionModeAction_, CombineMode::Union},
        {intersectModeAction_, CombineMode::Intersect},
        {excludeModeAction_, CombineMode::Exclude}};
    for (const auto& [a, mode] : modes) {
        a->setCheckable(true);
        modes_->addAction(a);
        // Each action captures its own mode by value.
        connect(a, &QAction::triggered, this, [this, mode = mode] { setCombineMode(mode); });
    }
    serviceMenu_ = bar->addMenu("Сервис");
    viewCodesAction_ = serviceMenu_->addAction("Просмотреть");
    copyEntryAction_ = serviceMenu_->addAction("Копировать");
    moveEntryAction_ = serviceMenu_->addAction("Переместить");
    deleteEntryAction_ = serviceMenu_->addAction("Удалить");
    findEntryAction_ = serviceMenu_->addAction("Найти");
    addDocumentAction_ = serviceMenu_->addAction("Добавить документ…");
    returnToGridAction_ = bar->addAction("Возврат");
    helpAction_ = bar->addAction("Помощь");
    exitAction_ = bar->addAction("Выход");
    // Stays disabled until setHelp supplies a handler.
    helpAction_->setEnabled(false);
    connect(infoAction_, &QAction::triggered, this, &CatalogueWindow::showInformation);
    connect(viewCodesAction_, &QAction::triggered, this, &CatalogueWindow::viewCodes);
    connect(copyEntryAction_, &QAction::triggered, this, [this] { copyEntry(false); });
    connect(moveEntryAction_, &QAction::triggered, this, [this] { copyEntry(true); });
    connect(deleteEntryAction_, &QAction::triggered, this, &CatalogueWindow::deleteEntry);
    connect(findEntryAction_, &QAction::triggered, this, &CatalogueWindow::findEntry);
    connect(addDocumentAction_, &QAction::triggered, this, &CatalogueWindow::addDocument);
    connect(returnToGridAction_, &QAction::triggered, this, &CatalogueWindow::returnToGrid);
    connect(exitAction_, &QAction::triggered, this, &QDialog::close);

    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->verticalHeader()->setFixedWidth(12);
    // The design widths, widened where a title would not show whole in the font in use.
    const int widths[ColumnCount] = {82,  38, 145, grid_->horizontalHeader()->defaultSectionSize(),
                                     183, 50};
    for (int c = 0; c < ColumnCount; ++c) {
        grid_->setColumnWidth(c,
                              std::max(widths[c], grid_->horizontalHeader()->sectionSizeHint(c)));
    }
    connect(grid_, &QTableView::doubleClicked, this, &CatalogueWindow::openEntry);

    codesView_->setFrameShape(QFrame::NoFrame);
    codesView_->setFlow(QListView::TopToBottom);
    codesView_->setWrapping(true);
    codesView_->setResizeMode(QListView::Adjust);
    codesView_->hide();

    // Wide enough for the longest mode in the font in use.
    int modeWidth = 150;
    for (const char* text : kModeTexts) {
        modeWidth = std::max(modeWidth, modePanel_->fontMetrics().horizontalAdvance(text) + 12);
    }
    modePanel_->setFixedWidth(modeWidth);
    countPanel_->setMinimumWidth(50);
    statusBar_->addWidget(modePanel_);
    statusBar_->addWidget(countPanel_, 1);
    statusBar_->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(grid_);
    layout->addWidget(codesView_);
    layout->addWidget(statusBar_);
    NameParts({{grid_, "grid"},
               {codesView_, "codesView"},
               {modePanel_, "modePanel"},
               {countPanel_, "countPanel"},
               {infoAction_, "info"},
               {replaceModeAction_, "replaceMode"},
               {unionModeAction_, "unionMode"},
               {intersectModeAction_, "intersectMode"},
               {excludeModeAction_, "excludeMode"},
               {viewCodesAction_, "viewCodes"},
               {copyEntryAction_, "copyEntry"},
               {moveEntryAction_, "moveEntry"},
               {deleteEntryAction_, "deleteEntry"},
               {findEntryAction_, "findEntry"},
               {addDocumentAction_, "addDocument"},
               {returnToGridAction_, "returnToGrid"},
               {helpAction_, "help"},
               {exitAction_, "exit"},
               {modeMenu_, "modeMenu"},
               {serviceMenu_, "serviceMenu"}});
}

void CatalogueWindow::open(const QString& key, bool listMode, const QString& caption) {
    // The whole catalogue is shown, not a filtered one left from an earlier openHolding.
    holding_.reset();
    catalogueKey_ = key;
    listMode_ = listMode;
    setWindowTitle(caption);
    prompts_.runDialog(*this);
}

// Each showing starts in grid view with Replace mode and a fresh load. Columns are hidden before
// the width sum is taken, so only visible columns count toward it.
void CatalogueWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    returnToGrid();
    combineMode_ = CombineMode::Replace;
    resultNotEmpty_ = true;
    entryNoun_ = listMode_ ? "Список" : "Отчет";
    modeMenu_->menuAction()->setVisible(listMode_);
    addDocumentAction_->setVisible(!listMode_);
    // The report view widens the comment column by 51 pixels, about the 50 the hidden count column
    // had.
    grid_->setColumnWidth(CommentCol, listMode_ ? 183 : 234);
    grid_->setColumnHidden(CodeNumCol, !listMode_);
    modePanel_->setText(listMode_ ? kModeTexts[int(CombineMode::Replace)] : "");
    // Wide enough for every column shown, and never narrower than the design.
    int needed = grid_->verticalHeader()->width() + 2 * grid_->frameWidth() +
                 grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < ColumnCount; ++c) {
        needed += grid_->isColumnHidden(c) ? 0 : grid_->columnWidth(c);
    }
    // Never narrower than 607 or shorter than 420, and wider if the visible columns need it.
    resize(std::max(607, needed), std::max(height(), 420));
    loadEntries();
    replaceModeAction_->setChecked(true);
    // Centred on the screen, as a dialog of its own.
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// applySavedList clears resultNotEmpty_ when a combine left nothing; the warning shows once and
// the flag is set again before closing.
void CatalogueWindow::done(int result) {
    if (!resultNotEmpty_) {
        prompts_.message("Результирующий список пуст.\nБудет восстановлен текущий");
        resultNotEmpty_ = true;
    }
    QDialog::done(result);
}

void CatalogueWindow::keyPressEvent(QKeyEvent* event) {
    // Enter opens the entry only while the grid is shown; in the codes view it goes to QDialog's
    // handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && grid_->isVisible()) {
        openEntry();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CatalogueWindow::openHolding(const QString& key, const QString& code) {
    catalogueKey_ = key;
    listMode_ = true;
    holding_ = code;
    setWindowTitle("Списки с кодом " + code.trimmed());
    prompts_.runDialog(*this);
    // This runs after runDialog returns, so the filter lasts only for this showing.
    holding_.reset();
}

void CatalogueWindow::loadEntries() {
    std::vector<CatalogueEntry> entries = ListEntries(catalogue_, catalogueKey_, listMode_);
    std::vector<char> marked;
    // In the holding view, each entry is kept only if its full file name is a key of the hash, and
    // the hash value becomes that row's marked flag.
    if (holding_) {
        QHash<QString, bool> holding;
        try {
            holding = ListsHolding(catalogue_, catalogueKey_, *holding_);
        } catch (const DbError& e) {
            prompts_.error("Списки с кодом найти не удалось: " + e.message());
        }
        std::vector<CatalogueEntry> kept;
        for (CatalogueEntry& e : entries) {
            const auto at = holding.constFind(EntryFileName(e));
            if (at != holding.constEnd()) {
                marked.push_back(*at);
                kept.push_back(std::move(e));
            }
        }
        entries = std::move(kept);
    }
    model_->setEntries(std::move(entries), std::move(marked));
    // The first row becomes current, so commands have a target without a click.
    if (model_->rowCount() > 0) {
        grid_->setCurrentIndex(model_->index(0, 0));
    }
    countPanel_->setText((listMode_ ? "Количество списков: " : "Количество отчетов: ") +
                         QString::number(model_->rowCount()));
}

// The pointer is valid only until the next setEntries, which replaces the vector.
const CatalogueEntry* CatalogueWindow::currentEntry() const {
    const int row = grid_->currentIndex().row();
    if (row < 0 || row >= model_->rowCount()) {
        return nullptr;
    }
    return &model_->entries()[size_t(row)];
}

void CatalogueWindow::removeEntry(const CatalogueEntry& entry) {
    const CatalogueEntry copy = entry;  // the model is reloaded below
    {
        // Repainting resumes when this scope ends, before loadEntries rebuilds the model.
        RepaintSuspended still(grid_);
        if (!RemoveEntry(catalogue_, copy)) {
            prompts_.error("Удалить запись из каталога не удалось :(");
        }
    }
    loadEntries();
}

QString CatalogueWindow::existingEntryFile() {
    const CatalogueEntry* entry = currentEntry();
    const QString fileName = entry ? EntryFileName(*entry) : QString();
    // No current entry, or an entry with empty parts, gives an empty name, which callers treat as
    // nothing to do.
    if (fileName.isEmpty() || QFile::exists(fileName)) {
        return fileName;
    }
    // Declining keeps the stale entry, but an empty name is still returned, so the command stops.
    if (prompts_.confirm(entryNoun_ + " был удален с диска вручную.\nУдалить его из каталога?",
                         false) == Prompts::Answer::Yes) {
        removeEntry(*entry);
    }
    return {};
}

void CatalogueWindow::openEntry() {
    const QString fileName = existingEntryFile();
    if (fileName.isEmpty()) {
        return;
    }
    if (listMode_) {
        applySavedList(fileName);
    } else {
        showReport(fileName, true);
    }
}

void CatalogueWindow::setHelp(std::function<void()> help) {
    helpAction_->setEnabled(true);
    // Enabling happens here, so the item becomes usable only when a handler exists.
    connect(helpAction_, &QAction::triggered, this, std::move(help));
}

void CatalogueWindow::showReport(const QString& fileName, bool viewersAside) {
    if (showReport_) {
        showReport_(fileName, viewersAside);
    }
    // The window closes even when no shower has been set.
    close();
}

void CatalogueWindow::readListFileOf(const QString& fileName) {
    const ListFileCodes codes = ReadListFile(fileName, catalogueKey_);
    if (codes.damaged) {
        prompts_.error("Файл списка " + fileName + " поврежден: коды из него не взяты.");
    }
    fileListCodes_ = codes.unmarked;
    fileMarkedCodes_ = codes.marked;
}

void CatalogueWindow::applySavedList(const QString& fileName) {
    WaitCursor wait;
    // The working list is saved to the undo file before the combine changes it.
    session_.saveListSnapshot(session_.undoFile());
    readListFileOf(fileName);
    resultNotEmpty_ =
        session_.combine(combineMode_, CodesOf(fileListCodes_), CodesOf(fileMarkedCodes_));
    close();
}

void CatalogueWindow::setCombineMode(CombineMode mode) {
    combineMode_ = mode;
    // The action list is in the order Replace, Union, Intersect, Exclude, and indexing by
    // int(mode) - 1 relies on these modes numbering from 1 in that order.
    modes_->actions()[int(mode) - 1]->setChecked(true);
    modePanel_->setText(kModeTexts[int(mode)]);
}

void CatalogueWindow::showInformation() {
    const CatalogueEntry* e = currentEntry();
    // An entry with no name has nothing to show.
    if (!e || e->name.isEmpty()) {
        return;
    }
    prompts_.message(e->path + "   " + e->name + "." + e->ext + "   " + e->createDate + "   " +
                     e->createTime + "   " + "\n" +
                     " Кодов      всего:   " + QString::number(e->codeNum) + "\n" +
                     "       отмеченных:   " + QString::number(e->selCodeNum) + "\n" +
                     "Комментарий:   " + e->comment);
}

void CatalogueWindow::setGridView(bool grid) {
    statusBar_->setVisible(grid);
    for (QAction* a :
         {infoAction_, modeMenu_->menuAction(), serviceMenu_->menuAction(), exitAction_}) {
        a->setVisible(grid);
    }
    if (grid) {
        // The loop above would show the mode menu for reports too, so it is set again to follow
        // listMode_.
        modeMenu_->menuAction()->setVisible(listMode_);
    }
    returnToGridAction_->setVisible(!grid);
    codesView_->setVisible(!grid);
    grid_->setVisible(grid);
}

void CatalogueWindow::viewCodes() {
    const QString fileName = existingEntryFile();
    if (fileName.isEmpty()) {
        return;
    }
    // The type is compared upper-cased, so "List" matches. Any other type is shown as a report
    // without viewersAside.
    if (currentEntry()->type.toUpper() != "LIST") {
        showReport(fileName, false);
        return;
    }
    setGridView(false);
    codesView_->clear();
    readListFileOf(fileName);
    // The names beside the codes, as the classifier has them.
    const QStringList codes = CodesOf(fileListCodes_) + CodesOf(fileMarkedCodes_);
    QHash<QString, QString> names;
    const WorkingList& list = session_.list();
    // All names are fetched in one query by passing the codes as a JSON array to SQLite's
    // json_each, not one query per code.
    Statement q(list.database(), "SELECT K_O_D, INTERPRET FROM " + list.table() +
                                     " WHERE K_O_D IN (SELECT value FROM json_each(?))");
    q.bind(1, jsonStringArray(codes));
    while (q.next()) {
        names.insert(q.text(0), q.text(1));
    }
    for (const QString& code : codes) {
        const auto name = names.constFind(code);
        // A code with no name in the working list's table is shown alone.
        codesView_->addItem(name == names.constEnd() ? code : code + "    " + *name);
    }
}

void CatalogueWindow::addDocument() {
    Prompts::SaveFileRequest request;
    request.title = "Добавить документ отчета";
    request.filter = "*.rtf";
    const QString fileName = prompts_.openFileName(request);
    if (fileName.isEmpty()) {
        return;
    }
    // Failures are written to the session's log instead of stopping the command; the grid reloads
    // afterwards either way.
    RegisterReport(
        catalogue_, prompts_, catalogueKey_,
        [this](const QString& message) { session_.logFailure(message); }, fileName, 0, this);
    loadEntries();
}

void CatalogueWindow::returnToGrid() {
    setGridView(true);
    grid_->setFocus();
}

bool CatalogueWindow::refusedForFiles(const CatalogueEntry& entry) {
    if (EntryNamesOneFile(entry)) {
        return false;
    }
    // Delete, copy and move stop here before any file operation, so a name with a separator or "."
    // or ".." never reaches the file system.
    prompts_.error("Запись каталога называет не файл своей папки: «" + entry.name + "." +
                   entry.ext + "».\nУдалять, копировать и перемещать его программа не будет.");
    return true;
}

void CatalogueWindow::deleteEntry() {
    const CatalogueEntry* entry = currentEntry();
    // fileName is taken before removeEntry reloads the model, after which entry no longer points
    // at valid data.
    const QString fileName = entry ? EntryFileName(*entry) : QString();
    if (fileName.isEmpty() || refusedForFiles(*entry)) {
        return;
    }
    if (prompts_.confirm("Удалить файл " + fileName + " ?", false) != Prompts::Answer::Yes) {
        return;
    }
    // The catalogue row goes first, then the list's index data, then the file itself.
    removeEntry(*entry);
    if (listMode_) {
        DropListFile(catalogue_, fileName);
    }
    // A missing file is no error; one that stays on disk is, and the user must know it is there.
    QFile file(fileName);
    // A file that is already gone counts as removed; only a failed remove is reported.
    if (file.exists() && !file.remove()) {
        prompts_.error("Удалить файл " + fileName + " не удалось:\n" + file.errorString());
    }
}

void CatalogueWindow::findEntry() {
    SearchDialog dialog(listMode_ ? "Поиск списка" : "Поиск отчета", entryNoun_ + ":", this);
    SetHelpContext(&dialog, "cataloguefind");
    if (prompts_.runDialog(dialog) != QDialog::Accepted) {
        return;
    }
    if (search_) {
        search_->text = dialog.upperCasedText();
    }
    const QString wanted = dialog.typedText();
    const auto& entries = model_->entries();
    for (size_t r = 0; r < entries.size(); ++r) {
        // The first entry whose name equals the typed text, ignoring case, becomes current.
        // Prefixes do not match.
        if (entries[r].name.compare(wanted, Qt::CaseInsensitive) == 0) {
            grid_->setCurrentIndex(model_->index(int(r), 0));
            return;
        }
    }
    prompts_.beep();
    prompts_.message(entryNoun_ + " не найден");
}

void CatalogueWindow::copyEntry(bool move) {
    // The refusal comes before existingEntryFile, so a bad name never leads to the question about
    // a missing file.
    if (currentEntry() && refusedForFiles(*currentEntry())) {
        return;
    }
    const QString fileName = existingEntryFile();
    if (fileName.isEmpty()) {
        return;
    }
    CatalogueEntry entry = *currentEntry();
    // The copy carries the window's key, whatever the row holds.
    entry.keyword = catalogueKey_;
    CopyFileDialog dialog(catalogue_, prompts_, entry, fileName, move, this);
    prompts_.runDialog(dialog);
    if (const auto& outcome = dialog.outcome();
        listMode_ && outcome && outcome->file == CopyMoveOutcome::File::Copied) {
        IndexListFile(catalogue_, catalogueKey_, outcome->target);
        if (outcome->sourceDeleted) {
            DropListFile(catalogue_, fileName);
        }
    }
    loadEntries();  // however the dialog closed
}
