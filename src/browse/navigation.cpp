#include "navigation.h"

#include <QScopeGuard>

#include "database.h"
#include "guards.h"
#include "listsession.h"
#include "prompts.h"
#include "workinglist.h"

namespace {
const QString kTooManyMarked =
    QStringLiteral("Операции с таким большим числом отмеченных кодов невозможны...");
}  // namespace

void LevelNavigation::refuse(const QString& message) {
    s_.prompts().beep();
    s_.prompts().message(message);
}

void LevelNavigation::next() {
    runGuarded([this] { goNext(); });
}

void LevelNavigation::previous() {
    runGuarded([this] { goPrevious(); });
}

void LevelNavigation::runGuarded(const std::function<void()>& move) {
    if (!idle) {
        return;
    }
    idle = false;
    auto done = qScopeGuard([this] { idle = true; });
    move();
}

void LevelNavigation::goNext() {
    WorkingList& list = s_.list();
    if (list.currentLevel() == maxLevel_) {
        refuse("Ниже уровней нет");
        return;
    }
    const QString c = list.currentCode();
    Statement first(list.database(), "SELECT K_O_D FROM " + list.table() +
                                         " WHERE REL_KOD = ?\n ORDER BY K_O_D LIMIT 1");
    first.bind(1, c);
    if (!first.next()) {
        refuse("Ниже уровней нет");
        return;
    }
    moveTo(c, first.text(0));
}

void LevelNavigation::goPrevious() {
    WorkingList& list = s_.list();
    if (list.currentLevel() == 1) {
        refuse("Выше уровней нет");
        return;
    }
    const QString p = list.currentParent();
    Statement up(list.database(), "SELECT REL_KOD FROM " + list.table() + " WHERE K_O_D = ?");
    up.bind(1, p);
    const QString g = up.next() ? up.text(0) : QString();
    moveTo(g, p);
}

void LevelNavigation::moveTo(const QString& parent, const QString& focus) {
    WaitCursor wait;
    WorkingList& list = s_.list();
    const QStringList marked = s_.collectMarkedCodes();
    s_.saveUndoSnapshot(s_.undoFile());
    QString sql = "SELECT K_O_D FROM " + list.table() + " WHERE REL_KOD = ?";
    QStringList values{parent};
    if (!marked.isEmpty()) {
        sql += "\n or" + s_.inCodes();
        values << jsonStringArray(marked);
    }
    sql += "\n ORDER BY K_O_D";
    if (!s_.openList(sql, values, kTooManyMarked)) {
        return;  // rolled back by the undo command
    }
    list.locate(focus);
    s_.refreshPanels();
    s_.restoreMarks(QSet<QString>(marked.begin(), marked.end()));
    list.locate(focus);
}

void LevelNavigation::top() {
    WaitCursor wait;
    s_.saveListSnapshot(s_.undoFile());
    s_.openTopLevel();
    s_.refreshPanels();
}
