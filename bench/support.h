#pragma once

// What the benchmark programs share: a real (okp.csv, when the shared data is there) or a
// synthetic installation, a main window over it, and a working list of n codes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "mainwindow.h"
#include "numericlocale.h"
#include "prompts.h"

// Asks nothing, except that the search dialog is answered with searchText.
class SilentPrompts : public Prompts {
  public:
    QString searchText;

    void message(const QString&) override {}
    void error(const QString&) override {}
    Answer confirm(const QString&, bool) override { return Answer::No; }
    QString saveFileName(const SaveFileRequest&) override { return {}; }
    int runDialog(QDialog& dialog) override;
    void beep() override {}
};

class CatalogueWindow;

// Runs the catalogue window's own dialogs: act inside it, then closes it.
class CataloguePrompts : public SilentPrompts {
  public:
    std::function<void(CatalogueWindow&)> act;
    int runDialog(QDialog& dialog) override;
};

struct Installation {
    QTemporaryDir dir;
    QString key;
};

// The installation of okp.csv (kOkp; null when absent), or of a synthetic OKVED-shaped
// classifier: 10 codes of level 1, 1 000 children under each, 29 under each of those
// (kSynthetic, 300 010 codes), or 3 448 children under each (kMillion, 1 034 410 codes).
// Made once per program.
enum { kOkp = 0, kSynthetic = 1, kMillion = 2 };
Installation* install(int kind);
std::unique_ptr<MainWindow> openForm(Installation* inst, Prompts& prompts);
// The working list holding the first n codes of the classifier, every second one marked.
void loadList(MainWindow& form, int n, bool markHalf);
// A list file of count codes of the synthetic classifier from the offset-th on, none marked,
// as the only entry of the catalogue.
void catalogueSavedList(Installation* inst, MainWindow& form, int count, int offset);

#define SKIP_WITHOUT(inst)                                    \
    if (!(inst)) {                                            \
        state.SkipWithError("../shared/data/okp.csv absent"); \
        return;                                               \
    }

#define BENCHMARK_MAIN_WITH_QT()                 \
    int main(int argc, char** argv) {            \
        qputenv("QT_QPA_PLATFORM", "offscreen"); \
        QApplication app(argc, argv);            \
        UseCNumericConvention();                 \
        benchmark::Initialize(&argc, argv);      \
        benchmark::RunSpecifiedBenchmarks();     \
        benchmark::Shutdown();                   \
        return 0;                                \
    }
