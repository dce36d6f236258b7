#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class WorkingList;

// The list grid: one column of codes with a row indicator. Marks are drawn from the model;
// key presses and releases and mouse presses are handed on as signals, after the grid has
// made the pressed row current.
class ListGrid : public QTableView {
    Q_OBJECT
  public:
    explicit ListGrid(QWidget* parent = nullptr);
    void setList(WorkingList* list);
    // The code column as wide as the widest of codes in the grid's font, at least its design
    // width; the grid is never made narrower than that column.
    void fitCodeColumn(const QStringList& codes);

    // While one is alive the rows stay where they are on screen, wherever the current row goes.
    class ScrollHold {
      public:
        explicit ScrollHold(ListGrid& grid) : grid_(grid) { ++grid_.scrollHolds_; }
        ~ScrollHold() { --grid_.scrollHolds_; }
        ScrollHold(const ScrollHold&) = delete;
        ScrollHold& operator=(const ScrollHold&) = delete;

      private:
        ListGrid& grid_;
    };

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  signals:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void keyUp(int key, Qt::KeyboardModifiers modifiers);
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void cellClick();
    void doubleClick();
    // The user moved the current row by other means than the keys and the row presses above,
    // which follow it themselves (a press or drag on the row indicator, a drag over the rows).
    void currentMoved();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

  private:
    WorkingList* list_ = nullptr;
    bool ctrlUp_ = false;
    bool inMappedInput_ = false;  // inside a key press or row press, handed on as signals
    int scrollHolds_ = 0;
};

// Draws a marked row, while the grid has the focus, as a filled selection background with the
// code in yellow two pixels in from the left and top; otherwise as a selected row.
class MarkedRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
