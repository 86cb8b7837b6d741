// Fuzz harness: the binary encoding of blocks. Any input either fails with a positioned
// message or reads into a block that writes and reads back identically in both encodings.
#include "platform/host/core/Block.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockBinary(input, block);
    if (!r.ok) {
        Check(!r.message.empty() && r.position <= size);
    } else {
        io::CBlock again;
        Check(io::ReadBlockText(io::WriteBlockText(block), again).ok && again == block);
        io::CBlock fromBinary;
        Check(io::ReadBlockBinary(io::WriteBlockBinary(block), fromBinary).ok && fromBinary == block);
    }
    // The same bytes as a stream of items, as packed strings are read: always progresses.
    io::CAbstract_istream in(input, true);
    while (!in.AtEof()) {
        if (!io::ReadBlockItem(in)) {
            in.ClearFail();
            io::CToken t;
            if (!in.NextToken(t)) break;
        }
    }
    return 0;
}
