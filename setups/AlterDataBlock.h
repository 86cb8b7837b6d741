// An alter block: a named list of alterations, each a name and a piece of netlist text.
// A setup that names the block runs its analysis once more per alteration, each time with
// the alteration's text in force. The block lives in the setup manager.
#pragma once

#include <utility>
#include <vector>

#include "module/DataBlock.h"
#include "module/DataBlockItem.h"

class CCSCircuitItem;
class CCSDataBlockMgr;
class COrvelSimSetupMgr;

class CAlterDataBlock : public CDataBlock {
public:
    using Alteration = std::pair<AString, AString>;  // name, netlist text

    CAlterDataBlock(CCSCircuit* owner, CCSDataBlockMgr* manager);

    MUndoableObject* Clone() override;
    // From another alter block: base part and alterations; anything else: nothing.
    void Assign(MUndoableObject* source) override;
    CCSDataBlockMgr* GetDataBlockMgr() override;
    // The list that holds the block: the setup manager, or the design's control blocks
    // for a block stored among them.
    void SetDataBlockMgr(CCSDataBlockMgr* manager) { m_manager = manager; }
    // Nothing: the alterations reach the netlist through the setups that name the block.
    void GetNetlistText(AString&) override {}
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    // Renames the block; a block of the setup manager's list also renames the references
    // of the setups that named its old name (ignoring case).
    void SetName(const AString& name) override;
    AString GetAddScriptCommand() override { return AString(L"AddAlterBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditAlterBlock"); }
    AString GetItemName() const override { return AString(L"AlterData"); }
    bool Write(io::CBlock& block) override;

    // Appends the alterations, in order.
    void GetAlterations(std::vector<Alteration>& alterations) const;
    void SetAlterations(const std::vector<Alteration>& alterations) { m_alterations = alterations; }
    const std::vector<Alteration>& Alterations() const { return m_alterations; }
    // Appends one ".alter" section per alteration: ".alter name", a line break, the text
    // and a line break. A line break in a name is written as a blank, so that the name
    // stays on its ".alter" line.
    void GetAlterText(AString& text) const;

    // The block's project-tree row under the design instance (the caller owns it).
    IItem* CreateTreeItem(CCSCircuitItem* instance);

    static constexpr int kIconId = 1132;

private:
    std::vector<Alteration> m_alterations;
    CCSDataBlockMgr* m_manager;
};

// The project-tree row of an alter block: deletes and renames go to the setup manager.
class CAlterDataBlockItem : public CDataBlockItem {
public:
    CAlterDataBlockItem(CCSCircuitItem* instance, CAlterDataBlock* block) : CDataBlockItem(instance, block) {}
    CAlterDataBlock* GetAlterBlock() const { return static_cast<CAlterDataBlock*>(GetBlock()); }
    CCSDataBlockMgr* GetDataBlockMgr() override;
};
