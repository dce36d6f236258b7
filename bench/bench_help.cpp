// Speed of the help window: opening a page of the help at a topic, the window made anew each
// time (the first help command of a run) and reused (every later one).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "helpwindow.h"
#include "numericlocale.h"
#include "partnames.h"

namespace {

// A help page of 30 topics with 40 paragraphs each, about 250 KB: larger than a real page.
QString writeHelpPage(const QTemporaryDir& dir) {
    QString html = "<html><body><h1>Содержание</h1><ul>";
    for (int t = 1; t <= 30; ++t) {
        html += QString("<li><a href=\"#topic%1\">Раздел %1</a></li>").arg(t);
    }
    html += "</ul>";
    for (int t = 1; t <= 30; ++t) {
        html += QString("<h2><a name=\"topic%1\"></a>Раздел %1</h2>").arg(t);
        for (int p = 0; p < 40; ++p) {
            html += QString(
                        "<p>Абзац %1 раздела %2: <b>Ctrl+F7</b> находит часть кода, "
                        "<i>F3</i> продолжает поиск по контексту.</p>")
                        .arg(p)
                        .arg(t);
        }
    }
    QFile f(dir.filePath("index.html"));
    f.open(QIODevice::WriteOnly);
    f.write((html + "</body></html>").toUtf8());
    return f.fileName();
}

void BM_OpenNewHelpWindowAtTopic(benchmark::State& state) {
    QTemporaryDir dir;
    const QString page = writeHelpPage(dir);
    for (auto _ : state) {
        HelpWindow help;
        help.showTopic(page, "topic25");
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenNewHelpWindowAtTopic)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReopenHelpWindowAtTopic(benchmark::State& state) {
    QTemporaryDir dir;
    const QString page = writeHelpPage(dir);
    HelpWindow help;
    int topic = 0;
    for (auto _ : state) {
        help.hide();
        FindPart<QTextBrowser>(help, "browser")->clear();  // force the page to be read again
        help.showTopic(page, QString("topic%1").arg(1 + topic++ % 30));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ReopenHelpWindowAtTopic)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseCNumericConvention();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
