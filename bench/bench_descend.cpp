// Speed of the descend-all commands below the level-1 code with the largest branch, on a real
// classifier (okp.csv, when the shared data is present) and on a synthetic one of 300 010 codes.
#include <benchmark/benchmark.h>

#include <QAction>

#include "database.h"
#include "descend.h"
#include "listsession.h"
#include "mainwindow.h"
#include "partnames.h"
#include "support.h"
#include "traits.h"
#include "workinglist.h"

namespace {

QString LargestTopCode(MainWindow& form) {
    WorkingList& list = *form.workingList();
    QString best;
    qint64 most = -1;
    for (int r = 0; r < list.count(); ++r) {
        const SubtreeStatement q = SubtreeQuery(form.traits(), list.code(r), 1);
        Statement count(list.database(), "SELECT count(*) FROM (" + q.sql + ")");
        for (int i = 0; i < q.values.size(); ++i) {
            count.bind(i + 1, q.values[i]);
        }
        count.next();
        if (count.integer(0) > most) {
            most = count.integer(0);
            best = list.code(r);
        }
    }
    return best;
}

// The top level with the code current.
void Reset(MainWindow& form, const QString& code) {
    ListSession& s = *form.session();
    s.openTopLevel();
    s.list().setCurrent(s.list().find(code));
}

// Times command on the top level; first (untimed) runs before it when given.
void RunBelowLargest(benchmark::State& state, const char* command, const char* first = nullptr) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    const QString code = LargestTopCode(*form);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(*form, code);
        if (first) {
            FindPart<QAction>(*form, first)->trigger();
        }
        state.ResumeTiming();
        FindPart<QAction>(*form, command)->trigger();
    }
    state.counters["rows"] = form->workingList()->count();
    state.counters["marked"] = form->session()->markedCount();
}

void BM_ShowAndMarkBelow(benchmark::State& state) {
    RunBelowLargest(state, "markBelow");
}
BENCHMARK(BM_ShowAndMarkBelow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UnmarkBelow(benchmark::State& state) {
    RunBelowLargest(state, "unmarkBelow", "markBelow");
}
BENCHMARK(BM_UnmarkBelow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Показать и отметить все коды ниже" on a list that already holds the other nine tenths of
// the 300 010-code classifier: the last section's 30 000 codes join a list of 270 000.
void BM_ShowAndMarkBelowIntoABigList(benchmark::State& state) {
    Installation* inst = install(kSynthetic);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    WorkingList& list = *form->workingList();
    for (auto _ : state) {
        state.PauseTiming();
        loadList(*form, 270010, true);
        list.setCurrent(list.find("09"));
        state.ResumeTiming();
        FindPart<QAction>(*form, "markBelow")->trigger();
    }
    state.counters["rows"] = list.count();
    state.counters["marked"] = form->session()->markedCount();
}
BENCHMARK(BM_ShowAndMarkBelowIntoABigList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OutputBelow(benchmark::State& state) {
    RunBelowLargest(state, "outputBelow");
}
BENCHMARK(BM_OutputBelow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
