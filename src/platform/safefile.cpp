#include "safefile.h"

#include <QSaveFile>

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
