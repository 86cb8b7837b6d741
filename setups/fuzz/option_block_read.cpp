// A named options block read from a "SimSetup" block that may be damaged: reading never
// crashes or leaks, and what was read saves as a block that reads back and saves the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "setups/OrvelSimAnalysisOptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    COrvelSimAnalysisOptions options(&design);
    options.ReadFromBlock(block);
    AString lines;
    for (int group = 0; group <= 7; ++group)
        options.GetOptionsText(lines, group);
    io::CBlock out(L"SimSetups");
    if (!options.Write(out))
        std::abort();
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block))
        return 0;
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    const std::string first = ReadAndWrite(design, block);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok)
        std::abort();  // what we write must read back
    const io::CBlockPtr own = again.FindBlock(L"SimSetup");
    if (!own || ReadAndWrite(design, *own) != first)
        std::abort();  // and save the same
    return 0;
}
