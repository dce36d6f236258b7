#pragma once

#include <QHash>
#include <QString>

class Database;

// An index of the codes of the list files the catalogue names, kept in the catalogue database
// (tables ListCodeFiles and ListCodes), to tell at once which lists hold a code. Written when
// the program writes a list file; a catalogued list missing from it is read into it when asked.
// The lists themselves never depend on it: an index that cannot be kept is dropped whole and
// read again from the files at the next question.

// Puts the codes the list file holds for key into the index, in place of what it held for the
// file.
void IndexListFile(Database& catalogue, const QString& key, const QString& fileName);
// Takes the file out of the index.
void DropListFile(Database& catalogue, const QString& fileName);

// The catalogued lists of key that hold code: their file names, each with whether the code is
// marked there. Throws DbError.
QHash<QString, bool> ListsHolding(Database& catalogue, const QString& key, const QString& code);
