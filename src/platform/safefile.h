#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file whole: the data goes to a temporary file beside it and is renamed into place
// only when every write and the flush succeeded. On failure the old file stays as it was, the
// temporary file is gone and error (when given) says why.
bool WriteFileWhole(const QString& path, const QByteArray& data, QString* error = nullptr);
