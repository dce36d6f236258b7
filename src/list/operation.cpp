#include "operation.h"

#include <algorithm>
#include <iterator>

#include "workinglist.h"

namespace {

std::vector<QString> sortedUnique(const QStringList& a, const QStringList& b = {}) {
    std::vector<QString> codes;
    codes.reserve(size_t(a.size() + b.size()));
    codes.insert(codes.end(), a.begin(), a.end());
    codes.insert(codes.end(), b.begin(), b.end());
    std::sort(codes.begin(), codes.end(), CodeLess);
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// True when sorted holds code; the codes asked must come in code order, as must sorted.
class OrderedLookup {
  public:
    explicit OrderedLookup(const std::vector<QString>& sorted) : sorted_(sorted) {}
    bool contains(const QString& code) {
        while (next_ < sorted_.size() && CodeLess(sorted_[next_], code)) {
            ++next_;
        }
        return next_ < sorted_.size() && sorted_[next_] == code;
    }

  private:
    const std::vector<QString>& sorted_;
    size_t next_ = 0;
};

CombinedList addCodes(CombineMode mode, const std::vector<QString>& codes,
                      const std::vector<char>& marks, const QStringList& operand,
                      const QStringList& operandMarked, const KnownCodes& known) {
    const bool replace = mode == CombineMode::Replace;
    const std::vector<QString> all = sortedUnique(operand, operandMarked);
    QStringList asked;
    if (replace) {
        asked = QStringList(all.begin(), all.end());
    } else {
        std::set_difference(all.begin(), all.end(), codes.begin(), codes.end(),
                            std::back_inserter(asked), CodeLess);
    }
    const std::vector<QString> found = asked.isEmpty() ? std::vector<QString>() : known(asked);

    CombinedList out;
    out.topLevel = all.empty() && (replace || codes.empty());
    if (replace) {
        out.codes = found;
    } else {
        out.codes.reserve(codes.size() + found.size());
        std::merge(codes.begin(), codes.end(), found.begin(), found.end(),
                   std::back_inserter(out.codes), CodeLess);
    }
    out.marks.resize(out.codes.size(), 0);
    const std::vector<QString> marked = sortedUnique(operandMarked);
    OrderedLookup newMark(marked);
    size_t old = 0;  // the next row of the list as it was
    for (size_t r = 0; r < out.codes.size(); ++r) {
        char mark = 0;
        if (!replace && old < codes.size() && codes[old] == out.codes[r]) {
            mark = marks[old++];
        }
        out.marks[r] = mark || newMark.contains(out.codes[r]);
    }
    return out;
}

}  // namespace

std::optional<CombinedList> CombineLists(CombineMode mode, const std::vector<QString>& codes,
                                         const std::vector<char>& marks, const QStringList& operand,
                                         const QStringList& operandMarked,
                                         const KnownCodes& known) {
    if (mode == CombineMode::Replace || mode == CombineMode::Union) {
        return addCodes(mode, codes, marks, operand, operandMarked, known);
    }
    const std::vector<QString> all = sortedUnique(operand, operandMarked);
    OrderedLookup inOperand(all);
    const bool keepCommon = mode == CombineMode::Intersect;
    CombinedList out;
    for (size_t r = 0; r < codes.size(); ++r) {
        if (inOperand.contains(codes[r]) == keepCommon) {
            out.codes.push_back(codes[r]);
            out.marks.push_back(marks[r]);
        }
    }
    if (out.codes.empty()) {
        return std::nullopt;
    }
    return out;
}
