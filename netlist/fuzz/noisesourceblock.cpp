// A "noisesourceblock" whose name and lines may be damaged: reading never crashes; a
// usable block writes one netlist line per data line, its clone writes the same, and it writes, reads
// back and writes the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "tools/fuzz/FuzzDataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/NoiseBlocks.h"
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

    CNoiseSourceBlock noise(design);
    if (noise.ReadFromBlock(block) != 0) return 0;
    if (noise.GetSourceType() != noise.GetSavedType() || noise.GetSourceType() < 0 || noise.GetSourceType() > 2)
        std::abort();
    AString text;
    noise.GetNetlistText(text);
    const size_t lines = fuzz::LineCount(text);
    if (lines != 3 + noise.GetDataLines().size()) std::abort();  // rows cannot add lines

    std::unique_ptr<CNoiseSourceBlock> clone(static_cast<CNoiseSourceBlock*>(noise.Clone()));
    AString cloneText;
    clone->GetNetlistText(cloneText);
    if (cloneText != text) std::abort();

    CNoiseSourceBlock reread(design);
    fuzz::CheckRoundTrip(noise, reread);
    return 0;
}
