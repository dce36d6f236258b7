// The like() every connection registers: the definition case by case, agreement with a plain
// reference on fragments of real names, and patterns that make a backtracking matcher explode.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <random>
#include <vector>

#include "csvreader.h"
#include "database.h"
#include "fixture.h"

namespace {

constexpr int kNull = -1;

// value LIKE pattern [ESCAPE escape] on raw bytes (nullptr binds NULL): 1, 0 or kNull.
int like(Database& db, const char* value, const char* pattern, const char* escape = nullptr) {
    sqlite3_stmt* st = nullptr;
    const char* sql = escape ? "SELECT ?1 LIKE ?2 ESCAPE ?3" : "SELECT ?1 LIKE ?2";
    EXPECT_EQ(sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr), SQLITE_OK);
    const char* args[] = {value, pattern, escape};
    for (int i = 0; i < sqlite3_bind_parameter_count(st); ++i) {
        if (args[i]) {
            sqlite3_bind_text(st, i + 1, args[i], -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_null(st, i + 1);
        }
    }
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW) << sqlite3_errmsg(db.handle());
    const int result =
        sqlite3_column_type(st, 0) == SQLITE_NULL ? kNull : sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return result;
}

// The definition spelled out: decode (an ill-formed sequence is one U+FFFD), fold every code
// point, then match by dynamic programming over pattern tokens and value positions.
std::vector<UChar32> folded(const QByteArray& s) {
    std::vector<UChar32> out;
    for (int32_t i = 0; i < s.size();) {
        UChar32 c;
        U8_NEXT(s.constData(), i, s.size(), c);
        out.push_back(u_foldCase(c < 0 ? 0xFFFD : c, U_FOLD_CASE_DEFAULT));
    }
    return out;
}

bool referenceLike(const QByteArray& value, const QByteArray& pattern, UChar32 escape) {
    const std::vector<UChar32> s = folded(value);
    const std::vector<UChar32> p = folded(pattern);
    const UChar32 esc = escape < 0 ? -1 : u_foldCase(escape, U_FOLD_CASE_DEFAULT);
    std::vector<char> reach(s.size() + 1, 0);  // reach[j]: the pattern so far matches s[0, j)
    std::vector<char> next(s.size() + 1);
    reach[0] = 1;
    for (size_t k = 0; k < p.size(); ++k) {
        UChar32 c = p[k];
        bool literal = false;
        if (c == esc) {
            if (++k == p.size()) {
                return false;
            }
            c = p[k];
            literal = true;
        }
        next[0] = !literal && c == '%' && reach[0];
        for (size_t j = 1; j <= s.size(); ++j) {
            if (!literal && c == '%') {
                next[j] = reach[j] || next[j - 1];
            } else {
                next[j] = reach[j - 1] && ((!literal && c == '_') || c == s[j - 1]);
            }
        }
        reach.swap(next);
    }
    return reach[s.size()];
}

// Names from the real classifiers when the shared data is there, else from the demo data.
QStringList realNames() {
    QStringList files;
    for (const char* name : {"okp.csv", "tnved.csv"}) {
        if (!Fixture::sharedData(name).isEmpty()) {
            files << Fixture::sharedData(name);
        }
    }
    if (files.isEmpty()) {
        const QDir demo(QString(MORVEL_SOURCE_DIR) + "/data/demo");
        for (const QString& f : demo.entryList({"*.csv"})) {
            files << demo.filePath(f);
        }
    }
    QStringList names;
    for (const QString& path : files) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        CsvReader csv(f);
        QStringList fields;
        if (!csv.next(fields) || fields.value(1) != "INTERPRET") {
            continue;
        }
        while (csv.next(fields)) {
            names << fields.value(1);
        }
    }
    return names;
}

TEST(Like, FollowsTheDefinition) {
    Database db(":memory:", Database::Mode::Create);
    struct Case {
        const char* value;
        const char* pattern;
        const char* escape;
        int result;
    };
    const Case cases[] = {
        {"МОЛОКО СУХОЕ", "%молок%", nullptr, 1},
        {"Milk", "mILK", nullptr, 1},
        {"Милк", "Milk", nullptr, 0},  // Cyrillic and Latin look-alikes differ
        {"ЁЛКА", "ёлка", nullptr, 1},  // ё folds to ё
        {"ЕЛКА", "ёлка", nullptr, 0},  // ... and stays apart from е
        {"ёлка", "%елка", nullptr, 0},
        {"Пшеница", "П_еница", nullptr, 1},  // '_' takes the two bytes of ш
        {"Пшеница", "П__еница", nullptr, 0},
        {"a😀b", "a_b", nullptr, 1},  // ... and the four of U+1F600
        {"a😀b", "a__b", nullptr, 0},
        {"𐐀", "𐐨", nullptr, 1},             // folding beyond the Basic Multilingual Plane
        {"\xE2\x84\xAA", "k", nullptr, 1},  // KELVIN SIGN folds to k
        {"\xE1\xB2\x80", "В", nullptr, 1},  // U+1C80 ROUNDED VE folds to в
        {"", "", nullptr, 1},
        {"x", "", nullptr, 0},
        {"", "_", nullptr, 0},
        {"", "%", nullptr, 1},
        {"abc", "abc%", nullptr, 1},
        {"ab", "abc%", nullptr, 0},
        {"abc", "%%%", nullptr, 1},
        {"abcabc", "%bc", nullptr, 1},
        {"abcab", "a%b%b", nullptr, 1},
        {"abcab", "a%bc%bc", nullptr, 0},
        {"50%", "50!%", "!", 1},
        {"50x", "50!%", "!", 0},
        {"a_b", "a!_b", "!", 1},
        {"axb", "a!_b", "!", 0},
        {"a!b", "a!!b", "!", 1},
        {"a", "a!", "!", 0},    // a lone escape at the end matches nothing
        {"a%", "a%%", "%", 1},  // '%' as escape is no longer a wildcard
        {"abc", "a%", "%", 0},
        {"AЖ", "aЖж", "ж", 1},  // the escape is folded like the rest of the pattern
        {"a\xFF"
         "b",
         "a_b", nullptr, 1},  // an ill-formed byte reads as one U+FFFD
        {"a\xFF"
         "b",
         "a__b", nullptr, 0},
        {"\xFF", "\xEF\xBF\xBD", nullptr, 1},
        {"\xE2\x82"
         "b",
         "_b", nullptr, 1},  // a truncated sequence too
        {"x\xD0", "x_", nullptr, 1},
        {nullptr, "a", nullptr, kNull},
        {"a", nullptr, nullptr, kNull},
        {"a", "a", nullptr, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(like(db, c.value, c.pattern, c.escape), c.result)
            << (c.value ? c.value : "NULL") << " LIKE " << (c.pattern ? c.pattern : "NULL")
            << " ESCAPE " << (c.escape ? c.escape : "-");
    }
    Statement nullEscape(db, "SELECT 'a' LIKE 'a' ESCAPE NULL");
    ASSERT_TRUE(nullEscape.next());
    EXPECT_TRUE(nullEscape.isNull(0));

    for (const char* escape : {"", "!!", "жж"}) {
        Statement q(db, "SELECT 'a' LIKE 'a' ESCAPE ?");
        q.bind(1, QString::fromUtf8(escape));
        try {
            q.next();
            ADD_FAILURE() << "ESCAPE '" << escape << "' accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), "ESCAPE expression must be a single character");
        }
    }

    // One constant pattern, an escape that changes from row to row.
    Statement rows(db,
                   "SELECT like('a!%', column1, column2) FROM (VALUES ('a%', '!'), ('a%', 'x'), "
                   "('a!z', 'x'))");
    for (int expected : {1, 0, 1}) {
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.integer(0), expected);
    }
}

// Fragments of real names with their case changed and wildcards inserted, matched by SQL against
// a table of names and by the reference, name by name.
TEST(Like, AgreesWithTheReferenceOnRealNames) {
    const QStringList all = realNames();
    ASSERT_GT(all.size(), 50);
    std::mt19937 rng(20240613);
    const QString kOther = "аеёжзийклмнопрстуфхцчшщъыьэюяАЕЁЖЯabcxyzXYZ0 ";
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        names << all[qsizetype(rng() % all.size())];
    }

    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE t (name TEXT)");
    for (const QString& n : names) {
        Statement ins(db, "INSERT INTO t VALUES (?)");
        ins.bind(1, n).run();
    }
    Statement plain(db, "SELECT rowid FROM t WHERE name LIKE ?");
    Statement escaped(db, "SELECT rowid FROM t WHERE name LIKE ? ESCAPE '!'");

    int matches = 0;
    int misses = 0;
    for (int round = 0; round < 3000; ++round) {
        const QList<uint> name = names[qsizetype(rng() % names.size())].toUcs4();
        const qsizetype from = chance(25) ? 0 : qsizetype(rng() % (name.size() + 1));
        const qsizetype to =
            chance(25) ? name.size() : from + qsizetype(rng() % (name.size() - from + 1));
        const bool withEscape = chance(30);
        QString pattern = from > 0 || chance(20) ? "%" : "";
        for (qsizetype i = from; i < to; ++i) {
            QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&name[i]), 1);
            ch = chance(30) ? (chance(50) ? ch.toUpper() : ch.toLower()) : ch;
            if (chance(3)) {
                ch = QString(kOther[rng() % kOther.size()]);
            } else if (chance(8)) {
                ch = "_";
            } else if (withEscape && chance(5)) {
                ch = "!" + (chance(50) ? ch : QString(chance(50) ? "%" : "_"));
            }
            pattern += chance(8) ? "%" + ch : ch;
        }
        pattern += to < name.size() || chance(20) ? "%" : "";

        Statement& q = withEscape ? escaped : plain;
        q.reset();
        q.bind(1, pattern);
        std::vector<qint64> got;
        while (q.next()) {
            got.push_back(q.integer(0));
        }
        std::vector<qint64> want;
        for (qsizetype r = 0; r < names.size(); ++r) {
            if (referenceLike(names[r].toUtf8(), pattern.toUtf8(), withEscape ? '!' : -1)) {
                want.push_back(r + 1);
            }
        }
        ASSERT_EQ(got, want) << pattern.toStdString();
        (want.empty() ? misses : matches) += 1;
    }
    // Both answers must be common, or the comparison proves little.
    EXPECT_GT(matches, 500);
    EXPECT_GT(misses, 500);
}

TEST(Like, HostilePatternsGetTheRightAnswer) {
    QStringList names = realNames();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QList<QByteArray> values;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, names.size()); ++i) {
        values << names[i].toUtf8();
    }
    const QByteArray as = QString("а").repeated(300).toUtf8();
    values << as << as + "б"
           << "короткое";

    const QByteArray patterns[] = {
        QString("%_").repeated(15).toUtf8(),
        QString("%а").repeated(30).toUtf8() + "%б",
        QString("%А").repeated(30).toUtf8() + "%",
        QString("_%").repeated(40).toUtf8(),
    };
    Database db(":memory:", Database::Mode::Create);
    int matches = 0;
    for (const QByteArray& v : values) {
        for (const QByteArray& p : patterns) {
            const int want = referenceLike(v, p, -1) ? 1 : 0;
            EXPECT_EQ(like(db, v.constData(), p.constData()), want) << v.left(60).constData();
            matches += want;
        }
    }
    EXPECT_GT(matches, 0);
    EXPECT_LT(matches, values.size() * 4);
}

}  // namespace
