#include "snapshot.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

#include "database.h"

namespace {
QByteArray packCodes(const std::vector<QString>& codes) {
    QByteArray packed;
    QDataStream out(&packed, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(codes.size());
    for (const QString& c : codes) {
        out << c;
    }
    return packed;
}

std::vector<QString> unpackCodes(const QByteArray& packed, const QString& fileName) {
    QDataStream in(packed);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 n = 0;
    in >> n;
    std::vector<QString> codes;
    // Each code takes at least its four-byte length: a count beyond that is damage.
    codes.reserve(std::min<size_t>(n, size_t(packed.size()) / 4));
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        QString c;
        in >> c;
        codes.push_back(std::move(c));
    }
    if (in.status() != QDataStream::Ok || codes.size() != n) {
        throw DbError(fileName + ": список в файле поврежден");
    }
    return codes;
}

SnapshotList readRows(Database& db) {
    // Files of older versions: whole rows, the code first.
    SnapshotList list;
    list.hasMarks = false;
    Statement q(db, "SELECT K_O_D FROM Rows ORDER BY rowid");
    while (q.next()) {
        list.codes.push_back(q.text(0));
    }
    return list;
}
}  // namespace

PendingSnapshot::PendingSnapshot(const QString& fileName, const QString& classifierKey,
                                 const SnapshotList& list, const QString& run)
    : fileName_(fileName) {
    QFileInfo target(fileName);
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + ".XXXXXX"));
    if (!temp.open()) {
        throw DbError("Не удалось создать временный файл рядом с " + fileName + ": " +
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
        db.exec("BEGIN");
        db.exec("CREATE TABLE Snapshot (Classifier TEXT, Run TEXT)");
        Statement tag(db, "INSERT INTO Snapshot VALUES (?, ?)");
        tag.bind(1, classifierKey).bind(2, run).run();
        db.exec("CREATE TABLE List (Codes BLOB, Marks BLOB, Current TEXT)");
        std::vector<char> marks = list.marks;
        marks.resize(list.codes.size(), 0);
        Statement insert(db, "INSERT INTO List VALUES (?, ?, ?)");
        insert.bindBlob(1, packCodes(list.codes))
            .bindBlob(2, QByteArray(marks.data(), qsizetype(marks.size())))
            .bind(3, list.current)
            .run();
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
        throw DbError("Не удалось записать " + fileName_ + ": " +
                      QString::fromLocal8Bit(ec.message().c_str()));
    }
    temp_.clear();
}

void WriteSnapshotFile(const QString& fileName, const QString& classifierKey,
                       const SnapshotList& list, const QString& run) {
    PendingSnapshot(fileName, classifierKey, list, run).commit();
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
    if (!db.hasTable("List")) {
        s.list = readRows(db);
        return s;
    }
    Statement q(db, "SELECT Codes, Marks, Current FROM List");
    if (!q.next()) {
        throw DbError(fileName + ": в файле нет списка");
    }
    s.list.codes = unpackCodes(q.blob(0), fileName);
    const QByteArray marks = q.blob(1);
    if (size_t(marks.size()) != s.list.codes.size()) {
        throw DbError(fileName + ": отметки в файле не соответствуют кодам");
    }
    s.list.marks.assign(marks.begin(), marks.end());
    s.list.current = q.text(2);
    return s;
}
