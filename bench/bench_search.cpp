// Speed of the code and name searches on a real classifier (okp.csv, when the shared data is
// present) and on a synthetic one of 300 010 codes.
#include "codelist.h"
#include "contextsearch.h"
#include "database.h"
#include "listsession.h"
#include "search.h"
#include "support.h"
#include "traits.h"
#include "wordindex.h"
#include "workinglist.h"

namespace {

// A word typed in lower case against names in capitals: "раздел" names ten codes of the
// synthetic classifiers (300 010 and 1 034 410 names); "молоко" a few dozen of okp.
void BM_QueryNamesFromTop(benchmark::State& state) {
    const int kind = int(state.range(0));
    Installation* inst = install(kind);
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    Search& search = *form->search();
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.queryNames(kind != kOkp ? "раздел" : "молоко", true));
    }
    state.counters["found"] = search.result.size();
}
BENCHMARK(BM_QueryNamesFromTop)
    ->Arg(kOkp)
    ->Arg(kSynthetic)
    ->Arg(kMillion)
    ->Unit(benchmark::kMillisecond);

// F3 over a working list of 50 000 codes of which none matches, bringing in the next code of
// the result.
void BM_ContinueOver50kThenBringIn(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    Search& search = *form->search();
    search.queryNames("09.0001", true);  // 30 codes far beyond the list
    for (auto _ : state) {
        state.PauseTiming();
        loadList(*form, 50000, false);
        s.list().setCurrent(s.list().count() - 1);
        search.kind = SearchKind::Names;
        search.text = "09.0001";
        search.pending.assign(s.list().codes());
        state.ResumeTiming();
        search.continueSearch();
    }
    state.counters["rows"] = s.list().count();
}
BENCHMARK(BM_ContinueOver50kThenBringIn)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Найти код" bringing one code of another level into a working list of 100 000 codes: the
// capture, the undo snapshot, the look-up and the new row.
void BM_WholeCodeInto100k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    prompts.searchText = "09.0999.28";
    auto form = openForm(inst, prompts);
    for (auto _ : state) {
        state.PauseTiming();
        loadList(*form, 100000, true);
        state.ResumeTiming();
        form->search()->findCode();
    }
    state.counters["rows"] = form->workingList()->count();
}
BENCHMARK(BM_WholeCodeInto100k)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Найти код" on the top level, the code found only by its last form (ignoring blanks): the
// stored "14 000 " of okp typed "14000", and "09.0999 .28" of the synthetic classifier.
void BM_FindCodeByItsLastForm(benchmark::State& state) {
    const bool synthetic = state.range(0);
    Installation* inst = install(synthetic);
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    prompts.searchText = synthetic ? "09.0999 .28" : "14000";
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    for (auto _ : state) {
        state.PauseTiming();
        s.openTopLevel();
        state.ResumeTiming();
        form->search()->findCode();
    }
    state.counters["found"] = s.list().currentCode() == (synthetic ? "09.0999.28" : "14 000 ");
}
BENCHMARK(BM_FindCodeByItsLastForm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "Найти вниз" (Ctrl+F9) below a section holding a tenth of the classifier (a top-level code of
// okp), for a word in few names: the program's search (0), which the word index narrows, beside
// the statement that scans the branch (1).
void BM_QueryNamesBelow(benchmark::State& state) {
    const int kind = int(state.range(0));
    Installation* inst = install(kind);
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    Database& db = *form->classifierDatabase();
    Statement section(
        db, "SELECT K_O_D FROM " + inst->key + " WHERE NUM_UR = 1 ORDER BY K_O_D LIMIT 1 OFFSET 5");
    section.next();
    form->workingList()->replace({section.text(0)});
    const QString words = kind != kOkp ? "0999.1" : "молоко";
    Search& search = *form->search();
    const BoundCondition below = form->traits().branch(section.text(0), 1);
    int found = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            search.queryNames(words, false);
            found = search.result.size();
        } else {
            Statement q(db, "SELECT K_O_D, INTERPRET FROM " + inst->key +
                                " WHERE INTERPRET LIKE ? and " + below.sql);
            q.bind(1, '%' + words + '%');
            for (int i = 0; i < below.values.size(); ++i) {
                q.bind(i + 2, below.values[i]);
            }
            for (found = 0; q.next(); ++found) {
            }
        }
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_QueryNamesBelow)
    ->ArgsProduct({{kOkp, kSynthetic, kMillion}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// "Контекстный поиск" with every region the classifier offers and "Объединение": the statement
// built and run as the context search window does, narrowed by the word index (0) or reading
// every row (1).
void BM_ContextSearchEveryRegionUnion(benchmark::State& state) {
    const int kind = int(state.range(0));
    Installation* inst = install(kind);
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    Database& db = *form->classifierDatabase();
    const WordIndex index(db, inst->key);
    ContextSearchRequest request;
    request.table = inst->key;
    request.text = kind != kOkp ? "0999.1" : "молоко";
    request.checked = {true, true, true, true, true};
    QStringList found;
    for (auto _ : state) {
        const std::optional<BoundStatement> st = BuildContextStatement(
            form->classifierIndex(), request, state.range(1) == 0 ? &index : nullptr);
        found = RunContextSearch(db, *st);
    }
    state.counters["found"] = found.size();
}
BENCHMARK(BM_ContextSearchEveryRegionUnion)
    ->ArgsProduct({{kOkp, kSynthetic, kMillion}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
