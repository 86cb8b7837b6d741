// A one-tone harmonic-balance setup block that may be damaged, in the current layout
// (the tone inside "HB1ToneData") and the older one (the tone as the single value of an
// "F1" sweep): reading never crashes or leaks, and what a read setup writes reads back
// and writes the same again.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/Project.h"
#include "setups/HB1ToneSetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    CHB1ToneSetup setup(&design);
    setup.ReadFromBlock(block);
    AString netlist(L".end\n");
    setup.InsertIntoNetlist(netlist);
    io::CBlock out(L"SimSetups");
    setup.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block))
        return 0;
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    const std::string first = ReadAndWrite(design, block);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok)
        std::abort();
    const io::CBlockPtr own = again.FindBlock(L"SimSetup");
    if (!own || ReadAndWrite(design, *own) != first)
        std::abort();
    return 0;
}
