// Load-pull settings read from a block that may be damaged: reading never crashes, and
// what was read saves as a block that reads back completely with the same settings
// apart from the rounding of numbers written in scaled units.
#include "tools/fuzz/FuzzBlockInput.h"
#include "platform/host/core/Assert.h"
#include "setups/OrvelSimLoadPullSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool SameNumber(double a, double b) { return a == b || (a != a && b != b); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block))
        return 0;
    OrvelSimLoadPullSettings settings;
    settings.Read(block);
    io::CBlock out(L"SimSetup");
    if (settings.IsEnabled())
        settings.Write(out);
    io::CBlock again;
    if (!io::ReadBlockText(io::WriteBlockText(out), again).ok)
        std::abort();  // what we write must read back
    OrvelSimLoadPullSettings reread;
    if (reread.Read(again) != 0)
        std::abort();  // and read completely
    if (reread.IsEnabled() != settings.IsEnabled() || reread.GetPortName() != settings.GetPortName() ||
        reread.IsGammaRealImag() != settings.IsGammaRealImag() ||
        !SameNumber(reread.GetDCResistance(), settings.GetDCResistance()))
        std::abort();
    return 0;
}
