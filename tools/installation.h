#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "facts.h"

// Making an installation and importing classifier data into it.

struct SetupError {
    QString message;  // "file:line: reason" for a bad input line
};

struct ImportResult {
    int records = 0;
    int levels = 0;
    QString databasePath;
    // Where the file's detail columns went: "SOURCE -> TARGET" for each column taken, then
    // "dropped: A, B" for the columns the classifier has no place for.
    QStringList columnReport;
    ClassifierFacts facts;  // what the data is, as stored with it
};

// What the user says about a file at import.
struct ImportOptions {
    QStringList levelNames;  // names of the levels from the top; empty entries keep the usual
    QString title;           // the edition's short title and full name
    QString fullName;
    QList<QPair<QString, QString>> map;  // a file column -> a classifier column
    QStringList drop;                    // file columns left out
    bool byOrder = false;  // columns the other rules do not place go by their position
    // A file column holding codes of another classifier -> that classifier's key.
    QList<QPair<QString, QString>> links;
};

// An auxiliary table of look-ups, loaded from its own CSV file together with a classifier.
struct AuxiliaryImport {
    QString table;
    QString csvPath;
};

// Creates (or completes) the installation in home: the registry file with the product key,
// the catalogue database, the work and help directories. Existing data is kept. Refused while
// the program runs on the installation (it holds the installation's lock), as is an import.
void InstallHome(const QString& home, const QString& helpSource);  // throws SetupError

// Imports one classifier from CSV into home/data/KEY.db and registers it, with the facts
// measured from its data. A detail column goes to the classifier column the options name, else
// to the one of its own name (letter case and surrounding blanks ignored), else, for a
// well-known notes column, to the classifier's notes column, else by position with byOrder; a
// file with a column that none of these places is refused. The new database is
// built in a separate file and renamed into place only when the whole input is valid, so a bad
// file leaves an existing database of that classifier untouched; files such builds left when
// killed are removed first. The file is read a record at a time and checked on the stored rows,
// so memory does not grow with it. Every look-up table of the classifier is created, empty
// unless aux names a file for it.
ImportResult ImportClassifier(const QString& home, const QString& key, const QString& csvPath,
                              const QList<AuxiliaryImport>& aux = {},
                              const ImportOptions& options = {});  // throws SetupError

// Installs the demo classifiers found in demoDir (KEY.csv and TABLE.csv for the look-ups).
QList<QPair<QString, ImportResult>> InstallDemo(const QString& home, const QString& demoDir);

QString CatalogueFileName(const QString& home);
QString WorkDirName(const QString& home);
