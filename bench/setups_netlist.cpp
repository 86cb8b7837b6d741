// A setup's piece of netlist put before the last ".end" of a netlist of about 100 MB,
// and the sweep line of a point list of one million values; each beside a plain loop
// doing the same work (one search and one copy; one formatting pass over the values).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/HB1ToneSetup.h"

namespace {

// Times two text-building calls of a one-tone setup, inserting its piece into a huge netlist and
// writing a long point list, each beside a reference loop. Netlist and MillionPoints build their
// large inputs once and hand out references. The insert benchmarks copy the netlist in each pass
// because the insertion changes it, so that copy is part of both times.
const AString& Netlist()
{
    static const AString text = [] {
        AString t;
        const AString line(L"R123456 net_a_123 net_b_456 R=50 W=1u L=2u\n");
        // The limit is in bytes, so it is divided by the character size. The 64 spare characters
        // cover the overrun of the last line (at most 42) and the closing 5.
        t.reserve(100u * 1024 * 1024 / sizeof(wchar_t) + 64);
        while (t.size() * sizeof(wchar_t) < 100u * 1024 * 1024)
            t += line;
        t += L".end\n";
        return t;
    }();
    return text;
}

void BM_InsertPiece(benchmark::State& state)
{
    // Design is given a pointer to project and setup a pointer to design, so they are declared in
    // this order and destroyed in reverse.
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    CHB1ToneSetup setup(&design);
    for (auto _ : state) {
        AString text = Netlist();
        setup.InsertIntoNetlist(text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_InsertPiece)->Unit(benchmark::kMillisecond);

void BM_InsertPieceReference(benchmark::State& state)
{
    const AString piece(L".HB MAXK=7 \n+ TONES=1000000000\n\n");
    for (auto _ : state) {
        AString text = Netlist();
        // Searching from the back finds the closing line at once, and only its five characters
        // have to move.
        text.insert(text.rfind(L".end"), piece);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_InsertPieceReference)->Unit(benchmark::kMillisecond);

const AString& MillionPoints()
{
    static const AString text = [] {
        AString t;
        for (int i = 0; i < 1000000; ++i) t += AString::Format(L"%d ", i);
        return t;
    }();
    return text;
}

void BM_PointListLine(benchmark::State& state)
{
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    CHB1ToneSetup setup(&design);
    const SweepDefinition definition(L"x", MillionPoints());
    for (auto _ : state) {
        AString text;
        setup.GetPointListText(definition, AString(L"x"), text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PointListLine)->Unit(benchmark::kMillisecond);

void BM_PointListLineReference(benchmark::State& state)
{
    for (auto _ : state) {
        // The values are collected first because their count is written ahead of them.
        std::vector<double> values;
        for (const AString& token : SweepDefinition::SplitSweepText(MillionPoints())) {
            double v = 0;
            token.IsNumber(v);
            values.push_back(v);
        }
        AString text = AString::Format(L" POI %d", static_cast<int>(values.size()));
        // 64 characters are ample: a space and a double at 15 digits need at most 23 and the
        // terminator.
        char buffer[64];
        for (double v : values) {
            std::snprintf(buffer, sizeof buffer, " %.15g", v);
            text += AString(buffer);
        }
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PointListLineReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
