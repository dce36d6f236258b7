// Speed of the list set operations on a working list and a saved list of 100 000 codes each,
// about two thirds of them common, every tenth code of each list marked; the look-up of the
// classifier left out.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "operation.h"

namespace {

constexpr int kCodes = 100000;
constexpr int kCodeSpace = 150000;

struct Lists {
    std::vector<QString> codes;  // in code order
    std::vector<char> marks;
    QStringList unmarked;
    QStringList marked;
};

// kCodes distinct codes drawn from kCodeSpace, in code order as the working list holds them.
Lists randomLists(unsigned seed) {
    std::vector<int> numbers(kCodeSpace);
    std::iota(numbers.begin(), numbers.end(), 0);
    std::mt19937 random(seed);
    std::shuffle(numbers.begin(), numbers.end(), random);
    numbers.resize(kCodes);
    std::sort(numbers.begin(), numbers.end());
    Lists lists;
    for (int i = 0; i < kCodes; ++i) {
        const int n = numbers[i];
        const QString code = QString("%1.%2.%3")
                                 .arg(n / 10000, 2, 10, QChar('0'))
                                 .arg(n / 100 % 100, 2, 10, QChar('0'))
                                 .arg(n % 100, 2, 10, QChar('0'));
        const bool marked = i % 10 == 0;
        lists.codes.push_back(code);
        lists.marks.push_back(marked);
        (marked ? lists.marked : lists.unmarked) << code;
    }
    return lists;
}

const Lists& workingList() {
    static const Lists lists = randomLists(1);
    return lists;
}

const Lists& savedList() {
    static const Lists lists = randomLists(2);
    return lists;
}

// Every code is taken to be the classifier's: the look-up is the engine's, measured with the
// whole command in bench_scale.
std::vector<QString> allKnown(const QStringList& codes) {
    return {codes.begin(), codes.end()};
}

// One combination as the catalogue window runs it, from the operands to the resulting list.
void BM_Combine(benchmark::State& state) {
    const auto mode = static_cast<CombineMode>(state.range(0));
    std::optional<CombinedList> result;
    for (auto _ : state) {
        result = CombineLists(mode, workingList().codes, workingList().marks, savedList().unmarked,
                              savedList().marked, allKnown);
        if (!result) {
            state.SkipWithError("empty result");
            return;
        }
    }
    const char* names[] = {"", "replace", "union", "intersect", "exclude"};
    state.SetLabel(names[state.range(0)]);
    state.counters["codes"] = double(result->codes.size());
    state.counters["marked"] = double(std::count(result->marks.begin(), result->marks.end(), 1));
}
BENCHMARK(BM_Combine)
    ->DenseRange(int(CombineMode::Replace), int(CombineMode::Exclude))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
