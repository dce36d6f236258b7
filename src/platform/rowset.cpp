#include "rowset.h"

#include "database.h"

RowSet::RowSet(QStringList columns) : columns_(std::move(columns)) {
    kod_ = std::max(0, int(columns_.indexOf("K_O_D")));
    nameCol_ = int(columns_.indexOf("INTERPRET"));
    relCol_ = int(columns_.indexOf("REL_KOD"));
    levelCol_ = int(columns_.indexOf("NUM_UR"));
}

RowSet RowSet::read(Statement& query) {
    QStringList columns;
    const int n = query.columnCount();
    for (int c = 0; c < n; ++c) {
        columns << query.columnName(c);
    }
    RowSet set(columns);
    while (query.next()) {
        QStringList values;
        values.reserve(n);
        for (int c = 0; c < n; ++c) {
            values << query.text(c);
        }
        set.rows_.push_back(std::move(values));
    }
    return set;
}
