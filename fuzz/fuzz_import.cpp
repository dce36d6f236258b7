// Any bytes imported as a classifier's CSV file: refused with a message or imported, never a
// crash or a memory error; an import that succeeds gives a database the program opens.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "database.h"
#include "installation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const bool installed = [] {
        InstallHome(dir.path(), {});
        return true;
    }();
    (void)installed;
    const QString csv = dir.filePath("fuzz.csv");
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            abort();
        }
    }
    try {
        const ImportResult r = ImportClassifier(dir.path(), "OKVED", csv);
        Database db(r.databasePath, Database::Mode::ReadOnly);
        if (!db.hasTable("OKVED")) {
            abort();
        }
    } catch (const SetupError&) {
        // Refused, with its message: the expected answer to most inputs.
    }
    return 0;
}
