// A time-varying noise setup block that may be damaged ("TVNoiseData" with missing or
// wrong arguments, odd tone items, odd sweeps): reading never crashes or leaks, and what
// a read setup writes reads back and writes the same again.
#include "setups/fuzz/SetupRoundTrip.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/TVNoiseSetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Written(CTVNoiseSetup& setup)
{
    io::CBlock out(L"SimSetups");
    setup.Write(out);
    return io::WriteBlockText(out);
}

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    // The netlist asks for the host-side setup, which gives a setup without one a new
    // id: it is built from a setup of its own, so that the written text stays comparable.
    CTVNoiseSetup netlisted(&design);
    netlisted.ReadFromBlock(block);
    AString netlist(L".end\n");
    netlisted.InsertIntoNetlist(netlist);

    CTVNoiseSetup setup(&design);
    if (setup.ReadFromBlock(block) == io::kReadOK)
        return Written(setup);
    // An unusable block leaves a setup the manager drops, its tone items not yet given
    // their defaults: compare what it becomes once read back.
    io::CBlock again;
    const std::string text = Written(setup);
    if (!io::ReadBlockText(text, again).ok || !again.FindBlock(L"SimSetup"))
        std::abort();
    CTVNoiseSetup reread(&design);
    reread.ReadFromBlock(*again.FindBlock(L"SimSetup"));
    return Written(reread);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, ReadAndWrite);
}
