// Speed of the Unicode-aware LIKE over a whole classifier: a word typed in lower case and hostile
// patterns, on okp.csv (when the shared data is present) and on a synthetic one of 300 010 names.
#include <benchmark/benchmark.h>

#include <QMap>

#include "database.h"
#include "support.h"

namespace {

// The classifier's own connection, opened once per program.
Database* database(Installation* inst) {
    static QMap<Installation*, Database*> open;
    if (!open.contains(inst)) {
        open[inst] =
            new Database(inst->dir.filePath("data/" + inst->key + ".db"), Database::Mode::ReadOnly);
    }
    return open[inst];
}

// Rows of the classifier whose name passes condition, with value bound to its '?'.
int scan(Installation* inst, const QString& condition, const QString& value) {
    Statement q(*database(inst),
                "SELECT K_O_D, INTERPRET FROM " + inst->key + " WHERE " + condition);
    q.bind(1, value);
    int rows = 0;
    while (q.next()) {
        ++rows;
    }
    return rows;
}

const QString kPatterns[] = {
    "%молок%",
    "%раздел%",
    "%наименован%",
    QString("%_").repeated(15),
    QString("%а").repeated(30) + "%б",
};

// Args: classifier (0 okp, 1 synthetic), pattern index in kPatterns.
void BM_LikeScan(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    const QString& pattern = kPatterns[state.range(1)];
    int rows = 0;
    for (auto _ : state) {
        rows = scan(inst, "INTERPRET LIKE ?", pattern);
    }
    state.SetLabel((inst->key + " " + pattern.left(12)).toStdString());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LikeScan)
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The word scans with a case-sensitive byte search instead of LIKE: the floor SQLite itself sets.
void BM_InstrScan(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    const QString word = state.range(0) ? "раздел" : "молок";
    int rows = 0;
    for (auto _ : state) {
        rows = scan(inst, "instr(INTERPRET, ?)", word);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_InstrScan)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
