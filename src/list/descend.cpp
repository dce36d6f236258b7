#include "descend.h"

#include <QScopeGuard>
#include <QSet>

#include "classifiers.h"
#include "codelist.h"
#include "database.h"
#include "guards.h"
#include "listsession.h"
#include "prompts.h"
#include "workinglist.h"

namespace {
const QString kFromLevelThree = QStringLiteral("Построение списка возможно только с 3 уровня");
const QString kNothingBelow = QStringLiteral("Ниже уровней нет");
const QString kBuilding = QStringLiteral("Формируется список. Ждите...");

// Codes that hold their branch only through the parent link: the code and its children.
bool ChildrenOnly(int classifierIndex, int level) {
    return (classifierIndex == OKOF && level == 4) || classifierIndex == OKONX ||
           (classifierIndex == OKDP && level == 5) || (classifierIndex == ENAO && level == 2);
}

QSet<QString> SetOf(const QStringList& codes) {
    return QSet<QString>(codes.begin(), codes.end());
}

RowSet ReadBranch(const WorkingList& list, int classifierIndex, const QString& code, int level) {
    const SubtreeStatement q = SubtreeQuery(list.table(), classifierIndex, code, level);
    Statement query(list.database(), q.sql);
    for (int i = 0; i < q.values.size(); ++i) {
        query.bind(i + 1, q.values[i]);
    }
    return RowSet::read(query);
}
}  // namespace

bool BranchByPrefix(int classifierIndex) {
    return classifierIndex == OKDP || classifierIndex == OKP || classifierIndex == OKOF ||
           classifierIndex == ENAO;
}

QString BranchWalk(const QString& table) {
    return "K_O_D IN (WITH RECURSIVE branch(code) AS (SELECT ? UNION SELECT K_O_D FROM " + table +
           " JOIN branch ON REL_KOD = code) SELECT code FROM branch)";
}

QString OkofCodePrefix(const QString& code, int level) {
    // Removes count characters from position from (counting from 1), or all to the end.
    auto removed = [&code](int count, int from) { return QString(code).remove(from - 1, count); };
    switch (level) {
        case 1:
            return removed(9, 2);
        case 2:
            return removed(7, 4);
        case 3:
            return removed(3, 8);
        default:
            return code;
    }
}

QString SubtreePrefix(const QString& code, int level, int classifierIndex) {
    // Removes count characters from position from (counting from 1), or all to the end.
    auto removed = [&code](int count, int from) { return QString(code).remove(from - 1, count); };
    switch (classifierIndex) {
        case OKDP:
            if (level == 1) {
                return removed(7, 3);
            }
            return level <= 4 ? code.left(level + 2) : code;
        case OKP:
            return code.left(level + 2);
        case OKOF:
            return OkofCodePrefix(code, level);
        default:
            return code;
    }
}

SubtreeStatement SubtreeQuery(const QString& table, int classifierIndex, const QString& code,
                              int level) {
    QStringList lines{"SELECT * FROM " + table};
    QStringList values;
    if (ChildrenOnly(classifierIndex, level)) {
        lines << " WHERE REL_KOD = ?"
              << " or K_O_D = ?";
        values << code << code;
    } else if (classifierIndex == ENAO && code == "1") {
        // "10" and "100" begin like "1": no prefix finds this branch.
        lines << " WHERE REL_KOD IN (?, ?, ?)"
              << " or K_O_D = ?";
        values << "1"
               << "100"
               << "101"
               << "1";
    } else if (classifierIndex == ENAO && code == "10") {
        lines << " WHERE REL_KOD IN (?, ?)"
              << " or K_O_D = ?";
        values << "10"
               << "1000"
               << "10";
    } else if (BranchByPrefix(classifierIndex)) {
        lines << " WHERE K_O_D LIKE ?";
        values << SubtreePrefix(code, level, classifierIndex) + '%';
    } else {
        lines << " WHERE " + BranchWalk(table);
        values << code;
    }
    lines << " ORDER BY K_O_D";
    return {lines.join('\n'), values};
}

void MarkBranch(const QStringList& branch, QString& listCodes, QString& markedCodes) {
    // Sets instead of a string search per code: a branch may hold tens of thousands of codes.
    const QSet<QString> inBranch = SetOf(branch);
    CodeListBuilder rest;
    for (const QString& c : CodesOf(listCodes)) {
        if (!inBranch.contains(c)) {
            rest.add(c);
        }
    }
    listCodes = rest.finish();
    const QStringList marked = CodesOf(markedCodes);
    QSet<QString> seen = SetOf(marked);
    CodeListBuilder all;
    for (const QString& c : marked) {
        all.add(c);
    }
    for (const QString& c : branch) {
        if (!seen.contains(c)) {
            seen.insert(c);
            all.add(c);
        }
    }
    markedCodes = all.finish();
}

void UnmarkBranch(const QStringList& branch, QString& listCodes, QString& markedCodes) {
    const QStringList marked = CodesOf(markedCodes);
    const QSet<QString> markedSet = SetOf(marked);
    QSet<QString> moved;
    QStringList unmarked = CodesOf(listCodes);
    QSet<QString> listed = SetOf(unmarked);
    for (const QString& c : branch) {
        if (markedSet.contains(c) && !moved.contains(c)) {
            moved.insert(c);
            if (!listed.contains(c)) {
                listed.insert(c);
                unmarked << c;
            }
        }
    }
    CodeListBuilder still;
    for (const QString& c : marked) {
        if (!moved.contains(c)) {
            still.add(c);
        }
    }
    markedCodes = still.finish();
    CodeListBuilder list;
    for (const QString& c : unmarked) {
        list.add(c);
    }
    listCodes = list.finish();
}

void DescendCommands::DescendAll(Mode mode) const {
    WorkingList& list = s_.list();
    if (list.current() < 0) {
        return;
    }
    const QString code = list.currentCode();
    const int level = list.currentLevel();
    if (index_ == OKPD && level < 3) {
        s_.prompts().error(kFromLevelThree);
        return;
    }
    if (level >= maxLevel_) {
        s_.prompts().beep();
        s_.prompts().message(kNothingBelow);
        return;
    }
    s_.saveListSnapshot(s_.undoFile());
    const bool keep = mode != Mode::Output;
    if (keep) {
        s_.captureListCodes();
    }
    ListHost& host = s_.host();
    bool built = false;
    {
        WaitCursor wait;
        host.setStatusText(2, kBuilding);
        auto clear = qScopeGuard([&host] { host.setStatusText(2, QString()); });
        RowSet branch = ReadBranch(list, index_, code, level);
        if (branch.size() > 1) {
            if (keep) {
                QStringList codes;
                codes.reserve(branch.size());
                for (int r = 0; r < branch.size(); ++r) {
                    codes << branch.code(r);
                }
                if (mode == Mode::Mark) {
                    MarkBranch(codes, s_.savedListCodes, s_.savedMarkedCodes);
                } else {
                    UnmarkBranch(codes, s_.savedListCodes, s_.savedMarkedCodes);
                }
                if (!s_.requeryList()) {
                    return;  // refused and rolled back
                }
            } else {
                s_.savedListCodes.clear();
                s_.savedMarkedCodes.clear();
                RepaintSuspended still(host.listGrid());
                list.replaceRows(std::move(branch));
            }
            s_.restoreMarks();
            // The code that was current stays current; the branch starts an output list.
            const int row = keep ? list.find(code) : 0;
            list.setCurrent(row);
            s_.tolerate([&host] { host.fillNamesPanel(); });
            list.setCurrent(row);  // a full names panel starts from the top
            if (!s_.namesQuickMode) {
                s_.tolerate([&host, &list] { host.scrollNamesToCode(list.currentCode()); });
            }
            built = true;
        }
    }
    if (!built) {
        // Said once the wait cursor is gone, so that it does not cover the box.
        s_.prompts().beep();
        s_.prompts().message(kNothingBelow);
    }
    // After the wait message has gone: status panel 2 shows the extra unit of the current code.
    s_.tolerate([&host] { host.showHierarchy(); });
}
