#include "installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <filesystem>
#include <set>

#include "classifiers.h"
#include "csvreader.h"
#include "database.h"
#include "registry.h"

namespace {

const QStringList kBaseColumns{"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR"};

QString lineError(const QString& file, int line, const QString& reason) {
    return QString("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(reason);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw SetupError{"cannot read " + path + ": " + f.errorString()};
    }
    return f.readAll();
}

QString quoted(const QString& name) {
    return '"' + name + '"';
}

struct CodeRecord {
    QStringList values;  // K_O_D, INTERPRET, REL_KOD, then the details
    int level = 0;
    int line = 0;
};

std::vector<CodeRecord> readClassifierCsv(const QString& path, int detailCount) {
    CsvReader csv(readAll(path));
    QStringList fields;
    try {
        if (!csv.next(fields) || fields.mid(0, 4) != kBaseColumns) {
            throw SetupError{
                lineError(path, 1, "the header must begin with " + kBaseColumns.join(','))};
        }
        const qsizetype width = fields.size();
        std::vector<CodeRecord> records;
        QSet<QString> codes;
        while (csv.next(fields)) {
            const int line = csv.recordLine();
            if (fields.size() == 1 && fields[0].isEmpty()) {
                continue;  // a trailing empty line
            }
            if (fields.size() != width) {
                throw SetupError{lineError(
                    path, line,
                    QString("%1 fields where the header has %2").arg(fields.size()).arg(width))};
            }
            const QString& code = fields[0];
            if (code.isEmpty()) {
                throw SetupError{lineError(path, line, "empty code")};
            }
            for (QChar ch : code) {
                if (ch == '\'' || ch == ',' || ch == '"' || ch.unicode() < 0x20) {
                    throw SetupError{lineError(path, line,
                                               "code \"" + code +
                                                   "\" holds a quote, a comma or "
                                                   "a control character")};
                }
            }
            if (codes.contains(code)) {
                throw SetupError{lineError(path, line, "duplicate code \"" + code + "\"")};
            }
            codes.insert(code);
            bool ok = false;
            int level = fields[3].trimmed().toInt(&ok);
            if (!ok || level < 1 || level > 9) {
                throw SetupError{lineError(
                    path, line, "level \"" + fields[3] + "\" is not a number from 1 to 9")};
            }
            if (level > 1 && fields[2].isEmpty()) {
                throw SetupError{
                    lineError(path, line,
                              "a record of level " + QString::number(level) + " names no parent")};
            }
            CodeRecord rec;
            rec.values = fields.mid(0, 3);
            for (int d = 0; d < detailCount; ++d) {
                rec.values << fields.value(4 + d);
            }
            rec.level = level;
            rec.line = line;
            records.push_back(std::move(rec));
        }
        for (const CodeRecord& rec : records) {
            const QString& parent = rec.values[2];
            if (!parent.isEmpty() && !codes.contains(parent)) {
                throw SetupError{lineError(
                    path, rec.line,
                    "parent \"" + parent + "\" of code \"" + rec.values[0] + "\" does not exist")};
            }
            if (parent == rec.values[0]) {
                throw SetupError{
                    lineError(path, rec.line, "code \"" + parent + "\" is its own parent")};
            }
        }
        return records;
    } catch (const CsvError& e) {
        throw SetupError{lineError(path, e.line, e.reason)};
    }
}

void loadAuxiliary(Database& db, const AuxiliaryImport& aux) {
    const AuxiliaryTable* table = nullptr;
    for (const AuxiliaryTable& t : AuxiliaryTables()) {
        if (t.name == aux.table) {
            table = &t;
        }
    }
    if (!table) {
        throw SetupError{"unknown look-up table " + aux.table};
    }
    CsvReader csv(readAll(aux.csvPath));
    QStringList fields;
    try {
        if (!csv.next(fields) || fields.size() != table->columns.size()) {
            throw SetupError{lineError(aux.csvPath, 1,
                                       QString("the header must have %1 columns (%2)")
                                           .arg(table->columns.size())
                                           .arg(table->columns.join(',')))};
        }
        QStringList defs;
        QStringList marks;
        for (const QString& c : table->columns) {
            defs << quoted(c) + " TEXT";
            marks << "?";
        }
        db.exec("CREATE TABLE " + table->name + " (" + defs.join(", ") + ")");
        db.exec("CREATE INDEX " + table->name + "_key ON " + table->name + " (" +
                table->columns[0] + ")");
        Statement insert(db, "INSERT INTO " + table->name + " VALUES (" + marks.join(",") + ")");
        while (csv.next(fields)) {
            if (fields.size() == 1 && fields[0].isEmpty()) {
                continue;
            }
            if (fields.size() != table->columns.size()) {
                throw SetupError{lineError(aux.csvPath, csv.recordLine(),
                                           QString("%1 fields where the header has %2")
                                               .arg(fields.size())
                                               .arg(table->columns.size()))};
            }
            if (fields[0].isEmpty()) {
                throw SetupError{lineError(aux.csvPath, csv.recordLine(), "empty key")};
            }
            for (int c = 0; c < fields.size(); ++c) {
                insert.bind(c + 1, fields[c]);
            }
            insert.run();
            insert.reset();
        }
    } catch (const CsvError& e) {
        throw SetupError{lineError(aux.csvPath, e.line, e.reason)};
    }
}

Registry openRegistry(const QString& home) {
    return Registry(QDir(home).filePath("registry.ini"));
}

}  // namespace

QString CatalogueFileName(const QString& home) {
    return QDir(home).filePath("Catalog.db");
}

QString WorkDirName(const QString& home) {
    return QDir(home).filePath("work");
}

void InstallHome(const QString& home, const QString& helpSource) {
    QDir dir(home);
    if (!dir.mkpath(".") || !dir.mkpath("work") || !dir.mkpath("data") || !dir.mkpath("help")) {
        throw SetupError{"cannot create the installation directory " + home};
    }
    const QString abs = dir.absolutePath();
    Registry reg = openRegistry(abs);
    const QString key = Registry::productKey();
    const QString help = QDir(abs).filePath("help/index.html");
    bool ok = reg.createKey(key);
    if (reg.readString(key, "Help").isEmpty()) {
        ok = ok && reg.writeString(key, "Help", help);
    }
    if (reg.readString(key, "Path").isEmpty()) {
        ok = ok && reg.writeString(key, "Path", CatalogueFileName(abs));
    }
    if (reg.readString(key, "Upgrade").isEmpty()) {
        ok = ok && reg.writeString(key, "Upgrade", WorkDirName(abs));
    }
    if (reg.readString(key, "Password").isEmpty()) {
        ok = ok && reg.writeString(key, "Password", "47qwe11HJKsm");
    }
    if (!ok) {
        throw SetupError{"cannot write " + reg.fileName()};
    }
    try {
        Database cat(CatalogueFileName(abs), Database::Mode::Create);
        cat.exec(
            "CREATE TABLE IF NOT EXISTS Catalogue (Keyword TEXT, Name TEXT, Ext TEXT, Path TEXT, "
            "CreateDate TEXT, CreateTime TEXT, Comment TEXT, CodeNum INTEGER, SelCodeNum INTEGER, "
            "Type TEXT)");
    } catch (const DbError& e) {
        throw SetupError{"cannot create the catalogue database: " + e.message()};
    }
    if (!helpSource.isEmpty()) {
        for (const QFileInfo& f : QDir(helpSource).entryInfoList(QDir::Files)) {
            QString target = QDir(abs).filePath("help/" + f.fileName());
            QFile::remove(target);
            QFile::copy(f.absoluteFilePath(), target);
        }
    }
}

ImportResult ImportClassifier(const QString& home, const QString& key, const QString& csvPath,
                              const QList<AuxiliaryImport>& aux) {
    const int index = ExactClassifierIndex(key);
    if (index < 0) {
        throw SetupError{"unknown classifier " + key};
    }
    const ClassifierDescriptor& desc = Classifier(index);
    QDir dir(home);
    if (!QFileInfo(dir.filePath("registry.ini")).exists()) {
        throw SetupError{"no installation in " + home + " (run: morvel-setup install --home DIR)"};
    }
    std::vector<CodeRecord> records = readClassifierCsv(csvPath, int(desc.detailColumns.size()));
    if (records.empty()) {
        throw SetupError{QFileInfo(csvPath).fileName() + ": no records"};
    }

    dir.mkpath("data");
    const QString target = QDir(dir.absoluteFilePath("data")).filePath(key + ".db");
    QTemporaryFile temp(target + ".XXXXXX");
    if (!temp.open()) {
        throw SetupError{"cannot create a file beside " + target};
    }
    temp.close();
    std::set<int> levels;
    try {
        Database db(temp.fileName(), Database::Mode::ReadWrite);
        db.exec("PRAGMA journal_mode = OFF");
        QStringList defs{"K_O_D TEXT NOT NULL", "INTERPRET TEXT", "REL_KOD TEXT NOT NULL",
                         "NUM_UR INTEGER NOT NULL"};
        QStringList marks{"?", "?", "?", "?"};
        for (const QString& c : desc.detailColumns) {
            defs << quoted(c) + " TEXT";
            marks << "?";
        }
        db.exec("BEGIN");
        db.exec("CREATE TABLE " + key + " (" + defs.join(", ") + ")");
        Statement insert(db, "INSERT INTO " + key + " VALUES (" + marks.join(",") + ")");
        for (const CodeRecord& rec : records) {
            insert.bind(1, rec.values[0]).bind(2, rec.values[1]).bind(3, rec.values[2]);
            insert.bind(4, qint64(rec.level));
            for (int d = 3; d < rec.values.size(); ++d) {
                insert.bind(d + 2, rec.values[d]);
            }
            insert.run();
            insert.reset();
            levels.insert(rec.level);
        }
        db.exec("CREATE UNIQUE INDEX " + key + "_K_O_D ON " + key + " (K_O_D)");
        db.exec("CREATE INDEX " + key + "_REL_KOD ON " + key + " (REL_KOD)");
        db.exec("CREATE INDEX " + key + "_NUM_UR ON " + key + " (NUM_UR)");
        for (const AuxiliaryImport& a : aux) {
            loadAuxiliary(db, a);
        }
        db.exec("COMMIT");
    } catch (const DbError& e) {
        throw SetupError{"cannot build the database: " + e.message()};
    }
    std::error_code ec;
    std::filesystem::rename(temp.fileName().toStdString(), target.toStdString(), ec);
    if (ec) {
        throw SetupError{"cannot write " + target + ": " + QString::fromStdString(ec.message())};
    }
    temp.setAutoRemove(false);

    Registry reg = openRegistry(dir.absolutePath());
    const QString regKey = Registry::classifierKey(key);
    if (!reg.createKey(regKey) || !reg.writeString(regKey, "Path", target)) {
        throw SetupError{"cannot write " + reg.fileName()};
    }
    return {int(records.size()), int(levels.size()), target};
}

QList<QPair<QString, ImportResult>> InstallDemo(const QString& home, const QString& demoDir) {
    QList<QPair<QString, ImportResult>> results;
    QDir demo(demoDir);
    for (int i = 0; i < kClassifierCount; ++i) {
        const QString key = Classifier(i).tableKey;
        QList<AuxiliaryImport> aux;
        for (const AuxiliaryTable& t : AuxiliaryTables()) {
            if (t.name.startsWith(key + "_") && demo.exists(t.name + ".csv")) {
                aux.append({t.name, demo.filePath(t.name + ".csv")});
            }
        }
        results.append({key, ImportClassifier(home, key, demo.filePath(key + ".csv"), aux)});
    }
    return results;
}
