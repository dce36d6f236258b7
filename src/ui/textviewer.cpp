#include "textviewer.h"
#include "partnames.h"

#include <QCloseEvent>
#include <QVBoxLayout>

TextViewer::TextViewer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      textView_(new QPlainTextEdit(this)) {
    // A viewer left open must not keep the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    textView_->setReadOnly(true);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    textView_->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textView_);
    resize(500, 150);
    NameParts({{textView_, "textView"}});
}

void TextViewer::setContent(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    textView_->setPlainText(text);
}

void TextViewer::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}
