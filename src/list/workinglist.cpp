#include "workinglist.h"

#include "database.h"

WorkingList::WorkingList(Database& db, QString table, QObject* parent)
    : QAbstractTableModel(parent), db_(db), table_(std::move(table)) {}

int WorkingList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int WorkingList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant WorkingList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return rows_.code(index.row());
    }
    if (role == MarkedRole) {
        return isMarked(index.row());
    }
    return {};
}

QVariant WorkingList::headerData(int section, Qt::Orientation orientation, int role) const {
    // The row indicator: an arrow at the current row.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
        return section == current_ ? QStringLiteral("▶") : QString();
    }
    return {};
}

void WorkingList::setCurrent(int row) {
    if (rows_.empty()) {
        row = -1;
    } else {
        row = std::clamp(row, 0, rows_.size() - 1);
    }
    if (row == current_) {
        return;
    }
    const int old = current_;
    current_ = row;
    if (old >= 0 && old < rows_.size()) {
        emit headerDataChanged(Qt::Vertical, old, old);
    }
    if (row >= 0) {
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit currentRowChanged(row);
}

QString WorkingList::currentValue(int column) const {
    return current_ < 0 ? QString() : rows_.value(current_, column);
}

bool WorkingList::locate(const QString& prefix) {
    for (int r = 0; r < rows_.size(); ++r) {
        if (rows_.code(r).startsWith(prefix)) {
            setCurrent(r);
            return true;
        }
    }
    return false;
}

int WorkingList::find(const QString& code) const {
    for (int r = 0; r < rows_.size(); ++r) {
        if (rows_.code(r) == code) {
            return r;
        }
    }
    return -1;
}

int WorkingList::insertSorted(const QStringList& values) {
    RowSet probe(rows_.columns());
    probe.append(values);
    const QString code = probe.code(0);
    // Rows are in code order (the engine's, which for these codes is UTF-16 order too).
    int lo = 0;
    int hi = rows_.size();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (rows_.code(mid) < code) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    beginInsertRows({}, lo, lo);
    rows_.insert(lo, values);
    marks_.insert(marks_.begin() + lo, 0);
    if (current_ >= lo) {
        ++current_;
    }
    endInsertRows();
    if (current_ < 0) {
        setCurrent(0);
    }
    return lo;
}

void WorkingList::notifyRows(int first, int last) {
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, 0), {MarkedRole});
    }
    emit marksChanged();
}

void WorkingList::setMarked(int row, bool marked) {
    if (row < 0 || row >= rows_.size() || isMarked(row) == marked) {
        return;
    }
    marks_[size_t(row)] = marked ? 1 : 0;
    notifyRows(row, row);
}

void WorkingList::clearMarks() {
    std::fill(marks_.begin(), marks_.end(), 0);
    notifyRows(0, rows_.size() - 1);
}

void WorkingList::markAll() {
    std::fill(marks_.begin(), marks_.end(), 1);
    notifyRows(0, rows_.size() - 1);
}

void WorkingList::invertMarks() {
    for (char& m : marks_) {
        m = m ? 0 : 1;
    }
    notifyRows(0, rows_.size() - 1);
}

void WorkingList::setMarks(std::vector<char> marks) {
    marks.resize(size_t(rows_.size()), 0);
    marks_ = std::move(marks);
    notifyRows(0, rows_.size() - 1);
}

void WorkingList::open(const QString& sql, const QStringList& values) {
    Statement query(db_, sql);
    for (int i = 0; i < values.size(); ++i) {
        query.bind(i + 1, values[i]);
    }
    replaceRows(RowSet::read(query));
}

void WorkingList::replaceRows(RowSet rows) {
    beginResetModel();
    rows_ = std::move(rows);
    marks_.assign(size_t(rows_.size()), 0);
    current_ = rows_.empty() ? -1 : 0;
    endResetModel();
    emit currentRowChanged(current_);
    emit marksChanged();
}
