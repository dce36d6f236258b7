// The main window's side of the working list: panels, level commands, grid key and mouse map.
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include "guards.h"
#include "hierarchy.h"
#include "listgrid.h"
#include "namespanel.h"
#include "veskmain.h"
#include "workinglist.h"

void TVeskForm::setStatusText(int panel, const QString& text) {
    QLabel* label = StatusPanels[size_t(panel)];
    label->setText(text);
    if (panel == 2) {
        label->repaint();  // wait messages must show before the work starts
    }
}

void TVeskForm::setUndoCommandEnabled(bool enabled) { MUndo->setEnabled(enabled); }

bool TVeskForm::undoCommandEnabled() const { return MUndo->isEnabled(); }

QWidget* TVeskForm::listGrid() const { return RxDBGrid1; }

void TVeskForm::focusListGrid() { RxDBGrid1->setFocus(Qt::OtherFocusReason); }

void TVeskForm::OpenTopLevel() { session_->openTopLevel(); }

void TVeskForm::ShowHierarchy() {
    const WorkingList& list = *ADOQuery1;
    if (hierarchy_->show({list.currentCode(), list.currentName(), list.currentParent(),
                          list.currentLevel()})) {
        const int rows = StringGrid1->rowCount();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c) {
                QTableWidgetItem* item = StringGrid1->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    StringGrid1->setItem(r, c, item);
                }
                item->setText(hierarchy_->cell(r, c));
            }
        }
    }
    UpdateLevelCommands();
}

void TVeskForm::UpdateLevelCommands() {
    const int n = ADOQuery1->currentLevel();
    const bool deeper = n != MaxLevel;
    const bool higher = n != 1;
    for (QAction* a : {MNext, TBNext}) {
        a->setEnabled(deeper);
    }
    for (QAction* a : {MPrior, TBPrior}) {
        a->setEnabled(higher);
    }
}

void TVeskForm::FillNamesPanel() {
    WorkingList& list = *ADOQuery1;
    setStatusText(0, "Кодов: " + QString::number(list.count()));
    {
        RepaintSuspended still(RxDBGrid1);
        RichEdit1->fill(list, session_->namesQuickMode,
                        [this](int percent) { ProgressBar1->setValue(percent); });
        if (!session_->namesQuickMode) {
            list.setCurrent(0);
        }
    }
    ProgressBar1->setValue(0);
}

void TVeskForm::ScrollNamesToCode(const QString& code) { RichEdit1->scrollToCode(code); }

void TVeskForm::MUndoClick() { session_->undo(); }

void TVeskForm::RxDBGrid1KeyDown(int key, Qt::KeyboardModifiers) {
    switch (key) {
        default:
            break;
    }
}

void TVeskForm::RxDBGrid1KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Down:
            session_->followCurrentCode();
            break;
        case Qt::Key_Up:
            if (modifiers == Qt::ControlModifier) {
                break;  // the top-level command
            }
            session_->followCurrentCode();
            break;
        default:
            break;
    }
}

void TVeskForm::RxDBGrid1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers) {
    session_->followCurrentCode();
}

void TVeskForm::RxDBGrid1CellClick() {
    if (session_->markedCount() != 0) {
        const int row = ADOQuery1->current();
        session_->restoreMarks();
        ADOQuery1->setCurrent(row);
    }
}

void TVeskForm::RxDBGrid1DblClick() {}
