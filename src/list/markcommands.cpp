/*
 * Mark and delete commands on the working list. Each keeps the session's marked count in step with
 * the marks: single toggles adjust it by one, and bulk changes recount or derive it. rangeAnchor
 * holds the one-based row of a first range press, or -1 when there is none, and every bulk mark
 * command resets it. The deletions capture the list and write the undo snapshot before changing
 * anything. Then they either remove one row in place or rebuild through requery.
 */
#include "markcommands.h"

#include <algorithm>

#include "guards.h"
#include "listsession.h"
#include "prompts.h"
#include "workinglist.h"

namespace {
const QString kCannotDeleteAll = QStringLiteral("Все коды из списка удалить нельзя");
const QString kNothingToDelete = QStringLiteral("Нет кодов для удаления");
}  // namespace

void MarkCommands::toggleMark(bool move) {
    WorkingList& list = s_.list();
    const int row = list.current();
    if (row < 0) {
        return;
    }
    const bool marked = !list.isMarked(row);
    list.setMarked(row, marked);
    // The count is adjusted by one rather than recounted, so it relies on markedCount() matching
    // the marks beforehand.
    s_.setMarkedCount(s_.markedCount() + (marked ? 1 : -1));
    if (move) {
        list.setCurrent(row + 1);
        s_.followCurrentCode();
    }
}

void MarkCommands::rangeMark() {
    WorkingList& list = s_.list();
    // Rows are one-based here, so that -1 can stand for no anchor.
    const int r = list.current() + 1;
    // A second press on the anchor row toggles it back and drops the anchor.
    if (r == rangeAnchor) {
        rangeAnchor = -1;
        toggleMark(false);
        return;
    }
    if (rangeAnchor == -1) {
        toggleMark(false);
        rangeAnchor = r;
        return;
    }
    // Every row of the range is toggled, the two ends included: one pass over the flags.
    WaitCursor wait;
    const int from = std::min(r, rangeAnchor);
    const int to = std::max(r, rangeAnchor);
    std::vector<char> marks = list.marks();
    // Example: anchor 3 and current row 6 give zero-based rows 2 to 5; row 2 is skipped as the
    // anchor, and rows 3, 4 and 5 are toggled. With anchor 6 and current row 3, rows 2, 3 and 4
    // are toggled and row 5 is skipped.
    for (int row = from - 1; row < to; ++row) {
        // The anchor row was toggled by the first press already.
        if (row != rangeAnchor - 1) {
            marks[size_t(row)] = marks[size_t(row)] ? 0 : 1;
        }
    }
    list.setMarks(std::move(marks));
    s_.setMarkedCount(int(std::count(list.marks().begin(), list.marks().end(), 1)));
    // The current row goes to the lower end of the range on screen, whichever end was pressed
    // last.
    list.setCurrent(to - 1);
    rangeAnchor = -1;
}

void MarkCommands::markAll() {
    WorkingList& list = s_.list();
    {
        RepaintSuspended still(s_.view());
        list.markAll();
    }
    rangeAnchor = -1;
    s_.setMarkedCount(list.count());
}

void MarkCommands::unmarkAll() {
    s_.list().clearMarks();
    rangeAnchor = -1;
    s_.setMarkedCount(0);
}

void MarkCommands::invert() {
    {
        RepaintSuspended still(s_.view());
        s_.list().invertMarks();
    }
    rangeAnchor = -1;
    // Inverting turns n rows with m marked into n - m marked, so no recount is needed.
    s_.setMarkedCount(s_.list().count() - s_.markedCount());
}

void MarkCommands::deleteCurrentCode() {
    // Only acts while the grid has the focus, so a key typed in another widget does not delete a
    // code.
    if (!s_.viewHasFocus()) {
        return;
    }
    WorkingList& list = s_.list();
    // The last code of a list cannot be deleted.
    if (list.count() < 2) {
        s_.prompts().message(kCannotDeleteAll);
        return;
    }
    const bool wasLast = list.isLast();
    const int n = list.current();
    const QString code = list.currentCode();
    s_.capture();
    s_.saveListSnapshot(s_.undoFile());
    if (list.isMarked(n)) {
        s_.setMarkedCount(s_.markedCount() - 1);
    }
    // The one row goes; the others keep their places and marks, as a rebuild would give.
    list.removeRow(n);
    // When the last row goes, the new last row becomes current; otherwise the same index now holds
    // the next code.
    list.setCurrent(wasLast ? list.count() - 1 : n);
    s_.refreshPanels();
}

void MarkCommands::keepOnly(bool marked) {
    const QStringList kept = marked ? s_.markedCodes() : s_.unmarkedCodes();
    WaitCursor wait;
    // A refused rebuild has already been undone by requery, so there is nothing left to do.
    if (!s_.requery(kept)) {
        return;
    }
    RepaintSuspended still(s_.view());
    s_.refreshPanels();
    // Marks come back only when the marked codes were kept; keeping the unmarked ones leaves every
    // row unmarked.
    s_.restoreMarks(marked ? QSet<QString>(kept.begin(), kept.end()) : QSet<QString>());
}

void MarkCommands::deleteMarkedCodes() {
    const int count = s_.list().count();
    if (s_.markedCount() == 0) {
        s_.prompts().message(kNothingToDelete);
        return;
    }
    // Deleting every marked code would empty the list.
    if (s_.markedCount() == count) {
        s_.prompts().message(kCannotDeleteAll);
        return;
    }
    s_.capture();
    s_.saveListSnapshot(s_.undoFile());
    keepOnly(false);
}

void MarkCommands::deleteUnmarkedCodes() {
    const int count = s_.list().count();
    if (s_.markedCount() == count) {
        s_.prompts().message(kNothingToDelete);
        return;
    }
    // There must be at least one marked row and more than one row. With none marked, deleting the
    // unmarked rows would empty the list, so the message is shown.
    if (count > 1 && s_.markedCount() != 0) {
        s_.capture();
        s_.saveListSnapshot(s_.undoFile());
        keepOnly(true);
        return;
    }
    s_.prompts().message(kCannotDeleteAll);
}
