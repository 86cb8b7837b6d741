// A linear network setup block that may be damaged ("LinearFrequencyData" with missing or
// wrong arguments, odd sweeps): reading never crashes or leaks, and what a read setup
// writes reads back and writes the same again. The same block also goes through the
// definition-data rules.
#include "setups/fuzz/SetupRoundTrip.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/Project.h"
#include "setups/LNASetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    CLNASetup setup(&design);
    setup.ReadFromBlock(block);
    AString netlist(L".end\n");
    setup.InsertIntoNetlist(netlist);
    CLNASetup applied(&design);
    applied.ApplyDefinitionData(block);
    (void)applied.MatchesDefinitionData(block);
    io::CBlock out(L"SimSetups");
    setup.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, ReadAndWrite);
}
