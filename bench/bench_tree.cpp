// Speed of the hierarchy tree: the top level of ОКПД2 (when the shared data is present) and
// the expansion of a node with 500 children.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTreeWidget>

#include "installation.h"
#include "mainwindow.h"
#include "partnames.h"
#include "support.h"
#include "treepanel.h"
#include "workinglist.h"

namespace {

// okpd2.csv installed as OKPD; null when the shared data is absent.
Installation* installOkpd2() {
    static std::unique_ptr<Installation> inst;
    const QString csv = MORVEL_SHARED_DATA "/okpd2.csv";
    if (!inst && QFile::exists(csv)) {
        inst = std::make_unique<Installation>();
        InstallHome(inst->dir.path(), {});
        inst->key = "OKPD";
        ImportClassifier(inst->dir.path(), inst->key, csv);
    }
    return inst.get();
}

// One section "R" with 500 children, each with one child of its own.
Installation* installWide() {
    static std::unique_ptr<Installation> inst;
    if (!inst) {
        inst = std::make_unique<Installation>();
        InstallHome(inst->dir.path(), {});
        inst->key = "OKVED";
        QFile f(inst->dir.filePath("wide.csv"));
        f.open(QIODevice::WriteOnly);
        f.write("K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\nR,Раздел,,1,,\r\n");
        for (int i = 0; i < 500; ++i) {
            const QString c = QString("R.%1").arg(i, 3, 10, QChar('0'));
            f.write(QString("%1,Группа %1,R,2,,\r\n%1.1,Вид %1,%1,3,,\r\n").arg(c).toUtf8());
        }
        f.close();
        ImportClassifier(inst->dir.path(), inst->key, f.fileName());
    }
    return inst.get();
}

void BM_BuildTreeTopLevelOkpd2(benchmark::State& state) {
    Installation* inst = installOkpd2();
    if (!inst) {
        state.SkipWithError("../shared/data/okpd2.csv absent");
        return;
    }
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    TreePanel& panel = *form->treePanel();
    for (auto _ : state) {
        panel.buildTree();
    }
    state.counters["nodes"] = FindPart<QTreeWidget>(*form, "hierarchyTree")->topLevelItemCount();
}
BENCHMARK(BM_BuildTreeTopLevelOkpd2)->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole expansion as a user sees it: the 500 nodes, then the first child as the list.
void BM_ExpandNode500Children(benchmark::State& state) {
    SilentPrompts prompts;
    auto form = openForm(installWide(), prompts);
    form->switchTreePanel();
    QTreeWidget& tree = *FindPart<QTreeWidget>(*form, "hierarchyTree");
    QTreeWidgetItem* r = tree.topLevelItem(0);
    for (auto _ : state) {
        state.PauseTiming();
        tree.collapseItem(r);
        qDeleteAll(r->takeChildren());
        r->addChild(new QTreeWidgetItem);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tree.expandItem(r);
        QCoreApplication::processEvents();  // the first child becomes the list
    }
    state.counters["children"] = r->childCount();
    state.counters["list"] = form->workingList()->count();
}
BENCHMARK(BM_ExpandNode500Children)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN_WITH_QT();
