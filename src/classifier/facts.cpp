#include "facts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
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

bool UniqueWithoutDots(const std::vector<CodeNode>& codes) {
    QSet<QString> keys;
    keys.reserve(qsizetype(codes.size()));
    for (const CodeNode& c : codes) {
        keys.insert(CodeKey(c.code));
    }
    return size_t(keys.size()) == codes.size();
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

bool HoldsBlankConvention(int classifierIndex, const std::vector<CodeNode>& codes) {
    const int at = BlankPosition(classifierIndex);
    if (at == 0) {
        return false;
    }
    // Most codes, not all: real files carry a few codes typed without it.
    qsizetype with = 0;
    qsizetype without = 0;
    for (const CodeNode& c : codes) {
        if (c.code.size() >= at) {
            (c.code[at - 1] == ' ' ? with : without) += 1;
        }
    }
    return with > without;
}

// The levels on which, for every code, the codes that begin with the classifier's prefix of it
// are exactly the code and the codes below it.
// parent holds the index of each code's parent, -1 for none.
std::set<int> ProvePrefixLevels(int classifierIndex, const std::vector<CodeNode>& codes,
                                const std::vector<qsizetype>& parent) {
    const size_t n = codes.size();
    std::vector<QString> prefix(n);
    for (size_t i = 0; i < n; ++i) {
        prefix[i] = BranchPrefix(classifierIndex, codes[i].code, codes[i].level);
    }
    std::set<int> failing;
    std::vector<qsizetype> branchSize(n, 1);
    std::vector<size_t> deepestFirst(n);
    for (size_t i = 0; i < n; ++i) {
        deepestFirst[i] = i;
    }
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [&codes](size_t a, size_t b) { return codes[a].level > codes[b].level; });
    for (size_t i : deepestFirst) {
        if (parent[i] >= 0) {
            branchSize[size_t(parent[i])] += branchSize[i];
        }
        // Every code below an ancestor must begin with the ancestor's prefix.
        for (qsizetype a = parent[i], steps = 0; a >= 0 && steps < 9;
             a = parent[size_t(a)], ++steps) {
            if (!codes[i].code.startsWith(prefix[size_t(a)])) {
                failing.insert(codes[size_t(a)].level);
            }
        }
    }
    std::vector<QString> sorted;
    sorted.reserve(n);
    for (const CodeNode& c : codes) {
        sorted.push_back(c.code);
    }
    std::sort(sorted.begin(), sorted.end());
    std::set<int> levels;
    for (size_t i = 0; i < n; ++i) {
        const QString& p = prefix[i];
        const auto from = std::lower_bound(sorted.begin(), sorted.end(), p);
        const auto to = std::partition_point(
            from, sorted.end(), [&p](const QString& code) { return code.startsWith(p); });
        if (!codes[i].code.startsWith(p) || to - from != branchSize[i]) {
            failing.insert(codes[i].level);
        }
        levels.insert(codes[i].level);
    }
    for (int level : failing) {
        levels.erase(level);
    }
    return levels;
}

QString FactValue(Database& db, const QString& name) {
    Statement q(db, "SELECT Value FROM " + kFactsTable + " WHERE Name = ?");
    q.bind(1, name);
    return q.next() ? q.text(0) : QString();
}

std::vector<CodeNode> ReadNodes(Database& db, const QString& table) {
    std::vector<CodeNode> nodes;
    Statement q(db, "SELECT K_O_D, REL_KOD, NUM_UR FROM " + table);
    while (q.next()) {
        nodes.push_back({q.text(0), q.text(1), int(q.integer(2))});
    }
    return nodes;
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

ClassifierFacts MeasureFacts(int classifierIndex, const std::vector<CodeNode>& codes,
                             const QStringList& givenNames) {
    ClassifierFacts f;
    std::vector<int> counts(10, 0);
    std::vector<Codes> kinds(10, Codes::Unknown);
    bool romanTop = false;
    bool nonRomanTop = false;
    qsizetype withParent = 0;
    qsizetype beginning = 0;
    QHash<QString, qsizetype> at;
    at.reserve(qsizetype(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        at.insert(codes[i].code, qsizetype(i));
    }
    std::vector<qsizetype> parent(codes.size(), -1);
    for (size_t i = 0; i < codes.size(); ++i) {
        const CodeNode& c = codes[i];
        parent[i] = at.value(c.parent, -1);
        if (c.level >= 1 && c.level <= 9) {
            ++counts[size_t(c.level)];
            kinds[size_t(c.level)] = Combined(kinds[size_t(c.level)], CodesOf(c.code));
        }
        if (c.level == 1) {
            (IsRomanNumeral(c.code) ? romanTop : nonRomanTop) = true;
        }
        if (parent[i] >= 0) {
            ++withParent;
            beginning += c.code.startsWith(c.parent) ? 1 : 0;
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
    f.childrenBeginWithParent = withParent > 0 && beginning == withParent;
    f.prefixLevels = ProvePrefixLevels(classifierIndex, codes, parent);
    f.blankConvention = HoldsBlankConvention(classifierIndex, codes);
    f.uniqueWithoutDots = UniqueWithoutDots(codes);
    return f;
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
        return MeasureFacts(classifierIndex, ReadNodes(db, table));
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
        return MeasureFacts(classifierIndex, ReadNodes(db, table));
    }
    return f;
}
