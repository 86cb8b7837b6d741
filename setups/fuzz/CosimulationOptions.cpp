// A design's co-simulation options read from a "CosimulationOptions" block that may be
// damaged: reading never crashes, the netlist text is at most one ".OPTIONS" line, and what
// was read saves as a block that reads back and saves the same.
#include "setups/CosimulationOptions.h"
#include "setups/fuzz/SetupRoundTrip.h"

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    CCosimulationOptions options(&design, true);
    if (options.ReadFromBlock(block) != io::kReadOK)
        std::abort();  // the co-simulation options are always usable
    AString text;
    options.GetNetlistText(text);
    if (!text.empty() && (text.rfind(L".OPTIONS", 0) != 0 || text.find(L'\n') != text.size() - 1))
        std::abort();
    io::CBlock out{AString(CCosimulationOptions::kItemName)};
    options.Write(out);
    io::CBlock top(L"Design");
    top << out;
    return io::WriteBlockText(top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, ReadAndWrite, CCosimulationOptions::kItemName);
}
