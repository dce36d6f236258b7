#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Statement;

// Rows of a classifier table: every column, in the table's order, as text.
class RowSet {
  public:
    RowSet() = default;
    explicit RowSet(QStringList columns);

    static RowSet read(Statement& query);  // all remaining rows of a query

    const QStringList& columns() const { return columns_; }
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const QStringList& row(int i) const { return rows_[size_t(i)]; }
    void append(QStringList values) { rows_.push_back(std::move(values)); }
    void insert(int row, QStringList values) {
        rows_.insert(rows_.begin() + row, std::move(values));
    }

    QString value(int row, int col) const { return rows_[size_t(row)].value(col); }
    QString code(int row) const { return rows_[size_t(row)][kod_]; }
    QString name(int row) const { return nameCol_ < 0 ? QString() : value(row, nameCol_); }
    QString parent(int row) const { return relCol_ < 0 ? QString() : value(row, relCol_); }
    int level(int row) const { return levelCol_ < 0 ? 0 : value(row, levelCol_).toInt(); }
    int column(const QString& name) const { return int(columns_.indexOf(name)); }

  private:
    QStringList columns_;
    std::vector<QStringList> rows_;
    int kod_ = 0;
    int nameCol_ = -1;
    int relCol_ = -1;
    int levelCol_ = -1;
};
