// Stands for the host's project-tree folders: the interface of an object that owns folders
// (IFolderOwner), a folder the host makes (AFolder) and the set of them kept by id
// (AFolderManager).
#pragma once

#include "platform/host/design/Item.h"

#include <map>
#include <memory>

class AFolder;
class CProjectTree;
class IDesktop;

class IFolderOwner {
public:
    virtual ~IFolderOwner() = default;
    virtual bool AcceptsFolder(AFolder* folder) = 0;
    // Hands the owner's folder command target to the desktop.
    virtual bool RegisterFolderCmdTarget(AFolder* folder) = 0;
    virtual void OnFolderChanged(AFolder* folder) = 0;
    // Adds the folder's context-menu entries to `menu` at `position`.
    virtual void InsertFolderMenu(AFolder* folder, CMenu& menu, int position) = 0;
    virtual IDesktop* GetDesktop() = 0;
    // The owner's own tree item, under which its folders sit.
    virtual IItem* GetOwnerItem() = 0;
};

class AFolder : public IItem {
public:
    AFolder(IFolderOwner* owner, int iconId, const AString& text, int order, int folderId, int flags);
    ~AFolder() override;
    AFolder(const AFolder&) = delete;
    AFolder& operator=(const AFolder&) = delete;

    AString GetItemText() override { return m_text; }
    int GetItemIcon() override { return m_iconId; }
    int GetOrderNumber() override { return m_order; }
    void InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets) override;
    void* GetInterface(int id) override { return id == 0 ? this : nullptr; }

    int GetFolderId() const { return m_folderId; }
    int GetFlags() const { return m_flags; }
    IFolderOwner* GetOwner() const { return m_owner; }
    // Inserts the item into the tree under the folder (the folder does not own it).
    bool InsertItem(IItem* item);
    // The tree the folder lives in (the owner's desktop's), or null.
    CProjectTree* GetTree() const;

private:
    IFolderOwner* m_owner;
    int m_iconId;
    AString m_text;
    int m_order;
    int m_folderId;
    int m_flags;
};

class AFolderManager {
public:
    explicit AFolderManager(IFolderOwner* owner) : m_owner(owner) {}
    ~AFolderManager() { Reset(); }
    AFolderManager(const AFolderManager&) = delete;
    AFolderManager& operator=(const AFolderManager&) = delete;

    // Makes a folder (text: the host's string `textId`), inserts it into the tree under the
    // owner's item and keeps it under `folderId`; a folder of that id is replaced. The last
    // three arguments are the host's folder flags.
    AFolder* CreateFolder(int iconId, int textId, int order, int folderId, int flags, bool sorted, bool hidden);
    AFolder* GetFolder(int folderId) const;
    // Takes every folder out of the tree and destroys it.
    void Reset();
    size_t Size() const { return m_folders.size(); }

private:
    IFolderOwner* m_owner;
    std::map<int, std::unique_ptr<AFolder>> m_folders;
};
