// Speed of the catalogue window: opening it over many entries, and combining a large saved
// list with a large working list.
#include <QDir>
#include <QTableView>

#include "catalogue.h"
#include "cataloguewindow.h"
#include "database.h"
#include "listsession.h"
#include "partnames.h"
#include "support.h"
#include "workinglist.h"

namespace {

void BM_OpenCatalogueOf10000(benchmark::State& state) {
    Installation* inst = install(true);
    CataloguePrompts prompts;
    auto form = openForm(inst, prompts);
    {
        Database cat(QDir(inst->dir.path()).filePath("Catalog.db"), Database::Mode::ReadWrite);
        cat.exec("DELETE FROM Catalogue");
        cat.exec("BEGIN");
        for (int i = 0; i < 10000; ++i) {
            RegisterEntry(cat, {"OKVED",
                                QString("list%1").arg(i),
                                "lst",
                                "/tmp/lists",
                                "комментарий",
                                100,
                                10,
                                "List",
                                {},
                                {}});
        }
        cat.exec("COMMIT");
    }
    int shown = 0;
    prompts.act = [&shown](CatalogueWindow& c) {
        shown = FindPart<QTableView>(c, "grid")->model()->rowCount();
    };
    for (auto _ : state) {
        FindPart<QAction>(*form, "loadList")->trigger();
    }
    state.counters["entries"] = shown;
}
BENCHMARK(BM_OpenCatalogueOf10000)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Пересечь" of a saved list of 100 000 codes with a working list of 100 000 codes, half of
// them in common, end to end: the snapshot, reading the file, the combination, the rebuild and
// the marks.
void BM_IntersectSaved100kWith100k(benchmark::State& state) {
    Installation* inst = install(true);
    CataloguePrompts prompts;
    auto form = openForm(inst, prompts);
    catalogueSavedList(inst, *form, 100000, 50000);
    prompts.act = [](CatalogueWindow& c) {
        c.setCombineMode(CombineMode::Intersect);
        c.openEntry();
    };
    for (auto _ : state) {
        state.PauseTiming();
        loadList(*form, 100000, true);
        form->session()->capture();
        state.ResumeTiming();
        FindPart<QAction>(*form, "loadList")->trigger();
    }
    state.counters["rows"] = form->workingList()->count();
}
BENCHMARK(BM_IntersectSaved100kWith100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
