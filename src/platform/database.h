#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failure reported by the database engine; what() carries the engine's own message.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One SQLite connection. Every connection gets a Unicode-aware like() so that
// 'МОЛОКО' LIKE '%молок%' holds, as users of the classifiers expect.
class Database {
  public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    Database(const QString& path, Mode mode);  // throws DbError
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const QString& sql);  // statements without results or bound values
    bool hasTable(const QString& name);
    QStringList columnNames(const QString& table);

    // Caps the size of any string or row the engine accepts; bigger ones are refused with
    // SQLITE_TOOBIG like any other engine limit.
    void setLengthLimit(int bytes);

    // Statements prepared on this connection so far; lets tests prove a path runs no query.
    long long statementCount() const { return statements_; }

    sqlite3* handle() const { return db_; }
    QString path() const { return path_; }

  private:
    friend class Statement;
    sqlite3* db_ = nullptr;
    QString path_;
    long long statements_ = 0;
};

// A prepared statement with bound values; columns are read from the current row.
class Statement {
  public:
    Statement(Database& db, const QString& sql);  // throws DbError
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& value);  // index counts from 1
    Statement& bind(int index, qint64 value);
    Statement& bindNull(int index);
    Statement& bindBlob(int index, const QByteArray& value);

    bool next();   // steps to the next row; false at the end; throws DbError
    void run();    // runs to completion
    void reset();  // ready to run again with new values

    int columnCount() const;
    QString columnName(int col) const;
    QString text(int col) const;
    qint64 integer(int col) const;
    bool isNull(int col) const;
    QByteArray blob(int col) const;

  private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Quotes codes as a JSON array of strings, the bound operand of "IN (SELECT value FROM
// json_each(?))".
QString jsonStringArray(const QStringList& values);
