#pragma once

#include <QDialog>
#include <functional>

class Database;
class Prompts;
class QLineEdit;
class QPushButton;

// The message shown, followed by the reason, when a list file cannot be written.
extern const QString kListNotWritten;

// Asks for the comment of a saved list or report; its OK writes the list file and registers
// the file in the catalogue.
class CommentDialog : public QDialog {
    Q_OBJECT
  public:
    CommentDialog(Database& catalogue, Prompts& prompts, QString classifierKey,
                  std::function<void(const QString&)> logFailure, QWidget* parent = nullptr);

    QString entryName;
    QString entryPath;
    QString entryExt;
    QString fullFileName;
    // What the entry is: a list file or a report document.
    enum class Kind { List, Report };
    Kind kind = Kind::List;
    QString listCodes;
    QString markedListCodes;
    int codeCount = 0;
    int markedCount = 0;

    // Names the file the entry stands for: its directory, name and extension.
    void setFile(const QString& fileName);

    // Writes the list file and registers it. False when the list file cannot be written: the
    // user has been told and nothing was registered.
    bool registerEntry();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* commentEdit_;
    QPushButton* okButton_;
    void confirm();
    Database& catalogue_;
    Prompts& prompts_;
    QString classifierKey_;
    std::function<void(const QString&)> logFailure_;
};

// Asks for the comment of a written report document and registers it as a report of rowCount
// rows.
void RegisterReport(Database& catalogue, Prompts& prompts, const QString& classifierKey,
                    std::function<void(const QString&)> logFailure, const QString& fileName,
                    int rowCount, QWidget* parent);
