/*
 * Checks how classifier codes are split into branches, searched and described. The checks cover
 * branch prefixes, search forms of typed codes, facts measured from code nodes, facts stored at
 * import and measured again for older databases, and, on real files, that the subtree query
 * returns exactly the REL_KOD closure. Small node sets come from "code,parent,level" strings
 * turned into CodeNode values by Nodes. Closure walks a parent-to-children multihash, and the
 * real-file test compares its result with each query's rows. The real-file test is skipped when no
 * shared data file is found.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

#include "database.h"
#include "descend.h"
#include "fixture.h"
#include "installation.h"
#include "traits.h"

namespace {

// Splits each "code,parent,level" string on commas into a CodeNode. An empty middle field gives an
// empty parent, which marks a root. Every line must hold at least three fields, and a code cannot
// itself contain a comma.
std::vector<CodeNode> Nodes(const QStringList& lines) {
    std::vector<CodeNode> nodes;
    for (const QString& line : lines) {
        const QStringList f = line.split(',');
        // Brace order is code, parent, then level, with the level parsed as an integer.
        nodes.push_back({f[0], f[1], f[2].toInt()});
    }
    return nodes;
}

// The code and every code below it, following REL_KOD.
QSet<QString> Closure(const QString& code, const QMultiHash<QString, QString>& children) {
    // The result always holds the starting code, so a leaf yields a one-element set.
    QSet<QString> out{code};
    QStringList todo{code};
    // The walk is depth-first because takeLast pops the newest code. The set keeps one copy of a
    // code reached twice.
    while (!todo.isEmpty()) {
        // values() returns every child inserted under this parent key, in no promised order.
        for (const QString& child : children.values(todo.takeLast())) {
            out.insert(child);
            todo << child;
        }
    }
    return out;
}

// Expected facts for one shared data file, compared with what the import measures.
struct RealFile {
    const char* file;
    const char* key;
    // One count per level, with index 0 for level 1. The vector's length is also the expected
    // number of levels.
    std::vector<int> levelCounts;
    QStringList levelNames;
    bool childrenBeginWithParent;
    QString misfits;  // the levels whose table name cannot fit their codes, as "level:name"
};

// The key is handed both to ImportClassifier and to ExactClassifierIndex. Every entry expects
// childrenBeginWithParent false.
const RealFile kRealFiles[] = {
    {"okp.csv",
     "OKP",
     {109, 811, 3898, 13199, 35439},
     {"Класс", "Подкласс", "Группа", "Подгруппа/вид", "Уровень 5"},
     false,
     ""},
    {"okved2001.csv",
     "OKVED",
     {17, 31, 62, 226, 536, 796, 380},
     {"Раздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид", "Уровень 7"},
     false,
     "2:Класс"},
    {"okpd2.csv",
     "OKPD",
     {21, 88, 271, 619, 1463, 3213, 7719, 6024, 910},
     {"Раздел", "Подраздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид", "Категория",
      "Подкатегория"},
     false,
     "2:Подраздел"},
    {"tnved.csv",
     "TNVD",
     {22, 96, 957, 12715},
     {"Раздел", "Группа", "Позиция", "Субпозиция"},
     false,
     ""},
};

}  // namespace

// Each case gives the prefix that selects a code's branch on a level. For OKDP "0112345", level 3
// keeps "01123", level 4 keeps "011234", and level 5 keeps the whole code.
TEST(BranchPrefix, ByClassifierAndLevel) {
    struct Case {
        int classifier;
        int level;
        QString code;
        QString prefix;
    };
    const Case cases[] = {
        {OKDP, 1, "011000000", "01"},
        {OKDP, 1, "0110000001", "011"},
        {OKDP, 1, "A", "A"},
        {OKDP, 3, "0112345", "01123"},
        {OKDP, 4, "0112345", "011234"},
        {OKDP, 5, "0112345", "0112345"},
        {OKP, 1, "01 0000", "01 "},
        {OKP, 3, "01 1100", "01 11"},
        {OKOF, 1, "123456789", "1"},
        {OKOF, 2, "123456789", "123"},
        {OKOF, 3, "123456789", "1234567"},
        {OKOF, 3, "12345678901", "12345671"},
        {OKOF, 4, "123456789", "123456789"},
        {OKVED, 2, "01.1", "01.1"},
        {ENAO, 1, "1", "1"},
    };
    // The streamed classifier, level and code name the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(BranchPrefix(c.classifier, c.code, c.level), c.prefix)
            << c.classifier << " " << c.level << " " << c.code.toStdString();
    }
}

// The typed code is turned into the list of forms to search for, compared only by their code
// strings.
TEST(ClassifierTraits, SearchFormsOfATypedCode) {
    struct Case {
        int classifier;
        bool blankConvention;
        QString typed;
        QStringList forms;  // the compact form last
    };
    const Case cases[] = {
        {OKP, true, "1234567", {"1234567", "12 34567", "1234567"}},
        {OKP, true, " 12 34567 ", {"12 34567", "1234567"}},
        {OKP, true, "1", {"1", "1 ", "1"}},
        {OKOF, true, "110000000", {"110000000", "11 0000000", "110000000"}},
        {OKVED, true, "A01.1", {"A01.1", "A 01.1", "A01.1"}},
        // Real OKVED codes hold no blank: "01.11" is not made "0 1.11".
        {OKVED, false, "01.11", {"01.11", "01.11"}},
        {OKVED, false, "a 01", {"a 01", "A01"}},
        {TNVD, false, "0101 21 000 0", {"0101 21 000 0", "0101210000"}},
    };
    for (const Case& c : cases) {
        // Facts are default-built except blankConvention, so only that fact steers the forms here.
        // For OKP, "1234567" gives the typed form, a form with a blank after two characters, and
        // the compact form.
        ClassifierFacts f;
        f.blankConvention = c.blankConvention;
        QStringList forms;
        for (const CodeForm& form : ClassifierTraits(c.classifier, f).searchForms(c.typed)) {
            forms << form.code;
        }
        EXPECT_EQ(forms, c.forms) << c.typed.toStdString();
    }
}

// Which levels find their branch by the code prefix; the walk down REL_KOD serves the others.
TEST(ClassifierFacts, PrefixLevelsAreProvedOnTheData) {
    struct Case {
        int classifier;
        QStringList nodes;  // code,parent,level
        std::set<int> prefixLevels;
        bool childrenBeginWithParent;
    };
    const Case cases[] = {
        // "0200000" begins like "02 ..." only without the blank; OKP's prefix of "02 1000"
        // ("02 1") is its branch, but that of the childless "02 2200" takes its siblings.
        {OKP,
         {"02 0000,,1", "02 1000,02 0000,2", "02 1100,02 1000,3", "02 2200,02 0000,2",
          "02 2210,02 0000,2", "0200000,,1"},
         {1, 3},
         false},
        // "10" begins like "1" but is not below it.
        {ENAO, {"1,,1", "11,1,2", "10,,1", "100,10,2"}, {2}, true},
        {OKVED, {"A,,1", "01,A,2", "01.1,01,3", "02,A,2"}, {2, 3}, false},
        {OKPD, {"01,,1", "01.1,01,2", "01.11,01.1,3"}, {1, 2, 3}, true},
    };
    // The facts come from the nodes alone, with no stored table.
    for (const Case& c : cases) {
        const ClassifierFacts f = MeasureFacts(c.classifier, Nodes(c.nodes));
        EXPECT_EQ(f.prefixLevels, c.prefixLevels) << c.nodes.join(' ').toStdString();
        EXPECT_EQ(f.childrenBeginWithParent, c.childrenBeginWithParent)
            << c.nodes.join(' ').toStdString();
    }
}

TEST(ClassifierFacts, LevelNamesFromTheTableTheUserOrTheLevel) {
    // Given names are passed as the third argument; an empty list leaves every name to the table.
    const auto names = [](int classifier, const QStringList& nodes, const QStringList& given) {
        return MeasureFacts(classifier, Nodes(nodes), given).levelNames();
    };
    const QStringList okp{"01 0000,,1", "01 1000,01 0000,2", "01 1100,01 1000,3",
                          "01 1110,01 1100,4", "01 1111,01 1110,5"};
    // With nothing given, each level takes the fixed table's name for OKP, level 5 included.
    EXPECT_EQ(names(OKP, okp, {}),
              QStringList({"Класс", "Подкласс", "Группа", "Подгруппа/вид", "Уровень 5"}));
    // An empty given entry keeps the table's name, while a non-empty one replaces it.
    EXPECT_EQ(names(OKP, okp, {"", "", "", "Подгруппа", "Вид"}),
              QStringList({"Класс", "Подкласс", "Группа", "Подгруппа", "Вид"}));
    // Sections in Roman numerals on level 1 are sections.
    EXPECT_EQ(names(TNVD, {"VIII,,1", "41,VIII,2"}, {}), QStringList({"Раздел", "Группа"}));
    EXPECT_EQ(names(TNVD, {"41,,1"}, {}), QStringList({"Группа"}));
    // A skipped level keeps its row with no codes.
    const ClassifierFacts f = MeasureFacts(OKVED, Nodes({"A,,1", "A.1.1,A,3"}));
    ASSERT_EQ(f.levels.size(), 3u);
    EXPECT_EQ(f.levels[1].count, 0);
    EXPECT_EQ(f.levels[2].name, "Подкласс");
}

// What each level's codes are made of, and the names of the fixed table that cannot fit them:
// a section's name on digit codes, another name on letter codes.
TEST(ClassifierFacts, LevelCodesAndTableNamesThatCannotFitThem) {
    using C = ClassifierFacts::Codes;
    // An empty codes vector means the code kinds are not checked for that case.
    struct Case {
        int classifier;
        QStringList nodes;
        QStringList given;
        std::vector<C> codes;
        QString misfits;  // the levels whose name cannot fit, as "level:name"
    };
    const Case cases[] = {
        // Classes on level 1, as the classifier is published without its sections.
        {OKPD,
         {"01,,1", "01.1,01,2", "01.11,01.1,3"},
         {},
         {C::Digits, C::Digits, C::Digits},
         "1:Раздел 2:Подраздел"},
        {OKPD, {"01,,1", "01.1,01,2", "01.11,01.1,3"}, {"Класс", "Подкласс"}, {}, ""},
        {OKPD,
         {"A,,1", "01,A,2", "01.1,01,3"},
         {},
         {C::Letters, C::Digits, C::Digits},
         "2:Подраздел"},
        // Subsections under a table that has none.
        {OKVED, {"A,,1", "CA,A,2", "01,CA,3"}, {}, {C::Letters, C::Letters, C::Digits}, "2:Класс"},
        // Codes that begin with their section's letter fit any name.
        {OKVED, {"A,,1", "A 01,A,2", "A 01.1,A 01,3"}, {}, {C::Letters, C::Mixed, C::Mixed}, ""},
        // Sections numbered in Roman numerals are sections; ОКДП's sections are digits.
        {TNVD, {"XXII,,1", "97,XXII,2"}, {}, {C::Letters, C::Digits}, ""},
        {OKDP, {"0,,1", "0 1,0,2"}, {}, {C::Digits, C::Digits}, ""},
        // A skipped level has no codes.
        {OKVED, {"A,,1", "01,A,3"}, {}, {C::Letters, C::Unknown, C::Digits}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes.join(' ').toStdString());
        // Here the given names are those of the second OKPD case. With them no level is a misfit.
        const ClassifierFacts f = MeasureFacts(c.classifier, Nodes(c.nodes), c.given);
        QStringList misfits;
        for (const ClassifierFacts::Level& l : f.levels) {
            if (!c.codes.empty()) {
                // Levels are numbered from 1, so a level's expected kind sits at index level - 1.
                EXPECT_EQ(l.codes, c.codes[size_t(l.level - 1)]) << l.level;
            }
            if (l.nameMisfit) {
                // The entries are joined with blanks, in the same "level:name" form as the case's
                // misfits string.
                misfits << QString("%1:%2").arg(l.level).arg(l.name);
            }
        }
        EXPECT_EQ(misfits.join(' '), c.misfits);
        // Freshly measured facts always know their level code kinds, unlike facts loaded from
        // older databases.
        EXPECT_TRUE(f.levelCodesKnown());
    }
}

// The fact holds only when no two codes coincide once dots and blanks are dropped and letters are
// taken as capitals. For example, "01.11" and "011.1" both become "0111".
TEST(ClassifierFacts, CodesThatStayApartWithoutTheirDots) {
    struct Case {
        QStringList nodes;
        bool unique;
    };
    const Case cases[] = {
        {{"01,,1", "01.1,01,2", "01.11,01.1,3", "01.11.1,01.11,4"}, true},
        {{"01,,1", "01.11,01,2", "011.1,01,2"}, false},
        {{"01 1000,,1", "011000,,1"}, false},  // blanks are left out too
        {{"a.1,,1", "A1,,1"}, false},          // and Latin capitals are the same letters
        {{"I,,1", "01,I,2", "0101,01,3"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeasureFacts(OKVED, Nodes(c.nodes)).uniqueWithoutDots, c.unique)
            << c.nodes.join(' ').toStdString();
    }
}

// A database imported before the facts were stored gets the same facts at start-up.
TEST(ClassifierFacts, StoredAtImportAndMeasuredForOlderDatabases) {
    // The fixture supplies a home directory and writes the CSV file the import reads.
    Fixture fx;
    ImportOptions options;
    options.title = "ОКП-2";
    options.fullName = "КЛАССИФИКАТОР ПРОДУКЦИИ, редакция 2";
    // The empty first entry keeps the table's "Класс", while the second replaces "Подкласс".
    options.levelNames = QStringList{"", "Подкласс продукции"};
    // The PRIMECH column has no fixed place, so the import maps it to NB1 and records the mapping
    // in columnMapping.
    const ImportResult r = ImportClassifier(
        fx.home(), "OKP",
        fx.writeFile("okp.csv",
                     "K_O_D,INTERPRET,REL_KOD,NUM_UR,PRIMECH\r\n01 0000,Класс,,1,x\r\n"
                     "01 1000,Подкласс,01 0000,2,\r\n01 1100,Группа,01 1000,3,\r\n"),
        {}, options);
    // Opened read-write because the later steps alter and drop tables in this database.
    Database db(r.databasePath, Database::Mode::ReadWrite);
    const ClassifierTraits stored = ClassifierTraits::load(db, OKP);
    EXPECT_TRUE(stored.facts().stored);
    EXPECT_EQ(stored.title(), "ОКП-2");
    EXPECT_EQ(stored.fullName(), "КЛАССИФИКАТОР ПРОДУКЦИИ, редакция 2");
    EXPECT_EQ(stored.levelNames(), QStringList({"Класс", "Подкласс продукции", "Группа"}));
    EXPECT_EQ(stored.facts().columnMapping, QStringList({"PRIMECH -> NB1"}));
    // The codes hold a blank after two characters, so the blank convention is recorded as true.
    EXPECT_TRUE(stored.facts().blankConvention);
    EXPECT_TRUE(stored.facts().uniqueWithoutDots);
    EXPECT_EQ(stored.facts().levelCodes(2), ClassifierFacts::Codes::Digits);
    EXPECT_TRUE(stored.facts().levelCodesKnown());
    // Stored before these facts were: they are unknown, and the rules that ask them keep to
    // what they did then.
    db.exec("ALTER TABLE ClassifierLevels DROP COLUMN Codes");
    db.exec("DELETE FROM ClassifierFacts WHERE Name = 'UniqueWithoutDots'");
    const ClassifierTraits older = ClassifierTraits::load(db, OKP);
    EXPECT_TRUE(older.facts().stored);
    EXPECT_FALSE(older.facts().levelCodesKnown());
    EXPECT_FALSE(older.facts().uniqueWithoutDots);
    EXPECT_EQ(older.levelNames(), stored.levelNames());
    // Without the facts table, load measures from the data. The title falls back to "ОКП" and the
    // user's level name is lost. The prefix levels still come out the same as the stored ones.
    db.exec("DROP TABLE ClassifierFacts");
    const ClassifierTraits measured = ClassifierTraits::load(db, OKP);
    EXPECT_FALSE(measured.facts().stored);
    EXPECT_EQ(measured.title(), "ОКП");
    EXPECT_EQ(measured.levelNames(), QStringList({"Класс", "Подкласс", "Группа"}));
    EXPECT_EQ(measured.facts().prefixLevels, stored.facts().prefixLevels);
    EXPECT_EQ(measured.maxLevel(), 3);
}

// On the real files: the facts, and for sampled codes of every level a branch that is exactly
// the REL_KOD closure.
TEST(ClassifierFacts, RealFilesAndTheirBranches) {
    // Counts the files found, so the test can be skipped when none was present.
    int seen = 0;
    for (const RealFile& real : kRealFiles) {
        // An empty path means the file is absent, and the file is passed over.
        const QString path = Fixture::sharedData(real.file);
        if (path.isEmpty()) {
            continue;
        }
        ++seen;
        SCOPED_TRACE(real.file);
        Fixture fx;
        const int index = ExactClassifierIndex(real.key);
        const ImportResult r = ImportClassifier(fx.home(), real.key, path);
        Database db(r.databasePath, Database::Mode::ReadOnly);
        const ClassifierTraits traits = ClassifierTraits::load(db, index);
        std::vector<int> counts;
        // Level counts come from the facts loaded from the database. The misfits below are read
        // from the import result instead.
        for (const ClassifierFacts::Level& l : traits.facts().levels) {
            counts.push_back(l.count);
        }
        EXPECT_EQ(counts, real.levelCounts);
        EXPECT_EQ(traits.levelNames(), real.levelNames);
        EXPECT_EQ(traits.facts().childrenBeginWithParent, real.childrenBeginWithParent);
        QStringList misfits;
        for (const ClassifierFacts::Level& l : r.facts.levels) {
            if (l.nameMisfit) {
                misfits << QString("%1:%2").arg(l.level).arg(l.name);
            }
        }
        EXPECT_EQ(misfits.join(' '), real.misfits);
        EXPECT_TRUE(traits.facts().uniqueWithoutDots);

        // Children are keyed by REL_KOD, so roots gather under an empty parent. byLevel groups
        // codes by NUM_UR for sampling.
        QMultiHash<QString, QString> children;
        QHash<int, QStringList> byLevel;
        Statement all(db, "SELECT K_O_D, REL_KOD, NUM_UR FROM " + traits.classifierKey());
        while (all.next()) {
            children.insert(all.text(1), all.text(0));
            byLevel[int(all.integer(2))] << all.text(0);
        }
        // A fixed seed makes the sampled codes repeat from run to run. Up to 25 codes are drawn
        // per level, and a code may be drawn twice.
        QRandomGenerator random(11);
        for (int level = 1; level <= traits.maxLevel(); ++level) {
            const QStringList& codes = byLevel[level];
            for (int i = 0; i < 25 && !codes.isEmpty(); ++i) {
                const QString code = codes[int(random.bounded(codes.size()))];
                // SubtreeQuery returns the SQL and its values. The statement's binding is 1-based,
                // hence v + 1.
                const SubtreeStatement q = SubtreeQuery(traits, code, level);
                Statement st(db, q.sql);
                for (int v = 0; v < q.values.size(); ++v) {
                    st.bind(v + 1, q.values[v]);
                }
                QSet<QString> branch;
                while (st.next()) {
                    branch.insert(st.text(0));
                }
                // ASSERT ends the test at the first branch that differs from the closure.
                ASSERT_EQ(branch, Closure(code, children)) << code.toStdString() << " " << level;
            }
        }
    }
    if (seen == 0) {
        GTEST_SKIP() << "shared classifier data not present";
    }
}

// A form marked false compares blanks as they stand, with letter case ignored, so "01 1000" misses
// "011000". A form marked true drops blanks on both sides. The whole code must match, not a
// prefix: "0110" misses "011" and the reverse.
TEST(ClassifierTraits, AFormMatchesStoredCodes) {
    struct Case {
        CodeForm form;
        QString stored;
        bool matches;
    };
    const Case cases[] = {
        {{"01 1000", false}, "01 1000", true},
        {{"a 01", false}, "A 01", true},
        {{"01 1000", false}, "011000", false},
        {{"011000", true}, "01 1000", true},
        {{"14000", true}, "14 000 ", true},
        {{"A01", true}, " a 0 1", true},
        {{"0110", true}, "011", false},
        {{"011", true}, "0110", false},
        {{"", true}, "  ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.form.matches(c.stored), c.matches)
            << c.form.code.toStdString() << " / " << c.stored.toStdString();
    }
}
