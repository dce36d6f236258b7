/*
 * Answers questions about one installed classifier by combining its fixed descriptor, looked up by
 * index, with facts measured from or stored in its database. The stored facts take precedence, and
 * the fixed table fills in where they are empty or unknown. It also turns a typed code into the
 * comparison forms the code search tries, and a code and level into an SQL condition selecting
 * that branch. The branch condition uses a code-range test on prefix levels and a recursive walk
 * down REL_KOD elsewhere.
 */
#include "traits.h"

#include "database.h"

namespace {

// The least text greater than every text that begins with prefix (prefix not empty): the last
// character one up. UTF-8 byte order is code point order, so this bounds an index range.
QString PrefixEnd(const QString& prefix) {
    // Works on code points, so a character outside the BMP is raised as one unit; for example
    // "01.2" gives "01.3", bounding every code that begins "01.2".
    const QList<uint> points = prefix.toUcs4();
    QList<uint> end = points;
    end.back() += 1;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(end.constData()), end.size());
}

}  // namespace

ClassifierTraits::ClassifierTraits(int index, ClassifierFacts facts)
    : index_(index), facts_(std::move(facts)) {}

ClassifierTraits ClassifierTraits::load(Database& db, int index) {
    // Facts are loaded under the descriptor's table key, so the index must name an installed
    // classifier.
    return ClassifierTraits(index, LoadFacts(db, index, Classifier(index).classifierKey));
}

QString ClassifierTraits::title() const {
    return facts_.title.isEmpty() ? descriptor().title : facts_.title;
}

QString ClassifierTraits::fullName() const {
    return facts_.fullName.isEmpty() ? descriptor().fullName : facts_.fullName;
}

QString CompactCode(const QString& code) {
    QString out;
    out.reserve(code.size());
    for (QChar c : code) {
        if (c != ' ') {
            // ASCII letters only, as the index expression's upper() folds them.
            out += c.unicode() < 0x80 ? c.toUpper() : c;
        }
    }
    return out;
}

QString CodeKey(const QString& code) {
    // For example " a.1 2" becomes "A12".
    return CompactCode(code).remove('.');
}

bool CodeForm::matches(const QString& stored) const {
    if (!ignoreBlanks) {
        return stored.compare(code, Qt::CaseInsensitive) == 0;
    }
    // Walks both codes past what they ignore, without building the compact form of every code
    // of a long list.
    const auto ignored = [this](QChar c) { return c == ' ' || (ignoreDots && c == '.'); };
    // For example, stored "01.1 1" matches code "0111" when dots are ignored too.
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < stored.size() && ignored(stored[i])) {
            ++i;
        }
        while (j < code.size() && ignored(code[j])) {
            ++j;
        }
        // Ignored characters are already skipped, so trailing blanks or dots on either side never
        // make a mismatch.
        if (i == stored.size() || j == code.size()) {
            return i == stored.size() && j == code.size();
        }
        // Case folding here covers all letters, wider than CompactCode's ASCII-only capitals.
        if (stored[i].toCaseFolded() != code[j].toCaseFolded()) {
            return false;
        }
        ++i;
        ++j;
    }
}

std::vector<CodeForm> ClassifierTraits::searchForms(const QString& typed) const {
    const QString asTyped = typed.trimmed();
    std::vector<CodeForm> forms{{asTyped, false}};
    const int at = BlankPosition(index_);
    // With the blank at position 3, "01234" becomes "01 234", and a shorter "0" becomes "0 ".
    if (facts_.blankConvention && at > 0 && !asTyped.contains(' ')) {
        const QString blanked = asTyped.size() < at - 1
                                    ? asTyped + ' '
                                    : asTyped.left(at - 1) + ' ' + asTyped.mid(at - 1);
        forms.push_back({blanked, false});
    }
    forms.push_back({CompactCode(asTyped), true});
    if (facts_.uniqueWithoutDots) {
        forms.push_back({CodeKey(asTyped), true, true});
    }
    return forms;
}

bool ClassifierTraits::refusesDescent(int level) const {
    const int first = FirstDescendLevel(index_);
    // Without measured level codes, only the level number compared with the descent threshold
    // decides.
    if (first <= 1 || !facts_.levelCodesKnown()) {
        return level < first;
    }
    return facts_.levelCodes(level) == ClassifierFacts::Codes::Letters;
}

QStringList WordIndexFields(int classifierIndex) {
    QStringList fields;
    for (const SearchRegion& region : ContextSearchRegions(classifierIndex)) {
        // The first occurrence of a field keeps its place in the list.
        if (region.offered() && !fields.contains(region.field)) {
            fields << region.field;
        }
    }
    return fields;
}

QString WordIndexColumn(const QString& field) {
    return field == QLatin1String("INTERPRET") ? QStringLiteral("folded") : field;
}

QString BranchWalk(const QString& table) {
    // UNION drops rows already reached, so a cycle in REL_KOD ends the recursion.
    return "K_O_D IN (WITH RECURSIVE branch(code) AS (SELECT ? UNION SELECT K_O_D FROM " + table +
           " JOIN branch ON REL_KOD = code) SELECT code FROM branch)";
}

BoundCondition ClassifierTraits::branch(const QString& code, int level) const {
    if (facts_.prefixLevels.count(level) > 0) {
        const QString prefix = BranchPrefix(index_, code, level);
        // An empty prefix has no upper bound, so only the lower bound is applied.
        if (prefix.isEmpty()) {
            return {"K_O_D >= ?", {prefix}};
        }
        return {"K_O_D >= ? and K_O_D < ?", {prefix, PrefixEnd(prefix)}};
    }
    return {BranchWalk(classifierKey()), {code}};
}

ReportProfile ClassifierTraits::reportProfile() const {
    ReportProfile p = ReportProfileOf(index_);
    // Level names come from the data rather than the profile, so every present level is offered.
    p.levelItems = levelNames();
    return p;
}
