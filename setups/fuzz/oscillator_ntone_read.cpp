// An N-tone oscillator setup block that may be damaged ("OscillatorNtoneData" with missing
// or wrong arguments, odd oscillator and driven tone items, odd sweeps): reading never
// crashes or leaks, and what a read setup writes reads back and writes the same again.
#include "setups/fuzz/SetupRoundTrip.h"
#include "setups/OscillatorNtoneSetup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, fuzz::ReadNetlistAndWriteSettled<COscillatorNtoneSetup>);
}
