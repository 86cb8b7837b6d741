#include "platform/host/ui/FileSelect.h"

#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/LongFileName.h"

#include <cwchar>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

CFileSelect::CFileSelect(CWnd*, IDesignMgr* designMgr, const AString&, const AString&, const AString&, int)
    : m_designMgr(designMgr)
{
}

DesignFolders CFileSelect::Folders() const { return m_designMgr ? m_designMgr->GetFolders() : DesignFolders{}; }

AString CFileSelect::ResolvePath(int location, const AString& fileName, const DesignFolders& folders)
{
    switch (location) {
    case kPersonalLib: return folders.personal + AString(L"\\") + fileName;
    case kUserLib: return folders.user + AString(L"\\") + fileName;
    case kSysLib: return folders.system + AString(L"\\") + fileName;
    default: break;
    }
    if (location != kProjectDir && CFileUtilities::IsRootedPath(fileName)) return fileName;
    AString path = folders.project;
    if (!path.empty() && !IsSeparator(path.back())) path += L'\\';
    return path + fileName;
}

namespace {

struct LocationPrefix {
    int location;
    const wchar_t* name;  // stored as the name and "/"
    const AString DesignFolders::*folder;
    const wchar_t* what;
};
const LocationPrefix kPrefixes[] = {
    {CFileSelect::kProjectDir, L"$projectdir", &DesignFolders::project, L"project folder"},
    {CFileSelect::kUserLib, L"$userlib", &DesignFolders::user, L"user library folder"},
    {CFileSelect::kSysLib, L"$syslib", &DesignFolders::system, L"system library folder"},
    {CFileSelect::kPersonalLib, L"$personallib", &DesignFolders::personal, L"personal library folder"},
};

const LocationPrefix* FindPrefix(int location)
{
    for (const LocationPrefix& p : kPrefixes)
        if (p.location == location) return &p;
    return nullptr;
}

}  // namespace

int CFileSelect::SplitLocationPrefix(const AString& path, AString& rest)
{
    for (const LocationPrefix& p : kPrefixes) {
        const size_t n = std::wcslen(p.name);
        if (path.size() < n || !AString(path.substr(0, n)).EqualsNoCase(AString(p.name))) continue;
        if (path.size() > n && !IsSeparator(path[n])) continue;  // "$userlibrary/x" is no prefix
        rest = path.size() > n ? AString(path.substr(n + 1)) : AString();
        return p.location;
    }
    rest = path;
    return kUsePath;
}

AString CFileSelect::GetLocationPrefix(int location)
{
    const LocationPrefix* p = FindPrefix(location);
    return p ? AString(p->name) + AString(L"/") : AString();
}

AString CFileSelect::ConvertVariablesToPath(IDesignMgr* designMgr, const AString& path, AString* problem)
{
    return ConvertVariablesToPath(designMgr ? designMgr->GetFolders() : DesignFolders{}, path, problem);
}

AString CFileSelect::ConvertVariablesToPath(const DesignFolders& folders, const AString& path, AString* problem)
{
    if (problem) problem->clear();
    AString rest;
    if (const LocationPrefix* p = FindPrefix(SplitLocationPrefix(path, rest))) {
        const AString& folder = folders.*(p->folder);
        if (folder.empty()) {
            if (problem) *problem = AString::Format(L"the %s is not known, so '%s' is not resolved", AString(p->what), path);
            return path;
        }
        AString full = folder;
        if (!rest.empty()) {
            if (!IsSeparator(full.back())) full += L'\\';
            full += rest;
        }
        return CFileUtilities::WithBackSlashes(full);
    }
    if (CFileUtilities::IsRootedPath(path)) return path;
    if (folders.project.empty()) return path;  // a project never saved: the name as it stands
    return CFileUtilities::WithBackSlashes(ResolvePath(kProjectDir, path, folders));
}

AString CFileSelect::GetLocationDir() const
{
    const DesignFolders folders = Folders();
    switch (m_location) {
    case kPersonalLib: return folders.personal;
    case kUserLib: return folders.user;
    case kSysLib: return folders.system;
    default: return folders.project;
    }
}

AString CFileSelect::GetInitialDir() const
{
    if (m_location >= kPersonalLib && m_location <= kProjectDir) return GetLocationDir();
    const AString folder = LongFileName(GetFullFilePath()).GetDirectory();
    return LongFileName(m_fileName).GetDirectory().empty() || folder.empty() ? GetLocationDir() : folder;
}

void CFileSelect::InitializeDirAndFile(AString& dir, AString& file) const
{
    dir = GetInitialDir();
    file = LongFileName(m_fileName).GetFileName();
}

AString CFileSelect::GetFullFilePath() const
{
    // A path may name its folder by a prefix ("$userlib/x.inc").
    if (m_location < kPersonalLib || m_location > kProjectDir)
        return CFileUtilities::WithBackSlashes(ConvertVariablesToPath(Folders(), m_fileName));
    return CFileUtilities::WithBackSlashes(ResolvePath(m_location, m_fileName, Folders()));
}

bool CFileSelect::GetNameInLocation(const AString& chosenPath, AString& name) const
{
    AString folder = CFileUtilities::WithBackSlashes(GetLocationDir());
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    const AString path = CFileUtilities::WithBackSlashes(chosenPath);
    // The folder must be the path's beginning and end at one of its separators.
    if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\' ||
        !AString(path.substr(0, folder.size())).EqualsNoCase(folder))
        return false;
    name = AString(path.substr(folder.size() + 1));
    return true;
}
