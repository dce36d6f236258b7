/*
 * Keeps an index of list file codes in two catalogue tables: ListCodeFiles names each indexed file
 * with its keyword, and ListCodes holds one row per code, file and marked flag. Each write goes
 * through keepIndex, which creates any missing tables, runs the change in one transaction and
 * drops both tables when the database fails. ListsHolding first indexes every catalogued list of
 * the key that the index lacks, then answers from the tables, keeping only files the catalogue
 * still names.
 */
#include "listindex.h"

#include <QSet>

#include "catalogue.h"
#include "codelist.h"
#include "database.h"

namespace {

void ensureTables(Database& db) {
    // IF NOT EXISTS makes this cheap to repeat before each use, and it rebuilds the tables after
    // keepIndex drops them.
    db.exec("CREATE TABLE IF NOT EXISTS ListCodeFiles (File TEXT PRIMARY KEY, Keyword TEXT)");
    db.exec("CREATE TABLE IF NOT EXISTS ListCodes (Code TEXT, File TEXT, Marked INTEGER)");
    db.exec("CREATE INDEX IF NOT EXISTS ListCodesByCode ON ListCodes (Code, File)");
    db.exec("CREATE INDEX IF NOT EXISTS ListCodesByFile ON ListCodes (File)");
}

// The code rows go first, then the file's own row.
void dropFile(Database& db, const QString& fileName) {
    Statement codes(db, "DELETE FROM ListCodes WHERE File = ?");
    codes.bind(1, fileName).run();
    Statement file(db, "DELETE FROM ListCodeFiles WHERE File = ?");
    file.bind(1, fileName).run();
}

void indexFile(Database& db, const QString& key, const QString& fileName) {
    // Dropped first, so indexing a file again replaces its rows; without this, the File primary
    // key would reject the second insert.
    dropFile(db, fileName);
    const ListFileCodes codes = ReadListFile(fileName, key);
    Statement insert(db, "INSERT INTO ListCodes (Code, File, Marked) VALUES (?, ?, ?)");
    // Unmarked codes are stored with Marked 0 and marked ones with 1; a code in both lists gets
    // two rows.
    for (const auto& [list, marked] : {std::pair{&codes.unmarked, 0}, {&codes.marked, 1}}) {
        for (const QString& code : CodesOf(*list)) {
            insert.bind(1, code).bind(2, fileName).bind(3, qint64(marked)).run();
            // The statement is reset after each run so it can be bound and run again.
            insert.reset();
        }
    }
    // Inserted last, after all the file's codes.
    Statement file(db, "INSERT INTO ListCodeFiles (File, Keyword) VALUES (?, ?)");
    file.bind(1, fileName).bind(2, key).run();
}

// One transaction for many statements; rolled back when one fails.
template <typename F>
void inTransaction(Database& db, F f) {
    db.exec("BEGIN");
    try {
        f();
        db.exec("COMMIT");
    } catch (...) {
        // A failed rollback is ignored, so the error that stopped the change is the one rethrown.
        try {
            db.exec("ROLLBACK");
        } catch (const DbError&) {
        }
        throw;
    }
}

// Runs a change of the index; when it fails the index goes whole, so that no stale part of it
// answers.
template <typename F>
void keepIndex(Database& db, F f) {
    try {
        // Only DbError leads to dropping the index; any other exception passes on after the
        // transaction has been rolled back.
        ensureTables(db);
        inTransaction(db, f);
    } catch (const DbError&) {
        try {
            // Both tables go, so the next ListsHolding call recreates them and reads every file
            // again.
            db.exec("DROP TABLE IF EXISTS ListCodes");
            db.exec("DROP TABLE IF EXISTS ListCodeFiles");
        } catch (const DbError&) {
            // A catalogue that refuses every change: nothing was written to it either.
        }
    }
}

}  // namespace

void IndexListFile(Database& catalogue, const QString& key, const QString& fileName) {
    keepIndex(catalogue, [&] { indexFile(catalogue, key, fileName); });
}

void DropListFile(Database& catalogue, const QString& fileName) {
    keepIndex(catalogue, [&] { dropFile(catalogue, fileName); });
}

QHash<QString, bool> ListsHolding(Database& catalogue, const QString& key, const QString& code) {
    ensureTables(catalogue);
    QSet<QString> listed;
    // Only entries that name one file are counted as lists here.
    for (const CatalogueEntry& e : ListEntries(catalogue, key, true)) {
        if (EntryNamesOneFile(e)) {
            listed.insert(EntryFileName(e));
        }
    }
    QSet<QString> indexed;
    Statement files(catalogue, "SELECT File FROM ListCodeFiles WHERE Keyword = ?");
    files.bind(1, key);
    while (files.next()) {
        indexed.insert(files.text(0));
    }
    // Catalogued lists with no index rows yet, including all of them after a drop.
    const QSet<QString> missing = listed - indexed;
    if (!missing.isEmpty()) {
        // Not wrapped in keepIndex: a failure here rolls back and throws DbError to the caller.
        inTransaction(catalogue, [&] {
            for (const QString& f : missing) {
                indexFile(catalogue, key, f);
            }
        });
    }
    QHash<QString, bool> holding;
    // max(Marked) per file makes a code that is in both lists of a file count as marked.
    Statement q(catalogue,
                "SELECT c.File, max(c.Marked) FROM ListCodes c JOIN ListCodeFiles f ON f.File = "
                "c.File WHERE c.Code = ? AND f.Keyword = ? GROUP BY c.File");
    q.bind(1, code).bind(2, key);
    while (q.next()) {
        // Index rows of files the catalogue no longer names are left out of the answer.
        if (listed.contains(q.text(0))) {
            holding.insert(q.text(0), q.integer(1) != 0);
        }
    }
    return holding;
}
