#pragma once

#include <QString>

#include "rowset.h"

// A list snapshot file: an SQLite file with a table "Rows" holding the rows of the working
// list (every column of the classifier table in order, rows in list order) and a table
// "Snapshot" naming the classifier the rows belong to.
struct Snapshot {
    QString classifierKey;  // empty for a file that names none
    QString run;            // the run that wrote it; empty for a file that names none
    RowSet rows;
};

// A snapshot written beside its file name but not yet in place, so that a caller can make
// other writes first and give up cleanly when one fails.
class PendingSnapshot {
  public:
    PendingSnapshot(const QString& fileName, const QString& classifierKey, const RowSet& rows,
                    const QString& run = {});  // throws DbError
    ~PendingSnapshot();                        // a snapshot never committed leaves no file
    PendingSnapshot(const PendingSnapshot&) = delete;
    PendingSnapshot& operator=(const PendingSnapshot&) = delete;

    void commit();  // renames it into place; throws DbError

  private:
    QString fileName_;
    QString temp_;
};

// Writes the snapshot whole or not at all; throws DbError.
void WriteSnapshotFile(const QString& fileName, const QString& classifierKey, const RowSet& rows,
                       const QString& run = {});
Snapshot ReadSnapshotFile(const QString& fileName);  // throws DbError
