// A one-tone harmonic-balance setup block that may be damaged, in the current layout
// (the tone inside "HB1ToneData") and the older one (the tone as the single value of an
// "F1" sweep): reading never crashes or leaks, and what a read setup writes reads back
// and writes the same again.
#include "setups/fuzz/SetupRoundTrip.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/Project.h"
#include "setups/HB1ToneSetup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, fuzz::ReadNetlistAndWrite<CHB1ToneSetup>);
}
