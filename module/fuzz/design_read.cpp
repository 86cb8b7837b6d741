// A circuit design read from a project block that may be damaged: reading never
// crashes or leaks, every item of the design block (and of its control, port and
// source parts) comes back on saving, and a design that was read saves, reads back and
// saves the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The items of a block by kind and lower-cased name, sorted; empty blocks (which hold
// nothing to lose, and which a part may leave out when it has nothing to write) only
// when asked for.
std::vector<std::pair<int, AString>> ItemKeys(const io::CBlock& block, bool withEmptyBlocks)
{
    std::vector<std::pair<int, AString>> keys;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (!withEmptyBlocks && item->ItemKind() == io::CBlock_item::kBlock &&
            static_cast<const io::CBlock*>(item)->Empty())
            continue;
        AString name = io::CBlock::Item(it)->Name();
        name.MakeLower();
        // An instance block read under the alternative name is written under the first.
        if (name == AString(L"rficcircuit")) name = AString(L"tarviccircuit");
        keys.emplace_back(io::CBlock::Item(it)->ItemKind(), std::move(name));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool Includes(const io::CBlock& out, const io::CBlock& in)
{
    const auto o = ItemKeys(out, true), i = ItemKeys(in, false);
    return std::includes(o.begin(), o.end(), i.begin(), i.end());
}

// Every item read comes back: the design block's own, and those of the first part of
// each name that holds other items (repeated parts come back whole).
bool KeepsEveryItem(const io::CBlock& in, const io::CBlock& out)
{
    // The first setup list is the setup manager's own, written back from its setups.
    io::CBlock checked(in.Name());
    bool setups = false;
    for (auto it = in.begin(); it != in.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (!setups && item->ItemKind() == io::CBlock_item::kBlock && item->Name().EqualsNoCase(L"SimSetups")) {
            setups = true;
            continue;
        }
        checked.Append(*it);
    }
    if (!Includes(out, checked)) return false;
    for (const wchar_t* part : {L"ControlBlocks", L"portmgr", L"sourcemgr"}) {
        const io::CBlockPtr a = in.FindBlock(part);
        if (!a) continue;
        const io::CBlockPtr b = out.FindBlock(part);
        if (!b || !Includes(*b, *a)) return false;
    }
    return true;
}

io::CBlock ReadAndWriteBlock(const io::CBlock& block)
{
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    design.ReadItem(block, 0, nullptr);
    io::CBlock out(L"Design");
    design.WriteItem(out, false, 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    const io::CBlock written = ReadAndWriteBlock(block);
    if (!KeepsEveryItem(block, written)) std::abort();  // nothing read is lost
    const std::string first = io::WriteBlockText(written);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();  // what we write must read back
    if (io::WriteBlockText(ReadAndWriteBlock(again)) != first) std::abort();           // and save the same again
    return 0;
}
