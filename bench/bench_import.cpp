// Memory and time of importing a big classifier file: a synthetic OKP-shaped CSV of the given
// size in MB (codes with the blank of the code format, five levels, notes and links to ОКПД2 on
// every row), imported whole. Reports the process's peak resident size.
//   bench_import --benchmark_filter=BM_Import/1024
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "installation.h"
#include "numericlocale.h"

namespace {

// Writes rows until the file holds at least megabytes MB; returns the number of records.
qint64 writeCsv(const QString& path, qint64 megabytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return 0;
    }
    const qint64 target = megabytes << 20;
    const QByteArray name = QString("Изделие из металла с покрытием, вид").toUtf8();
    const QByteArray note = QString("Примечание к коду").toUtf8();
    QByteArray buffer;
    qint64 written = 0;
    qint64 records = 0;
    auto put = [&](const QByteArray& code, const QByteArray& parent, int level) {
        buffer += code + ",\"" + name + ' ' + code + "\"," + parent + ',' +
                  QByteArray::number(level) + ",35." + code + "; 36." + code + ',' +
                  (level == 5 ? QByteArray() : note) + "\r\n";
        ++records;
        if (buffer.size() > (1 << 20)) {
            written += f.write(buffer);
            buffer.clear();
        }
        return written + buffer.size() < target;
    };
    f.write("K_O_D,INTERPRET,REL_KOD,NUM_UR,OKPD2_KOD,PRIMECH\r\n");
    auto two = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    bool more = true;
    for (int a = 10; a < 100 && more; ++a) {
        const QByteArray c1 = two(a);
        more = put(c1, "", 1);
        for (int b = 0; b < 20 && more; ++b) {
            const QByteArray c2 = c1 + ' ' + two(b);
            more = put(c2, c1, 2);
            for (int c = 0; c < 20 && more; ++c) {
                const QByteArray c3 = c2 + two(c);
                more = put(c3, c2, 3);
                for (int d = 0; d < 20 && more; ++d) {
                    const QByteArray c4 = c3 + '.' + two(d);
                    more = put(c4, c3, 4);
                    for (int e = 0; e < 20 && more; ++e) {
                        more = put(c4 + two(e), c4, 5);
                    }
                }
            }
        }
    }
    f.write(buffer);
    return records;
}

long peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_Import(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        InstallHome(dir.path(), {});
        const QString csv = dir.filePath("big.csv");
        const qint64 records = writeCsv(csv, state.range(0));
        const long rssBefore = peakRssMb();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const ImportResult r = ImportClassifier(dir.path(), "OKP", csv);
        const double seconds = double(clock.elapsed()) / 1000;
        state.counters["records"] = double(r.records);
        state.counters["peak_rss_MB"] = double(peakRssMb());
        state.counters["rss_before_import_MB"] = double(rssBefore);
        state.counters["import_s"] = seconds;
        state.counters["csv_MB"] = double(QFile(csv).size() >> 20);
        state.counters["db_MB"] = double(QFile(r.databasePath).size() >> 20);
        if (r.records != records) {
            state.SkipWithError("not every record was imported");
        }
    }
}
BENCHMARK(BM_Import)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UseCNumericConvention();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
