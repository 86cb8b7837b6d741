/*
 * Finds a project's folders and its designs by name; the desktop and the design list are borrowed,
 * and while either is unset the lookups relying on it give an empty folder or null.
 */
#include "platform/host/design/DesignMgr.h"

#include "platform/host/core/FileUtilities.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"

void CDesignMgr::SetProjectDir(const AString& folder)
{
    m_projectDir = CFileUtilities::WithBackSlashes(folder);
    // Without the empty test, an unsaved project's folder would turn into the root "\".
    if (!m_projectDir.empty() && m_projectDir.back() != L'\\') m_projectDir += L'\\';
}

AString CDesignMgr::LibraryDir(const wchar_t* key) const
{
    if (!m_desktop) return AString();
    // Read anew at each call, so a changed option needs no refresh here.
    AString folder = CFileUtilities::WithBackSlashes(m_desktop->GetRegistryString(0, kLibrarySection, key, AString()));
    // Kinds 1-3 add their own "\" between folder and file name.
    while (folder.size() > 1 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

IDesign* CDesignMgr::FindDesign(const AString& name) const
{
    if (!m_designs) return nullptr;
    for (const auto& design : *m_designs)
        if (design && design->GetName().CompareNoCase(name) == 0) return design.get();
    return nullptr;
}
