#include "descend.h"

#include <QScopeGuard>
#include <QSet>

#include "codelist.h"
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

QSet<QString> SetOf(const QStringList& codes) {
    return QSet<QString>(codes.begin(), codes.end());
}

std::vector<QString> ReadBranch(const WorkingList& list, const ClassifierTraits& traits,
                                const QString& code, int level) {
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
    return {"SELECT K_O_D FROM " + traits.key() + "\n WHERE " + branch.sql + "\n ORDER BY K_O_D",
            branch.values};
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
    if (level < traits_.firstDescendLevel()) {
        s_.prompts().error(kFromLevelThree);
        return;
    }
    if (level >= traits_.maxLevel()) {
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
        std::vector<QString> branch = ReadBranch(list, traits_, code, level);
        if (branch.size() > 1) {
            if (keep) {
                const QStringList codes(branch.begin(), branch.end());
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
                list.replace(std::move(branch));
            }
            s_.restoreMarks();
            // The code that was current stays current; the branch starts an output list.
            const int row = keep ? list.find(code) : 0;
            list.setCurrent(row);
            s_.tolerate([&host] { host.fillNamesPanel(); });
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
