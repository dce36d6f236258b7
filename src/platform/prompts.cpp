#include "prompts.h"
#include <QDir>
#include <QInputDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The program's own name; not the application display name, which Qt would append to every
// window caption.
QString title() {
    return QStringLiteral("Морвел");
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

void WidgetPrompts::message(const QString& text) {
    showBox(parent_, QMessageBox::NoIcon, text);
}

void WidgetPrompts::error(const QString& text) {
    showBox(parent_, QMessageBox::Critical, text);
}

Prompts::Answer WidgetPrompts::confirm(const QString& text, bool withCancel) {
    auto buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) {
        buttons |= QMessageBox::Cancel;
    }
    QMessageBox box(QMessageBox::Question, title(), text, buttons, parent_);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return withCancel ? Answer::Cancel : Answer::No;
    }
}

QString Prompts::openFileName(const SaveFileRequest&) {
    return {};
}

QString WidgetPrompts::openFileName(const SaveFileRequest& request) {
    return QFileDialog::getOpenFileName(parent_, request.title, request.directory, request.filter);
}

QString WidgetPrompts::saveFileName(const SaveFileRequest& request) {
    QFileDialog dialog(parent_, request.title, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
    // The path must exist: a name in a missing directory is refused and asked again.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        const QString name = dialog.selectedFiles().constFirst();
        const QString dir = QFileInfo(name).absolutePath();
        if (QFileInfo(dir).isDir()) {
            return name;
        }
        showBox(&dialog, QMessageBox::Warning, "Папка не существует:\n" + dir);
    }
}

int WidgetPrompts::runDialog(QDialog& dialog) {
    return dialog.exec();
}

void WidgetPrompts::beep() {
    QApplication::beep();
}

std::optional<QFont> Prompts::chooseFont(const QFont&) {
    return std::nullopt;
}

int Prompts::chooseItem(const QString&, const QString&, const QStringList&, int current) {
    return current;
}

int WidgetPrompts::chooseItem(const QString& title, const QString& label, const QStringList& items,
                              int current) {
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent_, title, label, items, current, false, &ok);
    return ok ? int(items.indexOf(chosen)) : -1;
}

bool Prompts::print(QPrinter&, const std::function<void(QPrinter*)>&) {
    return false;
}

bool WidgetPrompts::print(QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
    // Without a printer Qt offers a PDF without a file, which prints nowhere: propose one.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QDir dir(QFileInfo(documents).isDir() ? documents : QDir::homePath());
        printer.setOutputFileName(dir.filePath(printer.docName() + ".pdf"));
    }
    QPrintPreviewDialog preview(&printer, parent_);
    preview.setWindowTitle("Печать: " + printer.docName());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    return preview.exec() == QDialog::Accepted;
}

std::optional<QFont> WidgetPrompts::chooseFont(const QFont& current) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, parent_);
    return ok ? std::optional<QFont>(font) : std::nullopt;
}
