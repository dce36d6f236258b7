#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include "operation.h"

class Prompts;
class WorkingList;

// The working list's routines: the rebuild, the marks, the undo and list snapshots. It says what
// changed through its signals; the panels, the status bar and the commands listen.
class ListSession : public QObject {
    Q_OBJECT
  public:
    ListSession(WorkingList& list, Prompts& prompts, QObject* parent = nullptr);

    WorkingList& list() const { return list_; }
    Prompts& prompts() const { return prompts_; }

    // The grid showing the list (none without a window): held still while rows change, and
    // asked whether a command typed in it is meant for the list.
    void setView(QWidget* grid) { view_ = grid; }
    QWidget* view() const { return view_; }
    bool viewHasFocus() const { return view_ && view_->hasFocus(); }
    void focusView();

    bool undoAvailable() const { return undoAvailable_; }
    void setUndoAvailable(bool available);
    // A wait message while long work runs (empty when it is over), and its progress.
    void setBusy(const QString& text) { emit busyChanged(text); }
    void setProgress(int percent) { emit progressChanged(percent); }
    // A failure the user need not see: it goes to the error log.
    void logFailure(const QString& message) { emit failed(message); }
    // A result worth a word in the status bar.
    void announce(const QString& text) { emit announced(text); }

    bool undoEnabled() const { return undoEnabled_; }
    void setUndoEnabled(bool enabled) { undoEnabled_ = enabled; }
    // Ends with a separator, or empty for the current directory.
    const QString& workDir() const { return workDir_; }
    void setWorkDir(const QString& dir) { workDir_ = dir; }

    QString undoFile() const { return workDir_ + "Undo.db"; }
    QString exitFile() const { return workDir_ + "Exit.db"; }

    int markedCount() const { return markedCount_; }
    void setMarkedCount(int count);

    void openTopLevel();
    // The marked and the unmarked codes of the list, in code order.
    QStringList markedCodes() const;
    QStringList unmarkedCodes() const;
    // The marked codes, read under the wait message when undo is on.
    QStringList collectMarkedCodes();
    // Keeps the list as an undo without a snapshot goes back to; the undo command follows the
    // undo option.
    void capture();
    // Replaces the rows by those of codes the classifier still holds (the top level for none);
    // on a refusal shows the message and rolls back through the undo command. False when the
    // rebuild was refused.
    bool requery(const QStringList& codes);
    // Marks the rows whose codes are in marked and no other; the first row becomes current
    // when marked is not empty.
    void restoreMarks(const QSet<QString>& marked);
    // The same with the list's own marks: the grid shows them afresh.
    void reapplyMarks();
    // The panels follow the current code.
    void followCurrentCode() { emit currentFollowed(); }
    void refresh();  // rebuild, marks, panels
    // Combines the list with an operand (see CombineLists) and refreshes the panels; the first
    // row becomes current. False when the combination refused an empty result (the list stays)
    // or the engine refused the look-up (then rolled back as requery does).
    bool combine(CombineMode mode, const QStringList& operand, const QStringList& operandMarked);
    // The panels after a change of the list's rows.
    void refreshPanels() { emit rowsChanged(); }

    // Opens a new list query; on a refusal shows failMessage and rolls back.
    bool openList(const QString& sql, const QStringList& values, const QString& failMessage);

    // The undo snapshot. When it cannot be written the command goes on without undo: the
    // command is disabled and the failure logged once until a write succeeds again.
    void saveListSnapshot(const QString& fileName);
    void saveUndoSnapshot(const QString& fileName);
    // Puts the snapshot's list in place, with its marks and current code when it keeps them
    // (then true: the marked count is set too). Throws DbError for a snapshot of another
    // classifier, and with thisRunOnly (undo) for one that another run of the program wrote.
    bool restoreSnapshot(const QString& fileName, bool thisRunOnly = false);
    void undo();

    // SQL pieces over the classifier table: codes are bound as JSON arrays.
    QString inCodes() const;  // " K_O_D IN (SELECT value FROM json_each(?))"

  signals:
    void rowsChanged();      // the rows changed: every panel showing the list follows
    void currentFollowed();  // the current code moved: the panels showing it follow
    void markedCountChanged(int count);
    void undoAvailableChanged(bool available);
    void busyChanged(const QString& text);
    void progressChanged(int percent);  // 0 to 100
    void announced(const QString& text);
    void failed(const QString& message);

  private:
    // Names the snapshots this run writes: another copy's undo is never taken for its own.
    const QString runId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    WorkingList& list_;
    Prompts& prompts_;
    QPointer<QWidget> view_;
    bool undoAvailable_ = false;
    int markedCount_ = 0;
    bool undoing_ = false;
    bool snapshotFailing_ = false;
    bool undoSnapshotWritten_ = false;  // the undo snapshot file is this run's
    bool undoEnabled_ = true;
    QString workDir_;
    // What an undo without a snapshot goes back to: the unmarked codes at the last capture and
    // the codes marked at the last capture or snapshot.
    QStringList undoUnmarked_;
    QStringList undoMarked_;
};
