// The tone-set readers over a block that may be damaged: they never crash, and what they
// answer keeps its promises (a map and at least one tone after a successful read; at most
// one tone when the block gave no map).
#include "setups/TVNoiseSetup.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block))
        return 0;
    MaxkMap maxk;
    std::vector<AString> tones;
    if (ReadToneValues(block, AString(L"MaxkValues"), AString(L"TonesValues"), maxk, tones) == 0 &&
        (maxk.empty() || tones.empty()))
        std::abort();
    std::vector<AString> list;
    if (ReadStringList(block, AString(L"RefSideband"), list) != 0 && !list.empty())
        std::abort();
    return 0;
}
