// Speed of showing a report document in the report view: reading a 1 MB RTF file, laying the
// whole document out and painting the first screen; and of large ones read on view.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <vector>

#include "reportview.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "support.h"

namespace {

// A four-column report of about 1 KB a row as the program writes them.
QByteArray report(int count) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(count));
    for (int n = 0; n < count; ++n) {
        rows.push_back({QString("%1.%2.%3").arg(n / 1000).arg(n / 100 % 10).arg(n % 100),
                        QString("Услуги по ремонту и техническому обслуживанию, группа %1").arg(n),
                        QString::number(n % 9), "усл. ед."});
    }
    return WriteRtfTable("Отчет по рабочему списку", {"Код", "Наименование", "КЧ", "Ед. изм."},
                         rows, {80, 400, 40, 60});
}

bool writeFile(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

void BM_ShowReport1Mb(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("report.rtf");
    const QByteArray rtf = report(int(state.range(0)));
    if (!writeFile(file, rtf)) {
        state.SkipWithError("cannot write the report file");
        return;
    }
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
BENCHMARK(BM_ShowReport1Mb)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);

// A report of the largest size a spreadsheet takes (65 534 rows, about 60 MB) and one of
// 20 000 rows: from the load to the first screen painted. The rest is laid out as the view
// scrolls or idles.
void BM_ShowLargeReportFirstScreen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("report.rtf");
    const QByteArray rtf = report(int(state.range(0)));
    if (!writeFile(file, rtf)) {
        state.SkipWithError("cannot write the report file");
        return;
    }
    ReportView view;
    view.resize(1000, 700);
    view.show();
    for (auto _ : state) {
        if (!view.load(file)) {
            state.SkipWithError("not shown");
            break;
        }
        view.viewport()->repaint();
    }
    state.counters["MB"] = double(rtf.size()) / (1 << 20);
}
BENCHMARK(BM_ShowLargeReportFirstScreen)
    ->Arg(20000)
    ->Arg(65534)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same reports read to their end on view: the whole time, and the longest the window went
// without handling its events meanwhile (what a user waits for a click or Esc at worst).
void BM_ReadLargeReportOnView(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("report.rtf");
    const QByteArray rtf = report(int(state.range(0)));
    if (!writeFile(file, rtf)) {
        state.SkipWithError("cannot write the report file");
        return;
    }
    ReportView view;
    view.resize(1000, 700);
    view.show();
    qint64 longestPause = 0;
    for (auto _ : state) {
        if (!view.load(file)) {
            state.SkipWithError("not shown");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        while (view.reading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const qint64 now = clock.elapsed();
            longestPause = std::max(longestPause, now - last);
            last = now;
        }
    }
    state.counters["MB"] = double(rtf.size()) / (1 << 20);
    state.counters["longest_pause_ms"] = double(longestPause);
}
BENCHMARK(BM_ReadLargeReportOnView)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Documents from elsewhere, shaped to hurt a reader: each repeats one piece up to `bytes`.
QByteArray hostileDocument(int shape, qsizetype bytes) {
    static const char* const pieces[] = {
        "{\\b a}{\\i b}{\\ul c}{\\fs30 d}",                    // one paragraph of format changes
        "\\par x",                                             // millions of paragraphs
        "\\intbl x\\cell y\\cell\\row",                        // a table of many rows
        "{{{{{{{{x}}}}}}}}",                                   // nesting
        "{\\f1\\fnil Arial;}",                                 // a font table that never ends
        "abcdefghij ",                                         // plain text
        "\\u1060?\\u1061?",                                    // Unicode escapes
        "{\\*\\unknown xyz}",                                  // destinations nobody reads
        "\\'e0\\'e1\\'e2",                                     // code-page bytes
        "\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row",  // row definitions each time
    };
    QByteArray head = shape == 4 ? "{\\rtf1\\ansi{\\fonttbl" : "{\\rtf1\\ansi\\ansicpg1251 ";
    const QByteArray piece(pieces[shape]);
    QByteArray doc = head;
    doc.reserve(bytes + 64);
    while (doc.size() < bytes) {
        doc += piece;
    }
    return doc + (shape == 4 ? "}}" : "}");
}

// Reading and laying out each shape; the sizes grow until the reader shows its curve.
void BM_HostileDocument(benchmark::State& state) {
    const int shape = int(state.range(0));
    const QByteArray rtf = hostileDocument(shape, state.range(1) << 20);
    for (auto _ : state) {
        QTextDocument doc;
        doc.setUndoRedoEnabled(false);
        ReadRtf(rtf, doc, nullptr);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
    state.counters["MB"] = double(rtf.size()) / (1 << 20);
}
BENCHMARK(BM_HostileDocument)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// What a user waits for with such a document in the report view: the whole file read (in the
// view's slices) and the first screen painted; the rest is laid out as the view scrolls.
void BM_HostileDocumentOnView(benchmark::State& state) {
    const int shape = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath("hostile.rtf");
    {
        QFile out(file);
        const QByteArray rtf = hostileDocument(shape, state.range(1) << 20);
        if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size()) {
            state.SkipWithError("cannot write the document");
            return;
        }
    }
    ReportView view;
    view.resize(1000, 700);
    view.show();
    for (auto _ : state) {
        view.load(file);
        view.finishReading();
        view.viewport()->repaint();
    }
    state.counters["MB"] = double(state.range(1));
}
BENCHMARK(BM_HostileDocumentOnView)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
