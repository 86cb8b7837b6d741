// Stands for the host's project-tree item interface (IItem) and the clipboard description
// (ClipboardInfo) that the tree hands to an item when the user pastes.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Undo.h"

#include <memory>
#include <vector>

class CCmdTarget;
class CMenu;

// What the clipboard holds: the product that put it there and the object (a copy, owned).
class ClipboardInfo {
public:
    ClipboardInfo() = default;
    ClipboardInfo(const AString& productName, std::unique_ptr<MUndoableObject> object)
        : m_productName(productName), m_object(std::move(object)) {}
    ClipboardInfo(const ClipboardInfo&) = delete;
    ClipboardInfo& operator=(const ClipboardInfo&) = delete;

    const AString& GetProductName() const { return m_productName; }
    MUndoableObject* GetObject() const { return m_object.get(); }
    bool IsEmpty() const { return !m_object; }
    void Set(const AString& productName, std::unique_ptr<MUndoableObject> object)
    {
        m_productName = productName;
        m_object = std::move(object);
    }
    void Clear()
    {
        m_productName.Empty();
        m_object.reset();
    }

private:
    AString m_productName;
    std::unique_ptr<MUndoableObject> m_object;
};

// One node of the project tree. The defaults: no icon, text or order, no action, no
// rename, delete, cut, copy or paste, not modified, no menu entries and no interfaces.
class IItem {
public:
    virtual ~IItem() = default;
    virtual AString GetItemText() { return AString(); }
    // The icon's resource id (0: none).
    virtual int GetItemIcon() { return 0; }
    virtual int GetOrderNumber() { return 0; }
    virtual void OnDoubleClickItem() {}
    virtual bool CanDeleteItem() { return false; }
    virtual void OnDeleteItem() {}
    virtual bool CanRenameItem() { return false; }
    // Renames; false when refused. The flag is the tree's (true: typed in the tree).
    virtual bool OnRenameItem(const AString& /*name*/, bool /*flag*/) { return false; }
    virtual void OnCutItem() {}
    virtual bool CanCopyItem() { return false; }
    virtual void OnCopyItem() {}
    virtual bool IsItemModified() { return false; }
    virtual void OnSelectItem() {}
    virtual void OnDeselectItem() {}
    // Whether the item takes what the clipboard holds.
    virtual bool CanPasteClipboard(const ClipboardInfo& /*clipboard*/) { return false; }
    // The object a cut or copy of the item puts on the clipboard (the host copies it), or null.
    virtual MUndoableObject* GetClipboardObject() { return nullptr; }
    // Whether the item takes the clipboard's object, and the paste of it into the item.
    virtual bool CanPasteItem(MUndoableObject* /*object*/) { return false; }
    virtual void PasteItem(MUndoableObject* /*object*/) {}
    // Adds the item's context-menu entries to `menu` and the targets of their commands.
    virtual void InsertRightClickMenuItems(CMenu& /*menu*/, std::vector<CCmdTarget*>& /*targets*/) {}
    virtual void* GetInterface(int /*id*/) { return nullptr; }
    // The tree tells an item that it has just been inserted.
    virtual void OnInsertItem() {}
    virtual CCmdTarget* GetItemCmdTarget() { return nullptr; }
};
