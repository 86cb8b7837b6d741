// "DCDisplayOption" blocks that may be damaged: the record reads whatever it finds without
// crashing, and what it writes reads back and writes the same again.
#include "tools/fuzz/FuzzBlockInput.h"
#include "ui/tools/DCDisplayOption.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAndWrite(const io::CBlock& block)
{
    COrvelDCDisplayOption options(static_cast<IDesktop*>(nullptr));
    options.ReadFromBlock(block);
    (void)options.GetDisplayMask();
    COrvelDCDisplayOption copy(static_cast<IDesktop*>(nullptr));
    copy = options;
    if (!(copy == options)) std::abort();
    io::CBlock parent(L"Instance");
    options.WriteToBlock(parent);
    return io::WriteBlockText(parent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    const std::string first = ReadAndWrite(block);
    io::CBlock parent;
    if (!io::ReadBlockText(first, parent).ok) std::abort();
    io::CBlockPtr own = parent.FindBlock(L"DCDisplayOption");
    if (!own || ReadAndWrite(*own) != first) std::abort();
    return 0;
}
