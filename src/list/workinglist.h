#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <vector>

#include "rowset.h"

class Database;

// The working list: its codes in code order, one mark flag per code and the current row. Only
// the codes are held; names and the other columns are read from the classifier table when
// asked for, so a list of a million codes costs tens of megabytes, not a gigabyte.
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

    int count() const { return int(codes_.size()); }
    const QString& code(int row) const { return codes_[size_t(row)]; }
    const std::vector<QString>& codes() const { return codes_; }
    const std::vector<char>& marks() const { return marks_; }

    // Every column of the classifier table for a row, in the table's order; empty values
    // for a code the table no longer holds.
    const QStringList& rowValues(int row) const;
    // Every row with every column, in list order.
    RowSet readRows() const;
    // The names of the given rows, in the order given.
    QStringList names(const std::vector<int>& rows) const;

    // Current row: -1 only while the list is empty.
    int current() const { return current_; }
    void setCurrent(int row);
    QString currentCode() const { return current_ < 0 ? QString() : code(current_); }
    QString currentName() const;
    QString currentParent() const;
    int currentLevel() const;
    QString currentValue(int column) const;  // 0-based column of the classifier table
    bool isLast() const { return current_ == count() - 1; }
    // Moves to the first row whose code begins with prefix; false (no move) when none does.
    bool locate(const QString& prefix);
    // The row whose code is exactly code; -1 when none.
    int find(const QString& code) const;
    // Adds a code at its place in code order, unmarked; the other rows keep their marks.
    // Returns its row.
    int insertSorted(const QString& code);
    // Takes one row out; the current row stays on the same code, or on the row that took the
    // removed one's place.
    void removeRow(int row);

    bool isMarked(int row) const { return marks_[size_t(row)] != 0; }
    void setMarked(int row, bool marked);
    // Marks (or unmarks) the rows first..last in one pass.
    void setMarkedRange(int first, int last, bool marked);
    void clearMarks();
    void markAll();
    void invertMarks();
    void setMarks(std::vector<char> marks);  // one flag per row

    // Replaces the rows by the codes of the first column of a query, which must give them in
    // code order; the first row becomes current, no row is marked. Throws DbError and leaves
    // the rows as they were when the engine refuses it.
    void open(const QString& sql, const QStringList& values = {});
    // Replaces the list whole. codes must be in code order; marks may be empty (none marked).
    void replace(std::vector<QString> codes, std::vector<char> marks = {}, int current = 0);

  signals:
    void currentRowChanged(int row);

  private:
    void notifyRows(int first, int last);
    void dropPages();
    // The rows of the table holding codes, by code: every column, or the code and the name.
    QHash<QString, QStringList> readByCode(const QStringList& codes, bool allColumns) const;
    const QStringList& currentRow() const;

    Database& db_;
    QString table_;
    QStringList columns_;
    int codeColumn_ = 0;
    int nameColumn_ = -1;
    int parentColumn_ = -1;
    int levelColumn_ = -1;
    std::vector<QString> codes_;
    std::vector<char> marks_;
    int current_ = -1;
    // Rows read lately, a page of neighbouring rows at a time, so that moving through the
    // list and the names of a screenful cost no query while they stay within the pages read.
    struct Page {
        int first = 0;
        std::vector<QStringList> rows;
    };
    static constexpr int kPageRows = 64;
    static constexpr size_t kPagesKept = 8;
    mutable std::vector<Page> pages_;  // the latest used first
    QStringList noRow_;
};

// Code order as the database engine sorts text (by code point), which lists are kept in.
bool CodeLess(const QString& a, const QString& b);
// Puts codes that came from a file in code order, each once (marked when any copy was), with
// their marks alongside. Codes already in order cost one pass.
void InCodeOrder(std::vector<QString>& codes, std::vector<char>& marks);
