// Cost of knowing the classifier: measuring its facts at import, and walking a branch down
// REL_KOD (okp.csv, when the shared data is present, and a synthetic classifier of 300 010 codes).
#include <QDir>
#include <QFile>

#include "database.h"
#include "installation.h"
#include "listsession.h"
#include "support.h"
#include "traits.h"
#include "workinglist.h"

namespace {

const QString kOkp = MORVEL_SHARED_DATA "/okp.csv";

// The whole import of okp.csv, facts included.
void BM_ImportOkp(benchmark::State& state) {
    if (!QFile::exists(kOkp)) {
        state.SkipWithError("../shared/data/okp.csv absent");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        InstallHome(dir.path(), {});
        state.ResumeTiming();
        ImportClassifier(dir.path(), "OKP", kOkp);
    }
}
BENCHMARK(BM_ImportOkp)->Unit(benchmark::kMillisecond)->Iterations(5);

// The facts alone, from the table the import has stored.
void BM_MeasureFactsOkp(benchmark::State& state) {
    Installation* inst = install(false);
    SKIP_WITHOUT(inst);
    Database db(QDir(inst->dir.path()).filePath("data/OKP.db"), Database::Mode::ReadOnly);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureFacts(OKP, db, "OKP"));
    }
}
BENCHMARK(BM_MeasureFactsOkp)->Unit(benchmark::kMillisecond);

// The walk down REL_KOD below the level-1 code with the largest branch.
void BM_BranchWalkBelowLargestTopCode(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    WorkingList& list = *form->workingList();
    Database& db = list.database();
    const QString sql = "SELECT * FROM " + list.table() + " WHERE " + BranchWalk(list.table());
    auto branchRows = [&](const QString& code) {
        Statement st(db, sql);
        st.bind(1, code);
        RowSet rows = RowSet::read(st);
        return rows.size();
    };
    QString largest;
    int most = -1;
    for (int r = 0; r < list.count(); ++r) {
        const int n = branchRows(list.code(r));
        if (n > most) {
            most = n;
            largest = list.code(r);
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(branchRows(largest));
    }
    state.counters["rows"] = most;
}
BENCHMARK(BM_BranchWalkBelowLargestTopCode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
