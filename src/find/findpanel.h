#pragma once

#include <QStringList>
#include <QThread>
#include <QWidget>

#include "findengine.h"

class FindWorker;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

// The find panel: a search field (placed by the window, e.g. in its toolbar) and below the
// list the ranked matches of what is typed, updated as the user types without ever waiting
// for a search; under a name, the phrase of a note that matched. Enter brings the chosen matches
// into the working list, Insert marks them there too; Esc closes the panel.
class FindPanel : public QWidget {
    Q_OBJECT
  public:
    // levelNames: the classifier's level names, the first for level 1; installationDir: where
    // the installation's own words for the search are.
    FindPanel(const QString& databasePath, const QString& table, const QStringList& detailFields,
              QStringList levelNames, const QString& installationDir, QWidget* parent = nullptr);
    ~FindPanel() override;

    QLineEdit* field() const { return field_; }
    // Shows the panel and puts the cursor in the field, its text chosen.
    void activate();
    // True while the newest text typed is still being looked for.
    bool searching() const { return searching_; }
    QStringList shownCodes() const;
    QString countText() const;
    // Chooses shown matches by their rows (for the keyboard and tests alike).
    void choose(const QList<int>& rows);

  signals:
    void bringIn(const QStringList& codes, bool mark);
    void closed();
    // A failure the user need not see but the error log keeps (a damaged word index).
    void failureToLog(const QString& message);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void requestSearch();
    void showResults(quint64 generation, const FindResults& results);
    void bringChosen(bool mark);
    void closePanel();

    QLineEdit* field_;
    QCheckBox* details_;
    QLabel* count_;
    QTreeWidget* results_;
    QStringList levelNames_;
    QThread thread_;
    FindWorker* worker_;  // lives on thread_
    quint64 generation_ = 0;
    bool searching_ = false;
};
