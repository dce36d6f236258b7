// Speed of start-up and of the working-list routines on a real classifier (okp.csv, when the
// shared data is present) and on a synthetic one of 300 010 codes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "database.h"
#include "installation.h"
#include "listsession.h"
#include "mainwindow.h"
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "support.h"
#include "workinglist.h"

namespace {

// The form lives only inside one iteration, so each timing covers opening a new form and also
// destroying it when the iteration ends.
void BM_StartUpToTopLevel(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    for (auto _ : state) {
        auto form = openForm(inst, prompts);
        // Reading the count keeps the opened form in use.
        benchmark::DoNotOptimize(form->workingList()->count());
    }
}
BENCHMARK(BM_StartUpToTopLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The 100 000 codes are loaded once, unmarked, and copied into a QStringList before timing, so
// every iteration requeries the same codes.
void BM_RequeryList100k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 100000, false);
    ListSession& s = *form->session();
    const QStringList codes(s.list().codes().begin(), s.list().codes().end());
    for (auto _ : state) {
        s.requery(codes);
    }
    state.counters["rows"] = s.list().count();
}
BENCHMARK(BM_RequeryList100k)->Unit(benchmark::kMillisecond)->Iterations(10);

// The list is loaded once, so each iteration repeats the capture on the same unchanged list.
void BM_Capture100k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 100000, true);
    for (auto _ : state) {
        form->session()->capture();
    }
}
BENCHMARK(BM_Capture100k)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RestoreMarks100k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 100000, true);
    // The marked codes are read once into a QSet, so every iteration restores the same set.
    const QStringList marked = form->session()->markedCodes();
    const QSet<QString> markedSet(marked.begin(), marked.end());
    for (auto _ : state) {
        form->session()->restoreMarks(markedSet);
    }
    state.counters["marked"] = form->session()->markedCount();
}
BENCHMARK(BM_RestoreMarks100k)->Unit(benchmark::kMillisecond)->Iterations(20);

// A cursor move to a sibling in quick mode: hierarchy and names panel.
void BM_SiblingMoveQuick(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    s.list().setCurrent(0);
    form->navigation()->next();  // children of the first code: siblings of one another
    // n is the number of rows the move to the next level produced; row wraps modulo n, so with n =
    // 5 the rows go 1, 2, 3, 4, 0, 1 and so on.
    const int n = s.list().count();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % n;
        s.list().setCurrent(row);
        s.followCurrentCode();
    }
}
// A single move is short, so this one is timed in microseconds.
BENCHMARK(BM_SiblingMoveQuick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A cursor move between codes of level 3 under different parents.
void BM_MoveToOtherParent(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    // The three codes sit under different parents, and row cycles 1, 2, 0, so every move changes
    // parent.
    s.requery({"00.0000.00", "05.0500.00", "09.0999.28"});
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 3;
        s.list().setCurrent(row);
        s.followCurrentCode();
    }
}
BENCHMARK(BM_MoveToOtherParent)->Unit(benchmark::kMicrosecond);

void BM_FullNamesPanel50k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 50000, false);
    form->setNamesQuickMode(false);
    for (auto _ : state) {
        // In full mode each iteration fills the panel again for all 50 000 codes.
        form->fillNamesPanel();
    }
}
BENCHMARK(BM_FullNamesPanel50k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollNamesToCode50k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 50000, false);
    form->setNamesQuickMode(false);
    form->fillNamesPanel();
    // The code of row 49 000, near the end of the 50 000 rows, is looked up once before timing.
    const QString code = form->workingList()->code(49000);
    for (auto _ : state) {
        form->scrollNamesToCode(code);
    }
}
BENCHMARK(BM_ScrollNamesToCode50k)->Unit(benchmark::kMillisecond)->Iterations(10);

// Next level from a code with 1 000 children while 5 000 codes elsewhere are marked.
void BM_NextLevelWithMarks(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    for (auto _ : state) {
        // The list is rebuilt while timing is paused, because next() replaces it in each
        // iteration.
        state.PauseTiming();
        QStringList codes{"00"};
        Statement q(s.list().database(),
                    "SELECT K_O_D FROM OKVED WHERE NUM_UR = 3 AND K_O_D > '05' LIMIT 5000");
        while (q.next()) {
            codes << q.text(0);
        }
        s.requery(codes);
        // One mark per row, all set except the first row, which stays the current row and is the
        // one next() opens.
        std::vector<char> marks(size_t(s.list().count()), 1);
        marks[0] = 0;
        s.list().setMarks(marks);
        s.list().setCurrent(0);
        state.ResumeTiming();
        form->navigation()->next();
    }
    // The count is read after the last next(), so it gives the rows of the level that was opened.
    state.counters["rows"] = s.list().count();
}
BENCHMARK(BM_NextLevelWithMarks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
