// Trace settings from outside: a trace block whose "HarmonicCycles" and "TransientTimeSpan"
// items may be damaged, read onto a harmonic and a transient trace, and the input's lines as
// the texts of the reporter's transient settings items. Nothing crashes, counts stay within
// 1 and their limits, times stay finite and in order, and what a trace writes reads back the
// same.
#include "extract/OrvelHarmonicTrace.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelTransientTrace.h"
#include "platform/host/report/Reporter.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

TraceComponent Free(const wchar_t* name) { return TraceComponent(name, 0, 0, false, Units::kNoUnit); }

void CheckSpan(const TransientTimeSpan& span)
{
    if (!std::isfinite(span.Start.GetValue()) || !std::isfinite(span.End.GetValue())) std::abort();
    if (span.MaxHarmonic < 1 || span.MaxHarmonic > TransientTimeSpan::kMaxHarmonicLimit) std::abort();
    if (span.Samples < 1 || span.Samples > TransientTimeSpan::kMaxSamplesLimit) std::abort();
}

// Reads the block onto a new trace of the class and checks what it then holds and writes.
template <class TraceClass, class Check>
void ReadOnto(const io::CBlock& block, Check check)
{
    SolutionPointSet* set =
        SolutionPointSet::OwnedByTraces(std::make_unique<SolutionPointSet>(nullptr, 0, SimValueContext(2)));
    TraceClass trace(set, Free(L"Time"), Free(L"V(out)"));
    trace.ReadSettings(block);
    trace.Read(block);
    check(trace);
    io::CBlock written(L"TraceData");
    if (!trace.Write(written)) std::abort();
    TraceClass again(set, Free(L"Time"), Free(L"V(out)"));
    if (again.ReadSettings(written) != 0) std::abort();
    check(again);
    io::CBlock rewritten(L"TraceData");
    if (!again.Write(rewritten) || again.ReadSettings(rewritten) != 0) std::abort();
}

// The input's first six lines as the start, end, maximum harmonic, start unit, end unit and
// samples items.
void ReadItems(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            if (lines.size() == 6) break;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    lines.resize(6);
    ScriptedReporter reporter;
    ReporterItemSet& items = reporter.GetItems();
    const int numbers[] = {8, 9, 10};
    for (int i = 0; i < 3; ++i) items.AddItem(numbers[i]).SetText(AString::FromUTF8(lines[size_t(i)]));
    for (int i : {11, 12}) {
        ReporterItem& unit = items.AddItem(i);
        unit.SetUnitType(Units::kTime);
        unit.SelectUnit(AString::FromUTF8(lines[size_t(i - 8)]));
    }
    items.AddItem(23).SetText(AString::FromUTF8(lines[5]));
    const OrvelSimDataExtractor extractor(nullptr);
    const TransientTimeSpan span = extractor.ReadTransientSettings(&reporter, TransientTimeSpan::PageDefault());
    CheckSpan(span);
    if (span.Start.GetValue() < 0 || span.Start.GetValue() > span.End.GetValue()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadItems(std::string(reinterpret_cast<const char*>(data), size));
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    ReadOnto<COrvelHarmonicTrace2D>(block, [](const COrvelHarmonicTrace& t) {
        if (t.m_CycleCount < 1 || t.m_CycleCount > TransientTimeSpan::kMaxCyclesLimit) std::abort();
    });
    ReadOnto<COrvelTransientTrace2D>(block, [](const COrvelTransientTrace& t) { CheckSpan(t.GetTimeSpan()); });
    return 0;
}
