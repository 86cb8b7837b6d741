// The design's second data-block manager: its analysis setups, solution-option sets and
// alter blocks, stored in the design block's "SimSetups". The setup kinds are not part
// of this build; their stored blocks are kept as read and written back unchanged.
#pragma once

#include "module/CSDataBlockMgr.h"

#include <memory>
#include <vector>

class COrvelSimSetupMgr : public CCSDataBlockMgr {
public:
    explicit COrvelSimSetupMgr(CCSCircuit* design) : CCSDataBlockMgr(design) {}

    AString GetBlockName() const override { return AString(L"SimSetup"); }

    // The first block whose name equals `name` ignoring case: its position (the list's end
    // when none) or the block (null when none).
    using CCSDataBlockMgr::FindByName;
    CDataBlock* GetByName(const AString& name) const { return FindBlock(name); }

    // Reads the "SimSetup" blocks of a "SimSetups" block (an empty block reads as none);
    // every other item is kept and written back after the setups.
    void ReadSetups(const io::CBlock& simSetups);
    // Writes the setups into `simSetups`; answers whether it wrote anything.
    bool WriteSetups(io::CBlock& simSetups);
    // True when the manager holds at least one block (setup, option set or alter block).
    bool HasAnyBlock() const { return !GetDataBlocks().empty() || !m_kept.empty(); }

private:
    // Items of the stored list that are not read as blocks of this manager (other kinds of
    // item, unknown or unreadable blocks), shared with the tree they were read from.
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
};
