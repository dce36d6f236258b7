#pragma once

#include <QString>
#include <vector>

// A list as a snapshot keeps it: codes in list order, one mark flag per code, the current code.
struct SnapshotList {
    std::vector<QString> codes;
    std::vector<char> marks;  // one per code; empty with hasMarks false for older files
    bool hasMarks = true;
    QString current;  // empty when none is kept
};

// A list snapshot file: an SQLite file with a table "Snapshot" naming the classifier and the
// run that wrote it and a table "List" holding the list in one row (codes and marks packed,
// so that a million codes write in one go). Files of older versions hold a table "Rows" of
// whole rows instead; they are read as their codes without marks.
struct Snapshot {
    QString classifierKey;  // empty for a file that names none
    QString run;            // the run that wrote it; empty for a file that names none
    SnapshotList list;
};

// A snapshot written beside its file name but not yet in place, so that a caller can make
// other writes first and give up cleanly when one fails.
class PendingSnapshot {
  public:
    PendingSnapshot(const QString& fileName, const QString& classifierKey, const SnapshotList& list,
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
void WriteSnapshotFile(const QString& fileName, const QString& classifierKey,
                       const SnapshotList& list, const QString& run = {});
Snapshot ReadSnapshotFile(const QString& fileName);  // throws DbError
