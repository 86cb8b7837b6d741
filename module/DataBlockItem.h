// The project-tree row of one data block under a design instance's "Data" folder: its
// name and icon, its editor on a double click, and the tree's delete, rename, cut and copy
// turned into the data-block manager's undoable commands.
#pragma once

#include "platform/host/design/Item.h"

class CCSCircuitItem;
class CCSDataBlockMgr;
class CDataBlock;

class CDataBlockItem : public IItem {
public:
    CDataBlockItem(CCSCircuitItem* instance, CDataBlock* block) : m_instance(instance), m_block(block) {}
    ~CDataBlockItem() override = default;

    AString GetItemText() override;
    int GetItemIcon() override;
    int GetOrderNumber() override { return -1; }
    void OnDoubleClickItem() override;
    bool CanDeleteItem() override;
    void OnDeleteItem() override;
    bool CanRenameItem() override;
    // False for an empty name; otherwise the rename command runs (a name another block
    // has already leaves the block as it is) and the answer is true.
    bool OnRenameItem(const AString& name, bool flag) override;
    void OnCutItem() override;
    bool CanCopyItem() override;
    void OnCopyItem() override;
    // The block: the host puts a copy of it on the clipboard.
    MUndoableObject* GetClipboardObject() override;

    // The manager every command of the item goes to: the instance's design's.
    virtual CCSDataBlockMgr* GetDataBlockMgr();

    CDataBlock* GetBlock() const { return m_block; }
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }

private:
    CCSCircuitItem* m_instance;
    CDataBlock* m_block;
};
