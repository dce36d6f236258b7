#pragma once

#include <QDialog>
#include <optional>

#include "catalogue.h"
#include "copymove.h"

class Database;
class Prompts;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

// Asks where the file of a catalogue entry goes; its OK copies or moves the file there and
// brings the catalogue up to date. Starts at the current directory of the process.
class CopyFileDialog : public QDialog {
    Q_OBJECT
  public:
    // fileName is the full name of the entry's file; for a move only the keyword, name,
    // extension and path of the entry are needed.
    CopyFileDialog(Database& catalogue, Prompts& prompts, CatalogueEntry entry, QString fileName,
                   bool isMove, QWidget* parent = nullptr);

    // The directory the file is to go to, in full; the tree and the drive chooser follow.
    void setDirectory(const QString& dir);
    QString directory() const { return directory_; }

    // What OK did; empty until OK.
    const std::optional<CopyMoveOutcome>& outcome() const { return outcome_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* actionLabel_;  // "Копировать файл " or "Переместить файл "
    QLabel* fileLabel_;    // the file's full name
    QLabel* directoryLabel_;  // the chosen directory, elided to fit; the tooltip holds it whole
    QTreeView* directoryTree_;
    QComboBox* driveChooser_;  // mounted file systems, the root first
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    void confirm();
    void chooseDrive(int index);
    void followTree(const QModelIndex& current);
    void showDirectory();
    void revealDirectory();
    void fillDrives();
    int driveOf(const QString& dir) const;

    Database& catalogue_;
    Prompts& prompts_;
    CatalogueEntry entry_;
    QString fileName_;
    bool isMove_;
    QFileSystemModel* model_;
    QString directory_;
    bool revealPending_ = false;  // the chosen directory is kept in view while the tree loads
    std::optional<CopyMoveOutcome> outcome_;
};
