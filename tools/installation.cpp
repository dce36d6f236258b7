#include "installation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "classifierpage.h"
#include "classifiers.h"
#include "csvreader.h"
#include "database.h"
#include "findengine.h"
#include "registry.h"
#include "safefile.h"
#include "singleinstance.h"
#include "termindex.h"
#include "traits.h"

namespace {

const QStringList kBaseColumns{"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR"};

QString lineError(const QString& file, int line, const QString& reason) {
    return QString("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(reason);
}

void openToRead(QFile& f) {
    if (!f.open(QIODevice::ReadOnly)) {
        throw SetupError{"cannot read " + f.fileName() + ": " + f.errorString()};
    }
}

QString quoted(const QString& name) {
    return '"' + name + '"';
}

// A file column whose fields name codes of another classifier.
struct LinkColumn {
    qsizetype field = -1;
    QString target;  // the other classifier's key
};

// Which field of a record feeds each of the classifier's detail columns (-1 for none).
struct DetailMapping {
    std::vector<qsizetype> sourceField;
    std::vector<LinkColumn> links;
    QStringList report;
};

qsizetype columnIndex(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Names the official files give their notes column.
const QStringList kNotesColumnNames{"PRIMECH", "PRIM", "NOTE", "NOTES", "PRIMECHANIE"};
// Columns of the official files no classifier has a place for: the dates an entry is valid
// from and to.
const QStringList kForeignColumnNames{"DATE_FROM", "DATE_TO"};
// Columns of the official files that hold codes of another classifier, and its key.
const QList<QPair<QString, QString>> kLinkColumnNames{{"OKPD2_KOD", "OKPD"}};

// The classifier's column that holds notes: the one its description shows as such.
qsizetype notesColumn(const ClassifierDescriptor& desc) {
    for (const DetailRow& row : desc.detailRows) {
        if (row.column >= 5 && row.label.startsWith("Примечани")) {
            return row.column - 5;
        }
    }
    return -1;
}

QString namedOrNumbered(const QStringList& header, qsizetype f) {
    return header[f].trimmed().isEmpty() ? QString("column %1").arg(f + 1) : header[f].trimmed();
}

bool namesOne(const QStringList& names, const QString& name) {
    return std::any_of(names.begin(), names.end(), [&name](const QString& n) {
        return n.trimmed().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Places every detail column of the file, or refuses the file: a column goes nowhere silently.
DetailMapping mapDetailColumns(const QString& path, const QStringList& header,
                               const ClassifierDescriptor& desc, const ImportOptions& options) {
    const QStringList& targets = desc.detailColumns;
    const qsizetype first = kBaseColumns.size();
    for (const auto& [source, target] : options.map) {
        if (columnIndex(targets, target) < 0) {
            throw SetupError{"--map " + source + "=" + target + ": " + desc.classifierKey +
                             " has no column " + target + " (its columns: " +
                             (targets.isEmpty() ? QString("none") : targets.join(", ")) + ")"};
        }
    }
    for (const auto& [source, target] : options.links) {
        if (ExactClassifierIndex(target.trimmed()) < 0) {
            throw SetupError{"--link " + source + "=" + target + ": no classifier " + target};
        }
    }
    auto namedIn = [](const QList<QPair<QString, QString>>& pairs, const QString& name) {
        return std::find_if(pairs.begin(), pairs.end(), [&name](const auto& p) {
            return p.first.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    std::vector<qsizetype> placed(size_t(header.size()), -1);  // target per field, -1 dropped
    DetailMapping m;
    QStringList unknown;
    for (qsizetype f = first; f < header.size(); ++f) {
        const QString name = namedOrNumbered(header, f);
        qsizetype t = -1;
        bool known = true;
        const auto mapped = namedIn(options.map, name);
        const auto linked = namedIn(options.links, name);
        const auto wellKnownLink = namedIn(kLinkColumnNames, name);
        if (namesOne(options.drop, name)) {
            t = -1;
        } else if (mapped != options.map.end()) {
            t = columnIndex(targets, mapped->second);
        } else if (linked != options.links.end()) {
            m.links.push_back({f, linked->second.trimmed()});
        } else if (columnIndex(targets, name) >= 0) {
            t = columnIndex(targets, name);
        } else if (wellKnownLink != kLinkColumnNames.end()) {
            m.links.push_back({f, wellKnownLink->second});
        } else if (namesOne(kForeignColumnNames, name)) {
            t = -1;
        } else if (namesOne(kNotesColumnNames, name) && notesColumn(desc) >= 0) {
            t = notesColumn(desc);
        } else if (options.byOrder) {
            t = f - first < targets.size() ? f - first : -1;
        } else {
            known = false;
            unknown << name;
        }
        if (known && t >= 0) {
            for (qsizetype g = first; g < f; ++g) {
                if (placed[size_t(g)] == t) {
                    throw SetupError{
                        lineError(path, 1, "detail column \"" + targets[t] + "\" is named twice")};
                }
            }
        }
        placed[size_t(f)] = t;
    }
    if (!unknown.isEmpty()) {
        throw SetupError{lineError(
            path, 1,
            "detail column" + QString(unknown.size() > 1 ? "s " : " ") + unknown.join(", ") +
                " of the file " + (unknown.size() > 1 ? "have" : "has") + " no place in " +
                desc.classifierKey +
                "; its columns: " + (targets.isEmpty() ? QString("none") : targets.join(", ")) +
                " (say where with --map SOURCE=COLUMN, --drop SOURCE or --by-order)")};
    }
    QStringList dropped;
    for (qsizetype f = first; f < header.size(); ++f) {
        const QString source = header[f].isEmpty() ? QString("column %1").arg(f + 1) : header[f];
        const auto link = std::find_if(m.links.begin(), m.links.end(),
                                       [f](const LinkColumn& l) { return l.field == f; });
        if (placed[size_t(f)] >= 0) {
            m.report << source + " -> " + targets[placed[size_t(f)]];
        } else if (link != m.links.end()) {
            m.report << source + " -> links to " + link->target;
        } else {
            dropped << source;
        }
    }
    if (!dropped.isEmpty()) {
        m.report << "dropped: " + dropped.join(", ");
    }
    for (qsizetype t = 0; t < targets.size(); ++t) {
        const auto it = std::find(placed.begin(), placed.end(), t);
        m.sourceField.push_back(it == placed.end() ? -1 : qsizetype(it - placed.begin()));
    }
    return m;
}

// Checks a record on its own, as it is read; returns its level.
int checkedLevel(const QString& path, int line, const QStringList& fields, qsizetype width) {
    if (fields.size() != width) {
        throw SetupError{
            lineError(path, line,
                      QString("%1 fields where the header has %2").arg(fields.size()).arg(width))};
    }
    const QString& code = fields[0];
    if (code.isEmpty()) {
        throw SetupError{lineError(path, line, "empty code")};
    }
    for (QChar ch : code) {
        if (ch == '\'' || ch == ',' || ch == '"' || ch.unicode() < 0x20) {
            throw SetupError{lineError(
                path, line, "code \"" + code + "\" holds a quote, a comma or a control character")};
        }
    }
    if (std::all_of(code.begin(), code.end(), [](QChar ch) { return ch.isSpace(); })) {
        throw SetupError{lineError(path, line, "code \"" + code + "\" is blanks only")};
    }
    bool ok = false;
    const int level = fields[3].trimmed().toInt(&ok);
    if (!ok || level < 1 || level > 9) {
        throw SetupError{
            lineError(path, line, "level \"" + fields[3] + "\" is not a number from 1 to 9")};
    }
    if (level > 1 && fields[2].isEmpty()) {
        throw SetupError{lineError(
            path, line, "a record of level " + QString::number(level) + " names no parent")};
    }
    if (level == 1 && !fields[2].isEmpty()) {
        throw SetupError{
            lineError(path, line, "a record of level 1 names a parent (\"" + fields[2] + "\")")};
    }
    // Tabs and line breaks lay a name out; other control characters are damage.
    for (QChar ch : fields[1]) {
        if (ch.unicode() < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
            throw SetupError{lineError(path, line,
                                       QString("the name of code \"%1\" holds the control "
                                               "character U+%2")
                                           .arg(code)
                                           .arg(ch.unicode(), 4, 16, QChar('0')))};
        }
    }
    return level;
}

// Stores the records of the classifier file as they are read, checking each on its own; what
// needs the whole file is checked on the stored rows (checkParents). A row's rowid is its line
// in the file, so that those checks name it too. Returns the number of records.
int loadRecords(Database& db, const QString& key, const QString& path,
                const ClassifierDescriptor& desc, const ImportOptions& options,
                QStringList& columnReport) {
    QFile file(path);
    openToRead(file);
    try {
        CsvReader csv(file);
        QStringList fields;
        if (!csv.next(fields) || fields.mid(0, 4) != kBaseColumns) {
            throw SetupError{
                lineError(path, 1, "the header must begin with " + kBaseColumns.join(','))};
        }
        const qsizetype width = fields.size();
        const DetailMapping mapping = mapDetailColumns(path, fields, desc, options);
        columnReport = mapping.report;
        QStringList defs{"K_O_D TEXT NOT NULL", "INTERPRET TEXT", "REL_KOD TEXT NOT NULL",
                         "NUM_UR INTEGER NOT NULL"};
        QStringList names{"rowid", "K_O_D", "INTERPRET", "REL_KOD", "NUM_UR"};
        for (const QString& c : desc.detailColumns) {
            defs << quoted(c) + " TEXT";
            names << quoted(c);
        }
        db.exec("CREATE TABLE " + key + " (" + defs.join(", ") + ")");
        // Built as the rows come, it finds a repeated code on its line.
        db.exec("CREATE UNIQUE INDEX " + key + "_K_O_D ON " + key + " (K_O_D)");
        Statement insert(db, "INSERT OR IGNORE INTO " + key + " (" + names.join(", ") +
                                 ") VALUES (" + QStringList(names.size(), "?").join(", ") +
                                 ") RETURNING rowid");
        // The codes of other classifiers that the link columns name, one row per code: a field
        // may name several ("35.11.10.110; 35.11.10.120").
        std::unique_ptr<Statement> link;
        if (!mapping.links.empty()) {
            db.exec("CREATE TABLE " + LinksTable(key) +
                    " (K_O_D TEXT NOT NULL, Target TEXT NOT NULL, TargetCode TEXT NOT NULL)");
            link = std::make_unique<Statement>(
                db, "INSERT INTO " + LinksTable(key) + " VALUES (?, ?, ?)");
        }
        int records = 0;
        bool hasTopLevel = false;
        while (csv.next(fields)) {
            const int line = csv.recordLine();
            if (fields.size() == 1 && fields[0].isEmpty()) {
                continue;  // a trailing empty line
            }
            const int level = checkedLevel(path, line, fields, width);
            insert.bind(1, qint64(line)).bind(2, fields[0]).bind(3, fields[1]);
            insert.bind(4, fields[2]).bind(5, qint64(level));
            for (size_t d = 0; d < mapping.sourceField.size(); ++d) {
                const qsizetype f = mapping.sourceField[d];
                insert.bind(int(d) + 6, f >= 0 ? fields[f] : QString(""));
            }
            if (!insert.next()) {
                throw SetupError{lineError(path, line, "duplicate code \"" + fields[0] + "\"")};
            }
            insert.reset();
            for (const LinkColumn& l : mapping.links) {
                for (const QString& part : fields[l.field].split(';')) {
                    if (!part.trimmed().isEmpty()) {
                        link->bind(1, fields[0]).bind(2, l.target).bind(3, part.trimmed());
                        link->run();
                        link->reset();
                    }
                }
            }
            ++records;
            hasTopLevel = hasTopLevel || level == 1;
        }
        // The hierarchy is browsed from level 1 down.
        if (records > 0 && !hasTopLevel) {
            throw SetupError{QFileInfo(path).fileName() + ": no record of level 1"};
        }
        if (link) {
            db.exec("CREATE INDEX " + LinksTable(key) + "_K_O_D ON " + LinksTable(key) +
                    " (K_O_D)");
        }
        return records;
    } catch (const CsvError& e) {
        throw SetupError{lineError(path, e.line, e.reason)};
    }
}

// True when following parents up from code comes back to it.
bool isOwnAncestor(Database& db, const QString& key, const QString& code, int records) {
    Statement parentOf(db, "SELECT REL_KOD FROM " + key + " WHERE K_O_D = ?");
    QString at = code;
    for (int steps = 0; steps < records; ++steps) {
        parentOf.bind(1, at);
        at = parentOf.next() ? parentOf.text(0) : QString();
        parentOf.reset();
        if (at.isEmpty() || at == code) {
            return at == code;
        }
    }
    return false;
}

// Every parent named exists on a level above its child; the first row in the file that breaks
// it is named. A parent on a lower level also rules out cycles, which would hang a tree walk.
void checkParents(Database& db, const QString& key, const QString& path, int records) {
    Statement q(db, "SELECT c.rowid, c.K_O_D, c.REL_KOD, c.NUM_UR, p.NUM_UR FROM " + key +
                        " AS c LEFT JOIN " + key +
                        " AS p ON p.K_O_D = c.REL_KOD WHERE c.REL_KOD <> '' AND (p.NUM_UR IS "
                        "NULL OR p.NUM_UR >= c.NUM_UR) ORDER BY c.rowid LIMIT 1");
    if (!q.next()) {
        return;
    }
    const int line = int(q.integer(0));
    const QString code = q.text(1);
    const QString parent = q.text(2);
    if (q.isNull(4)) {
        throw SetupError{lineError(
            path, line, "parent \"" + parent + "\" of code \"" + code + "\" does not exist")};
    }
    if (parent == code) {
        throw SetupError{lineError(path, line, "code \"" + parent + "\" is its own parent")};
    }
    const QString reason =
        isOwnAncestor(db, key, code, records)
            ? "code \"" + code + "\" is its own ancestor through \"" + parent + "\""
            : QString("parent \"%1\" of code \"%2\" is on level %3, not above %4")
                  .arg(parent, code)
                  .arg(q.integer(4))
                  .arg(q.integer(3));
    throw SetupError{lineError(path, line, reason)};
}

// A look-up table of the classifier being imported and the file to load into it, if any.
struct LookUp {
    const AuxiliaryTable* table = nullptr;
    const AuxiliaryImport* source = nullptr;
};

// Every look-up table of the classifier: the program queries them whether or not a file for
// them was given. Refuses a file for a table that is unknown, another classifier's or given
// twice.
std::vector<LookUp> lookUpsOf(const QString& key, const QList<AuxiliaryImport>& aux) {
    std::vector<LookUp> lookUps;
    for (const AuxiliaryTable& t : AuxiliaryTables()) {
        if (t.name.startsWith(key + "_")) {
            lookUps.push_back({&t, nullptr});
        }
    }
    for (const AuxiliaryImport& a : aux) {
        auto it = std::find_if(lookUps.begin(), lookUps.end(),
                               [&](const LookUp& l) { return l.table->name == a.table; });
        if (it == lookUps.end()) {
            const bool known =
                std::any_of(AuxiliaryTables().begin(), AuxiliaryTables().end(),
                            [&](const AuxiliaryTable& t) { return t.name == a.table; });
            throw SetupError{known ? "look-up table " + a.table + " is not one of " + key + "'s"
                                   : "unknown look-up table " + a.table};
        }
        if (it->source) {
            throw SetupError{"look-up table " + a.table + " is given twice"};
        }
        it->source = &a;
    }
    return lookUps;
}

void createLookUpTable(Database& db, const AuxiliaryTable& table) {
    QStringList defs;
    for (const QString& c : table.columns) {
        defs << quoted(c) + " TEXT";
    }
    db.exec("CREATE TABLE " + table.name + " (" + defs.join(", ") + ")");
    db.exec("CREATE INDEX " + table.name + "_key ON " + table.name + " (" + table.columns[0] + ")");
}

void loadLookUpTable(Database& db, const AuxiliaryTable& table, const QString& path) {
    QFile file(path);
    openToRead(file);
    try {
        CsvReader csv(file);
        QStringList fields;
        if (!csv.next(fields) || fields.size() != table.columns.size()) {
            throw SetupError{lineError(path, 1,
                                       QString("the header must have %1 columns (%2)")
                                           .arg(table.columns.size())
                                           .arg(table.columns.join(',')))};
        }
        QStringList marks;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            marks << "?";
        }
        Statement insert(db, "INSERT INTO " + table.name + " VALUES (" + marks.join(",") + ")");
        while (csv.next(fields)) {
            if (fields.size() == 1 && fields[0].isEmpty()) {
                continue;
            }
            if (fields.size() != table.columns.size()) {
                throw SetupError{lineError(path, csv.recordLine(),
                                           QString("%1 fields where the header has %2")
                                               .arg(fields.size())
                                               .arg(table.columns.size()))};
            }
            if (fields[0].isEmpty()) {
                throw SetupError{lineError(path, csv.recordLine(), "empty key")};
            }
            for (int c = 0; c < fields.size(); ++c) {
                insert.bind(c + 1, fields[c]);
            }
            insert.run();
            insert.reset();
        }
    } catch (const CsvError& e) {
        throw SetupError{lineError(path, e.line, e.reason)};
    }
}

// rw-r--r--: the program runs under other accounts than the one that installed the data.
constexpr QFile::Permissions kSharedFile =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

Registry openRegistry(const QString& home) {
    return Registry(QDir(home).filePath("registry.ini"));
}

QString classifierPageName(int index) {
    return Classifier(index).classifierKey.toLower() + ".html";
}

// The documentation page of a classifier in the installation.
QString classifierHelpFileName(const QString& home, const QString& key) {
    return QDir(home).filePath("help/" + key.toLower() + ".html");
}

void copyReplacing(const QString& source, const QString& target) {
    QFile::remove(target);
    if (!QFile::copy(source, target)) {
        throw SetupError{"cannot write " + target};
    }
}

// "Документация" opens the classifier's own page; a value set by hand is kept, and a page that
// is not installed is not named.
bool registerClassifierHelp(Registry& reg, const QString& home, const QString& key) {
    const QString regKey = Registry::classifierSection(key);
    const QString page = classifierHelpFileName(home, key);
    if (!reg.keyExists(regKey) || !reg.readString(regKey, "Help").isEmpty() ||
        !QFileInfo::exists(page)) {
        return true;
    }
    return reg.writeString(regKey, "Help", page);
}

// Held while the installation's files change: a copy of the program running on the
// installation holds the same lock, and its data must not be replaced under it.
class InstallationLock {
  public:
    explicit InstallationLock(const QString& home) : guard_(home) {
        switch (guard_.lock()) {
            case InstallationGuard::Claim::Held:
                return;
            case InstallationGuard::Claim::RunningElsewhere:
                throw SetupError{"Морвел запущен с установкой " + home +
                                 ": сначала закройте программу"};
            case InstallationGuard::Claim::NotWritable:
                throw SetupError{"cannot lock the installation " + home + " (" + guard_.failure() +
                                 ")"};
        }
    }

  private:
    InstallationGuard guard_;
};

// Databases an import that was killed left half-built, by the names imports give them.
void removeUnfinishedDatabases(const QString& dataDir) {
    QStringList names;
    for (int i = 0; i < kClassifierCount; ++i) {
        names << Classifier(i).classifierKey + ".db.??????";
    }
    RemoveLeftoverFiles(dataDir, names, QDateTime::currentDateTime());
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
    const InstallationLock lock(abs);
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
    const bool newCatalogue = !QFileInfo::exists(CatalogueFileName(abs));
    try {
        Database cat(CatalogueFileName(abs), Database::Mode::Create);
        cat.exec(
            "CREATE TABLE IF NOT EXISTS Catalogue (Keyword TEXT, Name TEXT, Ext TEXT, Path TEXT, "
            "CreateDate TEXT, CreateTime TEXT, Comment TEXT, CodeNum INTEGER, SelCodeNum INTEGER, "
            "Type TEXT)");
    } catch (const DbError& e) {
        throw SetupError{"cannot create the catalogue database: " + e.message()};
    }
    // A catalogue made before is left as its owner set it.
    if (newCatalogue && !QFile::setPermissions(CatalogueFileName(abs), kSharedFile)) {
        throw SetupError{"cannot make " + CatalogueFileName(abs) + " readable by every user"};
    }
    if (!helpSource.isEmpty()) {
        // A wrong source directory would leave "Help" naming a file that is not there.
        if (!QFileInfo::exists(QDir(helpSource).filePath("index.html"))) {
            throw SetupError{"no help files in " + helpSource};
        }
        for (const QFileInfo& f : QDir(helpSource).entryInfoList(QDir::Files)) {
            copyReplacing(f.absoluteFilePath(), QDir(abs).filePath("help/" + f.fileName()));
        }
        // The classifiers' pages are templates, filled in for the edition installed.
        dir.mkpath("help/templates");
        for (int i = 0; i < kClassifierCount; ++i) {
            const QString page = QDir(helpSource).filePath(classifierPageName(i));
            if (QFileInfo::exists(page)) {
                copyReplacing(page, ClassifierPageTemplate(abs, i));
            }
        }
    }
    // Classifiers imported before the help was installed get their page now.
    for (int i = 0; i < kClassifierCount; ++i) {
        const QString regKey = Registry::classifierSection(Classifier(i).classifierKey);
        const QString data = reg.keyExists(regKey) ? reg.readString(regKey, "Path") : QString();
        WriteClassifierPage(abs, i, QFileInfo::exists(data) ? data : QString());
        if (!registerClassifierHelp(reg, abs, Classifier(i).classifierKey)) {
            throw SetupError{"cannot write " + reg.fileName()};
        }
    }
}

ImportResult ImportClassifier(const QString& home, const QString& key, const QString& csvPath,
                              const QList<AuxiliaryImport>& aux, const ImportOptions& options) {
    const int index = ExactClassifierIndex(key);
    if (index < 0) {
        QStringList keys;
        for (int i = 0; i < kClassifierCount; ++i) {
            keys << Classifier(i).classifierKey;
        }
        throw SetupError{"unknown classifier " + key + " (the classifiers: " + keys.join(' ') +
                         ")"};
    }
    const ClassifierDescriptor& desc = Classifier(index);
    QDir dir(home);
    if (!QFileInfo(dir.filePath("registry.ini")).exists()) {
        throw SetupError{"no installation in " + home + " (run: morvel-setup install --home DIR)"};
    }
    const InstallationLock lock(dir.absolutePath());
    const std::vector<LookUp> lookUps = lookUpsOf(key, aux);
    dir.mkpath("data");
    removeUnfinishedDatabases(dir.absoluteFilePath("data"));
    const QString target = QDir(dir.absoluteFilePath("data")).filePath(key + ".db");
    QTemporaryFile temp(target + ".XXXXXX");
    if (!temp.open()) {
        throw SetupError{"cannot create a file beside " + target};
    }
    temp.close();
    ImportResult result;
    result.databasePath = target;
    try {
        Database db(temp.fileName(), Database::Mode::ReadWrite);
        db.exec("PRAGMA journal_mode = OFF");
        db.exec("PRAGMA cache_size = -65536");
        db.exec("BEGIN");
        result.records = loadRecords(db, key, csvPath, desc, options, result.columnReport);
        if (result.records == 0) {
            throw SetupError{QFileInfo(csvPath).fileName() + ": no records"};
        }
        checkParents(db, key, csvPath, result.records);
        db.exec("CREATE INDEX " + key + "_REL_KOD ON " + key + " (REL_KOD)");
        db.exec("CREATE INDEX " + key + "_NUM_UR ON " + key + " (NUM_UR)");
        // Codes typed without the blanks they are stored with.
        db.exec("CREATE INDEX " + key + "_K_O_D_COMPACT ON " + key + " (" + kCompactCodeColumn +
                ")");
        // Codes typed without their blanks and dots, found by prefix.
        db.exec("CREATE INDEX " + key + "_K_O_D_KEY ON " + key + " (" + kCodeKeyColumn + ")");
        QStringList indexColumns;
        QStringList folded;
        for (const QString& field : WordIndexFields(index)) {
            if (field == "INTERPRET" || desc.detailColumns.contains(field)) {
                indexColumns << WordIndexColumn(field);
                folded << "casefold(" + quoted(field) + ")";
            }
        }
        const QString words = NameIndexTable(key);
        db.exec("CREATE VIRTUAL TABLE " + words + " USING fts5(" + indexColumns.join(", ") +
                ", tokenize = 'trigram case_sensitive 1')");
        db.exec("INSERT INTO " + words + " (rowid, " + indexColumns.join(", ") +
                ") SELECT rowid, " + folded.join(", ") + " FROM " + key);
        WriteTermIndex(db, key, FindDetailFields(db, key));
        result.facts = MeasureFacts(index, db, key, options.levelNames);
        result.facts.title = options.title.trimmed();
        result.facts.fullName = options.fullName.trimmed();
        result.facts.columnMapping = result.columnReport;
        WriteFacts(db, result.facts);
        for (const LookUp& l : lookUps) {
            createLookUpTable(db, *l.table);
            if (l.source) {
                loadLookUpTable(db, *l.table, l.source->csvPath);
            }
        }
        db.exec("COMMIT");
    } catch (const DbError& e) {
        throw SetupError{"cannot build the database: " + e.message()};
    }
    result.levels = int(std::count_if(result.facts.levels.begin(), result.facts.levels.end(),
                                      [](const ClassifierFacts::Level& l) { return l.count > 0; }));
    if (!temp.setPermissions(kSharedFile)) {
        throw SetupError{"cannot make " + temp.fileName() + " readable by every user"};
    }
    std::error_code ec;
    std::filesystem::rename(temp.fileName().toStdString(), target.toStdString(), ec);
    if (ec) {
        throw SetupError{"cannot write " + target + ": " + QString::fromStdString(ec.message())};
    }
    temp.setAutoRemove(false);

    WriteClassifierPage(dir.absolutePath(), index, target);
    Registry reg = openRegistry(dir.absolutePath());
    const QString regKey = Registry::classifierSection(key);
    if (!reg.createKey(regKey) || !reg.writeString(regKey, "Path", target) ||
        !registerClassifierHelp(reg, dir.absolutePath(), key)) {
        throw SetupError{"cannot write " + reg.fileName()};
    }
    return result;
}

QList<QPair<QString, ImportResult>> InstallDemo(const QString& home, const QString& demoDir) {
    QList<QPair<QString, ImportResult>> results;
    QDir demo(demoDir);
    for (int i = 0; i < kClassifierCount; ++i) {
        const QString key = Classifier(i).classifierKey;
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
