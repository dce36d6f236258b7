#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "rowset.h"

class Database;

// The rows of the working list (every column of the classifier table, ordered by code), the
// current row and the marks. The list grid shows it; marks are held here, one flag per row,
// so that walks over large lists stay linear.
class WorkingList : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int MarkedRole = Qt::UserRole + 1;

    WorkingList(Database& db, QString table, QObject* parent = nullptr);

    Database& database() const { return db_; }
    const QString& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const RowSet& rows() const { return rows_; }
    int count() const { return rows_.size(); }
    QString code(int row) const { return rows_.code(row); }

    // Current row: -1 only while the list is empty.
    int current() const { return current_; }
    void setCurrent(int row);
    QString currentCode() const { return current_ < 0 ? QString() : rows_.code(current_); }
    QString currentName() const { return current_ < 0 ? QString() : rows_.name(current_); }
    QString currentParent() const { return current_ < 0 ? QString() : rows_.parent(current_); }
    int currentLevel() const { return current_ < 0 ? 0 : rows_.level(current_); }
    QString currentValue(int column) const;  // 0-based column of the classifier table
    bool isLast() const { return current_ == count() - 1; }
    // Moves to the first row whose code begins with prefix; false (no move) when none does.
    bool locate(const QString& prefix);
    // The row whose code is exactly code; -1 when none.
    int find(const QString& code) const;
    // Adds one row of the classifier table at its place in code order, unmarked; the other
    // rows keep their marks. Returns its row.
    int insertSorted(const QStringList& values);

    bool isMarked(int row) const { return marks_[size_t(row)] != 0; }
    void setMarked(int row, bool marked);
    void clearMarks();
    void markAll();
    void invertMarks();
    void setMarks(std::vector<char> marks);  // one flag per row

    // Replaces the rows by the result of a query; the first row becomes current, no row is
    // marked. Throws DbError and leaves the rows as they were when the engine refuses it.
    void open(const QString& sql, const QStringList& values = {});
    void replaceRows(RowSet rows);

  signals:
    void currentRowChanged(int row);
    void marksChanged();

  private:
    void notifyRows(int first, int last);

    Database& db_;
    QString table_;
    RowSet rows_;
    std::vector<char> marks_;
    int current_ = -1;
};
