#include "support.h"
#include "partnames.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "catalogue.h"
#include "cataloguewindow.h"
#include "codelist.h"
#include "database.h"
#include "installation.h"
#include "listsession.h"
#include "searchdialog.h"
#include "workinglist.h"

int SilentPrompts::runDialog(QDialog& dialog) {
    auto* search = qobject_cast<SearchDialog*>(&dialog);
    if (!search) {
        return QDialog::Rejected;
    }
    FindPart<QLineEdit>(*search, "textEdit")->setText(searchText);
    FindPart<QPushButton>(*search, "findButton")->click();
    return search->result();
}

int CataloguePrompts::runDialog(QDialog& dialog) {
    if (auto* catalogue = qobject_cast<CatalogueWindow*>(&dialog)) {
        catalogue->show();
        act(*catalogue);
        catalogue->hide();
        return 0;
    }
    return SilentPrompts::runDialog(dialog);
}

namespace {

QString writeSynthetic(const QString& path, int groups) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n");
    for (int a = 0; a < 10; ++a) {
        const QString l1 = QString("%1").arg(a, 2, 10, QChar('0'));
        f.write(QString("%1,РАЗДЕЛ %1,,1,,\r\n").arg(l1).toUtf8());
        for (int b = 0; b < groups; ++b) {
            const QString l2 = QString("%1.%2").arg(l1).arg(b, 4, 10, QChar('0'));
            f.write(QString("%1,Группировка %1 второго уровня,%2,2,,\r\n").arg(l2, l1).toUtf8());
            for (int c = 0; c < 29; ++c) {
                const QString l3 = QString("%1.%2").arg(l2).arg(c, 2, 10, QChar('0'));
                f.write(QString("%1,Вид продукции %1 с длинным наименованием,%2,3,,\r\n")
                            .arg(l3, l2)
                            .toUtf8());
            }
        }
    }
    return path;
}

}  // namespace

Installation* install(int kind) {
    // Owned here so that the installations' directories go when the benchmark ends.
    static std::unique_ptr<Installation> cache[3];
    std::unique_ptr<Installation>& inst = cache[std::clamp(kind, 0, 2)];
    if (inst) {
        return inst.get();
    }
    const bool synthetic = kind != kOkp;
    QString csv = synthetic ? QString() : QString(MORVEL_SHARED_DATA "/okp.csv");
    if (!synthetic && !QFile::exists(csv)) {
        return nullptr;
    }
    inst = std::make_unique<Installation>();
    InstallHome(inst->dir.path(), {});
    if (synthetic) {
        // 10 sections of groups of 29: 300 010 codes, or 1 034 410.
        csv = writeSynthetic(inst->dir.filePath("synthetic.csv"), kind == kMillion ? 3448 : 1000);
    }
    inst->key = synthetic ? "OKVED" : "OKP";
    ImportClassifier(inst->dir.path(), inst->key, csv);
    return inst.get();
}

std::unique_ptr<MainWindow> openForm(Installation* inst, Prompts& prompts) {
    StartupOptions o;
    o.configDir = inst->dir.path();
    o.errorLogFile = inst->dir.filePath("Error.log");
    o.prompts = &prompts;
    auto form = std::make_unique<MainWindow>(o);
    form->resize(1200, 800);
    form->show();
    return form;
}

// The working list holding the first n codes of the classifier, every second one marked.
void loadList(MainWindow& form, int n, bool markHalf) {
    ListSession& s = *form.session();
    WorkingList& list = s.list();
    Statement q(list.database(), "SELECT K_O_D FROM " + list.table() + " ORDER BY K_O_D LIMIT " +
                                     QString::number(n));
    QStringList codes;
    while (q.next()) {
        codes << q.text(0);
    }
    s.requery(codes);
    if (markHalf) {
        std::vector<char> marks(size_t(list.count()));
        for (size_t i = 0; i < marks.size(); i += 2) {
            marks[i] = 1;
        }
        list.setMarks(marks);
    }
}

void catalogueSavedList(Installation* inst, MainWindow& form, int count, int offset) {
    const QString file = QDir(inst->dir.path()).filePath("saved.lst");
    Statement q(form.workingList()->database(),
                "SELECT K_O_D FROM OKVED ORDER BY K_O_D LIMIT ? OFFSET ?");
    q.bind(1, qint64(count)).bind(2, qint64(offset));
    CodeListBuilder codes;
    while (q.next()) {
        codes.add(q.text(0));
    }
    WriteListFile(file, "OKVED", "", codes.finish(), "");
    Database cat(QDir(inst->dir.path()).filePath("Catalog.db"), Database::Mode::ReadWrite);
    cat.exec("DELETE FROM Catalogue");
    const FileNameParts parts = SplitFileName(file);
    RegisterEntry(cat, {"OKVED", parts.name, parts.ext, parts.path, "", count, 0, "List", {}, {}});
}
