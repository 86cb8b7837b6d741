// A "modulationsourceblock" whose name, type, filter and values may be damaged: reading
// never crashes; a usable block has a type and filter of the tables, writes a statement
// of one line per five values at most, its clone writes the same, and it writes, reads
// back and writes the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "tools/fuzz/FuzzDataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/ModulationSource.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);

    CModulationSource mod(design);
    if (mod.ReadFromBlock(block) != 0) return 0;
    if (CModulationSource::GetTypeName(mod.GetModulationType()).IsEmpty()) std::abort();
    if (CModulationSource::GetFilterName(mod.GetFilter()).IsEmpty()) std::abort();
    AString text;
    mod.GetNetlistText(text);
    const size_t lines = fuzz::LineCount(text);
    if (lines != 2 + (mod.GetValues().size() + 4) / 5) std::abort();  // texts cannot add lines

    std::unique_ptr<CModulationSource> clone(static_cast<CModulationSource*>(mod.Clone()));
    AString cloneText;
    clone->GetNetlistText(cloneText);
    if (cloneText != text) std::abort();

    CModulationSource reread(design);
    fuzz::CheckRoundTrip(mod, reread);
    return 0;
}
