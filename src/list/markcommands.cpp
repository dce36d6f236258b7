#include "markcommands.h"

#include <algorithm>

#include "codelist.h"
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
    if (marked) {
        AddCodeToList(s_.savedMarkedCodes, list.code(row));
        s_.setMarkedCount(s_.markedCount() + 1);
    } else {
        RemoveCodeFromList(s_.savedMarkedCodes, list.code(row));
        s_.setMarkedCount(s_.markedCount() - 1);
    }
    if (move) {
        list.setCurrent(row + 1);
        s_.followCurrentCode();
    }
}

void MarkCommands::rangeMark() {
    WorkingList& list = s_.list();
    const int r = list.current() + 1;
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
    // Every row of the range is toggled, the two ends included: one pass over the flags, then
    // the code lists made once from them.
    WaitCursor wait;
    const int from = std::min(r, rangeAnchor);
    const int to = std::max(r, rangeAnchor);
    std::vector<char> marks = list.marks();
    for (int row = from - 1; row < to; ++row) {
        // The anchor row was toggled by the first press already.
        if (row != rangeAnchor - 1) {
            marks[size_t(row)] = marks[size_t(row)] ? 0 : 1;
        }
    }
    list.setMarks(std::move(marks));
    s_.takeCodesFromList();
    s_.setMarkedCount(int(std::count(list.marks().begin(), list.marks().end(), 1)));
    list.setCurrent(to - 1);
    rangeAnchor = -1;
}

void MarkCommands::markAll() {
    WorkingList& list = s_.list();
    {
        RepaintSuspended still(s_.view());
        list.markAll();
    }
    CodeListBuilder all;
    for (int r = 0; r < list.count(); ++r) {
        all.add(list.code(r));
    }
    s_.savedMarkedCodes = all.finish();
    rangeAnchor = -1;
    s_.setMarkedCount(list.count());
}

void MarkCommands::unmarkAll() {
    s_.list().clearMarks();
    s_.savedMarkedCodes.clear();
    rangeAnchor = -1;
    s_.setMarkedCount(0);
}

void MarkCommands::invert() {
    {
        RepaintSuspended still(s_.view());
        s_.list().invertMarks();
    }
    s_.collectMarkedCodes();
    rangeAnchor = -1;
    s_.setMarkedCount(s_.list().count() - s_.markedCount());
}

void MarkCommands::deleteCurrentCode() {
    if (!s_.viewHasFocus()) {
        return;
    }
    WorkingList& list = s_.list();
    if (list.count() < 2) {
        s_.prompts().message(kCannotDeleteAll);
        return;
    }
    const bool wasLast = list.isLast();
    const int n = list.current();
    const QString code = list.currentCode();
    s_.captureListCodes();
    s_.saveListSnapshot(s_.undoFile());
    if (RemoveCodeFromList(s_.savedMarkedCodes, code)) {
        s_.setMarkedCount(s_.markedCount() - 1);
    } else {
        RemoveCodeFromList(s_.savedListCodes, code);
    }
    // The one row goes; the others keep their places and marks, as a rebuild would give.
    list.removeRow(n);
    list.setCurrent(wasLast ? list.count() - 1 : n);
    s_.refreshPanels();
}

void MarkCommands::rebuildAfterDeletion() {
    WaitCursor wait;
    if (!s_.requeryList()) {
        return;
    }
    RepaintSuspended still(s_.view());
    s_.refreshPanels();
    s_.restoreMarks();
}

void MarkCommands::deleteMarkedCodes() {
    const int count = s_.list().count();
    if (s_.markedCount() == 0) {
        s_.prompts().message(kNothingToDelete);
        return;
    }
    if (s_.markedCount() == count) {
        s_.prompts().message(kCannotDeleteAll);
        return;
    }
    s_.captureListCodes();
    s_.saveListSnapshot(s_.undoFile());
    s_.savedMarkedCodes.clear();
    rebuildAfterDeletion();
}

void MarkCommands::deleteUnmarkedCodes() {
    const int count = s_.list().count();
    if (s_.markedCount() == count) {
        s_.prompts().message(kNothingToDelete);
        return;
    }
    if (count > 1 && s_.markedCount() != 0) {
        s_.captureListCodes();
        s_.saveListSnapshot(s_.undoFile());
        s_.savedListCodes.clear();
        rebuildAfterDeletion();
        return;
    }
    s_.prompts().message(kCannotDeleteAll);
}
