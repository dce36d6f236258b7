#include "commentdialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "catalogue.h"
#include "prompts.h"

TComment::TComment(Database& catalogue, Prompts& prompts, QString baseName,
                   std::function<void(const QString&)> logFailure, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Edit1(new QLineEdit(this)),
      Button1(new QPushButton("OK", this)),
      catalogue_(catalogue),
      prompts_(prompts),
      baseName_(std::move(baseName)),
      logFailure_(std::move(logFailure)) {
    setWindowTitle("Комментарий");
    setFixedSize(314, 94);
    Edit1->setGeometry(16, 16, 281, 24);
    Button1->setGeometry(119, 54, 75, 25);
    // Enter in the edit must not confirm.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TComment::Button1Click);
}

void TComment::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->clear();
    Edit1->setFocus();
}

void TComment::Button1Click() {
    try {
        AppendReestr();
    } catch (const std::exception& e) {
        logFailure_(QString::fromStdString(e.what()));
    }
    accept();
}

void TComment::AppendReestr() {
    if (EntryType == "List") {
        WriteListFile(FullFileName, baseName_, Edit1->text(), ListCodes, MarkedListCodes);
    }
    CatalogueEntry entry{baseName_,     EntryName,    EntryExt,        EntryPath,
                         Edit1->text(), EntryCodeNum, EntrySelCodeNum, EntryType};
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
}
