#include "searchdialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

SearchDialog::SearchDialog(const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      textEdit_(new QLineEdit(this)),
      findButton_(new QPushButton("Найти", this)),
      cancelButton_(new QPushButton("Отмена", this)),
      label_(new QLabel(label, this)) {
    setWindowTitle(caption);
    setFixedSize(297, 98);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);
    label_->move(16, 28);
    label_->adjustSize();
    // The edit starts after the label in whatever font is in use, and ends where it always does.
    const int left = std::max(72, label_->x() + label_->width() + 6);
    textEdit_->setGeometry(left, 24, 281 - left, textEdit_->sizeHint().height());
    findButton_->setGeometry(96, 56, 75, 25);
    cancelButton_->setGeometry(184, 56, 75, 25);
    findButton_->setDefault(true);
    connect(findButton_, &QPushButton::clicked, this, &SearchDialog::find);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    textEdit_->clear();
    textEdit_->setFocus();
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void SearchDialog::find() {
    typed_ = textEdit_->text();
    upperCased_ = QLocale::system().toUpper(typed_);
    accept();
}
