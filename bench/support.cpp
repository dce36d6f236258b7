#include "support.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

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
    search->textEdit_->setText(searchText);
    search->findButton_->click();
    return search->result();
}

namespace {

QString writeSynthetic(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n");
    for (int a = 0; a < 10; ++a) {
        const QString l1 = QString("%1").arg(a, 2, 10, QChar('0'));
        f.write(QString("%1,РАЗДЕЛ %1,,1,,\r\n").arg(l1).toUtf8());
        for (int b = 0; b < 1000; ++b) {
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

Installation* install(bool synthetic) {
    static Installation* cache[2] = {nullptr, nullptr};
    Installation*& inst = cache[synthetic ? 1 : 0];
    if (inst) {
        return inst;
    }
    QString csv = synthetic ? QString() : QString(MORVEL_SHARED_DATA "/okp.csv");
    if (!synthetic && !QFile::exists(csv)) {
        return nullptr;
    }
    inst = new Installation;
    InstallHome(inst->dir.path(), {});
    if (synthetic) {
        csv = writeSynthetic(inst->dir.filePath("synthetic.csv"));
    }
    inst->key = synthetic ? "OKVED" : "OKP";
    ImportClassifier(inst->dir.path(), inst->key, csv);
    return inst;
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
    CodeListBuilder codes;
    while (q.next()) {
        codes.add(q.text(0));
    }
    s.savedListCodes = codes.finish();
    s.savedMarkedCodes.clear();
    s.requeryList();
    if (markHalf) {
        std::vector<char> marks(size_t(list.count()));
        for (size_t i = 0; i < marks.size(); i += 2) {
            marks[i] = 1;
        }
        list.setMarks(marks);
    }
}
