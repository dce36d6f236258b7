// What the find panel finds for the judged everyday queries, and how long a keystroke waits for
// it: over okp and over a million names taken from the real files (every judged query typed a
// letter at a time, every keystroke a search).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "csvreader.h"
#include "database.h"
#include "findengine.h"
#include "installation.h"
#include "judgedset.h"
#include "numericlocale.h"
#include "synonyms.h"

namespace {

const std::pair<const char*, const char*> kFiles[] = {
    {"OKVED", "okved2001.csv"}, {"OKPD", "okpd2.csv"}, {"TNVD", "tnved.csv"}, {"OKP", "okp.csv"}};

QString sharedFile(const char* name) {
    return QStringLiteral(MORVEL_SHARED_DATA "/") + name;
}

struct Installed {
    QTemporaryDir dir;
    std::map<QString, std::unique_ptr<Database>> dbs;
    std::map<QString, std::unique_ptr<FindEngine>> engines;
};

// The real files present, installed once.
Installed& realFiles() {
    static Installed inst = [] {
        Installed i;
        InstallHome(i.dir.path(), {});
        for (const auto& [key, file] : kFiles) {
            if (QFile::exists(sharedFile(file))) {
                const QString path =
                    ImportClassifier(i.dir.path(), key, sharedFile(file)).databasePath;
                i.dbs[key] = std::make_unique<Database>(path, Database::Mode::ReadOnly);
            }
        }
        return i;
    }();
    return inst;
}

FindEngine* engineOf(Installed& inst, const QString& key) {
    auto db = inst.dbs.find(key);
    if (db == inst.dbs.end()) {
        return nullptr;
    }
    std::unique_ptr<FindEngine>& e = inst.engines[key];
    if (!e) {
        e = std::make_unique<FindEngine>(*db->second, key, FindDetailFields(*db->second, key),
                                         Synonyms::load(inst.dir.path()));
    }
    return e.get();
}

// 1 034 410 codes in three levels named by the names of the real files in turn.
Installed* millionOfRealNames() {
    static std::unique_ptr<Installed> inst;
    if (inst) {
        return inst.get();
    }
    QStringList names;
    for (const auto& [key, file] : kFiles) {
        if (!QFile::exists(sharedFile(file))) {
            continue;
        }
        QFile in(sharedFile(file));
        in.open(QIODevice::ReadOnly);
        CsvReader csv(in);
        QStringList row;
        csv.next(row);
        const qsizetype name = row.indexOf("INTERPRET");
        while (csv.next(row)) {
            names << row.value(name);
        }
    }
    if (names.isEmpty()) {
        return nullptr;
    }
    inst = std::make_unique<Installed>();
    InstallHome(inst->dir.path(), {});
    const QString path = inst->dir.filePath("million.csv");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QTextStream out(&f);
    out << "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    qsizetype n = 0;
    auto name = [&] {
        QString s = names[n++ % names.size()];
        return '"' + s.replace('"', "\"\"") + '"';
    };
    for (int a = 0; a < 10; ++a) {
        const QString l1 = QString("%1").arg(a, 2, 10, QChar('0'));
        out << l1 << ',' << name() << ",,1\r\n";
        for (int b = 0; b < 3448; ++b) {
            const QString l2 = QString("%1.%2").arg(l1).arg(b, 4, 10, QChar('0'));
            out << l2 << ',' << name() << ',' << l1 << ",2\r\n";
            for (int c = 0; c < 29; ++c) {
                out << l2 << '.' << QString("%1").arg(c, 2, 10, QChar('0')) << ',' << name() << ','
                    << l2 << ",3\r\n";
            }
        }
    }
    out.flush();
    f.close();
    const QString db = ImportClassifier(inst->dir.path(), "OKVED", path).databasePath;
    inst->dbs["OKVED"] = std::make_unique<Database>(db, Database::Mode::ReadOnly);
    return inst.get();
}

void BM_JudgedSet(benchmark::State& state, bool withDetails) {
    Installed& inst = realFiles();
    const std::vector<JudgedQuery> set = ReadJudgedSet(JudgedSetPath());
    if (inst.dbs.empty() || set.empty()) {
        state.SkipWithError("no real files or no judged set");
        return;
    }
    Judgement j;
    for (auto _ : state) {
        j = Judge(set, [&](const JudgedQuery& q, Database*& db, QString& table, FindResults& r) {
            FindEngine* e = engineOf(inst, q.key);
            if (!e) {
                return false;
            }
            db = inst.dbs[q.key].get();
            table = q.key;
            r = e->find(q.text, withDetails);
            return true;
        });
    }
    state.counters["queries"] = j.queries;
    state.counters["first_%"] = 100 * j.firstShare();
    state.counters["top5_%"] = 100 * j.topFiveShare();
    state.counters["nothing"] = j.nothing;
    if (qEnvironmentVariableIsSet("MORVEL_SHOW_MISSES")) {
        for (const QString& m : j.misses) {
            std::fprintf(stderr, "miss: %s\n", qPrintable(m));
        }
    }
}
BENCHMARK_CAPTURE(BM_JudgedSet, names, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_JudgedSet, with_details, true)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every judged query typed a letter at a time into one classifier: the mean and the worst
// keystroke.
void typeEveryQuery(benchmark::State& state, FindEngine& engine) {
    const std::vector<JudgedQuery> set = ReadJudgedSet(JudgedSetPath());
    double worst = 0;
    double total = 0;
    qint64 keystrokes = 0;
    QString worstText;
    for (auto _ : state) {
        for (const JudgedQuery& q : set) {
            for (qsizetype n = 1; n <= q.text.size(); ++n) {
                const QString text = q.text.left(n);
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(engine.find(text, false).total);
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                total += ms;
                ++keystrokes;
                if (ms > worst) {
                    worst = ms;
                    worstText = text;
                }
            }
        }
    }
    state.counters["keystrokes"] = double(keystrokes);
    state.counters["mean_ms"] = keystrokes ? total / double(keystrokes) : 0;
    state.counters["worst_ms"] = worst;
    state.SetLabel(("worst: " + worstText).toStdString());
}

void BM_TypedIntoOkp(benchmark::State& state) {
    FindEngine* e = engineOf(realFiles(), "OKP");
    if (!e) {
        state.SkipWithError("okp.csv absent");
        return;
    }
    typeEveryQuery(state, *e);
}
BENCHMARK(BM_TypedIntoOkp)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TypedIntoAMillionNames(benchmark::State& state) {
    Installed* inst = millionOfRealNames();
    if (!inst) {
        state.SkipWithError("no real files");
        return;
    }
    typeEveryQuery(state, *engineOf(*inst, "OKVED"));
}
BENCHMARK(BM_TypedIntoAMillionNames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UseCNumericConvention();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
