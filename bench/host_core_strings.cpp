// Hot string paths: case-insensitive name lookups, wildcard matching, number tests,
// tokenising and formatting.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/CommandProcessor.h"

// Each benchmark builds its inputs before the timed loop, repeats one AString operation in it and
// hands the result to DoNotOptimize so that the call cannot be dropped. The last one times the
// command processor instead: SetValue saves its Value and then raises it, and the processor runs,
// undoes and redoes that command.
static void BM_NoCaseMapLookup(benchmark::State& state) {
    std::map<AString, int, AStringLessNoCase> names;
    for (int i = 0; i < 500; ++i) names[AString::Format("Quantity_%d", i)] = i;
    const AString key(L"QUANTITY_377");
    for (auto _ : state) benchmark::DoNotOptimize(names.find(key));
}
BENCHMARK(BM_NoCaseMapLookup);

static void BM_MatchCaptures(benchmark::State& state) {
    const AString name(L"MCS(gamma=0.5-j0.3 gain=10dB mismatch=1.2)");
    const AString pattern(L"*(gamma=* gain=* mismatch=*)");
    std::vector<AString> caps;
    for (auto _ : state) {
        // The vector is reused and emptied on each pass, so captures do not pile up and its
        // storage is kept.
        caps.clear();
        benchmark::DoNotOptimize(name.Match(pattern, caps, true));
    }
}
BENCHMARK(BM_MatchCaptures);

static void BM_IsNumber(benchmark::State& state) {
    const AString text(L"-1.2345678901234e-09");
    double v = 0;
    for (auto _ : state) benchmark::DoNotOptimize(text.IsNumber(v));
}
BENCHMARK(BM_IsNumber);

static void BM_Tokenize(benchmark::State& state) {
    const AString text(L"1e9,1e-20,fmax,2.5,17,abc,def,ghi,1,2,3,4");
    std::vector<AString> tokens;
    for (auto _ : state) {
        tokens.clear();
        benchmark::DoNotOptimize(text.TokenizeString(L",", tokens));
    }
}
BENCHMARK(BM_Tokenize);

static void BM_Format(benchmark::State& state) {
    const AString base(L"S");
    for (auto _ : state) benchmark::DoNotOptimize(AString::Format("%s(%s,%s) = %.15g", base, L"Port1", "Port2", 0.125));
}
BENCHMARK(BM_Format);

static void BM_Utf8RoundTrip(benchmark::State& state) {
    // The micro sign and the omega take two bytes each in UTF-8, so the round trip covers more
    // than plain ASCII.
    const AString text(L"Netlist line with \u00b5m units and \u03a9 ohms, 64 chars long......");
    for (auto _ : state) benchmark::DoNotOptimize(AString::FromUTF8(text.UTF8()));
}
BENCHMARK(BM_Utf8RoundTrip);

namespace {
struct Value : MUndoableObject {
    int v = 0;
    MUndoableObject* Clone() override { return new Value(*this); }
    // The cast is unchecked, so the source must be a Value.
    void Assign(MUndoableObject* s) override { v = static_cast<Value*>(s)->v; }
};
struct SetValue : BrevixCommand {
    Value* target;
    explicit SetValue(Value* t) : BrevixCommand(nullptr), target(t) {}
    bool DoIt() override {
        // The object is registered before the increment, while it still holds the old number that
        // undo has to bring back.
        AddObjectToUndo(target);
        ++target->v;
        return true;
    }
};
}  // namespace

static void BM_ExecUndoRedo(benchmark::State& state) {
    Value value;
    CommandProcessor processor;
    processor.SetUndoLimit(100);
    for (auto _ : state) {
        processor.ExecCommand(new SetValue(&value));
        processor.Undo();
        processor.Redo();
    }
}
BENCHMARK(BM_ExecUndoRedo);
