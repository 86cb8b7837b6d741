// The sweeps grid's point count and dB normalising over a sweep text of one million tokens,
// each beside a plain loop doing the same pass (split at blanks, parse each number; split,
// take the suffixes off and rebuild).
#include <benchmark/benchmark.h>

#include <cwchar>

#include "platform/host/values/Value.h"
#include "ui/setup/SweepGridText.h"

namespace {

// Counts the points of a long sweep text and strips its dB suffixes, with a hand-written scan as
// the yardstick for each. Each text is built on first use and kept in a function-local static, so
// a measured function and its reference read the same string. A benchmark has to fetch its text
// before its loop starts, or the building would count as part of the first round.
constexpr int kTokens = 1000000;

// Single values, and a LIN segment every tenth token.
const AString& CountText()
{
    static const AString text = [] {
        AString t;
        // Each pass writes ten tokens, four for the LIN segment and six singles, hence the step of
        // 10. The segment from 1 to 2 by 0.1 holds 11 points, so a pass adds 17 and the whole text
        // 1,700,000.
        for (int i = 0; i < kTokens; i += 10) {
            t += L"LIN 1 2 0.1 ";
            for (int k = 0; k < 6; ++k) t += AString::Format(L"%d.5 ", i + k);
        }
        return t;
    }();
    return text;
}

const AString& DbText()
{
    static const AString text = [] {
        AString t;
        for (int i = 0; i < kTokens; i += 4) t += AString::Format(L"LIN -%ddB %ddB 1dB ", i % 90, i % 90);
        return t;
    }();
    return text;
}

void BM_CountSweepPoints(benchmark::State& state)
{
    const SweepValueParser parse = [](const AString& token, double& x) {
        FloatValue value;
        if (!value.SetValueText(token)) return false;
        x = value.GetValue();
        return true;
    };
    const AString& text = CountText();  // built before timing
    for (auto _ : state) benchmark::DoNotOptimize(CountSweepTextPoints(text, parse));
}
BENCHMARK(BM_CountSweepPoints)->Unit(benchmark::kMillisecond);

void BM_CountSweepPointsReference(benchmark::State& state)
{
    const AString& text = CountText();
    for (auto _ : state) {
        const wchar_t* p = text.c_str();
        long total = 0;
        while (*p) {
            while (*p == L' ') ++p;
            // The text ends with a blank, so skipping blanks can arrive at the terminator.
            if (!*p) break;
            if (*p == L'L') {
                p += 4;
                double v[3];
                for (double& x : v) x = std::wcstod(p, const_cast<wchar_t**>(&p));
                // Both ends count: 1 2 0.1 gives a quotient of 10 and 11 points. The 1e-9 keeps a
                // quotient rounded to just under a whole number from losing a point.
                total += static_cast<long>((v[1] - v[0]) / v[2] + 1e-9) + 1;
            } else {
                benchmark::DoNotOptimize(std::wcstod(p, const_cast<wchar_t**>(&p)));
                ++total;
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CountSweepPointsReference)->Unit(benchmark::kMillisecond);

void BM_NormalizeSweepText(benchmark::State& state)
{
    const AString& source = DbText();  // built before timing
    for (auto _ : state) {
        AString text = source;
        benchmark::DoNotOptimize(NormalizeSweepGridText(text));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_NormalizeSweepText)->Unit(benchmark::kMillisecond);

void BM_NormalizeSweepTextReference(benchmark::State& state)
{
    const AString& source = DbText();
    for (auto _ : state) {
        AString text = source;
        AString out;
        out.reserve(text.size());
        size_t i = 0;
        while (i < text.size()) {
            const size_t end = text.find(L' ', i);
            const size_t stop = end == AString::npos ? text.size() : end;
            size_t n = stop - i;
            // Only a token longer than the suffix is cut: -2dB becomes -2, a bare dB stays.
            if (n > 2 && text[stop - 2] == L'd' && text[stop - 1] == L'B') n -= 2;
            if (!out.empty()) out.push_back(L' ');
            out.append(text, i, n);
            i = stop + 1;
        }
        text = std::move(out);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_NormalizeSweepTextReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
