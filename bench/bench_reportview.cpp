// Speed of showing a report document in the report view: reading a 1 MB RTF file, laying the
// whole document out and painting the first screen.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "reportview.h"
#include "rtfwriter.h"
#include "support.h"

namespace {

// A four-column report of about 1 MB as the program writes them.
QByteArray report1Mb() {
    constexpr int kRows = 1000;
    std::vector<QStringList> rows;
    rows.reserve(kRows);
    for (int n = 0; n < kRows; ++n) {
        rows.push_back({QString("%1.%2.%3").arg(n / 1000).arg(n / 100 % 10).arg(n % 100),
                        QString("Услуги по ремонту и техническому обслуживанию, группа %1").arg(n),
                        QString::number(n % 9), "усл. ед."});
    }
    return WriteRtfTable("Отчет по рабочему списку", {"Код", "Наименование", "КЧ", "Ед. изм."},
                         rows, {80, 400, 40, 60});
}

void BM_ShowReport1Mb(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("report.rtf");
    QFile out(file);
    const QByteArray rtf = report1Mb();
    if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size() || !out.flush()) {
        state.SkipWithError("cannot write the report file");
        return;
    }
    out.close();
    ReportView view;
    view.resize(1000, 700);
    view.show();
    for (auto _ : state) {
        if (!view.load(file)) {
            state.SkipWithError("not shown");
            break;
        }
        benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
        view.viewport()->repaint();
    }
    state.counters["bytes"] = static_cast<double>(rtf.size());
}
BENCHMARK(BM_ShowReport1Mb)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
