// The main window's side of the options dialog and the font command.
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <numeric>

#include "hierarchy.h"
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
const QString kOptionsNotStored = QStringLiteral("Настройки сохранить не удалось:\n");
}  // namespace

void MainWindow::WireOptions() {
    onCommand(MOptions, [this] { EditOptions(); });
    onCommand(MFont, [this] { ChooseFont(); });
}

void MainWindow::EditOptions() {
    OptionChoices current;
    current.namesQuickMode = session_->namesQuickMode;
    current.hierarchy = MVH->isChecked();
    current.names = MVN->isChecked();
    current.description = MVE->isChecked();
    current.tree = MVT->isChecked();
    current.undo = session_->undoEnabled;
    current.reportAllCodes = ReportAllCodes;
    OptionsDialog dialog(
        current, ClassifierIndex, MVE->text(), [this](int topic) { ShowHelp(HelpPath, topic); },
        this);
    if (prompts_->runDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const OptionChoices chosen = dialog.choices();
    SetNamesQuickMode(chosen.namesQuickMode);
    FillNamesPanel();
    const QString key = Registry::classifierKey(BaseName);
    // The choices still apply to this run when they cannot be stored.
    if (!registry_->createKey(key) ||
        !registry_->writeInt(key, "Options", OptionBits(chosen, ClassifierIndex))) {
        LogException(registry_->fileName() + ": the options cannot be stored");
        prompts_->error(kOptionsNotStored + registry_->fileName());
    }
    ApplyOptions();
    ScrollNamesToCode(workingList_->currentCode());
}

void MainWindow::SetNamesQuickMode(bool quick) {
    session_->namesQuickMode = quick;
    namesPanel_->setVerticalScrollBarPolicy(quick ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void MainWindow::ApplyOptions() {
    const QString key = Registry::classifierKey(BaseName);
    if (!registry_->createKey(key)) {
        LogException(registry_->fileName() + ": the key " + key + " cannot be created");
    }
    QString error;
    const std::optional<int> bits = ParseOptionBits(registry_->readString(key, "Options"), &error);
    if (!error.isEmpty()) {
        LogException(registry_->fileName() + ": " + key + ": " + error);
    }
    if (!bits) {
        SetNamesQuickMode(true);
        session_->undoEnabled = true;
        ReportAllCodes = false;
        return;
    }
    const OptionChoices c = ChoicesFromBits(*bits);
    SetNamesQuickMode(c.namesQuickMode);
    // Each switch below flips its item, so the items start opposite to what the bits ask.
    MVH->setChecked(!c.hierarchy);
    MVN->setChecked(!c.names);
    MVT->setChecked(!c.tree);
    // The description panel is never offered for OKDP, whatever a stored value says.
    const bool description = DescriptionPanelOffered(ClassifierIndex);
    if (description) {
        MVE->setChecked(!c.description);
    }
    session_->undoEnabled = c.undo;
    ReportAllCodes = c.reportAllCodes;
    SwitchTreePanel();
    SwitchHierarchyPanel();
    SwitchNamesPanel();
    if (description) {
        SwitchDescriptionPanel();
    }
}

// The chosen font is kept for the next start.
void MainWindow::ChooseFont() {
    const std::optional<QFont> font = prompts_->chooseFont(namesPanel_->font());
    if (!font) {
        return;
    }
    SetPanelFont(*font);
    FillNamesPanel();
    QString error;
    if (!WritePanelFont(IniFileName, font->toString(), &error)) {
        LogException(error);
    }
}

void MainWindow::SetPanelFont(const QFont& font) {
    listGrid_->setFont(font);
    hierarchyGrid_->setFont(font);
    descriptionGrid_->setFont(font);
    namesPanel_->setFont(font);
    hierarchyTree_->setFont(font);  // a panel like the others, though later than the font command
    for (size_t i = 0; i < 3; ++i) {
        textViewers_[i]->setTextFont(font);
    }
    FitPanelsToFont();
}

// Rows, label columns and grid heights follow the font, as the start-up layout made them.
void MainWindow::FitPanelsToFont() {
    const int listRow = listGrid_->fontMetrics().height() + 4;
    listGrid_->verticalHeader()->setDefaultSectionSize(std::max(18, listRow));
    FitPanelColumns();
    const bool oneRow = DescriptionShowsOneRow(ClassifierIndex);
    if (oneRow && !MVE->isChecked()) {
        descriptionGrid_->setRowHeight(0, 0);  // the switched-off row stays away
    }
    const int hierarchyHeight = hierarchyGrid_->fitHeight(hierarchyGrid_->rowCount());
    const int descriptionHeight =
        descriptionGrid_->fitHeight(oneRow ? 1 : descriptionGrid_->rowCount());
    QList<int> sizes = rightSplitter_->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[0] = hierarchyGrid_->isHidden() ? 0 : hierarchyHeight;
    sizes[1] = descriptionGrid_->isHidden() ? 0 : descriptionHeight;
    sizes[2] = std::max(1, total - sizes[0] - sizes[1]);
    rightSplitter_->setSizes(sizes);
}
