// An N-tone harmonic-balance setup block that may be damaged, in the current layout
// ("HBnTone" with the solver settings and the map, the tones in "HBnValues") and the older
// one (the map alone, each tone the single value of a sweep "F<n>"): reading never crashes
// or leaks, and what a read setup writes reads back and writes the same again. The same
// block also goes through the definition-data rules.
#include "setups/fuzz/SetupRoundTrip.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/HBnToneSetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    CHBnToneSetup applied(&design);
    applied.ApplyDefinitionData(block);
    (void)applied.MatchesDefinitionData(block);
    return fuzz::ReadNetlistAndWrite<CHBnToneSetup>(design, block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, ReadAndWrite);
}
