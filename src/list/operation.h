#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The four ways of combining the working list with another list (a list file's codes, or the
// codes a search found), numbered as the catalogue's "Режим" items.
enum class CombineMode { Replace = 1, Union, Intersect, Exclude };

// The working list after a combination: its codes in code order, each once, and their marks.
struct CombinedList {
    std::vector<QString> codes;
    std::vector<char> marks;
    // Nothing was left to list: the list shows the classifier's top level instead.
    bool topLevel = false;
};

// Of the codes given, those the classifier holds, in code order, each once.
using KnownCodes = std::function<std::vector<QString>(const QStringList&)>;

// Combines the working list (codes in code order, each once, with their marks) with an
// operand given by its unmarked and its marked codes, in any order, duplicates allowed:
// - Replace: the operand's codes the classifier holds, those of operandMarked marked;
// - Union: the list and those codes, a code marked when it was or operandMarked holds it;
// - Intersect, Exclude: the rows whose code the operand holds (or does not), marks kept.
// Intersect and Exclude refuse (nullopt) when no row would be left. known is asked only
// about the operand codes the list lacks. Runs in time linear in the sizes, after sorting
// the operand.
std::optional<CombinedList> CombineLists(CombineMode mode, const std::vector<QString>& codes,
                                         const std::vector<char>& marks, const QStringList& operand,
                                         const QStringList& operandMarked, const KnownCodes& known);
