#include "wordindex.h"

#include "database.h"

WordIndex::WordIndex(Database& db, const QString& table) : index_(NameIndexTable(table)) {
    try {
        if (db.hasTable(index_)) {
            columns_ = db.columnNames(index_);
        }
    } catch (const DbError&) {
        // Damaged beyond reading its columns: as good as absent.
        columns_.clear();
    }
}

bool WordIndex::narrows(const QStringList& fields, const QString& text) const {
    if (fields.isEmpty() || text.contains('%') || text.contains('_') ||
        text.toUcs4().size() < kNameIndexShortest) {
        return false;
    }
    for (const QString& field : fields) {
        if (!columns_.contains(WordIndexColumn(field))) {
            return false;
        }
    }
    return true;
}

BoundCondition WordIndex::candidates(const QStringList& fields, const QString& text) const {
    // The column names come from the fixed classifier table (the callers' fields), never from
    // the database; the text is one quoted phrase, so nothing in it is query syntax.
    QStringList columns;
    for (const QString& field : fields) {
        columns << WordIndexColumn(field);
    }
    return {"rowid IN (SELECT rowid FROM " + index_ + " WHERE " + index_ + " MATCH '{" +
                columns.join(' ') + "} : \"' || replace(casefold(?), '\"', '\"\"') || '\"')",
            {text}};
}
