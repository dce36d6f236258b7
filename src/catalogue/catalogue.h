#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class Database;

// A row of the catalogue of saved lists and reports, identified by Keyword, Path, Name, Ext.
struct CatalogueEntry {
    QString keyword;
    QString name;
    QString ext;
    QString path;  // directory without a trailing separator (the root keeps it)
    QString comment;
    int codeNum = 0;
    int selCodeNum = 0;
    QString type;  // "List" or "Report"
    QString createDate;
    QString createTime;
};

enum class RegisterResult { Inserted, Updated, InsertFailed, UpdateFailed };

// Adds the entry, or refreshes the date, time and comment of the entry that already points to
// the same file. The look-up failing throws DbError.
RegisterResult RegisterEntry(Database& catalogue, const CatalogueEntry& entry,
                             const QDateTime& now = QDateTime::currentDateTime());

// Writes the section List of a list file; the rest of an existing file is kept. The file is
// replaced whole, so a failure never leaves half of it. Throws std::runtime_error, whose text
// names the file and the reason, on failure.
void WriteListFile(const QString& fileName, const QString& base, const QString& comment,
                   const QString& unselect, const QString& select,
                   const QDateTime& now = QDateTime::currentDateTime());

// The parts of a chosen file name: directory (as catalogue entries keep it), name, extension.
struct FileNameParts {
    QString path;
    QString name;
    QString ext;
};
FileNameParts SplitFileName(const QString& fileName);

// The entries of one classifier, lists or reports, in the database's natural order.
std::vector<CatalogueEntry> ListEntries(Database& catalogue, const QString& keyword, bool lists);
// Deletes the entries of keyword that point to the file path/name.ext; false when the engine
// refuses.
bool RemoveEntry(Database& catalogue, const CatalogueEntry& entry);

// path + "/" + name + "." + ext, the separator not doubled; empty when all three are empty.
QString EntryFileName(const CatalogueEntry& entry);
// Whether the entry's name and extension make one file name in its directory: no separator,
// not "." or "..". A tampered or shared catalogue may hold others.
bool EntryNamesOneFile(const CatalogueEntry& entry);

// The codes a list file holds for the classifier key.
struct ListFileCodes {
    QString unmarked;      // Unselect
    QString marked;        // Select
    bool damaged = false;  // a value that is no code list string: no codes taken from it
};
// A file of another classifier, or without the section List, holds no codes. Values are read
// whole, however long.
ListFileCodes ReadListFile(const QString& fileName, const QString& key);
