// The script-argument trees that port and source edits share: their "Properties" part made
// from pending property changes, the "DataBlocks" part made from pending data-block pairs,
// and the readers of both.
#pragma once

#include "netlist/CSSource.h"
#include "platform/host/core/ScriptArgInfo.h"

#include <functional>
#include <memory>
#include <vector>

class CCSDataBlockMgr;

namespace editargs {

// The element of a block or list argument with that name (ignoring case), or null.
const ScriptArgInfo* Element(const ScriptArgInfo& arg, const wchar_t* name);
// The first value of an element: the element itself when it is a value, else its first element.
bool FirstValue(const ScriptArgInfo& e, AString& value);
bool FirstValue(const ScriptArgInfo& e, bool& value);
// The "Name" of a data block's script argument (a stored block or a block of elements).
bool ElementName(const ScriptArgInfo& e, AString& name);

// "Properties" of pending changes in order: added ones as blocks in "NewProps", deleted
// ones by name in "DeletedProps", the others as blocks in "ChangedProps"; each part only
// when not empty. A property block holds "Value" and, when the property carries
// `overridingFlag`, "OverridingDef".
ScriptArgInfo PropertiesArgument(const std::vector<PropChange>& pending, int overridingFlag);
// "DataBlocks" of pending pairs: "NewDataBlk", "ChangedDataBlk" (current name, then the
// replacement's argument) and "DeletedDataBlk"; false when there is no pair.
bool DataBlocksArgument(const std::vector<CCSSource::PendingBlock>& pending, BrevixCommand* command,
                        ScriptArgInfo& out);

// What reading "DataBlocks" needs: a new empty block for a name (null: none, the element is
// skipped) and where each pair read goes.
struct DataBlockReader {
    std::function<CDataBlock*(const AString& name)> make;
    std::function<void(CDataBlock* current, std::unique_ptr<CDataBlock> replacement)> record;
};
// Reads "NewDataBlk", "ChangedDataBlk" (pairs; an odd last element is ignored) and
// "DeletedDataBlk"; current blocks are looked up in the manager (may be null). A block
// that cannot read its element is deleted.
void ReadDataBlocksArgument(const ScriptArgInfo& blocks, CCSDataBlockMgr* mgr, const DataBlockReader& reader);

}  // namespace editargs
