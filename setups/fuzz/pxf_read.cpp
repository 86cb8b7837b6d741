// A periodic transfer function setup block that may be damaged ("PXFData" with missing or
// wrong arguments, odd tone and sideband items, odd sweeps): reading never crashes or
// leaks, the sideband list stays bounded, and what a read setup writes reads back and
// writes the same again.
#include "setups/fuzz/SetupRoundTrip.h"
#include "setups/PXFSetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    CPXFSetup listed(&design);
    listed.ReadFromBlock(block);
    std::vector<AString> sidebands;
    listed.GetSidebandList(sidebands);
    if (!listed.GetUseExplicitSidebands() && sidebands.size() > 2u * CPXFSetup::kMaxListedSideband + 1)
        std::abort();
    return fuzz::ReadNetlistAndWriteSettled<CPXFSetup>(design, block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, ReadAndWrite);
}
