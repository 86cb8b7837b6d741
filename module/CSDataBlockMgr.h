// The ordered list of a circuit design's data blocks: name lookups ignoring case, the
// unique-name rule, the undoable edits of the list and its netlist texts.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

#include <string>
#include <unordered_map>
#include <vector>

class BrevixCommand;
class CCSCircuit;
class CDataBlock;
class IDesignInstance;
class IProductNetlist;
class MUndoableObject;
class CNportDataObject;

class CCSDataBlockMgr {
public:
    using List = std::vector<CDataBlock*>;

    explicit CCSDataBlockMgr(CCSCircuit* design);
    virtual ~CCSDataBlockMgr();
    CCSDataBlockMgr(const CCSDataBlockMgr&) = delete;
    CCSDataBlockMgr& operator=(const CCSDataBlockMgr&) = delete;

    virtual int ReservedManagerQuery(void*) { return 0; }
    // Every block in list order writes its own named block into `block`.
    virtual bool WriteDataBlocks(io::CBlock& block);
    // The script module name of this manager's commands.
    virtual AString GetBlockName() const { return AString(L"DataBlock"); }
    virtual bool OnRemoveDataBlock(BrevixCommand*, CDataBlock*) { return true; }
    // Takes the block: the list holds it after an add; a refused add frees it (a block the list
    // already holds stays there).
    virtual bool AddDataBlock(IDesignInstance* instance, CDataBlock* block);
    virtual bool EditDataBlock(IDesignInstance* instance, CDataBlock* block, CDataBlock* copy);
    // EditDataBlock of what a block's dialog ended with OK on: a refused edit (a name the
    // block cannot take, say) posts its reason as an error, so that what opened the dialog
    // fails with it.
    bool EditDataBlockFromDialog(IDesignInstance* instance, CDataBlock* block, CDataBlock* copy);
    virtual bool RemoveDataBlock(IDesignInstance* instance, CDataBlock* block);
    // Answers whether the rename was done; a refused one leaves its reason with the design's
    // command processing (GetLastErrorText).
    virtual bool RenameDataBlock(IDesignInstance* instance, CDataBlock* block, AString newName);
    // Whether a name no block has is taken for the manager's blocks all the same (the setup
    // manager shares its names with the design's imported items); none here.
    virtual bool IsNameReserved(const AString& name) const
    {
        (void)name;
        return false;
    }

    CCSCircuit* GetDesign() const { return m_design; }
    const List& GetDataBlocks() const { return m_blocks; }
    List& GetDataBlockList() { return m_blocks; }

    // Lookups (ignoring case).
    List::const_iterator FindByName(const AString& name) const;
    CDataBlock* FindBlock(const AString& name) const;
    bool IsNameUnique(const AString& name) const;
    bool IsNameAvailable(const CDataBlock* edited, const AString& name) const;
    void MakeUniqueName(AString& name) const;
    // As MakeUniqueName, the reserved names counted as taken too: the name a new block is
    // proposed or a pasted one is given.
    void MakeFreeName(AString& name) const;
    bool Contains(const CDataBlock* block) const;

    bool DeleteDataBlock(IDesignInstance* instance, CDataBlock* block);
    bool CutDataBlock(IDesignInstance* instance, CDataBlock* block);
    bool CopyDataBlock(IDesignInstance* instance, CDataBlock* block);
    bool PasteDataBlock(IDesignInstance* instance, MUndoableObject* clipboardObject);

    // A new block of the type, named uniquely from the base name, through its edit
    // dialog and one undoable add; null when the kind is unknown or the dialog cancelled.
    CDataBlock* CreateDataBlock(IDesignInstance* instance, int type, const AString& baseName);
    // 1 OK, 2 cancelled or no dialog for the block.
    int RunEditDialog(CDataBlock* block);

    void GetNetlistText(IProductNetlist* netlist, AString& text);
    void GetIncludeText(AString& text);
    void GetLibraryText(AString& text);

    // List primitives (no command).
    void AttachDataBlock(CDataBlock* block);
    bool DetachDataBlock(CDataBlock* block);
    CDataBlock* CreateAndAttach(int type, const AString& name);
    bool AttachAndMarkNotDeleted(CDataBlock* block);
    bool RemoveAndMarkDeleted(CDataBlock* block);
    // Puts a block into the list, with an undo record when the command keeps one; the
    // design's own blocks then stand in the reader's order (KeepReadOrder).
    bool InsertDataBlock(CDataBlock* block, BrevixCommand* command);
    // The design's own block list stands as a reopened design lists it: grouped by kind in
    // the order the design reads the kinds, within a kind in the order the blocks came in
    // (the order they are written in). A block that comes in (an add, a paste, an undo that
    // puts one back) takes the last place of its kind, so the list, the netlist and the
    // listings do not change when the project is saved and reopened. Other managers (the
    // setups', read in their stored order) keep their order.
    void KeepReadOrder();
    bool RemoveDataBlockUndoable(CDataBlock* block, BrevixCommand* command);

protected:
    bool Exec(BrevixCommand* command);

private:
    CCSCircuit* m_design;
    List m_blocks;
    // Where each name (lower case) stood in the list when it was last indexed: a design
    // with thousands of setups looks its blocks up by name for each of them. A position is
    // checked before it is believed; a name not found, or not found where it was, makes the
    // index anew from the list.
    mutable std::unordered_map<std::wstring, std::size_t> m_namePositions;
};
