// The description panel, the text viewers and saving the working list as a list file.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>

#include "catalogue.h"
#include "codelist.h"
#include "commentdialog.h"
#include "descriptionmodel.h"
#include "hierarchymodel.h"
#include "listgrid.h"
#include "listindex.h"
#include "mainwindow.h"
#include "panelgrid.h"
#include "prompts.h"
#include "textviewer.h"
#include "workinglist.h"

namespace {

// Text cells are drawn on the window background in black, two pixels in from the edges,
// selected or not.
class PlainCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->fillRect(option.rect, option.palette.color(QPalette::Window));
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data().toString());
        painter->restore();
    }
};

}  // namespace

void MainWindow::setupPanels() {
    hierarchyGrid_->setItemDelegateForColumn(2, new PlainCellDelegate(hierarchyGrid_));
    descriptionGrid_->setItemDelegateForColumn(1, new PlainCellDelegate(descriptionGrid_));
    connect(hierarchyGrid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& cell) {
        if (cell.column() == 2) {
            runCommand([this, row = cell.row()] {
                if (hierarchy_->pick(row)) {
                    showTextViewer(0);
                }
            });
        }
    });
    connect(descriptionGrid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& cell) {
        const int row = cell.row();
        if (cell.column() == 1 && row == description_->linkRow()) {
            runCommand([this] { followLink(); });
        } else if (cell.column() == 1 && row < 4) {
            runCommand([this, row] { showTextViewer(row + 1); });
        }
    });
    if (DescriptionPanelOffered(classifierIndex_)) {
        onCommand(viewDescriptionAction_, [this] {
            viewDescriptionAction_->setChecked(!viewDescriptionAction_->isChecked());
            switchDescriptionPanel();
        });
    }
    if (catalogueDb_) {
        onCommand(saveListAction_, [this] { saveList(); });
    }
}

void MainWindow::openTextViewer(int viewer) {
    textViewOpen_[size_t(viewer)] = true;
    textViewers_[size_t(viewer)]->show();
}

// A click on a panel cell shows its whole text and leaves the keys to the list.
void MainWindow::showTextViewer(int viewer) {
    fillTextViewer(viewer);
    openTextViewer(viewer);
    focusListGrid();
}

// Viewer 0 shows the level picked in the hierarchy, the others a description row each.
void MainWindow::fillTextViewer(int viewer) {
    if (viewer == 0) {
        const int row = hierarchy_->currentLevel();
        textViewers_[0]->setContent(hierarchy_->caption(row), hierarchy_->text(row));
    } else {
        textViewers_[size_t(viewer)]->setContent(description_->caption(viewer - 1),
                                                 description_->text(viewer - 1));
    }
}

// The panels that show the current code, the level commands and the text viewers follow it.
void MainWindow::followPanels() {
    const WorkingList& list = *workingList_;
    hierarchy_->follow(list);
    updateLevelCommands();
    showDescription();
    setStatusText(2, description_->extraUnit(list.currentCode(), list.currentLevel()));
}

void MainWindow::showDescription() {
    bool viewerOpen = false;
    for (size_t r = 1; r < textViewers_.size(); ++r) {
        viewerOpen = viewerOpen || textViewers_[r]->isVisible();
    }
    // The grid stays on screen for OK_P and OK_D with the item unticked (it then shows the
    // occupation row), so what counts is whether the grid is shown.
    if (!descriptionGrid_->isHidden() || viewerOpen) {
        description_->follow(*workingList_);
    }
    for (int viewer = 0; viewer < int(textViewers_.size()); ++viewer) {
        if (textViewers_[size_t(viewer)]->isVisible()) {
            fillTextViewer(viewer);
        }
    }
}

void MainWindow::switchDescriptionPanel() {
    const bool oneRow = DescriptionShowsOneRow(classifierIndex_);
    QList<int> sizes = rightSplitter_->sizes();
    if (viewDescriptionAction_->isChecked()) {
        viewDescriptionAction_->setChecked(false);
        if (oneRow) {
            descriptionGrid_->setRowHeight(0, 0);
            sizes[1] = descriptionGrid_->fitHeight(1);
            rightSplitter_->setSizes(sizes);
        } else {
            setPanelVisible(descriptionGrid_, false);
        }
        return;
    }
    viewDescriptionAction_->setChecked(true);
    descriptionGrid_->show();
    if (oneRow) {
        descriptionGrid_->setRowHeight(0, descriptionGrid_->verticalHeader()->defaultSectionSize());
        sizes[1] = descriptionGrid_->fitHeight(1);
    } else {
        sizes[1] = descriptionGrid_->fitHeight(description_->rowCount());
    }
    rightSplitter_->setSizes(sizes);
    showDescription();
}

void MainWindow::saveList() {
    session_->capture();
    saveListAs(CodeListOf(session_->unmarkedCodes()), session_->markedCount(),
               workingList_->count(), CodeListOf(session_->markedCodes()));
}

void MainWindow::saveListAs(const QString& unmarked, int markedCount, int codeCount,
                            const QString& marked) {
    if (!catalogueDb_) {
        prompts_->error("База данных Catalog.mdb не найдена");
        return;
    }
    Prompts::SaveFileRequest request;
    request.title = "Запись списка на диск";
    request.defaultSuffix = "lst";
    request.filter = "*.lst";
    request.directory = QFileInfo(databasePath_).absolutePath();
    const QString fileName = prompts_->saveFileName(request);
    if (fileName.isEmpty()) {
        return;
    }
    const bool created = !QFile::exists(fileName);
    if (created) {
        QFile empty(fileName);
        if (!empty.open(QIODevice::WriteOnly)) {
            prompts_->error(kListNotWritten + fileName + ": " + empty.errorString());
            return;
        }
    }
    CommentDialog dialog(
        *catalogueDb_, *prompts_, classifierKey_,
        [this](const QString& message) { logException(message); }, this);
    dialog.setFile(fileName);
    dialog.listCodes = unmarked;
    dialog.markedListCodes = marked;
    dialog.codeCount = codeCount;
    dialog.markedCount = markedCount;
    dialog.kind = CommentDialog::Kind::List;
    // A cancelled comment leaves nothing behind: the empty file made for the new name goes.
    if (prompts_->runDialog(dialog) == QDialog::Accepted) {
        IndexListFile(*catalogueDb_, classifierKey_, fileName);
    } else if (created && QFileInfo(fileName).size() == 0) {
        QFile::remove(fileName);
    }
}
