// A cursor move in the list as the user makes it (Down or Up in the list grid), with the
// repaint of every panel that follows it, the hierarchy panel on screen.
#include <QDir>
#include <QTest>

#include "installation.h"
#include "listgrid.h"
#include "listsession.h"
#include "partnames.h"
#include "support.h"
#include "workinglist.h"

namespace {

// The demo installation, on its ОКПД2: nine levels, every row of the hierarchy in use.
Installation* installDemo() {
    static std::unique_ptr<Installation> inst;
    if (!inst) {
        inst = std::make_unique<Installation>();
        InstallHome(inst->dir.path(), {});
        InstallDemo(inst->dir.path(), MORVEL_SOURCE_DIR "/data/demo");
        QFile ini(QDir(inst->dir.path()).filePath("Morvel.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Work]\nBase=OKPD\n");
        inst->key = "OKPD";
    }
    return inst.get();
}

}  // namespace

// Arg 0: the top level of okp.csv; 1: every code of the demo ОКПД2, a move changing a few
// levels of the hierarchy.
void BM_CursorMoveWithRepaint(benchmark::State& state) {
    Installation* inst = state.range(0) == 0 ? install(kOkp) : installDemo();
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    if (state.range(0) == 1) {
        loadList(*form, 1000, false);
    }
    QApplication::processEvents();
    if (!FindPart<QWidget>(*form, "hierarchyGrid")->isVisible()) {
        state.SkipWithError("the hierarchy panel is hidden");
        return;
    }
    const WorkingList& list = form->session()->list();
    ListGrid* grid = FindPart<ListGrid>(*form, "listGrid");
    const int n = list.count();
    Qt::Key key = Qt::Key_Down;
    for (auto _ : state) {
        if (list.current() == n - 1) {
            key = Qt::Key_Up;
        } else if (list.current() == 0) {
            key = Qt::Key_Down;
        }
        QTest::keyClick(grid, key);  // the panels follow the release
        QApplication::processEvents();
    }
    state.counters["codes"] = n;
}
BENCHMARK(BM_CursorMoveWithRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN_WITH_QT();
