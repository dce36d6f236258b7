#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

bool WriteFileWhole(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile f(path);
    auto fail = [&] {
        if (error) {
            *error = path + ": " + f.errorString();
        }
        f.cancelWriting();
        f.commit();  // with writing cancelled this only removes the temporary file
        return false;
    };
    if (!f.open(QIODevice::WriteOnly)) {
        return fail();
    }
    // A failed write is buffered and commit() would still rename the short file into place:
    // every step is checked before committing.
    if (f.write(data) != data.size() || !f.flush()) {
        return fail();
    }
    if (!f.commit()) {
        if (error) {
            *error = path + ": " + f.errorString();
        }
        return false;
    }
    return true;
}

bool CopyFileWhole(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = source + ": " + in.errorString();
        return false;
    }
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = source + ": " + in.errorString();
        return false;
    }
    if (!WriteFileWhole(target, data, error)) {
        return false;
    }
    QFile::setPermissions(target, in.permissions());
    return true;
}

bool SameFile(const QString& a, const QString& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(QFileInfo(a).filesystemFilePath(),
                                                  QFileInfo(b).filesystemFilePath(), ec);
    return same && !ec;
}

void RemoveLeftoverFiles(const QString& dir, const QStringList& nameFilters,
                         const QDateTime& before) {
    for (const QFileInfo& f : QDir(dir).entryInfoList(nameFilters, QDir::Files | QDir::Hidden)) {
        if (f.lastModified() < before) {
            QFile::remove(f.absoluteFilePath());
        }
    }
}
