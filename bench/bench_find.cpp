// Speed of the find panel's search, from a text to the ranked matches (what a keystroke waits
// for, on the panel's own thread), and of the lists holding a code among 10 000 lists.
#include <QDir>

#include "catalogue.h"
#include "database.h"
#include "findengine.h"
#include "installation.h"
#include "listindex.h"
#include "support.h"

namespace {

// Each text as typed a letter at a time, every keystroke a search: items_per_second counts
// keystrokes, so a keystroke takes its inverse.
void BM_FindAsTyped(benchmark::State& state, int kind, QString text) {
    Installation* inst = install(kind);
    SKIP_WITHOUT(inst);
    Database db(inst->dir.filePath("data/" + inst->key + ".db"), Database::Mode::ReadOnly);
    FindEngine engine(db, inst->key, {});
    int found = 0;
    for (auto _ : state) {
        for (qsizetype n = 1; n <= text.size(); ++n) {
            found = engine.find(text.left(n), false).total;
        }
    }
    state.SetItemsProcessed(state.iterations() * text.size());
    state.counters["found"] = found;
}
// okp: a word of a few dozen names and two words in any order; a code. The synthetic
// classifiers: a piece of one name's number, and a word of every tenth name ("второго").
BENCHMARK_CAPTURE(BM_FindAsTyped, okp_word, kOkp, QStringLiteral("хлеба"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAsTyped, okp_two_words, kOkp, QStringLiteral("изделия хлебобулочные"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAsTyped, okp_code, kOkp, QStringLiteral("91 1210"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAsTyped, million_rare, kMillion, QStringLiteral("0999.1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAsTyped, million_code, kMillion, QStringLiteral("05.1234.1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAsTyped, million_common, kMillion, QStringLiteral("второго"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 10 000 catalogued lists of 50 codes each (every fifth marked) out of 5 000: the lists
// holding one code, once the index holds them all.
void BM_ListsHoldingACode(benchmark::State& state) {
    QTemporaryDir dir;
    InstallHome(dir.path(), {});
    Database cat(dir.filePath("Catalog.db"), Database::Mode::ReadWrite);
    cat.exec("BEGIN");
    for (int l = 0; l < 10000; ++l) {
        QString unmarked, marked;
        for (int c = 0; c < 50; ++c) {
            const QString code = QString("'%1'").arg((l * 37 + c * 101) % 5000, 4, 10, QChar('0'));
            QString& to = c % 5 == 0 ? marked : unmarked;
            to += (to.isEmpty() ? "(" : ",") + code;
        }
        const QString file = dir.filePath(QString("list%1.lst").arg(l));
        WriteListFile(file, "OKVED", "", unmarked + ")", marked + ")");
        const FileNameParts parts = SplitFileName(file);
        RegisterEntry(cat,
                      {"OKVED", parts.name, parts.ext, parts.path, "", 50, 10, "List", {}, {}});
    }
    cat.exec("COMMIT");
    ListsHolding(cat, "OKVED", "0000");  // the index read from the files once
    int found = 0;
    int code = 0;
    for (auto _ : state) {
        found = int(
            ListsHolding(cat, "OKVED", QString("%1").arg(code++ % 5000, 4, 10, QChar('0'))).size());
    }
    state.counters["lists"] = found;
}
BENCHMARK(BM_ListsHoldingACode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN_WITH_QT()
