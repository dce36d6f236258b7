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

void WriteSnapshotFile(const QString& fileName, const RowSet& rows) {
    QFileInfo target(fileName);
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + ".XXXXXX"));
    if (!temp.open()) {
        throw DbError("cannot create a temporary file beside " + fileName);
    }
    temp.close();
    {
        Database db(temp.fileName(), Database::Mode::ReadWrite);
        db.exec("PRAGMA journal_mode = OFF");
        db.exec("PRAGMA synchronous = OFF");
        QStringList defs;
        QStringList marks;
        for (const QString& c : rows.columns()) {
            defs << quoted(c) + " TEXT";
            marks << "?";
        }
        db.exec("CREATE TABLE Rows (" + defs.join(", ") + ")");
        db.exec("BEGIN");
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
    }
    std::error_code ec;
    std::filesystem::rename(temp.fileName().toStdString(), fileName.toStdString(), ec);
    if (ec) {
        throw DbError("cannot write " + fileName + ": " + QString::fromStdString(ec.message()));
    }
    temp.setAutoRemove(false);
}

RowSet ReadSnapshotFile(const QString& fileName) {
    Database db(fileName, Database::Mode::ReadOnly);
    Statement q(db, "SELECT * FROM Rows ORDER BY rowid");
    return RowSet::read(q);
}
