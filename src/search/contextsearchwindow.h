#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "contextsearch.h"
#include "operation.h"
#include "wordindex.h"

class ListSession;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;

// Saves codes as a list file: the unmarked codes, the number of marked codes, the number of
// codes and the marked codes.
using SaveListAsFn = std::function<void(const QString& unmarked, int markedCount, int codeCount,
                                        const QString& marked)>;

// Looks for a text in several fields of the classifier at once, in the whole classifier or
// among the unmarked codes of the working list, and combines the codes found with the working
// list. Lives as long as the main window; each opening starts afresh but keeps the text and
// the method.
class ContextSearchWindow : public QDialog {
    Q_OBJECT
  public:
    using Combine = CombineMode;

    ContextSearchWindow(ListSession& session, int classifierIndex, SaveListAsFn saveListAs,
                        QWidget* parent = nullptr);

    // Shows the window modally through the prompts seam: over the whole classifier ("Контекстный
    // поиск") or over the unmarked codes captured from the working list ("Поиск в найденном").
    // The caller captures the list codes first. Returns the dialog's result: Accepted after a
    // combination or a save, Rejected otherwise.
    int showModal(bool wholeClassifier);

    void setClassifierIndex(int index) { classifierIndex_ = index; }
    bool wholeClassifier() const { return wholeClassifier_; }

    // The commands.
    void search();
    void apply(Combine how);
    void saveFound();

    int checkedRegionCount() const;
    ContextSearchRequest request() const;

    std::array<QAction*, kSearchRegionCount> regionItems_{};

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* contextString_;
    QPushButton* searchButton_;
    QListWidget* foundList_;
    QLabel* countLabel_;
    QMenuBar* menuBar_;
    QMenu* regionMenu_;
    QMenu* methodMenu_;
    QMenu* executeMenu_;
    QAction* unionMethod_;
    QAction* intersectMethod_;
    QAction* replaceCommand_;
    QAction* unionCommand_;
    QAction* intersectCommand_;
    QAction* excludeCommand_;
    QAction* saveCommand_;
    QAction* exitCommand_;
    void regionClicked(QAction* item);
    void updateSearchButton();
    void showFound(const QStringList& codes);
    // The codes the search finds; false when the engine refused it (logged).
    bool find(const ContextSearchRequest& r, QStringList& codes);
    QStringList foundCodes() const;
    void finishApply(bool resultNotEmpty);

    ListSession& session_;
    int classifierIndex_;
    SaveListAsFn saveListAs_;
    bool wholeClassifier_ = true;
    std::optional<WordIndex> wordIndex_;  // read at the first search
};
