// Speed of start-up and of the working-list routines on a real classifier (okp.csv, when the
// shared data is present) and on a synthetic one of 300 010 codes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "codelist.h"
#include "database.h"
#include "installation.h"
#include "listsession.h"
#include "mainwindow.h"
#include "markcommands.h"
#include "namespanel.h"
#include "navigation.h"
#include "prompts.h"
#include "workinglist.h"

namespace {

// Answers nothing: the benchmarks never ask.
class SilentPrompts : public Prompts {
  public:
    void message(const QString&) override {}
    void error(const QString&) override {}
    Answer confirm(const QString&, bool) override { return Answer::No; }
    QString saveFileName(const SaveFileRequest&) override { return {}; }
    int runDialog(QDialog&) override { return 0; }
    void beep() override {}
};

struct Installation {
    QTemporaryDir dir;
    QString key;
};

// 10 codes of level 1, 1 000 children under each, 29 under each of those.
QString writeSynthetic(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n");
    for (int a = 0; a < 10; ++a) {
        const QString l1 = QString("%1").arg(a, 2, 10, QChar('0'));
        f.write(QString("%1,РАЗДЕЛ %1,,1,,\r\n").arg(l1).toUtf8());
        for (int b = 0; b < 1000; ++b) {
            const QString l2 = QString("%1.%2").arg(l1).arg(b, 4, 10, QChar('0'));
            f.write(QString("%1,Группировка %1 второго уровня,%2,2,,\r\n").arg(l2, l1).toUtf8());
            for (int c = 0; c < 29; ++c) {
                const QString l3 = QString("%1.%2").arg(l2).arg(c, 2, 10, QChar('0'));
                f.write(QString("%1,Вид продукции %1 с длинным наименованием,%2,3,,\r\n")
                            .arg(l3, l2)
                            .toUtf8());
            }
        }
    }
    return path;
}

Installation* install(bool synthetic) {
    static Installation* cache[2] = {nullptr, nullptr};
    Installation*& inst = cache[synthetic ? 1 : 0];
    if (inst) {
        return inst;
    }
    QString csv = synthetic ? QString() : QString(MORVEL_SHARED_DATA "/okp.csv");
    if (!synthetic && !QFile::exists(csv)) {
        return nullptr;
    }
    inst = new Installation;
    InstallHome(inst->dir.path(), {});
    if (synthetic) {
        csv = writeSynthetic(inst->dir.filePath("synthetic.csv"));
    }
    inst->key = synthetic ? "OKVED" : "OKP";
    ImportClassifier(inst->dir.path(), inst->key, csv);
    return inst;
}

std::unique_ptr<MainWindow> openForm(Installation* inst, Prompts& prompts) {
    StartupOptions o;
    o.configDir = inst->dir.path();
    o.errorLogFile = inst->dir.filePath("Error.log");
    o.prompts = &prompts;
    auto form = std::make_unique<MainWindow>(o);
    form->resize(1200, 800);
    form->show();
    return form;
}

// The working list holding the first n codes of the classifier, every second one marked.
void loadList(MainWindow& form, int n, bool markHalf) {
    ListSession& s = *form.session();
    WorkingList& list = s.list();
    Statement q(list.database(), "SELECT K_O_D FROM " + list.table() + " ORDER BY K_O_D LIMIT " +
                                     QString::number(n));
    CodeListBuilder codes;
    while (q.next()) {
        codes.add(q.text(0));
    }
    s.savedListCodes = codes.finish();
    s.savedMarkedCodes.clear();
    s.requeryList();
    if (markHalf) {
        std::vector<char> marks(size_t(list.count()));
        for (size_t i = 0; i < marks.size(); i += 2) {
            marks[i] = 1;
        }
        list.setMarks(marks);
    }
}

#define SKIP_WITHOUT(inst)                                    \
    if (!(inst)) {                                            \
        state.SkipWithError("../shared/data/okp.csv absent"); \
        return;                                               \
    }

void BM_StartUpToTopLevel(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    for (auto _ : state) {
        auto form = openForm(inst, prompts);
        benchmark::DoNotOptimize(form->workingList()->count());
    }
}
BENCHMARK(BM_StartUpToTopLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RequeryList100k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 100000, false);
    ListSession& s = *form->session();
    s.captureListCodes();
    for (auto _ : state) {
        s.requeryList();
    }
    state.counters["rows"] = s.list().count();
}
BENCHMARK(BM_RequeryList100k)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CaptureListCodes100k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 100000, true);
    for (auto _ : state) {
        form->session()->captureListCodes();
    }
}
BENCHMARK(BM_CaptureListCodes100k)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RestoreMarks100k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 100000, true);
    form->session()->captureListCodes();
    for (auto _ : state) {
        form->session()->restoreMarks();
    }
    state.counters["marked"] = form->session()->markedCount();
}
BENCHMARK(BM_RestoreMarks100k)->Unit(benchmark::kMillisecond)->Iterations(20);

// A cursor move to a sibling in quick mode: hierarchy and names panel.
void BM_SiblingMoveQuick(benchmark::State& state) {
    Installation* inst = install(state.range(0));
    SKIP_WITHOUT(inst);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    s.list().setCurrent(0);
    form->navigation()->next();  // children of the first code: siblings of one another
    const int n = s.list().count();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % n;
        s.list().setCurrent(row);
        s.followCurrentCode();
    }
}
BENCHMARK(BM_SiblingMoveQuick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A cursor move between codes of level 3 under different parents.
void BM_MoveToOtherParent(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    s.savedListCodes = "('00.0000.00','05.0500.00','09.0999.28')";
    s.requeryList();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 3;
        s.list().setCurrent(row);
        s.followCurrentCode();
    }
}
BENCHMARK(BM_MoveToOtherParent)->Unit(benchmark::kMicrosecond);

void BM_FullNamesPanel50k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 50000, false);
    form->session()->namesQuickMode = false;
    for (auto _ : state) {
        form->FillNamesPanel();
    }
}
BENCHMARK(BM_FullNamesPanel50k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollNamesToCode50k(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    loadList(*form, 50000, false);
    form->session()->namesQuickMode = false;
    form->FillNamesPanel();
    const QString code = form->workingList()->code(49000);
    for (auto _ : state) {
        form->ScrollNamesToCode(code);
    }
}
BENCHMARK(BM_ScrollNamesToCode50k)->Unit(benchmark::kMillisecond)->Iterations(10);

// Next level from a code with 1 000 children while 5 000 codes elsewhere are marked.
void BM_NextLevelWithMarks(benchmark::State& state) {
    Installation* inst = install(true);
    SilentPrompts prompts;
    auto form = openForm(inst, prompts);
    ListSession& s = *form->session();
    for (auto _ : state) {
        state.PauseTiming();
        CodeListBuilder codes;
        codes.add("00");
        Statement q(s.list().database(),
                    "SELECT K_O_D FROM OKVED WHERE NUM_UR = 3 AND K_O_D > '05' LIMIT 5000");
        while (q.next()) {
            codes.add(q.text(0));
        }
        s.savedListCodes = codes.finish();
        s.savedMarkedCodes.clear();
        s.requeryList();
        std::vector<char> marks(size_t(s.list().count()), 1);
        marks[0] = 0;
        s.list().setMarks(marks);
        s.list().setCurrent(0);
        state.ResumeTiming();
        form->navigation()->next();
    }
    state.counters["rows"] = s.list().count();
}
BENCHMARK(BM_NextLevelWithMarks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
