#pragma once

#include <QString>

#include "rowset.h"

// A list snapshot file: an SQLite file with one table "Rows" holding the rows of the working
// list, every column of the classifier table in order, rows in list order.
// Written to a temporary file and renamed into place, so a failure never leaves half a file.
void WriteSnapshotFile(const QString& fileName, const RowSet& rows);  // throws DbError
RowSet ReadSnapshotFile(const QString& fileName);                     // throws DbError
