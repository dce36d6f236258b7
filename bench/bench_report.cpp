// Speed of opening a report document: reading a 1 MB RTF report into a QTextDocument.
#include <QTextDocument>
#include <vector>

#include "rtfreader.h"
#include "rtfwriter.h"
#include "support.h"

namespace {

// A report table written by our writer, grown row by row to about 1 MB.
QByteArray reportOf1Mb() {
    std::vector<QStringList> rows;
    QByteArray rtf;
    while (rtf.size() < 1'000'000) {
        for (int i = 0; i < 200; ++i) {
            const int n = static_cast<int>(rows.size());
            rows.push_back({QString("%1 %2").arg(n / 100, 2, 10, QChar('0')).arg(n % 10000),
                            QString("Изделие номер %1, вариант исполнения общий").arg(n),
                            QString::number(n % 7), "шт"});
        }
        rtf = WriteRtfTable("Отчет по рабочему списку", {"Код", "Наименование", "КЧ", "Ед."}, rows,
                            {80, 400, 40, 40});
    }
    return rtf;
}

void BM_ReadRtfReport1Mb(benchmark::State& state) {
    static const QByteArray rtf = reportOf1Mb();
    for (auto _ : state) {
        QTextDocument doc;
        QString error;
        if (!ReadRtf(rtf, doc, &error)) {
            state.SkipWithError("not read");
        }
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.counters["bytes"] = static_cast<double>(rtf.size());
}
BENCHMARK(BM_ReadRtfReport1Mb)->Unit(benchmark::kMillisecond)->Iterations(10);

// 1 MB made to cost most: a row of the most columns, then rows of one cell each, which the
// table pads to that width up to the cap on cells.
void BM_ReadRtfWideTable1Mb(benchmark::State& state) {
    QByteArray rtf = "{\\rtf1\\trowd\\intbl";
    for (int i = 0; i < 64; ++i) {
        rtf += "\\cellx" + QByteArray::number(i * 100) + " x\\cell";
    }
    rtf += "\\row ";
    while (rtf.size() < 1'000'000) {
        rtf += "y\\cell\\row ";
    }
    rtf += '}';
    for (auto _ : state) {
        QTextDocument doc;
        ReadRtf(rtf, doc, nullptr);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_ReadRtfWideTable1Mb)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
