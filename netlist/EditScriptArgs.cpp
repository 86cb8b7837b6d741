/*
 * Turns pending property and data-block edits into nested script arguments, and data-block
 * arguments back into pending pairs. The writers sort the edits by kind first and then wrap only
 * the kinds that occurred. The reader finds those parts by name, builds a block from each element
 * through the caller's `make`, and hands a current/replacement pair to the caller's `record`: a
 * null current means a new block, a null replacement a deletion. No state is kept between calls.
 */
#include "netlist/EditScriptArgs.h"

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "platform/host/core/Block.h"
#include "platform/host/values/Units.h"

namespace editargs {

const ScriptArgInfo* Element(const ScriptArgInfo& arg, const wchar_t* name)
{
    // The first element with the name wins. The pointer returned refers into the list of `arg`, so
    // `arg` must outlive its use.
    for (const ScriptArgInfo& e : arg.GetList())
        if (e.GetName().EqualsNoCase(AString(name))) return &e;
    return nullptr;
}

namespace {

template <typename T>
bool First(const ScriptArgInfo& e, T& value)
{
    // An empty list or block gives false here, before front() could be called on it.
    if (e.GetKind() == ScriptArgInfo::kList || e.GetKind() == ScriptArgInfo::kBlock)
        return !e.GetList().empty() && e.GetList().front().GetValue(value);
    return e.GetValue(value);
}

ScriptArgInfo PropertyArgument(const PropChange& change, int overridingFlag)
{
    std::vector<ScriptArgInfo> elements;
    elements.emplace_back(AString(L"Value"), change.prop ? change.prop->GetText() : AString());
    // Written only when the flag is set, and then as true, so a reader has to take a missing
    // "OverridingDef" as not set.
    if (change.prop && change.prop->TestPropFlag(overridingFlag)) elements.emplace_back(AString(L"OverridingDef"), true);
    return ScriptArgInfo::MakeBlock(change.name, elements);
}

}  // namespace

bool FirstValue(const ScriptArgInfo& e, AString& value)
{
    if (First(e, value)) return true;
    // A number given for a text is read as its text.
    const ScriptArgInfo& item = (e.GetKind() == ScriptArgInfo::kList || e.GetKind() == ScriptArgInfo::kBlock) &&
                                        !e.GetList().empty()
                                    ? e.GetList().front()
                                    : e;
    // Only whole and real numbers are converted: the integer 5 becomes "5". A first element that
    // is itself a list is not opened further and gives false.
    int whole = 0;
    double real = 0;
    if (item.GetKind() == ScriptArgInfo::kInt && item.GetValue(whole)) {
        value = AString::Format(L"%d", whole);
        return true;
    }
    if (item.GetKind() == ScriptArgInfo::kDouble && item.GetValue(real)) {
        value = Units::FormatDouble(real, AString());
        return true;
    }
    return false;
}

bool FirstValue(const ScriptArgInfo& e, bool& value)
{
    return First(e, value);
}

bool ElementName(const ScriptArgInfo& e, AString& name)
{
    // A stored block is asked directly and its answer is final; the elements are searched only
    // when there is no stored block.
    if (const io::CBlock* b = e.GetBlock()) {
        const io::CBlock_named_value* v = b->FindValue(AString(L"Name"));
        return v && b->Found() && v->Value().Query(name);
    }
    const ScriptArgInfo* n = Element(e, L"Name");
    return n && FirstValue(*n, name);
}

ScriptArgInfo PropertiesArgument(const std::vector<PropChange>& pending, int overridingFlag)
{
    std::vector<ScriptArgInfo> added, changed, deleted;
    for (const PropChange& c : pending) {
        // The added flag is tested first, so a change marked both added and deleted is listed as
        // added.
        if (c.flags & PropChange::kAdded)
            added.push_back(PropertyArgument(c, overridingFlag));
        else if (c.flags & PropChange::kDeleted)
            deleted.emplace_back(AString(), c.name);
        else
            changed.push_back(PropertyArgument(c, overridingFlag));
    }
    std::vector<ScriptArgInfo> properties;
    if (!added.empty()) properties.push_back(ScriptArgInfo::MakeBlock(AString(L"NewProps"), added));
    if (!changed.empty()) properties.push_back(ScriptArgInfo::MakeBlock(AString(L"ChangedProps"), changed));
    if (!deleted.empty()) properties.emplace_back(AString(L"DeletedProps"), deleted);
    return ScriptArgInfo::MakeBlock(AString(L"Properties"), properties);
}

bool DataBlocksArgument(const std::vector<CCSSource::PendingBlock>& pending, BrevixCommand* command,
                        ScriptArgInfo& out)
{
    if (pending.empty()) return false;
    std::vector<ScriptArgInfo> newBlocks, changedBlocks, deletedBlocks;
    for (const CCSSource::PendingBlock& b : pending) {
        std::vector<ScriptArgInfo> args;
        // `args` stays empty for a deletion; of what a replacement writes, only the first argument
        // is used.
        if (b.replacement) b.replacement->GetScriptArguments(args, command);
        if (!b.current) {
            if (!args.empty()) newBlocks.push_back(args.front());
        } else if (b.replacement) {
            // Name and replacement go in together or not at all. The reader steps through this
            // list by two, so a lone name would shift the pairs after it.
            if (args.empty()) continue;
            changedBlocks.emplace_back(AString(), b.current->GetName());
            changedBlocks.push_back(args.front());
        } else {
            deletedBlocks.emplace_back(AString(), b.current->GetName());
        }
    }
    // Pending pairs that wrote no arguments still give true, with an empty "DataBlocks" block in
    // `out`.
    std::vector<ScriptArgInfo> blocks;
    if (!newBlocks.empty()) blocks.push_back(ScriptArgInfo::MakeBlock(AString(L"NewDataBlk"), newBlocks));
    if (!changedBlocks.empty()) blocks.push_back(ScriptArgInfo::MakeBlock(AString(L"ChangedDataBlk"), changedBlocks));
    if (!deletedBlocks.empty()) blocks.emplace_back(AString(L"DeletedDataBlk"), deletedBlocks);
    out = ScriptArgInfo::MakeBlock(AString(L"DataBlocks"), blocks);
    return true;
}

void ReadDataBlocksArgument(const ScriptArgInfo& blocks, CCSDataBlockMgr* mgr, const DataBlockReader& reader)
{
    auto read = [&](const ScriptArgInfo& e) -> std::unique_ptr<CDataBlock> {
        AString name;
        if (!ElementName(e, name)) return nullptr;
        std::unique_ptr<CDataBlock> block(reader.make(name));
        if (block && !block->SetFromScriptArgs(e)) block.reset();
        return block;
    };
    if (const ScriptArgInfo* added = Element(blocks, L"NewDataBlk")) {
        for (const ScriptArgInfo& e : added->GetList())
            if (auto block = read(e)) reader.record(nullptr, std::move(block));
    }
    if (const ScriptArgInfo* changed = Element(blocks, L"ChangedDataBlk")) {
        const auto& list = changed->GetList();
        // With five elements, pairs are read at 0 and 2, and the loop stops at 4.
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
            AString currentName;
            // A name that the manager does not find leaves `current` null, so the replacement is
            // recorded as a new block.
            CDataBlock* current = mgr && list[i].GetValue(currentName) ? mgr->FindBlock(currentName) : nullptr;
            if (auto block = read(list[i + 1])) reader.record(current, std::move(block));
        }
    }
    if (const ScriptArgInfo* deleted = Element(blocks, L"DeletedDataBlk")) {
        for (const ScriptArgInfo& e : deleted->GetList()) {
            AString name;
            CDataBlock* current = mgr && e.GetValue(name) ? mgr->FindBlock(name) : nullptr;
            // An unknown name is skipped, since a pair with neither side would say nothing.
            if (current) reader.record(current, nullptr);
        }
    }
}

}  // namespace editargs
