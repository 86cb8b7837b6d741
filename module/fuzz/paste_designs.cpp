// Small selections of components pasted between two designs (or within one) read from project
// text that may be damaged: the block holds two design blocks "Design" and any number of
// items Paste(from, to, keep, 'C1', 'C2', ...) with design numbers 0 and 1. Pasting never
// crashes or leaks; afterwards, and after undoing and redoing every paste, the names of each
// design's components, sources and data blocks are unique (ignoring case).
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/DataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/design/DesignSync.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// At most this many pastes and names a paste: selections stay small.
constexpr size_t kMaxPastes = 8;
constexpr size_t kMaxNames = 6;

template <class Names>
bool AllUnique(const Names& names)
{
    std::unordered_set<AString> seen;
    for (const AString& name : names)
        if (!seen.insert(name.Lower()).second) return false;
    return true;
}

bool NamesUnique(COrvelSimDesign& design)
{
    std::vector<AString> components, sources, blocks;
    for (size_t i = 0; i < design.GetSchematic().GetComponentCount(); ++i)
        components.push_back(design.GetSchematic().GetComponent(i)->GetInstanceName());
    for (CCSSource* source : design.GetSourceMgr()->GetSources()) sources.push_back(source->GetName());
    for (CDataBlock* block : design.GetDataBlocks()) blocks.push_back(block->GetName());
    return AllUnique(components) && AllUnique(sources) && AllUnique(blocks);
}

struct Paste {
    int from = 0;
    int to = 0;
    bool keep = false;
    std::vector<AString> names;
};

bool ReadPaste(const io::CBlock_func& func, Paste& paste)
{
    io::CBlock_func::const_iterator it = func.begin();
    if (!io::QueryUnamedValues(it, paste.from) || !io::QueryUnamedValues(it, paste.to) ||
        !io::QueryUnamedValues(it, paste.keep))
        return false;
    if ((paste.from != 0 && paste.from != 1) || (paste.to != 0 && paste.to != 1)) return false;
    AString name;
    while (paste.names.size() < kMaxNames && io::QueryUnamedValues(it, name)) paste.names.push_back(name);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    CProject project(L"P");
    std::vector<COrvelSimDesign*> designs;
    std::vector<Paste> pastes;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock && item->Name().EqualsNoCase(L"Design") && designs.size() < 2) {
            auto* design = new COrvelSimDesign(nullptr, &project, designs.empty() ? L"A" : L"B", true);
            project.AddDesign(design);
            design->ReadItem(static_cast<const io::CBlock&>(*item), 0, nullptr);
            if (design->GetDesignInstances().empty()) design->CreateDesignInstance(nullptr, nullptr, 0, 0);
            designs.push_back(design);
        } else if (item->ItemKind() == io::CBlock_item::kFunc && item->Name().EqualsNoCase(L"Paste") &&
                   pastes.size() < kMaxPastes) {
            Paste paste;
            if (ReadPaste(static_cast<const io::CBlock_func&>(*item), paste)) pastes.push_back(std::move(paste));
        }
    }
    if (designs.size() != 2) return 0;
    for (COrvelSimDesign* design : designs)
        if (!NamesUnique(*design)) return 0;  // a damaged design may hold repeated names itself
    for (const Paste& paste : pastes) {
        AString error;
        PasteComponents(*designs[paste.from], *designs[paste.to], paste.names, paste.keep, error);
        if (!NamesUnique(*designs[paste.to])) std::abort();
    }
    for (COrvelSimDesign* design : designs) {
        while (design->Undo()) {
        }
        if (!NamesUnique(*design)) std::abort();
        while (design->Redo()) {
        }
        if (!NamesUnique(*design)) std::abort();
    }
    return 0;
}
