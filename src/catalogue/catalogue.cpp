/*
 * Keeps the catalogue table of saved lists and reports in step with the files on disk, and reads
 * and writes the List section of list files. RegisterEntry, ListEntries and RemoveEntry each
 * prepare their own Statement on the caller's Database, and each one matches an entry by Keyword,
 * Path, Name and Ext. SplitFileName and EntryFileName convert between a full file name and those
 * parts. ReadListFile and WriteListFile go through IniFile, and ReadListFile checks each code list
 * it takes.
 */
#include "catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <stdexcept>

#include "codelist.h"
#include "database.h"
#include "errorlog.h"
#include "inifile.h"

RegisterResult RegisterEntry(Database& catalogue, const CatalogueEntry& e, const QDateTime& now) {
    const QString where = "WHERE Keyword = ? and Path = ? and Name = ? and Ext = ?";
    bool exists = false;
    {
        Statement lookUp(catalogue, "SELECT * FROM Catalogue " + where);
        lookUp.bind(1, e.keyword).bind(2, e.path).bind(3, e.name).bind(4, e.ext);
        exists = lookUp.next();
    }
    // The comment is stored trimmed on both paths. CreateDate and CreateTime always come from now,
    // and the entry's own date fields are ignored.
    const QString comment = e.comment.trimmed();
    if (!exists) {
        try {
            Statement insert(catalogue,
                             "INSERT INTO Catalogue (Keyword, Name, Ext, Path, CreateDate, "
                             "CreateTime, Comment, CodeNum, SelCodeNum, Type) VALUES (?, ?, ?, ?, "
                             "?, ?, ?, ?, ?, ?)");
            insert.bind(1, e.keyword).bind(2, e.name).bind(3, e.ext).bind(4, e.path);
            insert.bind(5, ShortDate(now)).bind(6, LongTime(now)).bind(7, comment);
            // The counts pass through qint32 and then widen, so the value bound is the 32-bit
            // signed one.
            insert.bind(8, qint64(qint32(e.codeNum))).bind(9, qint64(qint32(e.selCodeNum)));
            insert.bind(10, e.type);
            insert.run();
            return RegisterResult::Inserted;
        } catch (const DbError&) {
            return RegisterResult::InsertFailed;
        }
    }
    try {
        Statement update(
            catalogue,
            "UPDATE Catalogue SET CreateDate = ?, CreateTime = ?, Comment = ?\n" + where);
        update.bind(1, ShortDate(now)).bind(2, LongTime(now)).bind(3, comment);
        update.bind(4, e.keyword).bind(5, e.path).bind(6, e.name).bind(7, e.ext);
        update.run();
        return RegisterResult::Updated;
    } catch (const DbError&) {
        return RegisterResult::UpdateFailed;
    }
}

void WriteListFile(const QString& fileName, const QString& base, const QString& comment,
                   const QString& unselect, const QString& select, const QDateTime& now) {
    IniFile ini;
    // The existing file is loaded first, so keys outside these five and other sections are written
    // back unchanged.
    ini.load(fileName);
    ini.setValue("List", "Base", base);
    ini.setValue("List", "Date", ShortDate(now));
    ini.setValue("List", "Comment", comment);
    ini.setValue("List", "Unselect", unselect);
    ini.setValue("List", "Select", select);
    QString error;
    if (!ini.save(fileName, &error)) {
        throw std::runtime_error(error.toStdString());
    }
}

// Example: "/data/lists/a.b.lst" gives path "/data/lists", name "a.b" and ext "lst". "README"
// gives an empty ext, and ".hidden" gives an empty name and ext "hidden".
FileNameParts SplitFileName(const QString& fileName) {
    const QFileInfo info(fileName);
    QString dir = QDir::cleanPath(info.absolutePath());
    const QString file = info.fileName();
    const qsizetype dot = file.lastIndexOf('.');
    FileNameParts parts;
    parts.path = dir;
    parts.name = dot < 0 ? file : file.left(dot);
    parts.ext = dot < 0 ? QString() : file.mid(dot + 1);
    return parts;
}

std::vector<CatalogueEntry> ListEntries(Database& catalogue, const QString& keyword, bool lists) {
    Statement q(catalogue,
                "SELECT Keyword, Name, Ext, Path, Comment, CodeNum, SelCodeNum, Type, CreateDate, "
                "CreateTime FROM Catalogue\nWHERE Keyword = ?\n and TYPE = ?");
    q.bind(1, keyword).bind(2, lists ? QStringLiteral("List") : QStringLiteral("Report"));
    std::vector<CatalogueEntry> entries;
    // The columns are selected in CatalogueEntry's field order, so the aggregate takes them by
    // position.
    while (q.next()) {
        entries.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), int(q.integer(5)),
                           int(q.integer(6)), q.text(7), q.text(8), q.text(9)});
    }
    return entries;
}

bool RemoveEntry(Database& catalogue, const CatalogueEntry& e) {
    try {
        Statement remove(catalogue,
                         "DELETE FROM Catalogue \nWHERE Keyword = ? and Name = ? and Ext = ? and "
                         "Path = ?");
        remove.bind(1, e.keyword).bind(2, e.name).bind(3, e.ext).bind(4, e.path);
        remove.run();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

QString EntryFileName(const CatalogueEntry& e) {
    if (e.path.isEmpty() && e.name.isEmpty() && e.ext.isEmpty()) {
        return {};
    }
    // Example: path "/" with name "a" and ext "lst" gives "/a.lst", and path "/data" gives
    // "/data/a.lst"; the dot is always written.
    return e.path + (e.path.endsWith('/') ? "" : "/") + e.name + "." + e.ext;
}

bool EntryNamesOneFile(const CatalogueEntry& e) {
    const QString fileName = e.name + "." + e.ext;
    // The check runs on the joined name, so a separator or NUL in either part rejects the entry.
    const bool separator =
        fileName.contains('/') || fileName.contains('\\') || fileName.contains(QChar(0));
    return !separator && e.name != "." && e.name != "..";
}

ListFileCodes ReadListFile(const QString& fileName, const QString& key) {
    IniFile ini;
    ini.load(fileName);
    ListFileCodes codes;
    if (ini.cutShort()) {
        codes.damaged = true;  // whatever follows the NUL byte would be lost without a word
        return codes;
    }
    // A file of another classifier returns empty codes that are not flagged damaged.
    if (ini.value("List", "Base") != key) {
        return codes;
    }
    auto read = [&](const QString& name) {
        QString value = ini.value("List", name);
        // A non-empty value that does not end in ')' is taken as cut short by the ini reader and
        // is read again whole.
        if (!value.isEmpty() && !value.endsWith(')')) {
            value = ReadLongIniValue(fileName, name);
        }
        if (!ParseCodeList(value)) {
            codes.damaged = true;
            return QString();
        }
        return value;
    };
    codes.unmarked = read("Unselect");
    codes.marked = read("Select");
    // Damage in either value drops both, so a half-read pair is never returned.
    if (codes.damaged) {
        codes.unmarked.clear();
        codes.marked.clear();
    }
    return codes;
}
