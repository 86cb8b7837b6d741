// The design's second data-block manager: its analysis setups, solution-option sets and
// alter blocks, stored in the design block's "SimSetups". The setup kinds are not part
// of this build; their stored blocks are kept as read and written back unchanged.
#pragma once

#include "module/CSDataBlockMgr.h"

#include <memory>
#include <vector>

class COrvelSimDesignInstance;
class COrvelSimSetup;

class COrvelSimSetupMgr : public CCSDataBlockMgr {
public:
    explicit COrvelSimSetupMgr(CCSCircuit* design) : CCSDataBlockMgr(design) {}

    AString GetBlockName() const override { return AString(L"SimSetup"); }

    // Options (type 8) and alter (type 22) blocks go through the setup commands; the
    // other kinds through the data-block commands.
    bool AddDataBlock(IDesignInstance* instance, CDataBlock* block) override;
    bool EditDataBlock(IDesignInstance* instance, CDataBlock* block, CDataBlock* copy) override;
    bool RemoveDataBlock(IDesignInstance* instance, CDataBlock* block) override;
    bool RenameDataBlock(IDesignInstance* instance, CDataBlock* block, AString newName) override;
    // An imported item's name is reserved: a pasted or proposed block never gets it.
    bool IsNameReserved(const AString& name) const override { return IsImportedDataName(name); }
    // After a block left the list: a setup's host-side setup goes (and comes back under
    // its id on undo); setups naming a removed alter block lose that name, undoably.
    bool OnRemoveDataBlock(BrevixCommand* command, CDataBlock* block) override;

    // The setup wizard for a new setup: on Finish the setup it made joins the list through
    // one undoable add; false when the wizard was cancelled or made none.
    bool RunNewSetupWizard(COrvelSimDesignInstance* instance);
    // The setup wizard on a copy of the setup, opened on the page of its kind: on Finish
    // one undoable edit gives the setup the copy's contents; false when cancelled.
    // `changed`, when given, tells whether Finish found the pages edited.
    bool EditSetupWithWizard(COrvelSimDesignInstance* instance, COrvelSimSetup* setup, bool* changed = nullptr);
    // Every setup (options blocks too) whose host-side setup is missing gets one, under
    // its stored id when it has one; one found takes the setup's name when it has another
    // (the project file's names hold). Called once a design has been read.
    void CreateMissingSimulationSetups();
    // A new alter block named "AlterData" made unique, through its edit dialog and one
    // undoable add; false when the dialog was cancelled.
    bool AddAlterBlock(IDesignInstance* instance);
    // Setups whose alter block is `name` (ignoring case), in list order.
    void FindSetupsByAlterBlock(const AString& name, std::vector<COrvelSimSetup*>& setups) const;
    // The block itself when it is a setup, else the setups naming it as alter block:
    // their host-side setups follow the edit.
    void InvalidateDependentSimulationSetups(CDataBlock* block, BrevixCommand* command);
    // True when some setup names `name` as its solution options (ignoring case).
    bool IsOptionBlockInUse(const AString& name) const;
    // True when an item imported into the design (a data table, N-port data) has `name`
    // (ignoring case): setups and imported items share the solution manager's names, so
    // the name is taken for a setup too.
    bool IsImportedDataName(const AString& name) const;
    // Whether a block of the manager other than `edited` (the block's own name in another
    // letter case is no clash) or an imported item has `name`.
    bool IsSetupNameFree(const CDataBlock* edited, const AString& name) const;

    // The first block whose name equals `name` ignoring case: its position (the list's end
    // when none) or the block (null when none).
    using CCSDataBlockMgr::FindByName;
    CDataBlock* GetByName(const AString& name) const { return FindBlock(name); }

    // Reads the "SimSetup" blocks of a "SimSetups" block (an empty block reads as none);
    // every other item is kept and written back after the setups.
    void ReadSetups(const io::CBlock& simSetups);
    // Writes the setups into `simSetups`; answers whether it wrote anything.
    bool WriteSetups(io::CBlock& simSetups);
    // The setup list as a block named `name` (null when there is nothing to write). While
    // a write-only tree is made (io::CWriteOnlyTreeScope), each setup's block is made only
    // as the file is written, so a design of many setups is never held whole as a tree.
    std::shared_ptr<io::CBlock> MakeSetupsBlock(const AString& name);
    // True when the manager holds at least one block (setup, option set or alter block).
    bool HasAnyBlock() const { return !GetDataBlocks().empty() || !m_kept.empty(); }

private:
    // Items of the stored list that are not read as blocks of this manager (other kinds of
    // item, unknown or unreadable blocks), shared with the tree they were read from.
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
};
