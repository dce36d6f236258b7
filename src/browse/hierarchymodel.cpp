#include "hierarchymodel.h"

#include <algorithm>

#include "workinglist.h"

HierarchyModel::HierarchyModel(Database& db, const QString& table, const QStringList& levelNames,
                               int levels, QObject* parent)
    : QAbstractTableModel(parent),
      hierarchy_(db, table, levelNames),
      rows_(std::clamp(levels, 0, Hierarchy::kRows)) {}

int HierarchyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int HierarchyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant HierarchyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return shown_[size_t(index.row())][size_t(index.column())];
}

void HierarchyModel::show(const Hierarchy::Current& current) {
    if (!hierarchy_.show(current)) {
        return;
    }
    // Cell by cell: a view repaints a single cell's rectangle, but a wider range as its whole
    // viewport.
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < 3; ++c) {
            QString& cell = shown_[size_t(r)][size_t(c)];
            if (cell != hierarchy_.cell(r, c)) {
                cell = hierarchy_.cell(r, c);
                const QModelIndex changed = index(r, c);
                emit dataChanged(changed, changed, {Qt::DisplayRole});
            }
        }
    }
}

void HierarchyModel::follow(const WorkingList& list) {
    show({list.currentCode(), list.currentName(), list.currentParent(), list.currentLevel()});
}

bool HierarchyModel::pick(int row) {
    if (row < 0 || row >= Hierarchy::kRows || hierarchy_.cell(row, 1).isEmpty()) {
        return false;
    }
    hierarchy_.setCurrentLevel(row);
    return true;
}

QString HierarchyModel::caption(int row) const {
    if (row < 0 || row >= Hierarchy::kRows) {
        return {};
    }
    return hierarchy_.cell(row, 0) + "  " + hierarchy_.cell(row, 1);
}

QString HierarchyModel::text(int row) const {
    return row < 0 || row >= Hierarchy::kRows ? QString() : hierarchy_.cell(row, 2);
}
