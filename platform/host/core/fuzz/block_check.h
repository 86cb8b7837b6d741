// What the block harnesses check of one input in either encoding: it fails with a
// positioned message or reads into a block that writes and reads back identically in
// both encodings (the same as through the token path); read as a stream of items, as
// packed strings are read, it always progresses.
#pragma once

#include "platform/host/core/Block.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace block_fuzz {

inline void Check(bool ok)
{
    if (!ok) std::abort();
}

inline int CheckInput(const uint8_t* data, size_t size, bool binary)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    io::CBlock block;
    const io::CBlockReadResult r = binary ? io::ReadBlockBinary(input, block) : io::ReadBlockText(input, block);
    if (!r.ok) {
        // A binary failure gives a byte offset within the input, a text one a line from 1 on.
        Check(!r.message.empty() && (binary ? r.position <= size : r.position >= 1));
    } else {
        io::CBlock again;
        Check(io::ReadBlockText(io::WriteBlockText(block), again).ok && again == block);
        io::CBlock fromBinary;
        Check(io::ReadBlockBinary(io::WriteBlockBinary(block), fromBinary).ok && fromBinary == block);
    }
    {
        // Whole documents are decoded without the token path: the token path must take
        // exactly the same documents, into the same tree.
        io::CAbstract_istream tokens(input, binary);
        io::CBlock viaTokens;
        const bool read = io::ReadBlock(tokens, viaTokens) && tokens.AtEof() && !tokens.BadInput();
        Check(read == r.ok && (!read || viaTokens == block));
    }
    io::CAbstract_istream in(input, binary);
    while (!in.AtEof()) {
        if (!io::ReadBlockItem(in)) {
            in.ClearFail();
            io::CToken t;
            if (!in.NextToken(t)) break;
        }
    }
    return 0;
}

}  // namespace block_fuzz
