#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "catalogue.h"

class Database;

// What copying or moving a catalogued file did, for the dialog to tell the user.
struct CopyMoveOutcome {
    enum class File {
        Copied,        // the copy is in place at the target
        AlreadyThere,  // the target is the source itself: nothing was done
        CopyFailed,    // nothing deleted, no catalogue statement run
    };
    enum class Entry {
        Untouched,
        Added,              // copy: a new entry for the target
        AlreadyListed,      // copy: the target had an entry, kept as it was
        PathChanged,        // move: the entry now names the target directory
        MovedEntryRemoved,  // move: the target had an entry, so the moved one went
        AddFailed,
        ChangeFailed,
    };

    File file = File::AlreadyThere;
    Entry entry = Entry::Untouched;
    bool sourceDeleted = false;
    QString target;       // the file name of the copy
    QString copyError;    // file name and reason when the copy failed
    QString deleteError;  // file name and reason when a moved file's source stayed
};

// The message shown, followed by the file name and the reason, when the copy cannot be made.
extern const QString kCopyNotMade;
// The message shown, followed by the file name and the reason, when a moved file's source
// cannot be deleted.
extern const QString kSourceNotDeleted;

// The file name of a catalogued file in a directory; the root keeps its single separator.
QString TargetFileName(const QString& dir, const QString& name, const QString& ext);

// Copies (isMove false) or moves the file source of the catalogue entry into the directory dir
// as dir/name.ext, overwriting a different file there, and brings the catalogue up to date. A
// copy is registered as an entry of its own with the date and time now, unless the target has
// one already. The source is deleted only when its copy is in place at the target.
CopyMoveOutcome CopyOrMove(Database& catalogue, const CatalogueEntry& entry, const QString& source,
                           const QString& dir, bool isMove,
                           const QDateTime& now = QDateTime::currentDateTime());

// The error messages for the user, in the order the steps ran.
QStringList CopyMoveErrors(const CopyMoveOutcome& outcome);
