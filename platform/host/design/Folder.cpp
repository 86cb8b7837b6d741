/*
 * Makes project-tree folders for an owner and keeps them by id. A folder reaches the tree through
 * its owner's desktop, both to enter it and, in its destructor, to leave it. The owner must
 * therefore outlive its folders.
 */
#include "platform/host/design/Folder.h"

#include "platform/host/design/Desktop.h"
#include "platform/host/design/HostStrings.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/mfc/Menu.h"

AFolder::AFolder(IFolderOwner* owner, int iconId, const AString& text, int order, int folderId, int flags)
    : m_owner(owner), m_iconId(iconId), m_text(text), m_order(order), m_folderId(folderId), m_flags(flags)
{
}

AFolder::~AFolder()
{
    if (CProjectTree* tree = GetTree()) tree->RemoveItem(this);
}

CProjectTree* AFolder::GetTree() const
{
    IDesktop* desktop = m_owner ? m_owner->GetDesktop() : nullptr;
    return desktop ? desktop->GetProjectTree() : nullptr;
}

void AFolder::InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>&)
{
    if (m_owner) m_owner->InsertFolderMenu(this, menu, menu.GetMenuItemCount());
}

bool AFolder::InsertItem(IItem* item)
{
    // The item is told of its insertion only after the tree has taken it; without a tree nothing
    // happens and the answer is false.
    CProjectTree* tree = GetTree();
    if (!tree || !tree->InsertItem(item, this)) return false;
    item->OnInsertItem();
    return true;
}

AFolder* AFolderManager::CreateFolder(int iconId, int textId, int order, int folderId, int flags, bool, bool)
{
    auto folder = std::make_unique<AFolder>(m_owner, iconId, LoadHostString(static_cast<unsigned>(textId)), order,
                                            folderId, flags);
    AFolder* raw = folder.get();
    // An id already in use loses its earlier folder here, whose destructor takes it out of the
    // tree before the new one goes in. Pointers to the earlier folder are invalid from this point.
    m_folders[folderId] = std::move(folder);
    if (CProjectTree* tree = raw->GetTree()) tree->InsertItem(raw, m_owner ? m_owner->GetOwnerItem() : nullptr);
    // By now the folder is filed and its insertion into the tree has been tried, so the owner can
    // find it with GetFolder during this call.
    if (m_owner) m_owner->AcceptsFolder(raw);
    return raw;
}

AFolder* AFolderManager::GetFolder(int folderId) const
{
    auto it = m_folders.find(folderId);
    return it == m_folders.end() ? nullptr : it->second.get();
}

void AFolderManager::Reset()
{
    // Each folder takes itself out of the tree as it goes.
    m_folders.clear();
}
