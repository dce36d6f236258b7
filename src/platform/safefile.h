#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Replaces a file whole: the data goes to a temporary file beside it and is renamed into place
// only when every write and the flush succeeded. On failure the old file stays as it was, the
// temporary file is gone and error (when given) says why.
bool WriteFileWhole(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies source over target the same way: the target is replaced whole or stays as it was. The
// copy keeps the source's permissions, as a plain copy does.
bool CopyFileWhole(const QString& source, const QString& target, QString* error);

// True when both names reach one existing file, also by another way (a link, a bind mount):
// copying such a file onto itself would destroy it.
bool SameFile(const QString& a, const QString& b);

// Removes the files of dir matching nameFilters (the program's own temporary names) that were
// last written before `before`: a run that was killed mid-write leaves them behind.
void RemoveLeftoverFiles(const QString& dir, const QStringList& nameFilters,
                         const QDateTime& before);
