// Speed of the report output: the report text of the whole okp classifier (53 456 rows, four
// columns, when the shared data is present) and the workbook of the largest report accepted.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "classifiers.h"
#include "database.h"
#include "reportprofile.h"
#include "reporttext.h"
#include "support.h"
#include "xlsxreport.h"

namespace {

// The OKP rows are read once, outside the timed loop, so each iteration times only
// BuildReportTable over the same RowSet; the progress callback hands its value to DoNotOptimize so
// the call is kept.
void BM_ReportTextOkp(benchmark::State& state) {
    Installation* inst = install(false);
    SKIP_WITHOUT(inst);
    Database db(QDir(inst->dir.path()).filePath("data/OKP.db"), Database::Mode::ReadOnly);
    Statement q(db, "SELECT * FROM OKP ORDER BY K_O_D");
    const RowSet rows = RowSet::read(q);
    ReportSettings s;
    s.profile = ReportProfileOf(OKP);
    s.classifierKey = "OKP";
    // One true per item of the OKP profile, so every item is checked.
    s.checked.assign(size_t(ReportProfileOf(OKP).itemCount()), true);
    s.parameters = QStringList{"Код", "Наименование группировки", "Примечание", "ПП РФ N 908"};
    s.titles = s.parameters;
    qsizetype size = 0;
    for (auto _ : state) {
        const ReportTable table =
            BuildReportTable(s, rows, [](int p) { benchmark::DoNotOptimize(p); });
        // Only the last iteration's table size reaches the counter; all iterations build the same
        // table.
        size = qsizetype(table.size());
    }
    state.counters["rows"] = rows.size();
    state.counters["table rows"] = double(size);
}
BENCHMARK(BM_ReportTextOkp)->Unit(benchmark::kMillisecond)->Iterations(10);

// Builds a header row plus kMaxReportRows data rows before timing, so each iteration times only
// writing the workbook into the temporary directory.
void BM_WorkbookMaxRows(benchmark::State& state) {
    ReportTable table{{"Код", "Наименование группировки", "Примечание"}};
    for (int i = 0; i < kMaxReportRows; ++i) {
        // Codes are zero-padded to eight digits, for example 42 becomes "00000042".
        const QString code = QString("%1").arg(i, 8, 10, QChar('0'));
        table.push_back({code, "Вид продукции " + code + " с длинным наименованием",
                         "Примечание к коду " + code});
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        const QString path = WriteReportWorkbook(dir.path(), table, {20, 50, 50}, &error);
        // An empty path counts as failure: the error text is reported and the benchmark stops.
        if (path.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // The removal is left out of the timing, and it keeps each iteration from finding the
        // previous workbook.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["rows"] = kMaxReportRows;
}
BENCHMARK(BM_WorkbookMaxRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
