/*
 * Builds the branch of the current code (the code and every code below it) and then does one of
 * three things. It merges the branch into the working list as marked rows, clears the marks of the
 * branch's rows, or makes the branch the whole list. descendAll checks the current row and its
 * level and saves the undo snapshot. Unless the result is an output list, it also captures the
 * list for undo. It then reads the branch through SubtreeQuery and ReadBranch. MarkBranch and
 * UnmarkBranch are single-pass merges over two vectors, so both the list's codes and the branch
 * must be in the order CodeLess gives.
 */
#include "descend.h"

#include <QScopeGuard>
#include <algorithm>

#include "database.h"
#include "guards.h"
#include "listsession.h"
#include "prompts.h"
#include "traits.h"
#include "workinglist.h"

namespace {
const QString kFromLevelThree = QStringLiteral("Построение списка возможно только с 3 уровня");
const QString kNothingBelow = QStringLiteral("Ниже уровней нет");
const QString kBuilding = QStringLiteral("Формируется список. Ждите...");

std::vector<QString> ReadBranch(const WorkingList& list, const ClassifierTraits& traits,
                                const QString& code, int level) {
    // The condition's values are bound to parameters numbered from one, in the order SubtreeQuery
    // lists them, so values[0] goes to parameter 1.
    const SubtreeStatement q = SubtreeQuery(traits, code, level);
    Statement query(list.database(), q.sql);
    for (int i = 0; i < q.values.size(); ++i) {
        query.bind(i + 1, q.values[i]);
    }
    std::vector<QString> codes;
    while (query.next()) {
        codes.push_back(query.text(0));
    }
    return codes;
}
}  // namespace

SubtreeStatement SubtreeQuery(const ClassifierTraits& traits, const QString& code, int level) {
    const BoundCondition branch = traits.branch(code, level);
    // The table comes from traits.classifierKey() and the condition from traits.branch; ORDER BY
    // K_O_D yields the code order the merges below depend on.
    return {"SELECT K_O_D FROM " + traits.classifierKey() + "\n WHERE " + branch.sql +
                "\n ORDER BY K_O_D",
            branch.values};
}

void MarkBranch(const std::vector<QString>& branch, std::vector<QString>& codes,
                std::vector<char>& marks) {
    // Each branch code is added with mark 1. Before it, the list rows that sort below it are
    // carried over with their own marks, and a list row equal to it is skipped so the code is not
    // doubled. Example: codes [A, C, E] with marks [0, 1, 0] and branch [B, C] give [A, B, C, E]
    // with marks [0, 1, 1, 0].
    std::vector<QString> merged;
    std::vector<char> mergedMarks;
    merged.reserve(codes.size() + branch.size());
    mergedMarks.reserve(codes.size() + branch.size());
    size_t r = 0;
    for (const QString& c : branch) {
        while (r < codes.size() && CodeLess(codes[r], c)) {
            merged.push_back(std::move(codes[r]));
            mergedMarks.push_back(marks[r++]);
        }
        if (r < codes.size() && codes[r] == c) {
            ++r;
        }
        merged.push_back(c);
        mergedMarks.push_back(1);
    }
    for (; r < codes.size(); ++r) {
        merged.push_back(std::move(codes[r]));
        mergedMarks.push_back(marks[r]);
    }
    // The list's strings were moved out above, so codes and marks are replaced whole by the merged
    // vectors.
    codes = std::move(merged);
    marks = std::move(mergedMarks);
}

void UnmarkBranch(const std::vector<QString>& branch, const std::vector<QString>& codes,
                  std::vector<char>& marks) {
    // b only moves forward: for each row it passes the branch codes sorting below that row, and a
    // match clears the row's mark. Example: codes [A, B, C] with marks [1, 1, 1] and branch [B, D]
    // leave marks [1, 0, 1]; rows are never added or removed.
    size_t b = 0;
    for (size_t r = 0; r < codes.size(); ++r) {
        while (b < branch.size() && CodeLess(branch[b], codes[r])) {
            ++b;
        }
        if (b < branch.size() && branch[b] == codes[r]) {
            marks[r] = 0;
        }
    }
}

void DescendCommands::descendAll(Mode mode) const {
    WorkingList& list = s_.list();
    if (list.current() < 0) {
        return;
    }
    const QString code = list.currentCode();
    const int level = list.currentLevel();
    // A refused level ends with an error box. A level at or past maxLevel has nothing below, so it
    // gets only a beep and a message, and no snapshot is written.
    if (traits_.refusesDescent(level)) {
        s_.prompts().error(kFromLevelThree);
        return;
    }
    if (level >= traits_.maxLevel()) {
        s_.prompts().beep();
        s_.prompts().message(kNothingBelow);
        return;
    }
    // The snapshot is written before anything changes, so undo can bring the list back. In Mark
    // and Unmark modes, capture() also keeps the codes for an undo that has no snapshot to read.
    s_.saveListSnapshot(s_.undoFile());
    const bool keep = mode != Mode::Output;
    if (keep) {
        s_.capture();
    }
    bool built = false;
    {
        WaitCursor wait;
        s_.setBusy(kBuilding);
        // The busy message is cleared on every way out of the block, an exception from the query
        // included.
        auto clear = qScopeGuard([this] { s_.setBusy(QString()); });
        std::vector<QString> branch = ReadBranch(list, traits_, code, level);
        // A branch of one row is the current code alone: nothing lies below it, so the list is
        // left as it is and the message follows after the block.
        if (branch.size() > 1) {
            RepaintSuspended still(s_.view());
            if (keep) {
                // The rows the branch changes, on the list as it is: no rebuild of the rest.
                std::vector<QString> codes = list.codes();
                std::vector<char> marks = list.marks();
                if (mode == Mode::Mark) {
                    MarkBranch(branch, codes, marks);
                } else {
                    UnmarkBranch(branch, codes, marks);
                }
                // In Mark mode rows may have been inserted above the current one, so its row is
                // found again by binary search; the code was current, so it is in the merged list.
                const auto at = std::lower_bound(codes.begin(), codes.end(), code, CodeLess);
                const int row = int(at - codes.begin());
                // The marked count is recounted over the new marks rather than adjusted, since the
                // merge may add marked rows or remark rows already marked.
                const int marked = int(std::count(marks.begin(), marks.end(), 1));
                list.replace(std::move(codes), std::move(marks), row);
                s_.setMarkedCount(marked);
            } else {
                // The branch starts an output list.
                list.replace(std::move(branch));
                s_.setMarkedCount(0);
            }
            built = true;
        }
    }
    if (!built) {
        // Said once the wait cursor is gone, so that it does not cover the box.
        s_.prompts().beep();
        s_.prompts().message(kNothingBelow);
    }
    // After the wait message has gone: the status bar shows the extra unit of the current code.
    s_.refreshPanels();
}
