/*
 * Checks list combination over code lists held as text such as ('a','b'), where the empty string
 * is the empty list. An Operation binds the working list and marked strings by reference and takes
 * the operand through SetCodes and SetMarkedCodes. Then Replace, Union, Intersect or Exclude
 * writes the result into the bound strings and reports whether it did. NextCode, KeepCommon and
 * RemoveCommon consume the operand from the front, so the order of calls decides what each sees.
 * The tests use a case table, a literal reference class run against Operation on random lists, and
 * CombineLists checked against the string result rebuilt as rows.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <random>
#include <string>
#include <utility>

#include "codelist.h"
#include "operation.h"
#include "stringoperation.h"
#include "workinglist.h"

namespace {

enum class Mode { Replace, Union, Intersect, Exclude };

// Combines the working list with a list file as the catalogue window does: intersect and
// exclude take the file's unmarked and marked codes alike.
bool Combine(Operation& operation, Mode mode, const QString& fileList, const QString& fileMarked) {
    if (mode == Mode::Replace || mode == Mode::Union) {
        operation.SetCodes(fileList);
        operation.SetMarkedCodes(fileMarked);
        return mode == Mode::Replace ? operation.Replace() : operation.Union();
    }
    // AllFileCodes merges the file's unmarked and marked codes into one operand and the marked
    // operand is emptied, so the filter runs once over both.
    operation.SetCodes(AllFileCodes(fileList, fileMarked));
    operation.SetMarkedCodes("");
    return mode == Mode::Intersect ? operation.Intersect() : operation.Exclude();
}

TEST(Operation, CombinesWithAListFile) {
    struct Case {
        const char* what;
        QString list, marked;
        Mode mode;
        QString fileList, fileMarked;
        bool done;
        QString listAfter, markedAfter;
    };
    // In every case Replace and Union report true. Intersect and Exclude report false, and leave
    // both strings as they were, when neither would keep a code. Matching is by whole code, so 12
    // neither keeps nor removes 123. In "exclude of b twice" the file's unmarked and marked b both
    // count, so ('b','a','b','b') loses two b's and becomes ('a','b').
    const Case cases[] = {
        {"replace takes the file's marks", "('x')", "('y')", Mode::Replace, "('a','b')", "('c')",
         true, "('a','b')", "('c')"},
        {"replace by an empty file", "('x')", "('y')", Mode::Replace, "", "", true, "", ""},
        {"union keeps duplicates", "('a','b')", "", Mode::Union, "('b','c')", "", true,
         "('a','b','b','c')", ""},
        {"union of a marked and an unmarked a", "", "('a')", Mode::Union, "('a')", "", true,
         "('a')", "('a')"},
        {"union joins the marked codes", "('a')", "('m')", Mode::Union, "('b')", "('n')", true,
         "('a','b')", "('m','n')"},
        {"union into an empty list", "", "", Mode::Union, "('a')", "('b')", true, "('a')", "('b')"},
        {"union with an empty file", "('a')", "('m')", Mode::Union, "", "", true, "('a')", "('m')"},
        {"intersect in the file's order", "('a','b','c')", "", Mode::Intersect, "('c','a','x')", "",
         true, "('c','a')", ""},
        {"intersect keeps the working list's marks", "('c')", "('a','b')", Mode::Intersect, "('a')",
         "('c')", true, "('c')", "('a')"},
        {"intersect keeps a common code once", "('a','a','b')", "", Mode::Intersect,
         "('b','a','a')", "", true, "('b','a')", ""},
        {"intersect without a common code", "('a','b')", "('c')", Mode::Intersect, "('x')", "('y')",
         false, "('a','b')", "('c')"},
        {"intersect with an empty file", "('a')", "", Mode::Intersect, "", "", false, "('a')", ""},
        {"intersect of an empty list", "", "", Mode::Intersect, "('a')", "", false, "", ""},
        {"intersect: 12 is not in 123", "('123')", "('12')", Mode::Intersect, "('12')", "", true,
         "", "('12')"},
        {"exclude of the whole list", "('a','b')", "", Mode::Exclude, "('a','b')", "", false,
         "('a','b')", ""},
        {"exclude keeps marks", "('a','b')", "('c')", Mode::Exclude, "('b')", "", true, "('a')",
         "('c')"},
        {"exclude: 12 does not remove 123", "('123','12')", "", Mode::Exclude, "('12')", "", true,
         "('123')", ""},
        {"exclude of b once after a union", "('a','b','b','c')", "", Mode::Exclude, "('b')", "",
         true, "('a','b','c')", ""},
        {"exclude of b twice", "('b','a','b','b')", "", Mode::Exclude, "('b')", "('b')", true,
         "('a','b')", ""},
        {"exclude with an empty file", "('a')", "('m')", Mode::Exclude, "", "", true, "('a')",
         "('m')"},
        {"exclude from an empty list", "", "", Mode::Exclude, "('a')", "", false, "", ""},
        {"exclude from marked codes only", "", "('a','b')", Mode::Exclude, "('a')", "", true, "",
         "('b')"},
    };
    for (const Case& c : cases) {
        // Copies the case strings, because Operation writes its result into the strings it binds
        // and the checks below read them.
        QString list = c.list;
        QString marked = c.marked;
        Operation operation(list, marked);
        EXPECT_EQ(Combine(operation, c.mode, c.fileList, c.fileMarked), c.done) << c.what;
        EXPECT_EQ(list, c.listAfter) << c.what;
        EXPECT_EQ(marked, c.markedAfter) << c.what;
    }
}

TEST(Operation, UnionThenExcludeKeepsTheDuplicate) {
    QString list = "('a','b')";
    QString marked;
    Operation operation(list, marked);
    ASSERT_TRUE(Combine(operation, Mode::Union, "('b','c')", ""));
    // Union keeps both b's, so excluding one b removes just one and ('a','b','c') remains.
    ASSERT_TRUE(Combine(operation, Mode::Exclude, "('b')", ""));
    EXPECT_EQ(list, "('a','b','c')");
    EXPECT_EQ(marked, "");
}

TEST(Operation, NextCodeTakesCodesOffTheFront) {
    QString list, marked;
    Operation operation(list, marked);
    // Codes come off the front in order. more is false on the last code, and a call after that
    // yields an empty code.
    operation.SetCodes("('a','12','123')");
    const std::pair<QString, bool> expected[] = {{"a", true}, {"12", true}, {"123", false}};
    for (const auto& [code, more] : expected) {
        const Operation::TakenCode taken = operation.NextCode();
        EXPECT_EQ(taken.code, code);
        EXPECT_EQ(taken.more, more);
    }
    EXPECT_EQ(operation.NextCode().code, "");
    // A filter reads only what is left, and uses it up.
    operation.SetCodes("('a','b')");
    operation.NextCode();
    // After a is taken only b is left, so KeepCommon returns ('b'). It also uses b up, so
    // RemoveCommon has no code to remove and returns the list unchanged.
    EXPECT_EQ(operation.KeepCommon("('a','b')"), "('b')");
    EXPECT_EQ(operation.RemoveCommon("('a','b')"), "('a','b')");
}

// The operations word for word as defined over the strings, quadratic: the reference the fast
// ones are held to.
class LiteralOperation {
  public:
    // Binds the caller's list and marked strings by reference, as Operation does, so each result
    // lands straight in them.
    LiteralOperation(QString& savedListCodes, QString& savedMarkedCodes)
        : savedListCodes_(savedListCodes), savedMarkedCodes_(savedMarkedCodes) {}

    // The operand codes as set, with parentheses. Intersect and Exclude strip the parentheses
    // before the filters read them.
    QString codes;
    // The operand's marked codes, read only by Replace and Union.
    QString markedCodes;

    bool Replace() {
        savedListCodes_ = codes;
        savedMarkedCodes_ = markedCodes;
        return true;
    }

    bool Union() {
        if (!codes.isEmpty()) {
            // Joins two quoted lists by dropping the first one's closing parenthesis and the
            // second one's opening parenthesis: ('a') and ('b') give ('a','b'). Duplicates stay.
            savedListCodes_ = savedListCodes_.isEmpty()
                                  ? codes
                                  : savedListCodes_.chopped(1) + "," + codes.sliced(1);
        }
        // Union reports true even when it adds nothing.
        if (markedCodes.isEmpty()) {
            return true;
        }
        savedMarkedCodes_ = savedMarkedCodes_.isEmpty()
                                ? markedCodes
                                : savedMarkedCodes_.chopped(1) + "," + markedCodes.sliced(1);
        return true;
    }

    bool Intersect() { return combine(&LiteralOperation::KeepCommon); }
    bool Exclude() { return combine(&LiteralOperation::RemoveCommon); }

    // codes without its parentheses, as 'a','b','c'.
    std::pair<QString, bool> NextCode() {
        const qsizetype comma = codes.indexOf(',');
        // With no comma left the rest is the last code. Its two quotes are cut, codes keeps the
        // bare code, and more is false.
        if (comma < 0) {
            codes.chop(1);
            codes.remove(0, 1);
            return {codes, false};
        }
        const qsizetype p = comma + 1;             // counting from 1
        const QString code = codes.mid(1, p - 3);  // positions 2 to p - 2
        // For 'a','b' the comma is at index 3, so p = 4. The code is mid(1, 1) = a, and removing
        // the first four characters, 'a', leaves 'b'.
        codes.remove(0, p);
        return {code, true};
    }

    // Takes every remaining code in order. A code goes to the result through AddCodeToList only
    // when RemoveCodeFromList reports it in the working copy of list. So the result follows the
    // order of the taken codes, not of list.
    QString KeepCommon(const QString& list) {
        QString work = list;
        QString result;
        bool more = true;
        while (more) {
            const auto [code, next] = NextCode();
            if (RemoveCodeFromList(work, code)) {
                AddCodeToList(result, code);
            }
            more = next;
        }
        return result;
    }

    // Calls RemoveCodeFromList once per taken code on a copy of list and returns what remains.
    QString RemoveCommon(const QString& list) {
        QString work = list;
        bool more = true;
        while (more) {
            const auto [code, next] = NextCode();
            RemoveCodeFromList(work, code);
            more = next;
        }
        return work;
    }

  private:
    // Strips the operand's parentheses once, then filters the list and the marked strings by the
    // same codes. A filter consumes codes, so they are copied before the first filter and restored
    // after it. An empty string stays empty without a filter run. If both results are empty, false
    // is returned and the bound strings are untouched.
    bool combine(QString (LiteralOperation::*filter)(const QString&)) {
        codes.chop(1);
        codes.remove(0, 1);
        QString l = savedListCodes_;
        QString m = savedMarkedCodes_;
        if (!l.isEmpty()) {
            const QString copy = codes;
            l = (this->*filter)(l);
            codes = copy;
        }
        if (!m.isEmpty()) {
            m = (this->*filter)(m);
        }
        if (l.isEmpty() && m.isEmpty()) {
            return false;
        }
        savedListCodes_ = l;
        savedMarkedCodes_ = m;
        return true;
    }

    QString& savedListCodes_;
    QString& savedMarkedCodes_;
};

// Removes the outer parentheses into the 'a','b' form the literal NextCode expects. Strings
// shorter than two characters, such as the empty list, pass through unchanged.
QString Stripped(const QString& codes) {
    return codes.size() < 2 ? codes : codes.sliced(1, codes.size() - 2);
}

// Up to five codes from a small alphabet: duplicates, overlaps, empty lists and codes that
// begin longer ones are all frequent.
QString RandomList(std::mt19937& random) {
    // 1 begins 12 and 123, and 2 begins 23, so prefix matches turn up often.
    static const char* const alphabet[] = {"1", "12", "123", "2", "23", "a"};
    // n runs from 0 to 5. n = 0 returns the empty string with no parentheses, and n = 2 could give
    // ('12','a').
    const int n = static_cast<int>(random() % 6);
    QString list;
    for (int i = 0; i < n; ++i) {
        list += (i == 0 ? "('" : ",'") + QString(alphabet[random() % 6]) + "'";
    }
    return n == 0 ? list : list + ")";
}

TEST(Operation, AgreesWithTheLiteralDefinitionsOnRandomLists) {
    // The fixed seed draws the same 3000 cases on every run, so a failure repeats.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        const QString list = RandomList(random);
        const QString marked = RandomList(random);
        const QString codes = RandomList(random);
        const QString markedCodes = RandomList(random);
        SCOPED_TRACE(QString("list %1 marked %2 codes %3 marked codes %4")
                         .arg(list, marked, codes, markedCodes)
                         .toStdString());

        for (Mode mode : {Mode::Replace, Mode::Union, Mode::Intersect, Mode::Exclude}) {
            // Fresh copies for each mode, since each operation writes into its bound strings.
            QString fastList = list, fastMarked = marked;
            QString literalList = list, literalMarked = marked;
            Operation fast(fastList, fastMarked);
            LiteralOperation literal(literalList, literalMarked);
            fast.SetCodes(codes);
            fast.SetMarkedCodes(markedCodes);
            literal.codes = codes;
            literal.markedCodes = markedCodes;
            bool fastDone = false, literalDone = false;
            switch (mode) {
                case Mode::Replace:
                    fastDone = fast.Replace();
                    literalDone = literal.Replace();
                    break;
                case Mode::Union:
                    fastDone = fast.Union();
                    literalDone = literal.Union();
                    break;
                case Mode::Intersect:
                    fastDone = fast.Intersect();
                    literalDone = literal.Intersect();
                    break;
                case Mode::Exclude:
                    fastDone = fast.Exclude();
                    literalDone = literal.Exclude();
                    break;
            }
            // ASSERT stops at the first disagreement, and the scoped trace above names its inputs.
            ASSERT_EQ(fastDone, literalDone) << static_cast<int>(mode);
            ASSERT_EQ(fastList, literalList) << static_cast<int>(mode);
            ASSERT_EQ(fastMarked, literalMarked) << static_cast<int>(mode);
        }

        // The filters after some of the codes were taken, never all (the literal form leaves
        // nothing meaningful behind its last code).
        const int count = static_cast<int>(CodesOf(codes).size());
        // taken is below count, so at least one code is left for the filter. With no codes nothing
        // is taken.
        const int taken = count == 0 ? 0 : static_cast<int>(random() % count);
        // Strings for the four objects to bind to; the filter checks compare only the returned
        // lists.
        QString scratch[4];
        // New objects for each filter, since a filter uses up the codes left.
        for (bool keep : {true, false}) {
            Operation fast(scratch[0], scratch[1]);
            LiteralOperation literal(scratch[2], scratch[3]);
            fast.SetCodes(codes);
            literal.codes = Stripped(codes);
            for (int i = 0; i < taken; ++i) {
                const Operation::TakenCode fastCode = fast.NextCode();
                const auto [literalCode, literalMore] = literal.NextCode();
                ASSERT_EQ(fastCode.code, literalCode);
                ASSERT_EQ(fastCode.more, literalMore);
            }
            ASSERT_EQ(keep ? fast.KeepCommon(list) : fast.RemoveCommon(list),
                      keep ? literal.KeepCommon(list) : literal.RemoveCommon(list));
        }
        Operation fast(scratch[0], scratch[1]);
        LiteralOperation literal(scratch[2], scratch[3]);
        fast.SetCodes(codes);
        literal.codes = Stripped(codes);
        // Takes codes until the literal form reports the last, checking the flag at each step. An
        // empty operand ends after one call, which yields an empty code and false.
        for (bool more = true; more;) {
            const Operation::TakenCode fastCode = fast.NextCode();
            const auto [literalCode, literalMore] = literal.NextCode();
            ASSERT_EQ(fastCode.code, literalCode);
            ASSERT_EQ(fastCode.more, literalMore);
            more = literalMore;
        }
    }
}

// The typed combination against the definition: the strings combined, then the list rebuilt
// from them as the classifier holds them (top level when both are empty), first row current.
TEST(Operation, TheTypedCombinationAgreesWithTheDefinitionOnRandomLists) {
    // RandomList can draw 23, but it is left out here, so the typed path must drop codes the
    // classifier lacks.
    const QSet<QString> classifier = {"1", "12", "123", "2", "a"};  // "23" is not a code
    // Keeps the classifier's codes, sorts them with CodeLess and drops repeats. Sorting puts every
    // repeat next to its twin, which std::unique needs.
    const KnownCodes known = [&](const QStringList& codes) {
        std::vector<QString> out;
        for (const QString& c : codes) {
            if (classifier.contains(c)) {
                out.push_back(c);
            }
        }
        std::sort(out.begin(), out.end(), CodeLess);
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    std::mt19937 random(20261213);
    for (int trial = 0; trial < 3000; ++trial) {
        // A working list as the program holds it: codes of the classifier, each once.
        std::vector<QString> codes;
        std::vector<char> marks;
        QString unmarked, marked;
        for (const QString& c : QStringList{"1", "12", "123", "2", "a"}) {
            // Each of the five codes is in the list with odds of one half and, if it is in, marked
            // with odds of one half. Its text goes into marked or unmarked, the strings given to
            // the reference operation.
            if (random() % 2) {
                codes.push_back(c);
                marks.push_back(char(random() % 2));
                AddCodeToList(marks.back() ? marked : unmarked, c);
            }
        }
        const QString operand = RandomList(random);
        const QString operandMarked = RandomList(random);
        SCOPED_TRACE(QString("list %1 marked %2 operand %3 marked %4")
                         .arg(unmarked, marked, operand, operandMarked)
                         .toStdString());
        for (Mode mode : {Mode::Replace, Mode::Union, Mode::Intersect, Mode::Exclude}) {
            QString l = unmarked, m = marked;
            Operation reference(l, m);
            const bool done = Combine(reference, mode, operand, operandMarked);
            const std::optional<CombinedList> typed =
                CombineLists(CombineMode(int(mode) + 1), codes, marks, CodesOf(operand),
                             CodesOf(operandMarked), known);
            // The typed result is absent exactly when the string operation reports false.
            ASSERT_EQ(typed.has_value(), done) << int(mode);
            if (!done) {
                continue;
            }
            // A completed operation that leaves both strings empty, such as Replace with an empty
            // file, must send the typed result to the top level.
            const bool topLevel = l.isEmpty() && m.isEmpty();
            ASSERT_EQ(typed->topLevel, topLevel) << int(mode);
            if (topLevel) {
                continue;
            }
            // The expected rows are the known codes of both strings, sorted and each once, marked
            // when the marked string holds them. A code in both strings becomes one marked row.
            const std::vector<QString> rebuilt = known(CodesOf(l) + CodesOf(m));
            const QStringList markedNow = CodesOf(m);
            std::vector<char> rebuiltMarks;
            for (const QString& c : rebuilt) {
                rebuiltMarks.push_back(markedNow.contains(c));
            }
            ASSERT_EQ(typed->codes, rebuilt) << int(mode);
            ASSERT_EQ(typed->marks, rebuiltMarks) << int(mode);
        }
    }
}

}  // namespace
