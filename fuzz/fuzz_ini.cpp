// Whatever an INI file held, a value the program writes into it reads back as written, or the
// write is refused and the file stays as it was. The input is the file; its last line is the
// value, and its first byte picks the section and key, as the program's own files name them.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "inifile.h"

namespace {
struct Place {
    const char* section;
    const char* key;
};
const Place kPlaces[] = {{"Work", "List"},
                         {"Work", "Base"},
                         {"List", "Codes"},
                         {"SOFTWARE\\VESK\\MORVEL", "Path"},
                         {"Kept OKVED", "Select"}};

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    if (size == 0) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const Place& place = kPlaces[data[0] % std::size(kPlaces)];
    const qsizetype cut = input.lastIndexOf('\n');
    const QByteArray file = cut < 0 ? QByteArray() : input.left(cut + 1);
    const QString value = QString::fromUtf8(cut < 0 ? input : input.mid(cut + 1));
    const QString path = dir.filePath("fuzz.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size()) {
            abort();
        }
    }
    IniFile ini;
    ini.load(path);
    ini.setValue(place.section, place.key, value);
    if (!ini.save(path)) {
        if (contents(path) != file) {
            abort();  // a refused write changed the file
        }
        return 0;
    }
    IniFile back;
    back.load(path);
    // What the writer promises: line breaks become blanks, and the value reads back as written
    // but for the blanks around it, which readers of INI files drop.
    QString expected = value;
    expected.replace('\r', ' ').replace('\n', ' ');
    if (back.value(place.section, place.key).trimmed() != expected.trimmed()) {
        abort();
    }
    return 0;
}
