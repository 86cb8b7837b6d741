// A 10,000-row block of behavioural-model data written in the stream form and read back,
// against plain loops of the same work: the rows formatted with snprintf("\t %.15g "), and
// the numbers of the same text parsed with strtod.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "network/ENMFData.h"

namespace {

// Measures writing and reading a block of model data as text, each beside a bare loop over the
// same numbers. Build fills an identical data object for each benchmark, outside the timed loop.
// The writing pair starts from that object, while the reading pair first packs it into text and
// times only the parsing. All four report bytes per second, each from the size of its own text.
constexpr int kRows = 10000;
constexpr int kColumns = 4;  // MA columns: two values each

void Build(CENMFData& data)
{
    data.BeginBlock(L"Block_2");
    data.SetModelType(1);
    data.AddVarDef(L"P1", 0, true, false);
    data.AddVarDef(L"Tone1", 13, true, false);
    data.BeginDataSet();
    data.AddDataRow({-20.0});
    data.GetCurrentBlock()->SetIndependentVar(L"Tone1");
    for (int c = 0; c < kColumns; ++c) data.AddFormatSpec(AString::Format(L"S%d", c + 11), 2, -1);
    std::vector<double> row(2 * kColumns);
    for (int r = 0; r < kRows; ++r) {
        // Row 0 starts with 1/3 = 0.333 and -180/4 = -45. Even positions stay between 0 and 1, odd
        // ones between -180 and 0, and most values are fractions that need all the digits printed.
        for (size_t k = 0; k < row.size(); ++k) row[k] = (k % 2 ? -180.0 : 1.0) * (r + 1) / (r + k + 3.0);
        // The frequency rises by 100 kHz a row, from 1 GHz to 1.9999 GHz, so no two rows share
        // one.
        data.AddDataPoint(1e9 + r * 1e5, row);
    }
    data.EndBlock();
}

size_t Utf8Bytes(const AString& text) { return text.UTF8().size(); }

void BM_WriteStreamForm(benchmark::State& state)
{
    CENMFData data;
    Build(data);
    size_t bytes = 0;
    for (auto _ : state) {
        const AString text = data.Pack();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteStreamForm)->Unit(benchmark::kMillisecond);

void BM_ReferenceSnprintfRows(benchmark::State& state)
{
    CENMFData data;
    Build(data);
    // Build makes exactly one block with one data set, hence the two zero indices. This is a
    // reference into data, which must outlive the loop.
    const auto& rows = data.GetBlocks()[0]->GetDataSets()[0]->GetRows();
    size_t bytes = 0;
    std::string out;
    for (auto _ : state) {
        out.clear();
        char buf[64];
        for (const auto& row : rows) {
            for (double v : row) {
                // The longest %.15g result takes 22 characters, 25 with the tab and spaces, so buf
                // cannot overflow and n is the true length to append.
                const int n = std::snprintf(buf, sizeof buf, "\t %.15g ", v);
                out.append(buf, static_cast<size_t>(n));
            }
            out.push_back('\n');
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReferenceSnprintfRows)->Unit(benchmark::kMillisecond);

void BM_ReadStreamForm(benchmark::State& state)
{
    CENMFData data;
    Build(data);
    const AString text = data.Pack();
    for (auto _ : state) {
        // A new object for every pass, so its construction and destruction are timed along with
        // the parsing.
        CENMFData read;
        if (read.ReadText(text) != 0 || read.GetBlocks().size() != 1) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.GetBlocks().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Utf8Bytes(text)));
}
BENCHMARK(BM_ReadStreamForm)->Unit(benchmark::kMillisecond);

void BM_ReferenceStrtodText(benchmark::State& state)
{
    CENMFData data;
    Build(data);
    const std::string text = data.Pack().UTF8();
    for (auto _ : state) {
        double sum = 0;
        const char* p = text.c_str();
        const char* end = p + text.size();
        // Every turn moves p by at least one character, so the loop ends. strtod skips leading
        // blanks itself and stops at the terminating zero of c_str(). Digits inside names count
        // too: for S11 the S is stepped over and 11 is added to the sum.
        while (p < end) {
            char* next = nullptr;
            const double v = std::strtod(p, &next);
            if (next == p)
                ++p;  // not a number here: step over one character
            else {
                sum += v;
                p = next;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceStrtodText)->Unit(benchmark::kMillisecond);

}  // namespace
