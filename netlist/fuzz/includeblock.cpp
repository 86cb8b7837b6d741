// An "includeblock" whose name, file name and location may be damaged: reading never
// crashes; the block writes one ".inc" line with its path between quotes, its clone
// writes the same, and it writes, reads back and writes the same.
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

    CIncludeNetlist inc(design);
    if (inc.ReadFromBlock(block) != 0) std::abort();  // an include block always reads
    AString text;
    inc.GetNetlistText(text);
    const std::string statement = text.UTF8();
    size_t lines = 0, quotes = 0;
    for (char ch : statement) {
        lines += ch == '\n' ? 1 : 0;
        quotes += ch == '"' ? 1 : 0;
    }
    if (lines != 2 || quotes != 2) std::abort();  // the path cannot end the line or the quotes
    if (inc.CopyFilePathField().Find(L'/') >= 0) std::abort();

    std::unique_ptr<CIncludeNetlist> clone(static_cast<CIncludeNetlist*>(inc.Clone()));
    AString cloneText;
    clone->GetNetlistText(cloneText);
    if (cloneText != text) std::abort();

    CIncludeNetlist reread(design);
    fuzz::CheckRoundTrip(inc, reread);
    return 0;
}
