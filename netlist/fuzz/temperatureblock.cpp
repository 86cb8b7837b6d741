// A "temperatureblock" whose name, mode and value text may be damaged: reading never
// crashes; a usable block writes one ".temp" line, its clone keeps name, mode and value
// and writes the same, and it writes, reads back and writes the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "tools/fuzz/FuzzDataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CircuitDataBlocks.h"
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

    CTemperatureData temp(design);
    if (temp.ReadFromBlock(block) != 0) return 0;
    AString text;
    temp.GetNetlistText(text);
    const size_t lines = fuzz::LineCount(text);
    if (lines != 2 || text.Find(AString(L"\n.temp ")) != 0) std::abort();

    std::unique_ptr<CTemperatureData> clone(static_cast<CTemperatureData*>(temp.Clone()));
    if (clone->GetName() != temp.GetName() || clone->GetMode() != temp.GetMode() ||
        clone->GetValueText() != temp.GetValueText())
        std::abort();
    AString cloneText;
    clone->GetNetlistText(cloneText);
    if (cloneText != text) std::abort();

    CTemperatureData reread(design);
    fuzz::CheckRoundTrip(temp, reread);
    return 0;
}
