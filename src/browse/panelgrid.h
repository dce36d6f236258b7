#pragma once

#include <QTableView>

// A grid of the right part (hierarchy, description), a view of the panel's model. Its last
// column runs on far beyond the edge, so a grid scrolled sideways would show nothing: it never
// scrolls. Its header strip is hidden, so the user drags the column borders in the cells.
class PanelGrid : public QTableView {
    Q_OBJECT
  public:
    explicit PanelGrid(QWidget* parent = nullptr);

    // Rows a line and three quarters high, about the proportion of the design's font.
    void setRowHeightFromFont();
    // Makes column at least minimum wide, and wide enough to show each of texts whole.
    void fitColumn(int column, const QStringList& texts, int minimum);
    // Lets the grid show exactly rows rows at most (at least one); returns that height.
    int fitHeight(int rows);

  protected:
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int grip() const;
    int borderAt(int x) const;
    int cellWidth(const QString& text) const;

    int dragged_ = -1;
};
