#include "reportview.h"

#include "prompts.h"

#include <QFile>
#include <QMouseEvent>
#include <QPrinter>

#include "guards.h"
#include "rtfreader.h"

ReportView::ReportView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // The right button belongs to leaving: no context menu here, nor the main window's.
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    setUndoRedoEnabled(false);
}

bool ReportView::load(const QString& fileName) {
    // Built apart and then put on view: a document on view lays a table out again on every
    // insertion, which takes minutes for a large report.
    const WaitCursor wait;
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(font());
    doc->setUndoRedoEnabled(false);
    QString reason;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = "файл не открывается (" + file.errorString() + ")";
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            reason = "файл не читается (" + file.errorString() + ")";
        } else if (ReadRtf(bytes, *doc, &reason)) {
            showDocument(doc.release());
            return true;
        }
    }
    // A blank view would look like an empty report: say what went wrong instead.
    doc->setPlainText("Документ отчета " + fileName + " показать нельзя:\n" + reason);
    showDocument(doc.release());
    return false;
}

void ReportView::discard() {
    showDocument(new QTextDocument);
}

void ReportView::showDocument(QTextDocument* doc) {
    doc->setParent(this);
    setDocument(doc);
    delete own_;
    own_ = doc;
    moveCursor(QTextCursor::Start);
}

void ReportView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit leaveRequested();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

bool PrintDocument(const QTextDocument& doc, const QString& title, Prompts& prompts) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (!prompts.print(printer, [&doc](QPrinter* target) { doc.print(target); })) {
        return true;
    }
    return printer.isValid() && printer.printerState() != QPrinter::Error;
}
