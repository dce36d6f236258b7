#pragma once

#include <QString>
#include <QStringList>
#include <array>

class Database;

// The chain of ancestors of the current code: nine rows of level name, code and name. The
// content is kept between calls, so that moving to a sibling or a child costs no query.
class Hierarchy {
  public:
    static constexpr int kRows = 9;

    Hierarchy(Database& db, QString table, QStringList levelNames);

    struct Current {
        QString code;
        QString name;
        QString parent;
        int level = 0;
    };
    // Refreshes the rows for the current code; false when its level is outside 1..9 (the
    // rows are then left alone).
    bool show(const Current& current);

    const QString& cell(int row, int col) const { return cells_[size_t(row)][size_t(col)]; }
    int currentLevel() const { return currentLevel_; }
    void setCurrentLevel(int row) { currentLevel_ = row; }

  private:
    void setLevelLabels();
    void setRow(int row, const QString& code, const QString& name);
    void clearRow(int row);
    struct Ancestor {
        QString code;
        QString name;
        QString parent;
        int level = 0;
    };
    Ancestor lookUp(const QString& code, bool full);

    Database& db_;
    QString table_;
    QStringList levelNames_;
    std::array<std::array<QString, 3>, kRows> cells_;
    int currentLevel_ = 0;
};

// The count longest codes of the table, to size a column that shows codes. Codes are mostly
// digits of one width, so the longest texts are the widest.
QStringList LongestCodes(Database& db, const QString& table, int count);
