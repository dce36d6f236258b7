/*
 * Copies a catalogued file into a directory, or moves it as a copy followed by deleting the
 * source, and updates the Catalogue table to match. A copy gets a row of its own unless the target
 * already has one; a move repoints its row's Path, or drops the row when the target is already
 * listed. Database errors are caught and folded into the returned outcome instead of being thrown.
 * CopyMoveErrors turns an outcome into the messages for the user.
 */
#include "copymove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "database.h"
#include "errorlog.h"
#include "safefile.h"

const QString kCopyNotMade = QStringLiteral("Скопировать файл не удалось:\n");
const QString kSourceNotDeleted = QStringLiteral("Удалить исходный файл не удалось:\n");

namespace {

using File = CopyMoveOutcome::File;
using Entry = CopyMoveOutcome::Entry;

// True when any row has the entry's keyword, name and extension with dir as its path.
bool Listed(Database& catalogue, const CatalogueEntry& e, const QString& dir) {
    Statement lookUp(catalogue,
                     "SELECT * FROM Catalogue WHERE Keyword = ? and Path = ? and Name = ? and "
                     "Ext = ?");
    lookUp.bind(1, e.keyword).bind(2, dir).bind(3, e.name).bind(4, e.ext);
    return lookUp.next();
}

Entry AddEntry(Database& catalogue, const CatalogueEntry& e, const QString& dir,
               const QDateTime& now) {
    try {
        // An existing row for the target is left as it is, with its own date, comment and counts.
        if (Listed(catalogue, e, dir)) {
            return Entry::AlreadyListed;
        }
        Statement insert(catalogue,
                         "INSERT INTO Catalogue (Keyword, Name, Ext, Path, CreateDate, "
                         "CreateTime, Comment, CodeNum, SelCodeNum, Type) VALUES (:K, :N, :E, "
                         ":P, :D, :T, :C, :CN, :SN, :TP)");
        insert.bind(1, e.keyword).bind(2, e.name).bind(3, e.ext).bind(4, dir);
        insert.bind(5, ShortDate(now)).bind(6, LongTime(now)).bind(7, e.comment);
        // Both counts pass through a 32-bit int before being bound as 64-bit integers.
        insert.bind(8, qint64(qint32(e.codeNum))).bind(9, qint64(qint32(e.selCodeNum)));
        insert.bind(10, e.type);
        insert.run();
        return Entry::Added;
    } catch (const DbError&) {
        return Entry::AddFailed;
    }
}

Entry MoveEntry(Database& catalogue, const CatalogueEntry& e, const QString& dir) {
    try {
        // The target's own entry already names the file now there; keeping the moved one as
        // well would list that file twice.
        if (dir != e.path && Listed(catalogue, e, dir)) {
            // Deletes the moved entry's row, which is still keyed by its old path.
            Statement remove(catalogue,
                             "DELETE FROM Catalogue \nWHERE Keyword = ? and Name = ? and Ext = ? "
                             "and Path = ?");
            remove.bind(1, e.keyword).bind(2, e.name).bind(3, e.ext).bind(4, e.path);
            remove.run();
            return Entry::MovedEntryRemoved;
        }
        // The row is found by its old path and given the new one; when dir equals the old path,
        // the row found by Listed would be the entry itself, so it is updated rather than removed.
        Statement update(catalogue,
                         "UPDATE Catalogue SET Path = ?\nWHERE Keyword = ? and Name = ? and Ext = "
                         "? and Path = ?");
        update.bind(1, dir).bind(2, e.keyword).bind(3, e.name).bind(4, e.ext).bind(5, e.path);
        update.run();
        return Entry::PathChanged;
    } catch (const DbError&) {
        return Entry::ChangeFailed;
    }
}

}  // namespace

QString TargetFileName(const QString& dir, const QString& name, const QString& ext) {
    // A separator is added only when one is missing: ("/", "a", "txt") gives "/a.txt", and
    // ("/home", "a", "txt") gives "/home/a.txt".
    return (dir.endsWith('/') ? dir : dir + '/') + name + '.' + ext;
}

CopyMoveOutcome CopyOrMove(Database& catalogue, const CatalogueEntry& entry, const QString& source,
                           const QString& dir, bool isMove, const QDateTime& now) {
    CopyMoveOutcome out;
    // The same cleaned path is used for the target name and for the catalogue rows.
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    const QString target = TargetFileName(path, entry.name, entry.ext);
    out.target = target;
    // Copying a file onto itself would lose it, so nothing is done and the outcome keeps
    // AlreadyThere and Untouched.
    if (SameFile(source, target)) {
        return out;
    }
    // A failed copy returns before any catalogue change or delete, so the source and its entry are
    // kept.
    if (!CopyFileWhole(source, target, &out.copyError)) {
        out.file = File::CopyFailed;
        return out;
    }
    out.file = File::Copied;
    // A copy registers the target and never touches the source.
    if (!isMove) {
        out.entry = AddEntry(catalogue, entry, path, now);
        return out;
    }
    out.entry = MoveEntry(catalogue, entry, path);
    // Deleted whatever the catalogue said: the copy is in place, and an entry left behind is
    // offered for removal when next used.
    QFile file(source);
    out.sourceDeleted = file.remove();
    if (!out.sourceDeleted) {
        out.deleteError = source + ": " + file.errorString();
    }
    return out;
}

// The entry value is a single field, so at most one of the two catalogue messages appears.
QStringList CopyMoveErrors(const CopyMoveOutcome& outcome) {
    QStringList errors;
    if (outcome.file == File::CopyFailed) {
        errors << kCopyNotMade + outcome.copyError;
    }
    if (outcome.entry == Entry::AddFailed) {
        errors << QStringLiteral("Добавить запись в каталог не удалось :(");
    }
    if (outcome.entry == Entry::ChangeFailed) {
        errors << QStringLiteral("Изменить запись в каталоге не удалось :(");
    }
    if (!outcome.deleteError.isEmpty()) {
        errors << kSourceNotDeleted + outcome.deleteError;
    }
    return errors;
}
