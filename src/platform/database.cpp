#include "database.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <QFileInfo>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Case folding of U+0000..U+07FF (every one- and two-byte UTF-8 sequence, Latin and Cyrillic
// among them) looked up in a table built from u_foldCase itself, so both always agree; ICU is
// called per row only for the rarer code points above.
constexpr UChar32 kFoldTableSize = 0x800;

const UChar32* foldTable() {
    static const std::array<UChar32, kFoldTableSize> table = [] {
        std::array<UChar32, kFoldTableSize> t{};
        for (UChar32 c = 0; c < kFoldTableSize; ++c) {
            t[size_t(c)] = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        }
        return t;
    }();
    return table.data();
}

// Reads one code point at i (an ill-formed sequence reads as one U+FFFD) and folds its case.
inline UChar32 nextFolded(const UChar32* fold, const unsigned char* s, int32_t& i, int32_t len) {
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0) {
        return 0xFFFD;
    }
    return c < kFoldTableSize ? fold[c] : u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// '_' in a compiled pattern; no code point is negative.
constexpr UChar32 kAnyOne = -2;

// A LIKE pattern split at its runs of '%' into segments of folded literals and '_'. Each segment
// has a fixed length, so the first is anchored at the start, the last at the end, and each middle
// one is best placed leftmost: that leaves the most room for the rest. Matching is O(n * m)
// at worst and never backtracks across '%'.
struct LikePattern {
    UChar32 escape = -1;  // folded, or -1 without ESCAPE
    bool hasPercent = false;
    bool matchesNothing = false;  // ends in a lone escape character
    std::vector<UChar32> tokens;
    std::vector<int32_t> segmentEnds;  // segment k is tokens[segmentEnds[k-1], segmentEnds[k])
    std::vector<UChar32> subject;      // the folded row value, reused from row to row
};

std::unique_ptr<LikePattern> compileLike(const UChar32* fold, const unsigned char* pat, int32_t len,
                                         UChar32 esc) {
    auto p = std::make_unique<LikePattern>();
    p->escape = esc;
    bool inPercentRun = false;
    for (int32_t i = 0; i < len;) {
        UChar32 c = nextFolded(fold, pat, i, len);
        if (c == esc) {
            if (i >= len) {
                p->matchesNothing = true;
                break;
            }
            c = nextFolded(fold, pat, i, len);
        } else if (c == '%') {
            if (!inPercentRun) {
                p->segmentEnds.push_back(int32_t(p->tokens.size()));
            }
            p->hasPercent = inPercentRun = true;
            continue;
        } else if (c == '_') {
            c = kAnyOne;
        }
        p->tokens.push_back(c);
        inPercentRun = false;
    }
    p->segmentEnds.push_back(int32_t(p->tokens.size()));
    return p;
}

inline bool segmentAt(const UChar32* seg, int32_t m, const UChar32* s) {
    for (int32_t k = 0; k < m; ++k) {
        if (seg[k] != s[k] && seg[k] != kAnyOne) {
            return false;
        }
    }
    return true;
}

// Leftmost start in [from, to] where the segment matches, or -1.
int32_t findSegment(const UChar32* seg, int32_t m, const UChar32* s, int32_t from, int32_t to) {
    int32_t lead = 0;
    while (lead < m && seg[lead] == kAnyOne) {
        ++lead;
    }
    if (lead == m) {
        return from <= to ? from : -1;
    }
    const UChar32 first = seg[lead];
    for (int32_t k = from; k <= to; ++k) {
        if (s[k + lead] == first && segmentAt(seg, m, s + k)) {
            return k;
        }
    }
    return -1;
}

bool likeMatch(const LikePattern& p, const UChar32* s, int32_t n) {
    const UChar32* t = p.tokens.data();
    const std::vector<int32_t>& ends = p.segmentEnds;
    if (p.matchesNothing || n < int32_t(p.tokens.size())) {
        return false;
    }
    if (!p.hasPercent) {
        return n == int32_t(p.tokens.size()) && segmentAt(t, n, s);
    }
    int32_t pos = ends.front();
    const int32_t lastBegin = ends[ends.size() - 2];
    const int32_t tail = n - (ends.back() - lastBegin);
    if (!segmentAt(t, pos, s) || !segmentAt(t + lastBegin, ends.back() - lastBegin, s + tail)) {
        return false;
    }
    for (size_t k = 1; k + 1 < ends.size(); ++k) {
        const int32_t m = ends[k] - ends[k - 1];
        const int32_t at = findSegment(t + ends[k - 1], m, s, pos, tail - m);
        if (at < 0) {
            return false;
        }
        pos = at + m;
    }
    return true;
}

void deleteLikePattern(void* p) {
    delete static_cast<LikePattern*>(p);
}

// casefold(X): X with every code point folded as like() folds it, so that an index over
// folded names finds exactly the rows like() can match.
void sqlCaseFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* s = sqlite3_value_text(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    const int32_t len = sqlite3_value_bytes(argv[0]);
    const UChar32* fold = foldTable();
    std::string out;
    out.reserve(size_t(len));
    for (int32_t i = 0; i < len;) {
        const UChar32 c = nextFolded(fold, s, i, len);
        // Folding gives valid code points only (an ill-formed sequence reads as U+FFFD).
        char buf[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buf, n, c);
        out.append(buf, size_t(n));
    }
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// like(pattern, value[, escape]) folding case per code point; the compiled pattern is kept with
// argument 0 for as long as SQLite keeps it constant (a literal or a bound value).
void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const UChar32* fold = foldTable();
    UChar32 esc = -1;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        if (!e) {
            return;  // NULL result
        }
        const int32_t elen = sqlite3_value_bytes(argv[2]);
        int32_t ei = 0;
        if (elen > 0) {
            esc = nextFolded(fold, e, ei, elen);
        }
        if (elen == 0 || ei != elen) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto* pat = sqlite3_value_text(argv[0]);
    const auto* str = sqlite3_value_text(argv[1]);
    if (!pat || !str) {
        return;  // NULL result
    }
    const int32_t slen = sqlite3_value_bytes(argv[1]);
    auto* p = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<LikePattern> fresh;
    bool m = false;
    try {  // no exception may cross SQLite's C frames
        if (!p || p->escape != esc) {
            fresh = compileLike(fold, pat, sqlite3_value_bytes(argv[0]), esc);
            p = fresh.get();
        }
        if (slen >= int32_t(p->tokens.size())) {  // a code point takes at least one byte
            if (p->subject.size() < size_t(slen)) {
                p->subject.resize(size_t(slen));
            }
            UChar32* s = p->subject.data();
            int32_t n = 0;
            for (int32_t i = 0; i < slen;) {
                s[n++] = nextFolded(fold, str, i, slen);
            }
            m = likeMatch(*p, s, n);
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_int(ctx, m ? 1 : 0);
    if (fresh) {
        // Last: SQLite may free it at once when argument 0 is not a constant.
        sqlite3_set_auxdata(ctx, 0, fresh.release(), deleteLikePattern);
    }
}

// The engine's failure in Russian for the kinds a user meets (a damaged or locked file, a full
// disk); the engine's own words for the rest, which are the program's faults.
QString engineText(sqlite3* db) {
    if (!db) {
        return QStringLiteral("недостаточно памяти");
    }
    const QString own = QString::fromUtf8(sqlite3_errmsg(db));
    switch (sqlite3_errcode(db)) {
        case SQLITE_CORRUPT:
            return QStringLiteral("файл базы данных поврежден (%1)").arg(own);
        case SQLITE_NOTADB:
            return QStringLiteral("файл не является базой данных");
        case SQLITE_FULL:
            return QStringLiteral("диск заполнен");
        case SQLITE_READONLY:
            return QStringLiteral("база данных доступна только для чтения");
        case SQLITE_CANTOPEN:
            return QStringLiteral("файл базы данных открыть не удалось");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("нет прав доступа к базе данных");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("база данных занята другой программой");
        case SQLITE_IOERR:
            return QStringLiteral("ошибка чтения или записи диска");
        case SQLITE_NOMEM:
            return QStringLiteral("недостаточно памяти");
        case SQLITE_INTERRUPT:
            return QStringLiteral("прервано");
        default:
            return own;
    }
}

QString engineMessage(sqlite3* db, const QString& context) {
    return context + ": " + engineText(db);
}

}  // namespace

Database::Database(const QString& path, Mode mode) : path_(path) {
    int flags = mode == Mode::ReadOnly    ? SQLITE_OPEN_READONLY
                : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (path.isEmpty()) {
        throw DbError("файл базы данных не назван");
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
    sqlite3_create_function(db_, "casefold", 1, enc, nullptr, sqlCaseFold, nullptr, nullptr);
    // SQLite opens lazily: read the schema now so that a file that is not a database fails here.
    try {
        exec("SELECT count(*) FROM sqlite_master");
        if (mode == Mode::ReadOnly) {
            // Name searches scan the whole table: map it instead of copying pages into a small
            // cache on every scan.
            exec("PRAGMA mmap_size = 1073741824");
        }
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
        sqlite3_free(err);
        throw DbError(engineText(db_));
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
        throw DbError(engineText(db.db_));
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, const QString& value) {
    QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        throw DbError(engineText(db_.db_));
    }
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        throw DbError(engineText(db_.db_));
    }
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& value) {
    if (sqlite3_bind_blob64(stmt_, index, value.constData(), sqlite3_uint64(value.size()),
                            SQLITE_TRANSIENT) != SQLITE_OK) {
        throw DbError(engineText(db_.db_));
    }
    return *this;
}

QByteArray Statement::blob(int col) const {
    const void* data = sqlite3_column_blob(stmt_, col);
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, col))
                : QByteArray();
}

bool Statement::next() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw DbError(engineText(db_.db_));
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
