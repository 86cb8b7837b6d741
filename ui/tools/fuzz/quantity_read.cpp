// "Quantity" blocks that may be damaged: a node reads whatever it finds without
// crashing, and what it writes reads back and writes the same again.
#include "tools/fuzz/FuzzBlockInput.h"
#include "platform/host/core/Assert.h"
#include "ui/tools/OrvelNode.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string ReadAndWrite(const io::CBlock& block)
{
    COrvelNode node(nullptr);
    node.ReadFromBlock(block);
    (void)node.GetOutputName();
    (void)node.ResolveDesign(nullptr);
    io::CBlock list(L"OutputQuantities");
    node.Write(list);
    return io::WriteBlockText(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block))
        return 0;
    const std::string first = ReadAndWrite(block);
    io::CBlock list;
    if (!io::ReadBlockText(first, list).ok || list.Size() != 1)
        std::abort();
    auto* quantity = dynamic_cast<const io::CBlock*>(list.ItemAt(0));
    if (!quantity || ReadAndWrite(*quantity) != first)
        std::abort();
    return 0;
}
