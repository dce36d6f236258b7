#include "database.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <QFileInfo>

namespace {

// Reads one code point from a UTF-8 string and folds its case; -1 at the end.
UChar32 nextFolded(const unsigned char* s, int32_t& i, int32_t len) {
    if (i >= len) {
        return -1;
    }
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0) {
        c = 0xFFFD;
    }
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// LIKE with '%' and '_' and an optional escape character; case folded by ICU.
bool likeMatch(const unsigned char* pat, int32_t pi, int32_t plen, const unsigned char* str,
               int32_t si, int32_t slen, UChar32 esc) {
    while (pi < plen) {
        UChar32 p = nextFolded(pat, pi, plen);
        if (p == '%' && esc != '%') {
            // Collapse runs of '%' and try every split point.
            int32_t rest = pi;
            while (rest < plen) {
                int32_t peek = rest;
                if (nextFolded(pat, peek, plen) != '%') {
                    break;
                }
                rest = peek;
            }
            if (rest >= plen) {
                return true;
            }
            for (int32_t k = si; k <= slen;) {
                if (likeMatch(pat, rest, plen, str, k, slen, esc)) {
                    return true;
                }
                if (k >= slen) {
                    break;
                }
                nextFolded(str, k, slen);
            }
            return false;
        }
        if (si >= slen) {
            return false;
        }
        UChar32 c = nextFolded(str, si, slen);
        if (p == '_' && esc != '_') {
            continue;
        }
        if (esc >= 0 && p == esc) {
            p = nextFolded(pat, pi, plen);
            if (p < 0) {
                return false;
            }
        }
        if (p != c) {
            return false;
        }
    }
    return si >= slen;
}

void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* pat = sqlite3_value_text(argv[0]);
    const auto* str = sqlite3_value_text(argv[1]);
    if (!pat || !str) {
        return;  // NULL result
    }
    UChar32 esc = -1;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        int32_t elen = sqlite3_value_bytes(argv[2]);
        int32_t ei = 0;
        esc = e ? nextFolded(e, ei, elen) : -1;
        if (!e || ei != elen) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    bool m =
        likeMatch(pat, 0, sqlite3_value_bytes(argv[0]), str, 0, sqlite3_value_bytes(argv[1]), esc);
    sqlite3_result_int(ctx, m ? 1 : 0);
}

QString engineMessage(sqlite3* db, const QString& context) {
    return context + ": " + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

}  // namespace

Database::Database(const QString& path, Mode mode) : path_(path) {
    int flags = mode == Mode::ReadOnly    ? SQLITE_OPEN_READONLY
                : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (path.isEmpty()) {
        throw DbError("unable to open database file: empty file name");
    }
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = engineMessage(db_, path);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    int enc = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db_, "like", 2, enc, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(db_, "like", 3, enc, nullptr, sqlLike, nullptr, nullptr);
    // SQLite opens lazily: read the schema now so that a file that is not a database fails here.
    try {
        exec("SELECT count(*) FROM sqlite_master");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::exec(const QString& sql) {
    ++statements_;
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        throw DbError(msg);
    }
}

bool Database::hasTable(const QString& name) {
    Statement q(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.bind(1, name);
    return q.next();
}

QStringList Database::columnNames(const QString& table) {
    Statement q(*this, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    q.bind(1, table);
    QStringList names;
    while (q.next()) {
        names << q.text(0);
    }
    return names;
}

void Database::setLengthLimit(int bytes) {
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, bytes);
}

Statement::Statement(Database& db, const QString& sql) : db_(db) {
    ++db.statements_;
    QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db.db_)));
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, const QString& value) {
    QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db_.db_)));
    }
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db_.db_)));
    }
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::next() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db_.db_)));
}

void Statement::run() {
    while (next()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int col) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, col));
}

QString Statement::text(int col) const {
    const char* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!s) {
        return {};
    }
    const int n = sqlite3_column_bytes(stmt_, col);
    // fromUtf8 drops a leading U+FEFF, but in a value it is data.
    if (n >= 3 && QByteArrayView(s, 3) == "\xEF\xBB\xBF") {
        return QChar(0xFEFF) + QString::fromUtf8(s + 3, n - 3);
    }
    return QString::fromUtf8(s, n);
}

qint64 Statement::integer(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

bool Statement::isNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

QString jsonStringArray(const QStringList& values) {
    QString out;
    out.reserve(values.size() * 12 + 2);
    out += '[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i) {
            out += ',';
        }
        out += '"';
        for (QChar ch : values[i]) {
            if (ch == '"' || ch == '\\') {
                out += '\\';
                out += ch;
            } else if (ch.unicode() < 0x20) {
                out += QString("\\u%1").arg(ch.unicode(), 4, 16, QChar('0'));
            } else {
                out += ch;
            }
        }
        out += '"';
    }
    out += ']';
    return out;
}
