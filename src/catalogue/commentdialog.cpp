/*
 * Shows a fixed-size dialog that asks for a comment on a saved list or report, then writes the
 * list file when there is one and registers the file in the catalogue. Callers fill the public
 * fields first: setFile for the file name parts, and kind, codes and counts. The comment box is
 * emptied on every show. OK runs confirm, which calls registerEntry and closes the dialog unless
 * the list file could not be written. RegisterReport is the setup for a report document: it runs
 * the dialog through Prompts with no list codes.
 */
#include "commentdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue.h"
#include "helpcontext.h"
#include "partnames.h"
#include "prompts.h"

const QString kListNotWritten = QStringLiteral("Список записать не удалось:\n");

CommentDialog::CommentDialog(Database& catalogue, Prompts& prompts, QString classifierKey,
                             std::function<void(const QString&)> logFailure, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      commentEdit_(new QLineEdit(this)),
      okButton_(new QPushButton("OK", this)),
      catalogue_(catalogue),
      prompts_(prompts),
      classifierKey_(std::move(classifierKey)),
      logFailure_(std::move(logFailure)) {
    setWindowTitle("Комментарий");
    SetHelpContext(this, "comment");
    auto* label = new QLabel("Комментарий к записи в каталоге (можно оставить пустым):", this);
    label->setBuddy(commentEdit_);
    commentEdit_->setMinimumWidth(320);
    okButton_->setDefault(true);  // Enter confirms
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(commentEdit_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(okButton_, &QPushButton::clicked, this, &CommentDialog::confirm);
    NameParts({{commentEdit_, "commentEdit"}, {okButton_, "okButton"}});
}

void CommentDialog::setFile(const QString& fileName) {
    const FileNameParts parts = SplitFileName(fileName);
    // The split parts go into the catalogue entry, while fullFileName keeps the name whole for
    // WriteListFile.
    entryName = parts.name;
    entryPath = parts.path;
    entryExt = parts.ext;
    fullFileName = fileName;
}

void CommentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Cleared on each show, so a dialog that is shown again never offers the previous comment.
    commentEdit_->clear();
    commentEdit_->setFocus();
}

void CommentDialog::confirm() {
    try {
        if (!registerEntry()) {
            return;  // stays open: the user may try again or cancel
        }
    } catch (const std::exception& e) {
        // Any other failure from writing or registering is logged, and the dialog still closes
        // below.
        logFailure_(QString::fromStdString(e.what()));
    }
    accept();
}

bool CommentDialog::registerEntry() {
    // Only a list has a file to write here; a report document is already written when the dialog
    // opens, so it goes straight to registration.
    if (kind == Kind::List) {
        try {
            WriteListFile(fullFileName, classifierKey_, commentEdit_->text(), listCodes,
                          markedListCodes);
        } catch (const std::runtime_error& e) {
            // The dialog stays open and nothing is registered, so the user can try again.
            prompts_.error(kListNotWritten + QString::fromStdString(e.what()));
            return false;
        }
    }
    // The entry's type text is "List" or "Report", taken from kind; the last two members are left
    // empty.
    CatalogueEntry entry{classifierKey_,
                         entryName,
                         entryExt,
                         entryPath,
                         commentEdit_->text(),
                         codeCount,
                         markedCount,
                         kind == Kind::List ? "List" : "Report",
                         {},
                         {}};
    // Insert and update failures are only reported to the user; nothing is retried.
    switch (RegisterEntry(catalogue_, entry)) {
        case RegisterResult::InsertFailed:
            prompts_.error("Добавить запись в каталог не удалось :(");
            break;
        case RegisterResult::UpdateFailed:
            prompts_.error("Изменить запись в каталоге не удалось :(");
            break;
        default:
            break;
    }
    // True even when registration failed and was reported, so the dialog closes; only a list file
    // that could not be written keeps it open.
    return true;
}

void RegisterReport(Database& catalogue, Prompts& prompts, const QString& classifierKey,
                    std::function<void(const QString&)> logFailure, const QString& fileName,
                    int rowCount, QWidget* parent) {
    CommentDialog dialog(catalogue, prompts, classifierKey, std::move(logFailure), parent);
    dialog.setFile(fileName);
    // markedCount and the list codes keep their defaults, and kind Report skips the list file
    // write.
    dialog.codeCount = rowCount;
    dialog.kind = CommentDialog::Kind::Report;
    prompts.runDialog(dialog);
}
