#include "hierarchy.h"

#include "database.h"

Hierarchy::Hierarchy(Database& db, QString table, QStringList levelNames)
    : db_(db), table_(std::move(table)), levelNames_(std::move(levelNames)) {}

void Hierarchy::setLevelLabels() {
    for (int r = 0; r < levelNames_.size() && r < kRows; ++r) {
        cells_[size_t(r)][0] = levelNames_[r];
    }
}

// A row shown with its code takes its level's name; a skipped level shows neither.
void Hierarchy::setRow(int row, const QString& code, const QString& name) {
    cells_[size_t(row)] = {levelNames_.value(row), code, name};
}

void Hierarchy::clearRow(int row) {
    cells_[size_t(row)] = {};
}

Hierarchy::Ancestor Hierarchy::lookUp(const QString& code, bool full) {
    const QString columns = full ? "K_O_D,INTERPRET,REL_KOD,NUM_UR" : "K_O_D,INTERPRET";
    Statement q(db_, "SELECT " + columns + " FROM " + table_ + " WHERE K_O_D = ?");
    q.bind(1, code);
    Ancestor a;
    if (q.next()) {
        a.code = q.text(0);
        a.name = q.text(1);
        if (full) {
            a.parent = q.text(2);
            a.level = int(q.integer(3));
        }
    }
    return a;
}

bool Hierarchy::show(const Current& cur) {
    const int n = cur.level;
    if (n < 1 || n > kRows) {
        setLevelLabels();
        return false;
    }
    currentLevel_ = n - 1;
    for (int r = n; r < kRows; ++r) {
        clearRow(r);
    }
    setRow(n - 1, cur.code, cur.name);
    if (n == 1) {
        return true;
    }
    const QString& p = cur.parent;
    // The parent is still on screen from the previous call: the rows down to it stand, and
    // the levels between it and the code are skipped ones.
    for (int row = n - 2; row >= 0; --row) {
        if (!p.isEmpty() && p == cell(row, 1)) {
            for (int skipped = row + 1; skipped < n - 1; ++skipped) {
                clearRow(skipped);
            }
            return true;
        }
    }
    if (n == 2) {
        Ancestor a = lookUp(p, false);
        setRow(0, a.code, a.name);
        return true;
    }
    Ancestor q = lookUp(p, true);
    for (int level = n - 1; level >= 2; --level) {
        if (q.level == level) {
            setRow(level - 1, q.code, q.name);
            q = lookUp(q.parent, level != 2);
        } else {
            clearRow(level - 1);  // a skipped level
        }
    }
    setRow(0, q.code, q.name);
    return true;
}

QStringList LongestCodes(Database& db, const QString& table, int count) {
    Statement q(db, "SELECT K_O_D FROM " + table + " ORDER BY length(K_O_D) DESC LIMIT ?");
    q.bind(1, qint64(count));
    QStringList codes;
    while (q.next()) {
        codes << q.text(0);
    }
    return codes;
}
