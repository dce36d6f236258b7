#include "workinglist.h"

#include <QHash>
#include <algorithm>

#include "database.h"

namespace {
// UTF-16 units reordered so that comparing them gives code point order: surrogates (the
// units of characters above U+FFFF) come after every other unit.
inline char32_t pointOrder(char16_t u) {
    if (u >= 0xD800) {
        return u < 0xE000 ? char32_t(u) + 0x2000 : char32_t(u) - 0x800;
    }
    return u;
}
}  // namespace

bool CodeLess(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i]) {
            return pointOrder(x[i]) < pointOrder(y[i]);
        }
    }
    return a.size() < b.size();
}

void InCodeOrder(std::vector<QString>& codes, std::vector<char>& marks) {
    marks.resize(codes.size(), 0);
    bool ordered = true;
    for (size_t i = 1; i < codes.size() && ordered; ++i) {
        ordered = CodeLess(codes[i - 1], codes[i]);
    }
    if (ordered) {
        return;
    }
    std::vector<size_t> order(codes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&codes](size_t a, size_t b) { return CodeLess(codes[a], codes[b]); });
    std::vector<QString> sortedCodes;
    std::vector<char> sortedMarks;
    for (size_t i : order) {
        if (!sortedCodes.empty() && sortedCodes.back() == codes[i]) {
            sortedMarks.back() = char(sortedMarks.back() | marks[i]);
            continue;
        }
        sortedCodes.push_back(std::move(codes[i]));
        sortedMarks.push_back(marks[i]);
    }
    codes = std::move(sortedCodes);
    marks = std::move(sortedMarks);
}

WorkingList::WorkingList(Database& db, QString table, QObject* parent)
    : QAbstractTableModel(parent), db_(db), table_(std::move(table)) {
    columns_ = db_.columnNames(table_);
    codeColumn_ = std::max(0, int(columns_.indexOf("K_O_D")));
    nameColumn_ = int(columns_.indexOf("INTERPRET"));
    parentColumn_ = int(columns_.indexOf("REL_KOD"));
    levelColumn_ = int(columns_.indexOf("NUM_UR"));
}

int WorkingList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int WorkingList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant WorkingList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return code(index.row());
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

void WorkingList::dropPages() {
    pages_.clear();
}

QHash<QString, QStringList> WorkingList::readByCode(const QStringList& codes,
                                                    bool allColumns) const {
    Statement q(db_, (allColumns ? "SELECT * FROM " : "SELECT K_O_D, INTERPRET FROM ") + table_ +
                         " WHERE K_O_D IN (SELECT value FROM json_each(?))");
    q.bind(1, jsonStringArray(codes));
    const int n = q.columnCount();
    const int key = allColumns ? codeColumn_ : 0;
    QHash<QString, QStringList> byCode;
    byCode.reserve(codes.size());
    while (q.next()) {
        QStringList values;
        values.reserve(n);
        for (int c = 0; c < n; ++c) {
            values << q.text(c);
        }
        byCode.insert(values[key], std::move(values));
    }
    return byCode;
}

const QStringList& WorkingList::rowValues(int r) const {
    if (r < 0 || r >= count()) {
        return noRow_;
    }
    const int first = r - r % kPageRows;
    auto at = std::find_if(pages_.begin(), pages_.end(),
                           [first](const Page& p) { return p.first == first; });
    if (at == pages_.end()) {
        Page page;
        page.first = first;
        const int n = std::min(kPageRows, count() - first);
        QStringList codes;
        for (int i = 0; i < n; ++i) {
            codes << code(first + i);
        }
        const QHash<QString, QStringList> byCode = readByCode(codes, true);
        page.rows.reserve(size_t(n));
        for (const QString& c : codes) {
            QStringList values = byCode.value(c);
            if (values.isEmpty()) {
                // A code the table no longer holds: shown with its code alone.
                for (int i = 0; i < columns_.size(); ++i) {
                    values << (i == codeColumn_ ? c : QString());
                }
            }
            page.rows.push_back(std::move(values));
        }
        if (pages_.size() >= kPagesKept) {
            pages_.pop_back();
        }
        pages_.insert(pages_.begin(), std::move(page));
        at = pages_.begin();
    } else if (at != pages_.begin()) {
        std::rotate(pages_.begin(), at, at + 1);
        at = pages_.begin();
    }
    return at->rows[size_t(r - first)];
}

RowSet WorkingList::readRows() const {
    Statement q(db_, "SELECT * FROM " + table_ +
                         " WHERE K_O_D IN (SELECT value FROM json_each(?)) ORDER BY K_O_D");
    q.bind(1, jsonStringArray(QStringList(codes_.begin(), codes_.end())));
    return RowSet::read(q);
}

QStringList WorkingList::names(const std::vector<int>& rows) const {
    QStringList out;
    out.reserve(qsizetype(rows.size()));
    if (rows.size() <= size_t(kPageRows)) {
        // A screenful: from the pages, which the cursor's moves read anyway.
        for (int r : rows) {
            out << rowValues(r).value(nameColumn_);
        }
        return out;
    }
    QStringList codes;
    codes.reserve(qsizetype(rows.size()));
    for (int r : rows) {
        codes << code(r);
    }
    const QHash<QString, QStringList> byCode =
        nameColumn_ < 0 ? QHash<QString, QStringList>() : readByCode(codes, false);
    for (const QString& c : codes) {
        out << byCode.value(c).value(1);
    }
    return out;
}

const QStringList& WorkingList::currentRow() const {
    return rowValues(current_);
}

QString WorkingList::currentName() const {
    return currentRow().value(nameColumn_);
}

QString WorkingList::currentParent() const {
    return currentRow().value(parentColumn_);
}

int WorkingList::currentLevel() const {
    return currentRow().value(levelColumn_).toInt();
}

QString WorkingList::currentValue(int column) const {
    return currentRow().value(column);
}

void WorkingList::setCurrent(int row) {
    if (codes_.empty()) {
        row = -1;
    } else {
        row = std::clamp(row, 0, count() - 1);
    }
    if (row == current_) {
        return;
    }
    const int old = current_;
    current_ = row;
    if (old >= 0 && old < count()) {
        emit headerDataChanged(Qt::Vertical, old, old);
    }
    if (row >= 0) {
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit currentRowChanged(row);
}

bool WorkingList::locate(const QString& prefix) {
    const auto at = std::lower_bound(codes_.begin(), codes_.end(), prefix, CodeLess);
    if (at == codes_.end() || !at->startsWith(prefix)) {
        return false;
    }
    setCurrent(int(at - codes_.begin()));
    return true;
}

int WorkingList::find(const QString& code) const {
    const auto at = std::lower_bound(codes_.begin(), codes_.end(), code, CodeLess);
    return at != codes_.end() && *at == code ? int(at - codes_.begin()) : -1;
}

int WorkingList::insertSorted(const QString& code) {
    const int at =
        int(std::lower_bound(codes_.begin(), codes_.end(), code, CodeLess) - codes_.begin());
    beginInsertRows({}, at, at);
    dropPages();
    codes_.insert(codes_.begin() + at, code);
    marks_.insert(marks_.begin() + at, 0);
    if (current_ >= at) {
        ++current_;
    }
    endInsertRows();
    if (current_ < 0) {
        setCurrent(0);
    }
    return at;
}

void WorkingList::removeRow(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    beginRemoveRows({}, row, row);
    dropPages();
    codes_.erase(codes_.begin() + row);
    marks_.erase(marks_.begin() + row);
    const bool wasCurrent = current_ == row;
    if (current_ > row) {
        --current_;
    }
    if (current_ >= count()) {
        current_ = count() - 1;
    }
    endRemoveRows();
    if (wasCurrent) {
        if (current_ >= 0) {
            emit headerDataChanged(Qt::Vertical, current_, current_);
        }
        emit currentRowChanged(current_);
    }
}

void WorkingList::notifyRows(int first, int last) {
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, 0), {MarkedRole});
    }
}

void WorkingList::setMarked(int row, bool marked) {
    if (row < 0 || row >= count() || isMarked(row) == marked) {
        return;
    }
    marks_[size_t(row)] = marked ? 1 : 0;
    notifyRows(row, row);
}

void WorkingList::setMarkedRange(int first, int last, bool marked) {
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) {
        return;
    }
    std::fill(marks_.begin() + first, marks_.begin() + last + 1, marked ? 1 : 0);
    notifyRows(first, last);
}

void WorkingList::clearMarks() {
    std::fill(marks_.begin(), marks_.end(), 0);
    notifyRows(0, count() - 1);
}

void WorkingList::markAll() {
    std::fill(marks_.begin(), marks_.end(), 1);
    notifyRows(0, count() - 1);
}

void WorkingList::invertMarks() {
    for (char& m : marks_) {
        m = m ? 0 : 1;
    }
    notifyRows(0, count() - 1);
}

void WorkingList::setMarks(std::vector<char> marks) {
    marks.resize(codes_.size(), 0);
    marks_ = std::move(marks);
    notifyRows(0, count() - 1);
}

void WorkingList::open(const QString& sql, const QStringList& values) {
    Statement query(db_, sql);
    for (int i = 0; i < values.size(); ++i) {
        query.bind(i + 1, values[i]);
    }
    std::vector<QString> codes;
    while (query.next()) {
        codes.push_back(query.text(0));
    }
    replace(std::move(codes));
}

void WorkingList::replace(std::vector<QString> codes, std::vector<char> marks, int current) {
    beginResetModel();
    dropPages();
    codes_ = std::move(codes);
    codes_.shrink_to_fit();
    marks.resize(codes_.size(), 0);
    marks_ = std::move(marks);
    current_ = codes_.empty() ? -1 : std::clamp(current, 0, count() - 1);
    endResetModel();
    emit currentRowChanged(current_);
}
