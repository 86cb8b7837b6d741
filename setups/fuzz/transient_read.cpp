// A DC or transient setup block that may be damaged ("TransientData" with any arguments):
// reading never crashes or leaks, and what a read setup writes reads back and writes the
// same again. The first input byte picks the kind.
#include "setups/fuzz/SetupRoundTrip.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/DCSetup.h"
#include "setups/TransientSetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <class Setup>
std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    Setup setup(&design);
    setup.ReadFromBlock(block);
    AString netlist(L".end\n");
    setup.InsertIntoNetlist(netlist);
    io::CBlock out(L"SimSetups");
    setup.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        return fuzz::CheckSetupRoundTrip(data + 1, size - 1, ReadAndWrite<CDCSetup>);
    return fuzz::CheckSetupRoundTrip(data + 1, size - 1, ReadAndWrite<CTransientSetup>);
}
