#include "snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

#include "database.h"

namespace {
QString quoted(const QString& name) {
    return '"' + QString(name).replace('"', "\"\"") + '"';
}
}  // namespace

PendingSnapshot::PendingSnapshot(const QString& fileName, const QString& classifierKey,
                                 const RowSet& rows, const QString& run)
    : fileName_(fileName) {
    QFileInfo target(fileName);
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + ".XXXXXX"));
    if (!temp.open()) {
        throw DbError("cannot create a temporary file beside " + fileName + ": " +
                      temp.errorString());
    }
    temp.setAutoRemove(false);
    temp_ = temp.fileName();
    temp.close();
    try {
        Database db(temp_, Database::Mode::ReadWrite);
        db.exec("PRAGMA journal_mode = OFF");
        db.exec("PRAGMA synchronous = OFF");
        db.exec("PRAGMA page_size = 65536");
        db.exec("PRAGMA locking_mode = EXCLUSIVE");
        QStringList defs;
        QStringList marks;
        for (const QString& c : rows.columns()) {
            defs << quoted(c) + " TEXT";
            marks << "?";
        }
        db.exec("BEGIN");
        db.exec("CREATE TABLE Snapshot (Classifier TEXT, Run TEXT)");
        Statement tag(db, "INSERT INTO Snapshot VALUES (?, ?)");
        tag.bind(1, classifierKey).bind(2, run).run();
        db.exec("CREATE TABLE Rows (" + defs.join(", ") + ")");
        Statement insert(db, "INSERT INTO Rows VALUES (" + marks.join(",") + ")");
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList& values = rows.row(r);
            for (int c = 0; c < values.size(); ++c) {
                insert.bind(c + 1, values[c]);
            }
            insert.run();
            insert.reset();
        }
        db.exec("COMMIT");
    } catch (...) {
        QFile::remove(temp_);
        throw;
    }
}

PendingSnapshot::~PendingSnapshot() {
    if (!temp_.isEmpty()) {
        QFile::remove(temp_);
    }
}

void PendingSnapshot::commit() {
    std::error_code ec;
    std::filesystem::rename(temp_.toStdString(), fileName_.toStdString(), ec);
    if (ec) {
        throw DbError("cannot write " + fileName_ + ": " + QString::fromStdString(ec.message()));
    }
    temp_.clear();
}

void WriteSnapshotFile(const QString& fileName, const QString& classifierKey, const RowSet& rows,
                       const QString& run) {
    PendingSnapshot(fileName, classifierKey, rows, run).commit();
}

Snapshot ReadSnapshotFile(const QString& fileName) {
    Database db(fileName, Database::Mode::ReadOnly);
    Snapshot s;
    if (db.hasTable("Snapshot")) {
        // Files written before runs were named hold the classifier only.
        const bool named = db.columnNames("Snapshot").contains("Run");
        Statement tag(
            db, named ? "SELECT Classifier, Run FROM Snapshot" : "SELECT Classifier FROM Snapshot");
        if (tag.next()) {
            s.classifierKey = tag.text(0);
            s.run = named ? tag.text(1) : QString();
        }
    }
    Statement q(db, "SELECT * FROM Rows ORDER BY rowid");
    s.rows = RowSet::read(q);
    return s;
}
