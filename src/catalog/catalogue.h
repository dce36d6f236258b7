#pragma once

#include <QDateTime>
#include <QString>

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

QString ShortDate(const QDateTime& when);
QString LongTime(const QDateTime& when);
