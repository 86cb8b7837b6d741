// Fuzzes the stored blocks of report traces: a 2-D report's block (settings, point sets and
// traces), a trace's own block (name, flags, components, extended information and items
// kept for others) and single components. Any block is read
// or refused; a refused block leaves the trace as it was, and what is read writes back to a
// block that reads the same.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/core/Block.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Trace.h"

namespace {

TraceComponent Free(const wchar_t* name) { return TraceComponent(name, 0, 0, false, Units::kNoUnit); }

void CheckTrace(Trace& trace, const io::CBlock& block)
{
    io::CBlock before(L"Trace");
    if (!trace.Write(before)) std::abort();
    const int result = trace.Read(block);
    io::CBlock written(L"Trace");
    if (!trace.Write(written)) std::abort();
    if (result == Trace::kReadFailed) {
        if (written != before) std::abort();
        return;
    }
    if (result != Trace::kReadOk && result != Trace::kReadIncomplete) std::abort();
    if (trace.Read(written) != Trace::kReadOk) std::abort();
    io::CBlock again(L"Trace");
    trace.Write(again);
    if (again != written) std::abort();
}

void CheckBlock(const io::CBlock& block)
{
    // Traces over a point set their last trace frees.
    SolutionPointSet* set =
        SolutionPointSet::OwnedByTraces(std::make_unique<SolutionPointSet>(nullptr, 1, SimValueContext(3)));
    auto flat = std::make_unique<Trace2D>(set, Free(L"F"), Free(L"S(1,1)"));
    auto deep = std::make_unique<Trace3D>(set, Free(L"F"), Free(L"S(1,1)"), Free(L"w"));
    CheckTrace(*flat, block);
    CheckTrace(*deep, block);
    if (set->FindTrace2D(*flat->GetXComponent(), *flat->GetYComponent()) != flat.get()) std::abort();
    flat.reset();
    deep.reset();

    AString error;
    if (std::unique_ptr<Report2D> report = Report2D::Read(block, nullptr, error)) {
        io::CBlock written(L"Report2D");
        report->Write(written);
        std::unique_ptr<Report2D> back = Report2D::Read(written, nullptr, error);
        if (!back) std::abort();
        io::CBlock again(L"Report2D");
        back->Write(again);
        if (again != written) std::abort();
    } else if (error.IsEmpty()) {
        std::abort();
    }
    error.clear();
    if (std::unique_ptr<TraceComponent> c = TraceComponent::Read(block, error)) {
        io::CBlock b(L"TraceComponent");
        c->Write(b);
        std::unique_ptr<TraceComponent> back = TraceComponent::Read(b, error);
        if (!back || !back->IsSameAs(*c)) std::abort();
    } else if (error.IsEmpty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    io::CBlock block;
    const bool read = size > 0 && data[0] == 0 ? io::ReadBlockBinary(bytes.substr(1), block).ok
                                               : io::ReadBlockText(bytes, block).ok;
    if (!read) return 0;
    CheckBlock(block);
    for (auto it = block.begin(); it != block.end(); ++it)
        if (io::CBlock::Item(it)->ItemKind() == io::CBlock_item::kBlock)
            CheckBlock(static_cast<const io::CBlock&>(*io::CBlock::Item(it)));
    return 0;
}
