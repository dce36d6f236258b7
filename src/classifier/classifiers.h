#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// What differs from one classifier to another, compiled in and fixed.

struct DetailRow {
    QString label;
    int column = 0;        // 1-based column of the classifier table; 0 for a look-up row
    bool trimmed = false;  // leading and trailing blanks and control characters removed
};

struct ClassifierDescriptor {
    QString classifierKey;
    QString title;
    QString fullName;
    QStringList levelNames;
    std::vector<DetailRow> detailRows;
    QStringList detailColumns;  // names of columns 5 onward in the classifier table

    // Sizes applied once at start-up.
    int listPanelWidth;
    int hierarchyCol0;
    int hierarchyCol1;
    int descriptionRows;
    int descriptionCol0;
};

constexpr int kClassifierCount = 14;

enum ClassifierId {
    OKDP_VD = 0,
    OKDP = 1,
    OKP = 2,
    OKONX = 3,
    OKVED = 4,
    OKOF = 5,
    OKZ = 6,
    OK_P = 7,
    OK_D = 8,
    TNVD = 9,
    ENAO = 10,
    TNVDR = 11,
    MORVEL = 12,
    OKPD = 13,
};

const ClassifierDescriptor& Classifier(int index);

// Index of the descriptor whose table key equals key exactly; 0 when none does.
int FindClassifierIndex(const QString& key);
// -1 when no descriptor has exactly this key (for callers that must not fall back).
int ExactClassifierIndex(const QString& key);

// Traits other parts of the program branch on.
QString DescriptionMenuCaption(int index);
bool DescriptionPanelOffered(int index);
bool DescriptionShowsOneRow(int index);  // the menu item switches between two rows
bool HierarchyTreeOffered(int index);
int ExtraUnitLevel(int index);  // level whose codes have an additional unit; 0 for none
// The blank of the code format goes before this character (counting from 1); 0 for none.
int BlankPosition(int index);
// The leading part of a code that the codes below it share when the data keeps the
// classifier's code format; whether it does is measured (facts.h).
QString BranchPrefix(int index, const QString& code, int level);
// Descend-all starts from this level: the levels above are the classifier's sections and
// subsections.
int FirstDescendLevel(int index);
// How many levels from the top the fixed table gives to codes made of letters (sections,
// subsections); the names of those levels fit no other codes.
int LetterCodedLevels(int index);

// The fields a context search can look in: the names, then four items whose captions and
// fields depend on the classifier.
enum SearchRegionItem {
    GroupRegion = 0,  // "Наименования группировок": INTERPRET, always offered
    DescriptionRegion,
    ExclRegion,
    InclRegion,
    PostRegion,
};
constexpr int kSearchRegionCount = 5;

struct SearchRegion {
    QString caption;  // empty when the classifier does not offer the item
    QString field;    // a column of the classifier table
    bool offered() const { return !field.isEmpty(); }
};
using SearchRegions = std::array<SearchRegion, kSearchRegionCount>;

SearchRegions ContextSearchRegions(int classifierIndex);

// The look-ups of a classifier whose description rows come from other tables: the first row's
// table (the classifier's table key followed by firstSuffix), keyed in its column keyColumn by
// keyLength characters after the second blank of the code; the second row's table "_OKZ" is keyed
// by the whole code.
struct DescriptionLookUp {
    QString firstSuffix;
    QString keyColumn;
    int keyLength = 0;
};
std::optional<DescriptionLookUp> DescriptionLookUpOf(int index);

// Auxiliary tables the importer accepts besides the classifier tables.
struct AuxiliaryTable {
    QString name;
    QStringList columns;
};
const std::vector<AuxiliaryTable>& AuxiliaryTables();
