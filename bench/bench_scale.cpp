// The everyday commands on a working list of the whole synthetic classifier (300 010 codes,
// every second one marked) and, where the shared data is present, of the whole okp.csv.
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>

#include "cataloguewindow.h"
#include "listgrid.h"
#include "listsession.h"
#include "markcommands.h"
#include "namespanel.h"
#include "partnames.h"
#include "support.h"
#include "workinglist.h"

namespace {

constexpr int kWhole = 1000000;  // more than either classifier holds

std::unique_ptr<MainWindow> wholeList(Installation* inst, Prompts& prompts) {
    auto form = openForm(inst, prompts);
    loadList(*form, kWhole, true);
    form->session()->capture();
    form->workingList()->setCurrent(form->workingList()->count() / 2);
    form->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(form.get());
    FindPart<ListGrid>(*form, "listGrid")->setFocus();
    return form;
}

// "Удалить код" on one code, the whole command.
void BM_DeleteOneCode(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = wholeList(inst, prompts);
    for (auto _ : state) {
        form->marks()->deleteCurrentCode();
    }
    state.counters["rows"] = form->workingList()->count();
}
BENCHMARK(BM_DeleteOneCode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Undo of a deletion.
void BM_UndoDeletion(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = wholeList(inst, prompts);
    for (auto _ : state) {
        state.PauseTiming();
        form->marks()->deleteCurrentCode();
        state.ResumeTiming();
        FindPart<QAction>(*form, "undo")->trigger();
    }
    state.counters["rows"] = form->workingList()->count();
}
BENCHMARK(BM_UndoDeletion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Shift+right-click on a row, then on the row 40 000 rows further: the range is toggled.
void BM_RangeOf40000Marks(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = wholeList(inst, prompts);
    WorkingList& list = *form->workingList();
    for (auto _ : state) {
        list.setCurrent(1000);
        form->marks()->rangeMark();
        list.setCurrent(41000);
        form->marks()->rangeMark();
    }
    state.counters["marked"] = form->session()->markedCount();
}
BENCHMARK(BM_RangeOf40000Marks)->Unit(benchmark::kMillisecond)->Iterations(10);

// Ctrl+F8, the whole command: the name search from the top and the first match brought into
// the list.
void BM_FindNameIntoWholeList(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    prompts.searchText = state.range(0) ? "09.0999.2" : "пряжа";
    auto form = wholeList(inst, prompts);
    for (auto _ : state) {
        form->workingList()->setCurrent(0);
        FindPart<QAction>(*form, "findInNames")->trigger();
    }
    state.counters["rows"] = form->workingList()->count();
}
BENCHMARK(BM_FindNameIntoWholeList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The catalogue's "Заменить" and "Объединить" with a saved list of 100 000 codes, the whole
// command from the catalogue's list command on.
void BM_CatalogueCombine(benchmark::State& state) {
    Installation* inst = install(true);
    CataloguePrompts prompts;
    const CombineMode mode = state.range(0) ? CombineMode::Union : CombineMode::Replace;
    prompts.act = [mode](CatalogueWindow& c) {
        c.setCombineMode(mode);
        c.openEntry();
    };
    auto form = wholeList(inst, prompts);
    catalogueSavedList(inst, *form, 100000, 150000);
    for (auto _ : state) {
        state.PauseTiming();
        loadList(*form, kWhole, true);
        state.ResumeTiming();
        FindPart<QAction>(*form, "loadList")->trigger();
    }
    state.counters["rows"] = form->workingList()->count();
}
BENCHMARK(BM_CatalogueCombine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The names panel's full mode ("о всех кодах текущего списка") filled for the whole list, and
// a cursor move it then follows.
void BM_FullNamesPanel(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = wholeList(inst, prompts);
    form->setNamesQuickMode(false);
    for (auto _ : state) {
        form->fillNamesPanel();
        FindPart<NamesPanel>(*form, "namesPanel")
            ->viewport()
            ->repaint();  // what the user sees, laid out and drawn
    }
    state.counters["rows"] = form->workingList()->count();
}
BENCHMARK(BM_FullNamesPanel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullNamesPanelFollowsTheCursor(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = wholeList(inst, prompts);
    ListSession& s = *form->session();
    form->setNamesQuickMode(false);
    form->fillNamesPanel();
    WorkingList& list = s.list();
    int row = list.count() / 2;
    for (auto _ : state) {
        row = row + 1 < list.count() ? row + 1 : 0;
        list.setCurrent(row);
        if (state.range(1)) {
            s.followCurrentCode();  // the hierarchy panel too
        } else {
            form->scrollNamesToCode(list.currentCode());
        }
        FindPart<NamesPanel>(*form, "namesPanel")->viewport()->repaint();
    }
}
BENCHMARK(BM_FullNamesPanelFollowsTheCursor)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Prints onto a PDF file.
class PdfPrompts : public SilentPrompts {
  public:
    QString file;
    bool print(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        paint(&printer);
        return true;
    }
};

// "Печать" of the names panel for a list of n codes of the synthetic classifier, the whole
// command: every name read, laid out on pages and written to a PDF file.
void BM_PrintNames(benchmark::State& state) {
    Installation* inst = install(kSynthetic);
    QTemporaryDir dir;
    PdfPrompts prompts;
    prompts.file = dir.filePath("names.pdf");
    auto form = openForm(inst, prompts);
    loadList(*form, int(state.range(0)), false);
    for (auto _ : state) {
        FindPart<QAction>(*form, "printNames")->trigger();
    }
    state.counters["rows"] = form->workingList()->count();
    state.counters["MB"] = double(QFileInfo(prompts.file).size()) / (1 << 20);
}
BENCHMARK(BM_PrintNames)->Arg(10000)->Arg(kWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

// Answers Yes to keeping the list at exit.
class KeepingPrompts : public SilentPrompts {
  public:
    Answer confirm(const QString&, bool) override { return Answer::Yes; }
};

// Start-up with the whole classifier kept as the list by the last exit.
void BM_StartWithKeptList(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    {
        KeepingPrompts keeping;
        auto form = wholeList(inst, keeping);
        form->close();
    }
    int rows = 0;
    for (auto _ : state) {
        auto form = openForm(inst, prompts);
        rows = form->workingList()->count();
    }
    state.counters["rows"] = rows;
    state.counters["ini_bytes"] =
        double(QFile(QDir(inst->dir.path()).filePath("Morvel.ini")).size());
    QFile::remove(QDir(inst->dir.path()).filePath("Morvel.ini"));
    QFile::remove(QDir(inst->dir.path()).filePath("work/Exit.db"));
}
BENCHMARK(BM_StartWithKeptList)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Heap bytes per row of a working list of the whole classifier, beyond an empty window's.
void BM_MemoryPerListRow(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    double perRow = 0;
    for (auto _ : state) {
        form->session()->requery({"00"});
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        loadList(*form, kWhole, true);
        malloc_trim(0);
        const size_t after = mallinfo2().uordblks;
        perRow = double(after - before) / form->workingList()->count();
    }
    state.counters["bytes_per_row"] = perRow;
}
BENCHMARK(BM_MemoryPerListRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
