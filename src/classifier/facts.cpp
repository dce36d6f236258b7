#include "facts.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <optional>

#include "classifiers.h"
#include "database.h"
#include "traits.h"

namespace {

const QString kFactsTable = QStringLiteral("ClassifierFacts");
const QString kLevelsTable = QStringLiteral("ClassifierLevels");

// Sections of a customs nomenclature: "I" to "XXII".
bool IsRomanNumeral(const QString& code) {
    static const QRegularExpression roman("^[IVXLC]+$");
    return roman.match(code).hasMatch();
}

// A level's name and, for a name of the fixed table, whether the table gives that level codes
// made of letters.
struct LevelName {
    QString name;
    std::optional<bool> tableLetters;  // none for a name given at import or "Уровень N"
};

// The names of the data's levels: the names given at import, else the fixed table's (one level
// down when the data puts sections numbered in Roman numerals above them), else "Уровень N".
std::vector<LevelName> ResolveLevelNames(int classifierIndex, int maxLevel, bool romanTopLevel,
                                         const QStringList& given) {
    QStringList table = Classifier(classifierIndex).levelNames;
    int letterLevels = LetterCodedLevels(classifierIndex);
    if (romanTopLevel && table.value(0) != "Раздел") {
        table.prepend("Раздел");
        ++letterLevels;
    }
    std::vector<LevelName> names;
    for (int level = 1; level <= maxLevel; ++level) {
        const QString g = given.value(level - 1).trimmed();
        if (!g.isEmpty()) {
            names.push_back({g, std::nullopt});
        } else if (level <= table.size()) {
            names.push_back(
                {table[level - 1], level <= letterLevels || (romanTopLevel && level == 1)});
        } else {
            names.push_back({GenericLevelName(level), std::nullopt});
        }
    }
    return names;
}

using Codes = ClassifierFacts::Codes;

Codes CodesOf(const QString& code) {
    bool letter = false;
    bool other = false;
    for (QChar c : code) {
        if (c != ' ') {
            (c.isLetter() ? letter : other) = true;
        }
    }
    return letter && !other ? Codes::Letters : letter ? Codes::Mixed : Codes::Digits;
}

Codes Combined(Codes level, Codes code) {
    return level == Codes::Unknown || level == code ? code : Codes::Mixed;
}

bool NameFits(const LevelName& n, Codes codes) {
    if (!n.tableLetters) {
        return true;
    }
    return *n.tableLetters ? codes != Codes::Digits : codes != Codes::Letters;
}

// No two codes share a key (CodeKey), found through the index of the keys.
bool UniqueWithoutDots(Database& db, const QString& table) {
    Statement q(db, "SELECT 1 FROM " + table + " GROUP BY " + kCodeKeyColumn +
                        " HAVING count(*) > 1 LIMIT 1");
    return !q.next();
}

// How the level table stores Codes.
const std::pair<Codes, const char*> kCodesNames[] = {
    {Codes::Letters, "letters"}, {Codes::Digits, "digits"}, {Codes::Mixed, "mixed"}};

QString CodesName(Codes codes) {
    for (const auto& [c, name] : kCodesNames) {
        if (c == codes) {
            return name;
        }
    }
    return {};
}

Codes CodesNamed(const QString& name) {
    for (const auto& [c, n] : kCodesNames) {
        if (name == QLatin1String(n)) {
            return c;
        }
    }
    return Codes::Unknown;
}

bool HoldsBlankConvention(int classifierIndex, Database& db, const QString& table) {
    const int at = BlankPosition(classifierIndex);
    if (at == 0) {
        return false;
    }
    // Most codes, not all: real files carry a few codes typed without it.
    Statement q(db, "SELECT count(*), coalesce(sum(substr(K_O_D, ?1, 1) = ' '), 0) FROM " + table +
                        " WHERE length(K_O_D) >= ?1");
    q.bind(1, qint64(at));
    q.next();
    const qint64 with = q.integer(1);
    return with > q.integer(0) - with;
}

bool ChildrenBeginWithParent(Database& db, const QString& table) {
    Statement q(db,
                "SELECT count(*), coalesce(sum(substr(c.K_O_D, 1, length(p.K_O_D)) = "
                "p.K_O_D), 0) FROM " +
                    table + " AS c JOIN " + table + " AS p ON p.K_O_D = c.REL_KOD");
    q.next();
    return q.integer(0) > 0 && q.integer(1) == q.integer(0);
}

// A code's parent, level and branch prefix, looked up by its code; the codes met lately are
// kept, as files list a code's children soon after it.
class CodeLookUp {
  public:
    struct Node {
        QString parent;
        int level = 0;
        QString prefix;
    };
    CodeLookUp(int classifierIndex, Database& db, const QString& table)
        : index_(classifierIndex),
          query_(db, "SELECT REL_KOD, NUM_UR FROM " + table + " WHERE K_O_D = ?") {}

    Node add(const QString& code, const QString& parent, int level) {
        if (kept_.size() >= kKept) {
            kept_.clear();
        }
        return *kept_.insert(code, {parent, level, BranchPrefix(index_, code, level)});
    }
    std::optional<Node> find(const QString& code) {
        if (const auto it = kept_.constFind(code); it != kept_.constEnd()) {
            return *it;
        }
        query_.bind(1, code);
        std::optional<Node> node;
        if (query_.next()) {
            node = add(code, query_.text(0), int(query_.integer(1)));
        }
        query_.reset();
        return node;
    }

  private:
    static constexpr qsizetype kKept = 1 << 16;
    int index_;
    Statement query_;
    QHash<QString, Node> kept_;
};

// The levels on which, for every code, the codes that begin with the classifier's prefix of it
// are exactly the code and the codes below it. Read a few rows at a time, so that memory does not
// grow with the table: a level fails when a code at or below one of its codes does not begin with
// that code's prefix; otherwise each branch lies within the codes of its prefix, and the level
// holds when, summed over its codes, as many codes begin with the prefixes as the branches hold.
std::set<int> ProvePrefixLevels(int classifierIndex, Database& db, const QString& table) {
    std::set<int> levels;
    std::set<int> failing;
    std::map<int, qint64> inBranches;
    std::map<int, qint64> withPrefix;
    db.exec("DROP TABLE IF EXISTS temp.BranchPrefixes");
    db.exec("CREATE TEMP TABLE BranchPrefixes (Prefix TEXT, Level INTEGER)");
    {
        CodeLookUp lookUp(classifierIndex, db, table);
        Statement keep(db, "INSERT INTO temp.BranchPrefixes VALUES (?, ?)");
        Statement all(db, "SELECT K_O_D, REL_KOD, NUM_UR FROM " + table);
        while (all.next()) {
            const QString code = all.text(0);
            const CodeLookUp::Node self = lookUp.add(code, all.text(1), int(all.integer(2)));
            levels.insert(self.level);
            keep.bind(1, self.prefix).bind(2, qint64(self.level));
            keep.run();
            keep.reset();
            std::optional<CodeLookUp::Node> at = self;
            for (int steps = 0; at && steps < 10; ++steps, at = lookUp.find(at->parent)) {
                if (!code.startsWith(at->prefix)) {
                    failing.insert(at->level);
                }
                ++inBranches[at->level];
            }
        }
    }
    // The codes and the prefixes in one order (of their UTF-8 bytes, as SQLite orders text):
    // the prefixes a code begins with are those met before it that it still begins with.
    struct Open {
        QByteArray prefix;
        int level;
        qint64 repeats;
    };
    std::vector<Open> open;  // each begins with the one before
    Statement codes(db, "SELECT K_O_D FROM " + table + " ORDER BY K_O_D");
    Statement prefixes(db, "SELECT Prefix, Level FROM temp.BranchPrefixes ORDER BY Prefix, Level");
    bool more = prefixes.next();
    while (codes.next()) {
        const QByteArray code = codes.blob(0);
        for (; more && prefixes.blob(0) <= code; more = prefixes.next()) {
            const QByteArray prefix = prefixes.blob(0);
            const int level = int(prefixes.integer(1));
            while (!open.empty() && !prefix.startsWith(open.back().prefix)) {
                open.pop_back();
            }
            if (!open.empty() && open.back().prefix == prefix && open.back().level == level) {
                ++open.back().repeats;
            } else {
                open.push_back({prefix, level, 1});
            }
        }
        while (!open.empty() && !code.startsWith(open.back().prefix)) {
            open.pop_back();
        }
        for (const Open& o : open) {
            withPrefix[o.level] += o.repeats;
        }
    }
    db.exec("DROP TABLE temp.BranchPrefixes");
    std::set<int> proved;
    for (int level : levels) {
        if (!failing.count(level) && withPrefix[level] == inBranches[level]) {
            proved.insert(level);
        }
    }
    return proved;
}

QString FactValue(Database& db, const QString& name) {
    Statement q(db, "SELECT Value FROM " + kFactsTable + " WHERE Name = ?");
    q.bind(1, name);
    return q.next() ? q.text(0) : QString();
}

}  // namespace

QString GenericLevelName(int level) {
    return QStringLiteral("Уровень %1").arg(level);
}

QStringList ClassifierFacts::levelNames() const {
    QStringList names;
    for (const Level& l : levels) {
        names << l.name;
    }
    return names;
}

ClassifierFacts::Codes ClassifierFacts::levelCodes(int level) const {
    for (const Level& l : levels) {
        if (l.level == level) {
            return l.codes;
        }
    }
    return Codes::Unknown;
}

bool ClassifierFacts::levelCodesKnown() const {
    return std::any_of(levels.begin(), levels.end(),
                       [](const Level& l) { return l.codes != Codes::Unknown; });
}

ClassifierFacts MeasureFacts(int classifierIndex, Database& db, const QString& table,
                             const QStringList& givenNames) {
    ClassifierFacts f;
    std::vector<int> counts(10, 0);
    std::vector<Codes> kinds(10, Codes::Unknown);
    bool romanTop = false;
    bool nonRomanTop = false;
    Statement all(db, "SELECT K_O_D, NUM_UR FROM " + table);
    while (all.next()) {
        const QString code = all.text(0);
        const int level = int(all.integer(1));
        if (level >= 1 && level <= 9) {
            ++counts[size_t(level)];
            kinds[size_t(level)] = Combined(kinds[size_t(level)], CodesOf(code));
        }
        if (level == 1) {
            (IsRomanNumeral(code) ? romanTop : nonRomanTop) = true;
        }
    }
    int maxLevel = 0;
    for (int l = 1; l <= 9; ++l) {
        maxLevel = counts[size_t(l)] > 0 ? l : maxLevel;
    }
    const std::vector<LevelName> names =
        ResolveLevelNames(classifierIndex, maxLevel, romanTop && !nonRomanTop, givenNames);
    for (int l = 1; l <= maxLevel; ++l) {
        const LevelName& n = names[size_t(l - 1)];
        const Codes kind = kinds[size_t(l)];
        f.levels.push_back({l, counts[size_t(l)], n.name, kind, !NameFits(n, kind)});
    }
    f.childrenBeginWithParent = ChildrenBeginWithParent(db, table);
    f.prefixLevels = ProvePrefixLevels(classifierIndex, db, table);
    f.blankConvention = HoldsBlankConvention(classifierIndex, db, table);
    f.uniqueWithoutDots = UniqueWithoutDots(db, table);
    return f;
}

ClassifierFacts MeasureFacts(int classifierIndex, const std::vector<CodeNode>& codes,
                             const QStringList& givenNames) {
    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE Codes (K_O_D TEXT, REL_KOD TEXT, NUM_UR INTEGER)");
    db.exec("CREATE INDEX Codes_K_O_D ON Codes (K_O_D)");
    Statement insert(db, "INSERT INTO Codes VALUES (?, ?, ?)");
    for (const CodeNode& c : codes) {
        insert.bind(1, c.code).bind(2, c.parent).bind(3, qint64(c.level));
        insert.run();
        insert.reset();
    }
    return MeasureFacts(classifierIndex, db, "Codes", givenNames);
}

void WriteFacts(Database& db, const ClassifierFacts& f) {
    db.exec("CREATE TABLE " + kFactsTable + " (Name TEXT PRIMARY KEY, Value TEXT)");
    db.exec("CREATE TABLE " + kLevelsTable +
            " (Level INTEGER PRIMARY KEY, Name TEXT, Count INTEGER, Codes TEXT)");
    QStringList prefixLevels;
    for (int l : f.prefixLevels) {
        prefixLevels << QString::number(l);
    }
    const std::pair<QString, QString> values[] = {
        {"ChildrenBeginWithParent", f.childrenBeginWithParent ? "1" : "0"},
        {"PrefixLevels", prefixLevels.join(' ')},
        {"BlankConvention", f.blankConvention ? "1" : "0"},
        {"UniqueWithoutDots", f.uniqueWithoutDots ? "1" : "0"},
        {"Title", f.title},
        {"FullName", f.fullName},
        {"ColumnMapping", f.columnMapping.join('\n')},
    };
    Statement fact(db, "INSERT INTO " + kFactsTable + " VALUES (?, ?)");
    for (const auto& [name, value] : values) {
        fact.bind(1, name).bind(2, value);
        fact.run();
        fact.reset();
    }
    Statement level(db, "INSERT INTO " + kLevelsTable + " VALUES (?, ?, ?, ?)");
    for (const ClassifierFacts::Level& l : f.levels) {
        level.bind(1, qint64(l.level)).bind(2, l.name).bind(3, qint64(l.count));
        level.bind(4, CodesName(l.codes));
        level.run();
        level.reset();
    }
}

QString StoredTitle(Database& db, int classifierIndex) {
    const QString title = db.hasTable(kFactsTable) ? FactValue(db, "Title") : QString();
    return title.isEmpty() ? Classifier(classifierIndex).title : title;
}

ClassifierFacts LoadFacts(Database& db, int classifierIndex, const QString& table) {
    if (!db.hasTable(kFactsTable) || !db.hasTable(kLevelsTable)) {
        return MeasureFacts(classifierIndex, db, table);
    }
    ClassifierFacts f;
    f.stored = true;
    f.childrenBeginWithParent = FactValue(db, "ChildrenBeginWithParent") == "1";
    for (const QString& l : FactValue(db, "PrefixLevels").split(' ', Qt::SkipEmptyParts)) {
        f.prefixLevels.insert(l.toInt());
    }
    f.blankConvention = FactValue(db, "BlankConvention") == "1";
    f.uniqueWithoutDots = FactValue(db, "UniqueWithoutDots") == "1";
    f.title = FactValue(db, "Title");
    f.fullName = FactValue(db, "FullName");
    f.columnMapping = FactValue(db, "ColumnMapping").split('\n', Qt::SkipEmptyParts);
    // Databases imported before the level's codes were measured have no column for them.
    const bool codesStored = db.columnNames(kLevelsTable).contains("Codes");
    Statement q(db, "SELECT Level, Name, Count, " + QString(codesStored ? "Codes" : "''") +
                        " FROM " + kLevelsTable + " ORDER BY Level");
    while (q.next()) {
        f.levels.push_back(
            {int(q.integer(0)), int(q.integer(2)), q.text(1), CodesNamed(q.text(3))});
    }
    // Facts that no longer match the table (changed after import) are measured again.
    Statement deepest(db, "SELECT max(NUM_UR) FROM " + table);
    if (!deepest.next() || deepest.integer(0) != f.maxLevel()) {
        return MeasureFacts(classifierIndex, db, table);
    }
    return f;
}
