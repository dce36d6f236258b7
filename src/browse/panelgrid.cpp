#include "panelgrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cstdlib>

PanelGrid::PanelGrid(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoScroll(false);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);  // the resize cursor over a border
}

void PanelGrid::setRowHeightFromFont() {
    const int line = fontMetrics().height();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(line + line * 3 / 4);
}

void PanelGrid::fitColumn(int column, const QStringList& texts, int minimum) {
    int width = minimum;
    for (const QString& text : texts) {
        width = std::max(width, cellWidth(text));
    }
    setColumnWidth(column, width);
}

int PanelGrid::fitHeight(int rows) {
    const int row = verticalHeader()->defaultSectionSize();
    const int frame = 2 * frameWidth();
    // Never taller than its rows; the user may drag it down to one row.
    setMinimumHeight(row + frame);
    setMaximumHeight(rows * row + frame);
    return rows * row + frame;
}

// With no range left, neither a click, the wheel nor scrollTo can move the cells.
void PanelGrid::updateGeometries() {
    QTableView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
}

void PanelGrid::mousePressEvent(QMouseEvent* event) {
    const int border = borderAt(event->position().toPoint().x());
    if (event->button() == Qt::LeftButton && border >= 0) {
        dragged_ = border;  // a press on a border is no click on its cell
        return;
    }
    QTableView::mousePressEvent(event);
}

void PanelGrid::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (dragged_ >= 0) {
        setColumnWidth(dragged_, std::max(2 * grip(), x - columnViewportPosition(dragged_)));
        return;
    }
    if (borderAt(x) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else {
        viewport()->unsetCursor();
    }
    QTableView::mouseMoveEvent(event);
}

void PanelGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (dragged_ >= 0) {
        dragged_ = -1;
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

int PanelGrid::grip() const {
    return std::max(2, style()->pixelMetric(QStyle::PM_HeaderGripMargin));
}

// The column whose right border lies under x; the last column's border is out of reach.
int PanelGrid::borderAt(int x) const {
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c + 1 < columns; ++c) {
        if (std::abs(x - (columnViewportPosition(c) + columnWidth(c))) <= grip()) {
            return c;
        }
    }
    return -1;
}

// The width a cell needs to show text whole, as the grid's delegate lays it out.
int PanelGrid::cellWidth(const QString& text) const {
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    option.fontMetrics = fontMetrics();
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int gridLine = showGrid() ? 1 : 0;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, {}, this).width() + gridLine;
}
