#pragma once

#include <QString>
#include <QStringList>

#include "traits.h"

class Database;

// A classifier table's word index as its database holds it (see NameIndexTable): the fields it
// covers, and the condition that narrows a substring search over them to candidate rows.
class WordIndex {
  public:
    // Reads which fields the index covers; none when the database has no index or one too
    // damaged to tell.
    WordIndex(Database& db, const QString& table);

    // True when the index can narrow a like() search for %text% in every one of fields: it
    // covers them, the text holds no wildcard and is long enough for a trigram.
    bool narrows(const QStringList& fields, const QString& text) const;
    // The rows of the table where any of fields holds the text as like() folds it: a condition
    // on rowid with the text bound once.
    BoundCondition candidates(const QStringList& fields, const QString& text) const;
    // After a failure of the index: every later search reads the rows instead.
    void disable() { columns_.clear(); }

  private:
    QString index_;
    QStringList columns_;  // of the index; empty without one
};
