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
#include <QTableWidget>

#include "catalogue.h"
#include "commentdialog.h"
#include "description.h"
#include "hierarchy.h"
#include "links.h"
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

void setCell(QTableWidget* grid, int row, int col, const QString& text) {
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(text);
}

QString cellText(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

}  // namespace

void MainWindow::setupPanels() {
    description_ = std::make_unique<Description>(*classifierDb_, classifierIndex_, classifierKey_);
    hierarchyGrid_->setItemDelegateForColumn(2, new PlainCellDelegate(hierarchyGrid_));
    descriptionGrid_->setItemDelegateForColumn(1, new PlainCellDelegate(descriptionGrid_));
    const ClassifierDescriptor& d = Classifier(classifierIndex_);
    for (int r = 0; r < int(d.detailRows.size()) && r < descriptionGrid_->rowCount(); ++r) {
        setCell(descriptionGrid_, r, 0, d.detailRows[size_t(r)].label);
    }
    if (linkRow_ >= 0) {
        setCell(descriptionGrid_, linkRow_, 0, links_->label());
    }
    connect(hierarchyGrid_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == 2) {
            runCommand([this, row] { pickLevelName(row); });
        }
    });
    connect(descriptionGrid_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == 1 && row == linkRow_) {
            runCommand([this] { followLink(); });
        } else if (col == 1 && row < 4) {
            runCommand([this, row] { openDetailText(row); });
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

void MainWindow::pickLevelName(int row) {
    // A row without a code (below the current level, or a skipped level) has nothing to show.
    if (row < 0 || row >= Hierarchy::kRows || hierarchy_->cell(row, 1).isEmpty()) {
        return;
    }
    hierarchy_->setCurrentLevel(row);
    showLevelText(row);
    openTextViewer(0);
    focusListGrid();
}

void MainWindow::openTextViewer(int viewer) {
    textViewOpen_[size_t(viewer)] = true;
    textViewers_[size_t(viewer)]->show();
}

void MainWindow::openDetailText(int row) {
    showDetailText(row);
    openTextViewer(row + 1);
    focusListGrid();
}

void MainWindow::showLevelText(int row) {
    if (row < 0 || row >= Hierarchy::kRows) {
        return;
    }
    textViewers_[0]->setContent(hierarchy_->cell(row, 0) + "  " + hierarchy_->cell(row, 1),
                                hierarchy_->cell(row, 2));
}

void MainWindow::showDetailText(int row) {
    if (row < 0 || row > 3) {
        return;
    }
    textViewers_[size_t(row) + 1]->setContent(
        cellText(descriptionGrid_, row, 0) + "   " + workingList_->currentCode(),
        cellText(descriptionGrid_, row, 1));
}

void MainWindow::showDescription() {
    bool viewerOpen = false;
    for (size_t r = 1; r < textViewers_.size(); ++r) {
        viewerOpen = viewerOpen || textViewers_[r]->isVisible();
    }
    // The grid stays on screen for OK_P and OK_D with the item unticked (it then shows the
    // occupation row), so what counts is whether the grid is shown.
    if ((!descriptionGrid_->isHidden() || viewerOpen) &&
        DescriptionPanelOffered(classifierIndex_)) {
        const WorkingList& list = *workingList_;
        const QStringList texts = list.current() < 0
                                      ? QStringList()
                                      : description_->texts(list.rowValues(list.current()));
        for (int r = 0; r < descriptionGrid_->rowCount(); ++r) {
            setCell(descriptionGrid_, r, 1, texts.value(r));
        }
        if (linkRow_ >= 0 && list.current() >= 0) {
            setCell(descriptionGrid_, linkRow_, 1,
                    links_->text(links_->of(list.code(list.current()))));
        }
    }
    if (textViewers_[0]->isVisible()) {
        showLevelText(hierarchy_->currentLevel());
    }
    for (int r = 0; r < 4; ++r) {
        if (textViewers_[size_t(r) + 1]->isVisible()) {
            showDetailText(r);
        }
    }
}

void MainWindow::showExtraUnit() {
    setStatusText(
        2, description_->extraUnit(workingList_->currentCode(), workingList_->currentLevel()));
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
        sizes[1] = descriptionGrid_->fitHeight(descriptionGrid_->rowCount());
    }
    rightSplitter_->setSizes(sizes);
    showDescription();
}

void MainWindow::saveList() {
    session_->captureListCodes();
    saveListAs(session_->savedListCodes, session_->markedCount(), workingList_->count(),
               session_->savedMarkedCodes);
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
