// What the data-block fuzz harnesses share: a block's saved text, the lines of its
// statement, and the check that a block writes, reads back and writes the same.
#pragma once

#include "module/DataBlock.h"
#include "platform/host/core/Block.h"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string SavedBlock(CDataBlock& block)
{
    io::CBlock out(L"ControlBlocks");
    block.Write(out);
    return io::WriteBlockText(out);
}

inline std::size_t LineCount(const AString& text)
{
    std::size_t lines = 0;
    for (char ch : text.UTF8()) lines += ch == '\n' ? 1 : 0;
    return lines;
}

// Aborts unless the block's saved text reads into `fresh` (a new block of its kind) and
// `fresh` saves the same text.
inline void CheckRoundTrip(CDataBlock& block, CDataBlock& fresh)
{
    const std::string first = SavedBlock(block);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();
    const io::CBlock_item* item = io::CBlock::Item(again.begin());
    if (!item || item->ItemKind() != io::CBlock_item::kBlock) std::abort();
    if (fresh.ReadFromBlock(static_cast<const io::CBlock&>(*item)) != 0) std::abort();
    if (SavedBlock(fresh) != first) std::abort();
}

}  // namespace fuzz
