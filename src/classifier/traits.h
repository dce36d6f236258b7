#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "classifiers.h"
#include "facts.h"
#include "reportprofile.h"

class Database;

// A form in which a typed code is looked for.
struct CodeForm {
    QString code;
    bool ignoreBlanks = false;  // compare the compact forms of both codes (CompactCode)
    bool ignoreDots = false;    // with ignoreBlanks: compare their keys (CodeKey)

    // Whether a stored code is this form's code, letter case ignored.
    bool matches(const QString& stored) const;
};

// A condition on the rows of the classifier table with the values bound to it in order.
struct BoundCondition {
    QString sql;
    QStringList values;
};

// Every rule of the installed classifier in one place: the fixed table's rules checked against
// the facts of the data the program holds. Where a rule does not fit the data, the hierarchy
// itself (REL_KOD) decides.
class ClassifierTraits {
  public:
    ClassifierTraits(int index, ClassifierFacts facts);
    // The traits of the classifier whose table is in db (facts stored or measured).
    static ClassifierTraits load(Database& db, int index);

    int index() const { return index_; }
    const ClassifierDescriptor& descriptor() const { return Classifier(index_); }
    QString classifierKey() const { return descriptor().classifierKey; }
    const ClassifierFacts& facts() const { return facts_; }
    // The edition's titles when stored at import, else the fixed table's.
    QString title() const;
    QString fullName() const;

    int maxLevel() const { return facts_.maxLevel(); }
    QStringList levelNames() const { return facts_.levelNames(); }  // levels 1 to maxLevel

    // The forms of a typed code, tried in order: as typed (surrounding blanks ignored), with
    // the blank of the classifier's code format when its codes hold it, ignoring blanks, and
    // ignoring blanks and dots when no two codes are the same without them.
    std::vector<CodeForm> searchForms(const QString& typed) const;
    // The condition that holds for the code of that level and every code below it.
    BoundCondition branch(const QString& code, int level) const;
    // Whether descend-all refuses codes of the level: the classifier's sections and
    // subsections, found as the levels of letter codes (by level number in a database imported
    // before the codes were measured).
    bool refusesDescent(int level) const;
    // The report offers every level of the data, the levels of a classifier without a report
    // profile too.
    ReportProfile reportProfile() const;

  private:
    int index_;
    ClassifierFacts facts_;
};

// The condition of the rows of the branch of the code bound to it, walked down REL_KOD.
QString BranchWalk(const QString& table);
// The form of a code that ignores blanks and the case of Latin letters, as the compact code
// index of the table (kCompactCodeColumn) holds it.
QString CompactCode(const QString& code);
inline const QString kCompactCodeColumn = QStringLiteral("upper(replace(K_O_D, ' ', ''))");
// A code as the find panel compares codes by prefix and the code search compares a code typed
// without its dots: without blanks and dots, in capitals; the import indexes it.
inline const QString kCodeKeyColumn =
    QStringLiteral("upper(replace(replace(K_O_D, ' ', ''), '.', ''))");
// A code as kCodeKeyColumn holds it.
QString CodeKey(const QString& code);

// The word index of a classifier table: an FTS5 trigram table over the names and the detail
// fields of the context search, folded as like() folds them (casefold), one row per table row
// under the same rowid. It only narrows a search to candidates; like() still decides each row.
// Databases imported before it have none, or one of the names alone.
inline QString NameIndexTable(const QString& key) {
    return key + QStringLiteral("_NAMES");
}
// Codes of other classifiers that a classifier's codes name, stored at import from the file's
// link columns: K_O_D, Target (the other classifier's key), TargetCode; in the file's order.
inline QString LinksTable(const QString& key) {
    return key + QStringLiteral("_LINKS");
}
// The fields of a classifier's table its word index covers: the names, then the detail fields
// the context search offers.
QStringList WordIndexFields(int classifierIndex);
// The index's column for a field: the field's own name, "folded" for the names.
QString WordIndexColumn(const QString& field);
constexpr int kNameIndexShortest = 3;
