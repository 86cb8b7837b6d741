#include "platform/host/design/DesignMgr.h"

#include "platform/host/design/Desktop.h"

namespace {

AString WithBackSlashes(AString folder)
{
    folder.Replace(L'/', L'\\');
    return folder;
}

}  // namespace

void CDesignMgr::SetProjectDir(const AString& folder)
{
    m_projectDir = WithBackSlashes(folder);
    if (!m_projectDir.empty() && m_projectDir.back() != L'\\') m_projectDir += L'\\';
}

AString CDesignMgr::LibraryDir(const wchar_t* key) const
{
    if (!m_desktop) return AString();
    AString folder = WithBackSlashes(m_desktop->GetRegistryString(0, kLibrarySection, key, AString()));
    // Kinds 1-3 add their own "\" between folder and file name.
    while (folder.size() > 1 && folder.back() == L'\\') folder.pop_back();
    return folder;
}
