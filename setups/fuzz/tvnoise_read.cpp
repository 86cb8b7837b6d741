// A time-varying noise setup block that may be damaged ("TVNoiseData" with missing or
// wrong arguments, odd tone items, odd sweeps): reading never crashes or leaks, and what
// a read setup writes reads back and writes the same again.
#include "setups/fuzz/SetupRoundTrip.h"
#include "setups/TVNoiseSetup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, fuzz::ReadNetlistAndWriteSettled<CTVNoiseSetup>);
}
