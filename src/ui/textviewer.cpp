#include "textviewer.h"

#include <QCloseEvent>
#include <QVBoxLayout>

TextViewer::TextViewer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      MemoView(new QPlainTextEdit(this)) {
    // A viewer left open must not keep the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    MemoView->setReadOnly(true);
    MemoView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    MemoView->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MemoView);
    resize(500, 150);
}

void TextViewer::setContent(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    MemoView->setPlainText(text);
}

void TextViewer::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}
