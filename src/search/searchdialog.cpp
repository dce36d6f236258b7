#include "searchdialog.h"
#include "helpcontext.h"
#include "partnames.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>

SearchDialog::SearchDialog(const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      textEdit_(new QLineEdit(this)),
      findButton_(new QPushButton("Найти", this)),
      cancelButton_(new QPushButton("Отмена", this)),
      label_(new QLabel(label, this)) {
    setWindowTitle(caption);
    SetHelpContext(this, "search");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);
    textEdit_->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    auto* field = new QHBoxLayout;
    field->addWidget(label_);
    field->addWidget(textEdit_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(findButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(field);
    layout->addStretch();
    layout->addLayout(buttons);
    // Its usual size, or larger when a larger font needs more.
    setFixedSize(QSize(297, 98).expandedTo(minimumSizeHint()));
    findButton_->setDefault(true);
    connect(findButton_, &QPushButton::clicked, this, &SearchDialog::find);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    NameParts(
        {{textEdit_, "textEdit"}, {findButton_, "findButton"}, {cancelButton_, "cancelButton"}});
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
