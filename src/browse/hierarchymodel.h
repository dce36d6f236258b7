#pragma once

#include <QAbstractTableModel>
#include <array>

#include "hierarchy.h"

class WorkingList;

// The hierarchy panel: a row per level of the classifier, with the level's name and the code
// and name of the current code's ancestor of that level. A move announces only the cells it
// changed, so a view repaints those alone.
class HierarchyModel : public QAbstractTableModel {
  public:
    HierarchyModel(Database& db, const QString& table, const QStringList& levelNames, int levels,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The rows of current; a code whose level is outside 1..9 leaves them as they are.
    void show(const Hierarchy::Current& current);
    void follow(const WorkingList& list);  // the list's current code

    // The row the level viewer shows: the current code's level, or the row picked since.
    int currentLevel() const { return hierarchy_.currentLevel(); }
    // Makes row the one the level viewer shows; false for a row without a code (below the
    // current level, or a skipped level).
    bool pick(int row);
    // What the level viewer shows for row: its level name and code, and its name.
    QString caption(int row) const;
    QString text(int row) const;

  private:
    using Cells = std::array<std::array<QString, 3>, Hierarchy::kRows>;

    Hierarchy hierarchy_;
    Cells shown_;
    int rows_;
};
