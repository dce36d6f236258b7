// Speed of the list set operations on a working list and a saved list of 100 000 codes each,
// about two thirds of them common, every tenth code of each list marked.
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "codelist.h"
#include "operation.h"

namespace {

constexpr int kCodes = 100000;
constexpr int kCodeSpace = 150000;

struct Lists {
    QString unmarked;
    QString marked;
};

// kCodes distinct codes drawn from kCodeSpace, in code order as the working list holds them.
Lists randomLists(unsigned seed) {
    std::vector<int> numbers(kCodeSpace);
    std::iota(numbers.begin(), numbers.end(), 0);
    std::mt19937 random(seed);
    std::shuffle(numbers.begin(), numbers.end(), random);
    numbers.resize(kCodes);
    std::sort(numbers.begin(), numbers.end());
    CodeListBuilder unmarked, marked;
    for (int i = 0; i < kCodes; ++i) {
        const int n = numbers[i];
        const QString code = QString("%1.%2.%3")
                                 .arg(n / 10000, 2, 10, QChar('0'))
                                 .arg(n / 100 % 100, 2, 10, QChar('0'))
                                 .arg(n % 100, 2, 10, QChar('0'));
        (i % 10 == 0 ? marked : unmarked).add(code);
    }
    return {unmarked.finish(), marked.finish()};
}

const Lists& workingList() {
    static const Lists lists = randomLists(1);
    return lists;
}

const Lists& savedList() {
    static const Lists lists = randomLists(2);
    return lists;
}

enum class Mode { Union, Intersect, Exclude };

// One combination as the catalogue window runs it, from the operands to the result strings.
void BM_Combine(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    QString unmarked, marked;
    for (auto _ : state) {
        unmarked = workingList().unmarked;
        marked = workingList().marked;
        Operation operation(unmarked, marked);
        bool done = false;
        if (mode == Mode::Union) {
            operation.SetCodes(savedList().unmarked);
            operation.SetMarkedCodes(savedList().marked);
            done = operation.Union();
        } else {
            operation.SetCodes(AllFileCodes(savedList().unmarked, savedList().marked));
            operation.SetMarkedCodes(QString());
            done = mode == Mode::Intersect ? operation.Intersect() : operation.Exclude();
        }
        benchmark::DoNotOptimize(done);
        if (!done) {
            state.SkipWithError("empty result");
            return;
        }
    }
    const char* names[] = {"union", "intersect", "exclude"};
    state.SetLabel(names[state.range(0)]);
    state.counters["unmarked"] = CodesOf(unmarked).size();
    state.counters["marked"] = CodesOf(marked).size();
}
BENCHMARK(BM_Combine)
    ->Arg(static_cast<int>(Mode::Union))
    ->Arg(static_cast<int>(Mode::Intersect))
    ->Arg(static_cast<int>(Mode::Exclude))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
