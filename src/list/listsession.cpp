/*
 * Keeps the working list's rows, marks and undo state together for the commands. Rebuilds go
 * through openList, which on a DbError shows the message and calls undo unless an undo is already
 * running. Undo reads this run's undo snapshot file when one was written. Otherwise it rebuilds
 * from the code lists kept by capture and saveListSnapshot. Every change of the marked count goes
 * through setMarkedCount so that listeners hear it. RowWalk bundles the wait cursor, the repaint
 * hold and the wait message around walks over every row.
 */
#include "listsession.h"

#include <QFile>
#include <QScopeGuard>
#include <algorithm>

#include "database.h"
#include "guards.h"
#include "prompts.h"
#include "snapshot.h"
#include "workinglist.h"

namespace {
const QString kSavingList = QStringLiteral("Сохранение списка. Ждите...");
const QString kUndoing = QStringLiteral("Откат списка. Ждите...");
const QString kListTooLong = QStringLiteral("Операции с таким большим списком невозможны...");

// While the rows are walked: the wait message (shown at once when undo is on), the wait
// cursor and no repainting of the grid; all undone on every way out.
class RowWalk {
  public:
    // Members are built in declaration order: the wait cursor first, then the repaint hold. They
    // are undone in reverse after the destructor body clears the message.
    RowWalk(ListSession& session, bool announce) : session_(session), still_(session.view()) {
        if (announce) {
            session_.setBusy(kSavingList);
        }
    }
    ~RowWalk() { session_.setBusy(QString()); }
    RowWalk(const RowWalk&) = delete;
    RowWalk& operator=(const RowWalk&) = delete;

  private:
    ListSession& session_;
    WaitCursor wait_;
    RepaintSuspended still_;
};
}  // namespace

ListSession::ListSession(WorkingList& list, Prompts& prompts, QObject* parent)
    : QObject(parent), list_(list), prompts_(prompts) {}

void ListSession::focusView() {
    if (view_) {
        view_->setFocus(Qt::OtherFocusReason);
    }
}

void ListSession::setUndoAvailable(bool available) {
    undoAvailable_ = available;
    emit undoAvailableChanged(available);
}

QString ListSession::inCodes() const {
    // One parameter holds a JSON array of codes, so any number of codes needs a single bind.
    // SQLite's json_each turns the array into rows.
    return QStringLiteral(" K_O_D IN (SELECT value FROM json_each(?))");
}

void ListSession::setMarkedCount(int count) {
    markedCount_ = count;
    emit markedCountChanged(count);
}

void ListSession::openTopLevel() {
    setMarkedCount(0);
    // The count goes to zero for a list of the level-1 codes, in code order.
    list_.open("SELECT K_O_D FROM " + list_.table() + " WHERE NUM_UR = 1\n ORDER BY K_O_D");
}

namespace {
QStringList CodesMarked(const WorkingList& list, bool marked) {
    QStringList codes;
    const int n = list.count();
    for (int r = 0; r < n; ++r) {
        if (list.isMarked(r) == marked) {
            codes << list.code(r);
        }
    }
    return codes;
}
}  // namespace

QStringList ListSession::markedCodes() const {
    return CodesMarked(list_, true);
}

QStringList ListSession::unmarkedCodes() const {
    return CodesMarked(list_, false);
}

QStringList ListSession::collectMarkedCodes() {
    RowWalk walk(*this, undoEnabled_);
    return markedCodes();
}

void ListSession::capture() {
    // On an empty list, both kept lists are cleared without the wait machinery. The undo command
    // still follows the undo option either way.
    if (list_.count() == 0) {
        undoUnmarked_.clear();
        undoMarked_.clear();
    } else {
        RowWalk walk(*this, undoEnabled_);
        undoUnmarked_ = unmarkedCodes();
        undoMarked_ = markedCodes();
    }
    setUndoAvailable(undoEnabled_);
}

bool ListSession::openList(const QString& sql, const QStringList& values,
                           const QString& failMessage) {
    try {
        RepaintSuspended still(view_);
        list_.open(sql, values);
        return true;
    } catch (const DbError&) {
        prompts_.error(failMessage);
        // undo rebuilds through requery and so through here; without this check, a refusal inside
        // an undo would start another undo.
        if (!undoing_) {
            undo();
        }
        return false;
    }
}

bool ListSession::requery(const QStringList& codes) {
    QString sql = "SELECT K_O_D FROM " + list_.table() + " WHERE";
    QStringList values;
    // No codes means the top level. Deleting every code therefore rebuilds the level-1 list, not
    // an empty one.
    if (codes.isEmpty()) {
        sql += " NUM_UR = 1";
    } else {
        // The codes as one operand: the engine then walks the code index in order.
        sql += "\n" + inCodes();
        values << jsonStringArray(codes);
    }
    sql += "\n ORDER BY K_O_D";
    return openList(sql, values, kListTooLong);
}

void ListSession::restoreMarks(const QSet<QString>& marked) {
    const int n = list_.count();
    // Every row starts unmarked; only rows whose code is in marked get 1, and count follows them.
    std::vector<char> marks(size_t(n), 0);
    int count = 0;
    if (!marked.isEmpty()) {
        for (int r = 0; r < n; ++r) {
            if (marked.contains(list_.code(r))) {
                marks[size_t(r)] = 1;
                ++count;
            }
        }
    }
    list_.setMarks(std::move(marks));
    if (!marked.isEmpty()) {
        list_.setCurrent(0);
    }
    setMarkedCount(count);
}

void ListSession::reapplyMarks() {
    std::vector<char> marks = list_.marks();
    // The list's own marks are set again only so the grid repaints them. The count is taken from
    // the marks, not from markedCount_.
    const int count = int(std::count(marks.begin(), marks.end(), 1));
    list_.setMarks(std::move(marks));
    if (count != 0) {
        list_.setCurrent(0);
    }
    setMarkedCount(count);
}

void ListSession::refresh() {
    // The marked codes and the row codes are both read before requery, because requery replaces
    // the rows they come from.
    const QStringList marked = markedCodes();
    const std::vector<QString>& codes = list_.codes();
    if (requery(QStringList(codes.begin(), codes.end()))) {
        restoreMarks(QSet<QString>(marked.begin(), marked.end()));
    } else {
        // On a refusal openList has already undone; the marks left by that undo are only shown and
        // recounted.
        reapplyMarks();  // on the list the undo brought back
    }
    refreshPanels();
}

bool ListSession::combine(CombineMode mode, const QStringList& operand,
                          const QStringList& operandMarked) {
    std::optional<CombinedList> result;
    try {
        RepaintSuspended still(view_);
        result = CombineLists(mode, list_.codes(), list_.marks(), operand, operandMarked,
                              [this](const QStringList& codes) {
                                  std::vector<QString> known;
                                  Statement q(list_.database(), "SELECT K_O_D FROM " +
                                                                    list_.table() + " WHERE" +
                                                                    inCodes() + " ORDER BY K_O_D");
                                  q.bind(1, jsonStringArray(codes));
                                  while (q.next()) {
                                      known.push_back(q.text(0));
                                  }
                                  return known;
                              });
    } catch (const DbError&) {
        prompts_.error(kListTooLong);
        undo();
        return false;
    }
    // No result means the combination refused an empty list. The rows stay and only the first row
    // becomes current.
    if (!result) {
        list_.setCurrent(0);
    } else if (result->topLevel) {
        openTopLevel();
    } else {
        const int marked = int(std::count(result->marks.begin(), result->marks.end(), 1));
        list_.replace(std::move(result->codes), std::move(result->marks), 0);
        setMarkedCount(marked);
    }
    refreshPanels();
    return result.has_value();
}

void ListSession::saveListSnapshot(const QString& fileName) {
    try {
        // The snapshot stores the codes, the marks with hasMarks true, the current code and this
        // run's id.
        WriteSnapshotFile(fileName, list_.table(),
                          {list_.codes(), list_.marks(), true, list_.currentCode()}, runId_);
    } catch (const DbError& e) {
        // An older snapshot must not stand in for this one.
        QFile::remove(fileName);
        setUndoAvailable(false);
        undoSnapshotWritten_ = false;
        // A failure is logged only once for each run of failing writes; the first successful write
        // after it resets the flag.
        if (!snapshotFailing_) {
            logFailure(e.message());
        }
        snapshotFailing_ = true;
        return;
    }
    snapshotFailing_ = false;
    // Only a write to the undo file sets the flag. Writing any other file clears it, so a later
    // undo rebuilds from the kept code lists instead.
    undoSnapshotWritten_ = fileName == undoFile();
    // Each successful snapshot also refreshes the marked codes kept for an undo without a
    // snapshot.
    undoMarked_ = markedCodes();
    if (undoEnabled_) {
        setUndoAvailable(true);
    }
}

void ListSession::saveUndoSnapshot(const QString& fileName) {
    if (undoEnabled_) {
        saveListSnapshot(fileName);
    }
}

bool ListSession::restoreSnapshot(const QString& fileName, bool thisRunOnly) {
    Snapshot snapshot = ReadSnapshotFile(fileName);
    if (snapshot.classifierKey != list_.table()) {
        throw DbError(fileName + ": список в файле не относится к " + list_.table());
    }
    if (thisRunOnly && snapshot.run != runId_) {
        throw DbError(fileName + ": список в файле записан другим запуском программы");
    }
    SnapshotList& kept = snapshot.list;
    // Missing marks are padded with zeros to the number of codes. lower_bound below needs the
    // codes in the order InCodeOrder is relied on to give.
    kept.marks.resize(kept.codes.size(), 0);
    InCodeOrder(kept.codes, kept.marks);
    const auto at = std::lower_bound(kept.codes.begin(), kept.codes.end(), kept.current, CodeLess);
    // A current code not found in the kept list falls back to row 0.
    const int current =
        at != kept.codes.end() && *at == kept.current ? int(at - kept.codes.begin()) : 0;
    list_.replace(std::move(kept.codes), std::move(kept.marks), current);
    // Without kept marks the count is left alone and false tells the caller to apply marks itself,
    // as undo does with undoMarked_.
    if (kept.hasMarks) {
        setMarkedCount(int(std::count(list_.marks().begin(), list_.marks().end(), 1)));
    }
    return kept.hasMarks;
}

void ListSession::undo() {
    undoing_ = true;
    WaitCursor wait;
    setBusy(kUndoing);
    auto done = qScopeGuard([this] {
        setBusy(QString());
        undoing_ = false;
    });
    const QString file = undoFile();
    bool restored = false;
    // Only a snapshot this run wrote: one left by an earlier run may linger where it cannot be
    // removed.
    bool marked = false;
    // The file is removed after any attempt, whether or not it succeeded, so it cannot be read
    // twice.
    if (undoSnapshotWritten_ && QFile::exists(file)) {
        try {
            marked = restoreSnapshot(file, true);
            restored = true;
        } catch (const DbError& e) {
            logFailure(e.message());
        }
        QFile::remove(file);
    }
    undoSnapshotWritten_ = false;
    if (!restored) {
        // Unmarked and marked codes are simply joined; requery orders them by K_O_D anyway.
        requery(undoUnmarked_ + undoMarked_);
    }
    // A snapshot without marks, or no restore at all, takes its marks from undoMarked_.
    if (!marked) {
        restoreMarks(QSet<QString>(undoMarked_.begin(), undoMarked_.end()));
    }
    refreshPanels();
    setUndoAvailable(false);
    focusView();
}
