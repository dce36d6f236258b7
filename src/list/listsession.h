#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>

#include "operation.h"

class Prompts;
class QWidget;
class WorkingList;

// What the working-list routines need from the main window.
class ListHost {
  public:
    virtual ~ListHost() = default;
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual void setUndoCommandEnabled(bool enabled) = 0;
    virtual bool undoCommandEnabled() const = 0;
    virtual QWidget* listGrid() const = 0;  // may be null (no window)
    virtual void focusListGrid() = 0;
    virtual void showHierarchy() = 0;
    virtual void fillNamesPanel() = 0;
    virtual void scrollNamesToCode(const QString& code) = 0;
    virtual bool listGridHasFocus() const = 0;
    // A failure the user need not see: it goes to the error log.
    virtual void logFailure(const QString& message) = 0;
};

// The working list's routines: the two code list strings kept in step with the rows, the
// rebuild, the marks, the undo and list snapshots.
class ListSession {
  public:
    ListSession(WorkingList& list, ListHost& host, Prompts& prompts);

    WorkingList& list() const { return list_; }
    ListHost& host() const { return host_; }
    Prompts& prompts() const { return prompts_; }

    // The codes that are not marked (after a capture), and the marked ones.
    QString savedListCodes;
    QString savedMarkedCodes;
    QString undoListCodes;
    QString undoMarkedCodes;
    bool undoEnabled = true;
    bool namesQuickMode = true;
    QString workDir;  // ends with a separator, or empty for the current directory

    QString undoFile() const { return workDir + "Undo.db"; }
    QString exitFile() const { return workDir + "Exit.db"; }

    int markedCount() const { return markedCount_; }
    void setMarkedCount(int count);

    void openTopLevel();
    // The two strings made from the list's rows and marks.
    void takeCodesFromList();
    // The same, also kept as the strings an undo without a snapshot goes back to.
    void captureListCodes();
    void collectAllCodes();
    void collectMarkedCodes();
    // Rebuilds the rows from the two strings; on a refusal shows the message and rolls back
    // through the undo command. False when the rebuild was refused.
    bool requeryList();
    void restoreMarks();
    void followCurrentCode();
    void refresh();  // rebuild, marks, hierarchy, names
    // Combines the list with an operand (see CombineLists) and refreshes the panels; the first
    // row becomes current. False when the combination refused an empty result (the list stays)
    // or the engine refused the look-up (then rolled back as requeryList does).
    bool combine(CombineMode mode, const QStringList& operand, const QStringList& operandMarked);
    // The hierarchy and names panels after a change of the list. A panel that fails is
    // logged and the other is still refreshed, so marks and counters never go stale.
    void refreshPanels();
    // Runs one panel refresh of such a sequence: a failure is logged, the sequence goes on.
    void tolerate(const std::function<void()>& step);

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

  private:
    // Names the snapshots this run writes: another copy's undo is never taken for its own.
    const QString runId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    WorkingList& list_;
    ListHost& host_;
    Prompts& prompts_;
    int markedCount_ = 0;
    bool undoing_ = false;
    bool snapshotFailing_ = false;
    bool undoSnapshotWritten_ = false;  // the undo snapshot file is this run's
};
