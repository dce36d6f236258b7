/*
 * A one-column table view over the WorkingList that keeps the list's current row and the view's
 * current index in step both ways. It hands key and mouse input on as signals and draws marked
 * rows through MarkedRowDelegate. The list's currentRowChanged and model reset move the view. A
 * current change made in the view moves the list, and outside key and row presses it also emits
 * currentMoved. While any ScrollHold lives, scrollTo does nothing. Ctrl+Up is remembered at its
 * press, so its release is reported with Ctrl even when Ctrl was let go first.
 */
#include "listgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "workinglist.h"

namespace {
constexpr int kCodeColumnWidth = 94;
}  // namespace

ListGrid::ListGrid(QWidget* parent) : QTableView(parent) {
    // The view's own selection is off: marks come from the model's MarkedRole and are drawn by the
    // delegate.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setFixedWidth(12);
    setItemDelegate(new MarkedRowDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ListGrid::setList(WorkingList* list) {
    list_ = list;
    setModel(list);
    setColumnWidth(0, kCodeColumnWidth);
    // The view's current index is moved only when it differs from the row, so currentChanged does
    // not run again for a row the list already holds. The row is scrolled into view either way,
    // unless a ScrollHold is alive. A negative row, as for an empty list, is ignored.
    auto follow = [this](int row) {
        if (row >= 0 && currentIndex().row() != row) {
            setCurrentIndex(model()->index(row, 0));
        }
        if (row >= 0) {
            scrollTo(model()->index(row, 0));
        }
    };
    connect(list, &WorkingList::currentRowChanged, this, follow);
    // A reset carries no row, so the list's current row is applied after it.
    connect(list, &QAbstractItemModel::modelReset, this,
            [this, follow] { follow(list_->current()); });
}

void ListGrid::fitCodeColumn(const QStringList& codes) {
    int width = kCodeColumnWidth;
    for (const QString& code : codes) {
        // Each code's pixel width plus 12 pixels of room. Example: codes 80 and 110 pixels wide
        // give max(94, 92, 122) = 122.
        width = std::max(width, fontMetrics().horizontalAdvance(code) + 12);
    }
    setColumnWidth(0, width);
    // The column may be the stretched last one: the minimum comes from the width wanted.
    setMinimumWidth(verticalHeader()->width() + width + 2 * frameWidth() +
                    verticalScrollBar()->sizeHint().width());
}

void ListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // A row the list already holds as current is the list's own move, shown here.
    if (!list_ || !current.isValid() || current.row() == list_->current()) {
        return;
    }
    list_->setCurrent(current.row());
    // Key and row presses are handed on through keyDown or mouseDown, so emitting currentMoved for
    // them as well would report the move twice.
    if (!inMappedInput_) {
        emit currentMoved();
    }
}

void ListGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A counter rather than a flag, so nested ScrollHold objects each keep the rows still until
    // the last one is gone.
    if (scrollHolds_ == 0) {
        QTableView::scrollTo(index, hint);
    }
}

// One column: Home and End go to the first and the last code.
QModelIndex ListGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End are overridden only when there are rows; with an empty model the base class
    // decides.
    if (model() && model()->rowCount() > 0) {
        if (action == MoveHome) {
            return model()->index(0, 0);
        }
        if (action == MoveEnd) {
            return model()->index(model()->rowCount() - 1, 0);
        }
    }
    return QTableView::moveCursor(action, modifiers);
}

void ListGrid::keyPressEvent(QKeyEvent* event) {
    QScopedValueRollback mapped(inMappedInput_, true);  // the key map follows on the release
    const int key = event->key();
    // Ctrl+Up emits no keyDown at all; it reaches the key map only as keyUp with Ctrl, at the
    // release.
    if (key == Qt::Key_Up && event->modifiers() == Qt::ControlModifier) {
        ctrlUp_ = true;  // acted on at the release, which may come after Ctrl is let go
        event->accept();
        return;
    }
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Shift with a moving key is swallowed and does not move the row, but it still goes
            // out as keyDown below.
            if (event->modifiers() & Qt::ShiftModifier) {
                event->accept();  // no keyboard range selection: marks come from commands
            } else {
                QTableView::keyPressEvent(event);
            }
            break;
        default:
            // Every other key is accepted without the base handler, so the table's own keyboard
            // search never runs; the key still goes out as keyDown.
            event->accept();
            break;
    }
    emit keyDown(key, event->modifiers());
}

void ListGrid::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are dropped, so a held key gives one keyUp at its real release while
    // its repeated presses each give keyDown.
    if (event->isAutoRepeat()) {
        return;
    }
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Example: Ctrl goes down, Up is pressed (ctrlUp_ is set), Ctrl is let go, and then Up is
    // released with no modifiers. It is still reported as Ctrl+Up. An Up released with Ctrl whose
    // press lacked Ctrl is reported plain.
    if (event->key() == Qt::Key_Up) {
        if (ctrlUp_) {
            modifiers = Qt::ControlModifier;
        } else if (modifiers == Qt::ControlModifier) {
            modifiers = Qt::NoModifier;  // a release whose press was not Ctrl+Up
        }
        ctrlUp_ = false;
    }
    emit keyUp(event->key(), modifiers);
}

void ListGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press outside the rows does nothing, and the base handler never runs, so dragging over the
    // rows does not select.
    if (!index.isValid()) {
        return;
    }
    QScopedValueRollback mapped(inMappedInput_, true);  // the mouse map follows the press
    setFocus(Qt::MouseFocusReason);
    setCurrentIndex(index);
    emit mouseDown(event->button(), event->modifiers());
}

void ListGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Click and double click are reported only for the left button over a row.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        emit cellClick();
    }
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        emit doubleClick();
    }
}

void MarkedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // An unmarked row is drawn without the selected state, so the current row never looks marked.
    if (!index.data(WorkingList::MarkedRole).toBool()) {
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    const QWidget* view = option.widget;
    // With the focus, the active highlight and yellow text are used; without it, the inactive
    // highlight and its text colour.
    const bool focused = view && view->hasFocus();
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    painter->save();
    painter->fillRect(option.rect, option.palette.color(group, QPalette::Highlight));
    painter->setPen(focused ? QColor(Qt::yellow)
                            : option.palette.color(group, QPalette::HighlightedText));
    painter->setFont(option.font);
    // Text is drawn two pixels in from the left and the top of the cell, aligned to its top left
    // corner.
    const QRect text = option.rect.adjusted(2, 2, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    painter->restore();
}
