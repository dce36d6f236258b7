// The main window's side of the options dialog and the font command.
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <numeric>

#include "descriptionmodel.h"
#include "hierarchymodel.h"
#include "listgrid.h"
#include "mainwindow.h"
#include "namespanel.h"
#include "options.h"
#include "optionsdialog.h"
#include "panelgrid.h"
#include "prompts.h"
#include "registry.h"
#include "textviewer.h"
#include "workinglist.h"

namespace {
// The registry's file name follows this text in the error.
const QString kOptionsNotStored = QStringLiteral("Настройки сохранить не удалось:\n");
}  // namespace

void MainWindow::wireOptions() {
    onCommand(optionsAction_, [this] { editOptions(); });
    onCommand(fontAction_, [this] { choosePanelFont(); });
}

void MainWindow::editOptions() {
    // The dialog opens with the live state: the check marks of the view items, the session's undo
    // flag and the report flag.
    OptionChoices current;
    current.namesQuickMode = namesQuickMode_;
    current.hierarchy = viewHierarchyAction_->isChecked();
    current.names = viewNamesAction_->isChecked();
    current.description = viewDescriptionAction_->isChecked();
    current.tree = viewTreeAction_->isChecked();
    current.undo = session_->undoEnabled();
    current.reportAllCodes = reportAllCodes_;
    OptionsDialog dialog(
        current, classifierIndex_, viewDescriptionAction_->text(),
        [this](const QString& anchor) { showHelp(helpPath_, anchor); }, this);
    if (prompts_->runDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const OptionChoices chosen = dialog.choices();
    // Quick mode and the names panel take effect whether or not the choices can be stored.
    setNamesQuickMode(chosen.namesQuickMode);
    fillNamesPanel();
    const QString key = Registry::classifierSection(classifierKey_);
    // The choices still apply to this run when they cannot be stored.
    if (!registry_->createKey(key) ||
        !registry_->writeInt(key, "Options", OptionBits(chosen, classifierIndex_))) {
        logException(registry_->fileName() + ": настройки записать не удалось");
        prompts_->error(kOptionsNotStored + registry_->fileName());
    }
    // applyOptions sets the view items, the panels, undo and the report flag from the Options
    // value held in the registry.
    applyOptions();
    // After the refill and the panel switches, the names panel is brought back to the current
    // code.
    scrollNamesToCode(workingList_->currentCode());
}

void MainWindow::setNamesQuickMode(bool quick) {
    namesQuickMode_ = quick;
    // Quick mode hides the scroll bar and a full pane always shows it.
    namesPanel_->setVerticalScrollBarPolicy(quick ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void MainWindow::applyOptions() {
    const QString key = Registry::classifierSection(classifierKey_);
    // A section that cannot be created is only logged, and reading goes on.
    if (!registry_->createKey(key)) {
        logException(registry_->fileName() + ": раздел " + key + " создать не удалось");
    }
    QString error;
    const std::optional<int> bits = ParseOptionBits(registry_->readString(key, "Options"), &error);
    // Any parse error text is logged, whether or not bits came back.
    if (!error.isEmpty()) {
        logException(registry_->fileName() + ": " + key + ": " + error);
    }
    // Without usable bits there are fixed defaults (quick names, undo on, reportAllCodes_ off),
    // and the view items and panels stay as they are.
    if (!bits) {
        setNamesQuickMode(true);
        session_->setUndoEnabled(true);
        reportAllCodes_ = false;
        return;
    }
    const OptionChoices c = ChoicesFromBits(*bits);
    setNamesQuickMode(c.namesQuickMode);
    // Each switch below flips its item, so the items start opposite to what the bits ask.
    viewHierarchyAction_->setChecked(!c.hierarchy);
    viewNamesAction_->setChecked(!c.names);
    viewTreeAction_->setChecked(!c.tree);
    // The description panel is never offered for OKDP, whatever a stored value says.
    const bool description = DescriptionPanelOffered(classifierIndex_);
    if (description) {
        viewDescriptionAction_->setChecked(!c.description);
    }
    // Undo and the report flag are set before the panel switches run.
    session_->setUndoEnabled(c.undo);
    reportAllCodes_ = c.reportAllCodes;
    // The switches run only after every item has been set.
    switchTreePanel();
    switchHierarchyPanel();
    switchNamesPanel();
    // With the description bit false, the item was just checked, so switchDescriptionPanel unticks
    // it and either hides the grid or, for a one-row classifier, collapses row 0.
    if (description) {
        switchDescriptionPanel();
    }
}

// The chosen font is kept for the next start.
void MainWindow::choosePanelFont() {
    // No font comes back when the font dialog is cancelled, and then nothing changes.
    const std::optional<QFont> font = prompts_->chooseFont(namesPanel_->font());
    if (!font) {
        return;
    }
    setPanelFont(*font);
    fillNamesPanel();
    QString error;
    // The font is stored as QFont::toString text; a failed write is only logged, and the font
    // stays in use for this run.
    if (!WritePanelFont(iniFileName_, font->toString(), &error)) {
        logException(error);
    }
}

void MainWindow::setPanelFont(const QFont& font) {
    listGrid_->setFont(font);
    hierarchyGrid_->setFont(font);
    descriptionGrid_->setFont(font);
    namesPanel_->setFont(font);
    hierarchyTree_->setFont(font);  // a panel like the others, though later than the font command
    for (size_t i = 0; i < 3; ++i) {
        textViewers_[i]->setTextFont(font);
    }
    fitPanelsToFont();
}

// Rows, label columns and grid heights follow the font, as the start-up layout made them.
void MainWindow::fitPanelsToFont() {
    // A row is the font height plus 4 pixels but never under 18: a 12-pixel font gives 16, which
    // is raised to 18.
    const int listRow = listGrid_->fontMetrics().height() + 4;
    listGrid_->verticalHeader()->setDefaultSectionSize(std::max(18, listRow));
    fitPanelColumns();
    const bool oneRow = DescriptionShowsOneRow(classifierIndex_);
    // A ticked-off single description row is collapsed again, because the refit would otherwise
    // bring it back at the new height.
    if (oneRow && !viewDescriptionAction_->isChecked()) {
        descriptionGrid_->setRowHeight(0, 0);  // the switched-off row stays away
    }
    const int hierarchyHeight = hierarchyGrid_->fitHeight(hierarchy_->rowCount());
    const int descriptionHeight =
        descriptionGrid_->fitHeight(oneRow ? 1 : description_->rowCount());
    // Hierarchy and description get their fitted heights, or 0 when hidden, and the third pane
    // gets the rest of the old total, at least 1: a total of 600 with 120 and 90 leaves 390.
    QList<int> sizes = rightSplitter_->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[0] = hierarchyGrid_->isHidden() ? 0 : hierarchyHeight;
    sizes[1] = descriptionGrid_->isHidden() ? 0 : descriptionHeight;
    sizes[2] = std::max(1, total - sizes[0] - sizes[1]);
    rightSplitter_->setSizes(sizes);
}
