// The name filters of file identification: a pattern with many stars against
// a text that almost matches is the matcher's worst case. Google Benchmark
// prints the time per match for growing texts; it must grow polynomially.

#include "foundation/StringtoolsWildcard.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

void ManyStarsNoMatch(benchmark::State& state)
{
    const QString text(int(state.range(0)), u'a');
    const QString pattern = state.range(1) ? QStringLiteral("**a**a**a**a**b") : QStringLiteral("*a*a*a*a*b");
    for (auto _ : state)
        benchmark::DoNotOptimize(WildcardMatch(text, pattern, state.range(1) != 0, kWildcardEscape));
}
BENCHMARK(ManyStarsNoMatch)->ArgsProduct({{50, 200, 800}, {0, 1}});

void TypicalNameFilter(benchmark::State& state)
{
    TPatternList list;
    list.SetPatterns(QStringLiteral("*.jpg|*.jpeg|img_????.png|[0-9]*.heic"), QStringLiteral("|"));
    const QString name = QStringLiteral("holiday-2024-03-05-beach-sunset.heic");
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Matches(name, false));
}
BENCHMARK(TypicalNameFilter);

} // namespace

BENCHMARK_MAIN();
