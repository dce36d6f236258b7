#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The small dialog that asks for a code or a search text. "Найти" keeps the text upper-cased
// by the user's locale (Cyrillic and Latin letters) and as typed.
class SearchDialog : public QDialog {
    Q_OBJECT
  public:
    SearchDialog(const QString& caption, const QString& label, QWidget* parent = nullptr);

    QString upperCasedText() const { return upperCased_; }
    QString typedText() const { return typed_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* textEdit_;
    QPushButton* findButton_;
    QPushButton* cancelButton_;
    void find();

    QLabel* label_;
    QString upperCased_;
    QString typed_;
};
