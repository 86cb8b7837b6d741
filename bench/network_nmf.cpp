// Parsing a 480,000-byte NMF file (a two-port S-parameter model of four bias sets in RI)
// into model records, against a plain loop of the same work: the text split into lines and
// every number of the data lines parsed with std::from_chars into one vector.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "network/NmfReader.h"

namespace {

constexpr size_t kTargetBytes = 480000;

std::string MakeText()
{
    std::string text =
        "! two-port, four bias sets\n"
        "VAR MODELFMT = MAFET NEUTRAL MODEL FORMAT\nVAR NPORTS = 2\nVAR MODELTYPE = S\nVAR FORMAT = RI\n"
        "VAR PARAMETER = BIAS UNIT:V INTERPOLATION:NO\nVAR PARAMETER = FREQ UNIT:GHZ\n";
    const size_t perSet = kTargetBytes / 4;
    char buf[256];
    for (int set = 0; set < 4; ++set) {
        std::snprintf(buf, sizeof buf, "VAR BIAS = %d\nBEGIN ACDATA\n# GHZ S RI R 50\n%% F a b c d e f g h\n", set + 1);
        text += buf;
        const size_t end = static_cast<size_t>(set + 1) * perSet - 200;
        for (int r = 0; text.size() < end; ++r) {
            const double f = 0.1 + 0.01 * r;
            std::snprintf(buf, sizeof buf, "%.6g %.8f %.8f %.8f %.8f %.8f %.8f %.8f %.8f\n", f, 0.5 / (1 + f),
                          -0.25 * f, 2.5 - 0.01 * r, 0.125 * f, 0.01 * f, -0.002 * r, 0.75, -0.5 / (1 + f));
            text += buf;
        }
        text += "END\n";
    }
    while (text.size() < kTargetBytes)
        text += "*\n";  // comment lines to the exact size
    text.resize(kTargetBytes - 1);
    text += "\n";
    return text;
}

const std::string& Text()
{
    static const std::string text = MakeText();
    return text;
}

void BM_ParseNmfText(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state) {
        NmfModelList models = ParseNmfText(text, kNmfStoreMemory);
        if (models.size() != 1 || models[0]->networkSets.size() != 4)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(models.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseNmfText)->Unit(benchmark::kMicrosecond);

// Lines split at line feeds; lines of numbers parsed number by number with std::from_chars.
void BM_ReferenceFromCharsLines(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state) {
        std::vector<double> values;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!eol)
                eol = end;
            if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
                const char* q = p;
                while (q < eol) {
                    while (q < eol && (*q == ' ' || *q == '\t'))
                        ++q;
                    if (q >= eol)
                        break;
                    double v = 0;
                    const auto r = std::from_chars(q, eol, v);
                    if (r.ec != std::errc())
                        break;
                    values.push_back(v);
                    q = r.ptr;
                }
            }
            p = eol + 1;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceFromCharsLines)->Unit(benchmark::kMicrosecond);

}  // namespace
