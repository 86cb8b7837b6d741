/*
 * Resolves a stored file name, a location and the design folders into a full path, and turns a
 * path chosen in a dialog back into a name at its location. ResolvePath is the centre:
 * ConvertVariablesToPath, GetFullFilePath and FileNameFault all go through it. The kPrefixes table
 * ties each macro to its location and folder for the lookups. The fault functions return an empty
 * string for an acceptable name. A selector asks the design manager for the folders at each use
 * and keeps no copy of them.
 */
#include "platform/host/ui/FileSelect.h"

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/LongFileName.h"

#include <cwchar>
#include <filesystem>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The name without one pair of double quotes around it all: how a name with blanks is given.
AString Unquoted(const AString& name)
{
    // The size test keeps a lone double quote from counting as both ends of a pair.
    const bool quoted = name.size() > 1 && name.front() == L'"' && name.back() == L'"';
    return quoted ? AString(name.substr(1, name.size() - 2)) : name;
}

}  // namespace

CFileSelect::CFileSelect(CWnd*, IDesignMgr* designMgr, const AString&, const AString&, const AString&, int)
    : m_designMgr(designMgr)
{
}

DesignFolders CFileSelect::Folders() const { return m_designMgr ? m_designMgr->GetFolders() : DesignFolders{}; }

namespace {

// The pointer to member lets one fixed row pick its folder out of whichever DesignFolders a caller
// passes.
struct LocationPrefix {
    int location;
    const wchar_t* name;  // stored as the name and "/"
    const AString DesignFolders::*folder;
    const wchar_t* what;
};
// Searches take the first row that fits, and MatchFolderMacro ignores what follows the name, so a
// name that begins with another row's name would have to stand before that row.
const LocationPrefix kPrefixes[] = {
    {CFileSelect::kProjectDir, L"$projectdir", &DesignFolders::project, L"project folder"},
    {CFileSelect::kUserLib, L"$userlib", &DesignFolders::user, L"user library folder"},
    {CFileSelect::kSysLib, L"$syslib", &DesignFolders::system, L"system library folder"},
    {CFileSelect::kPersonalLib, L"$personallib", &DesignFolders::personal, L"personal library folder"},
};

// kUsePath has no row and gives null, which ResolvePath takes to mean a path relative to the
// project folder.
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
        // For "$userlib/a.lib" n is 8 and the rest starts at 9, "a.lib"; "$userlib" and
        // "$userlib/" both leave it empty.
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
    return ResolvePath(kUsePath, path, folders, problem);
}

AString CFileSelect::ResolvePath(int location, const AString& given, const DesignFolders& folders, AString* problem)
{
    if (problem) problem->clear();
    // The returns below use the unquoted name, so even a name handed back unresolved has lost its
    // outer quotes.
    const AString fileName = Unquoted(given);
    // A name led by a folder's macro names that folder, whatever the location.
    AString rest;
    const LocationPrefix* macro = FindPrefix(SplitLocationPrefix(fileName, rest));
    // A path of its own is the file it names, wherever it is said to be.
    if (!macro && CFileUtilities::IsRootedPath(fileName)) return fileName;
    // The macro wins over the location: "$syslib/a.lib" at kUserLib is looked for in the system
    // folder.
    const LocationPrefix* folderOf = macro ? macro : FindPrefix(location);
    if (!macro) rest = fileName;
    if (!folderOf) {  // a path relative to the project folder
        // This return leaves the problem text empty, unlike the missing folder further down, which
        // is reported.
        if (folders.project.empty()) return fileName;  // a project never saved: the name as it stands
        folderOf = FindPrefix(kProjectDir);
    }
    const AString& folder = folders.*(folderOf->folder);
    if (folder.empty()) {
        if (problem)
            *problem = AString::Format(L"the %s is not known, so '%s' is not resolved", AString(folderOf->what),
                                       EscapeControlCharacters(fileName));
        return fileName;
    }
    // A macro alone is its folder; a location's folder is followed by a separator, then the name.
    AString full = folder;
    // With project folder "C:\proj", "$projectdir" gives "C:\proj", but an empty name at
    // kProjectDir gives "C:\proj\", which NamesFolder takes for a folder. Calling back() is valid
    // because an empty folder has already returned.
    if (!rest.empty() || !macro) {
        if (!IsSeparator(full.back())) full += L'\\';
        full += rest;
    }
    return CFileUtilities::WithBackSlashes(full);
}

int CFileSelect::MatchFolderMacro(const AString& text, size_t at, size_t& length)
{
    // Unlike SplitLocationPrefix, this needs no separator after the macro: "$userlibrary" matches
    // "$userlib" with length 8.
    for (const LocationPrefix& p : kPrefixes) {
        const size_t n = std::wcslen(p.name);
        if (at + n <= text.size() && AString(text.substr(at, n)).EqualsNoCase(AString(p.name))) {
            length = n;
            return p.location;
        }
    }
    length = 0;
    return kUsePath;
}

std::vector<CFileSelect::FolderMacro> CFileSelect::GetFolderMacros()
{
    std::vector<FolderMacro> macros;
    for (const LocationPrefix& p : kPrefixes) macros.push_back({AString(p.name), p.location, AString(p.what)});
    return macros;
}

AString CFileSelect::LocationFolder(int location, const DesignFolders& folders)
{
    switch (location) {
    case kPersonalLib: return folders.personal;
    case kUserLib: return folders.user;
    case kSysLib: return folders.system;
    // kUsePath and numbers outside the enum end here too.
    default: return folders.project;
    }
}

AString CFileSelect::FileNameTextFault(const AString& text)
{
    if (HasControlCharacter(text)) return AString(L"it holds a line break or another control character");
    // The outer pair is taken off first, so a name quoted as a whole passes and only a quote left
    // inside is refused.
    if (Unquoted(text).Find(L'"') >= 0) return AString(L"a double quote in it would end the quoted file name");
    return AString();
}

AString CFileSelect::FileNameFault(const AString& text, int location, const DesignFolders& folders)
{
    if (AString fault = FileNameTextFault(text); !fault.IsEmpty()) return fault;
    if (Unquoted(text).Trimmed().empty()) return AString(L"it names no file");
    // A folder's macro alone names that folder, whether or not the folder is known here.
    AString rest;
    // With the folder unknown, ResolvePath would hand back the bare macro text, which NamesFolder
    // has no reason to take for a folder, so this is tested before resolving.
    if (SplitLocationPrefix(Unquoted(text), rest) != kUsePath && rest.Trimmed().empty())
        return AString(L"it names a folder, not a file");
    if (NamesFolder(ResolvePath(location, text, folders))) return AString(L"it names a folder, not a file");
    return AString();
}

AString CFileSelect::FileNameRefusal(const AString& name, int location, IDesignMgr* designMgr)
{
    const AString fault = FileNameFault(name, location, designMgr ? designMgr->GetFolders() : DesignFolders{});
    return fault.IsEmpty() ? fault
                           : L"the file name '" + ShownText(name) + L"' cannot be written into the netlist: " + fault;
}

bool CFileSelect::NamesFolder(const AString& fullPath)
{
    // The empty test must come first, since back() needs at least one character.
    if (fullPath.empty() || IsSeparator(fullPath.back())) return true;
    std::error_code error;
    // The overload with an error code returns false instead of throwing, so a path that does not
    // exist or cannot be read is not taken for a folder.
    return std::filesystem::is_directory(LongFileName(fullPath).NativePath(), error);
}

AString CFileSelect::GetLocationDir() const { return LocationFolder(m_location, Folders()); }

AString CFileSelect::GetInitialDir() const
{
    // The range test relies on the enum values running from kPersonalLib (1) to kProjectDir (4)
    // without a gap.
    if (m_location >= kPersonalLib && m_location <= kProjectDir) return GetLocationDir();
    const AString folder = LongFileName(GetFullFilePath()).GetDirectory();
    // The given name is tested as well as the full path: a bare "a.lib" opens the location's
    // folder, while "sub\a.lib" opens "sub" below the project folder.
    return LongFileName(m_fileName).GetDirectory().empty() || folder.empty() ? GetLocationDir() : folder;
}

void CFileSelect::InitializeDirAndFile(AString& dir, AString& file) const
{
    dir = GetInitialDir();
    file = LongFileName(m_fileName).GetFileName();
}

AString CFileSelect::GetFullFilePath() const
{
    // ResolvePath returns a rooted name such as "C:/lib/a.lib" as given, so the separators are
    // converted here.
    return CFileUtilities::WithBackSlashes(ResolvePath(m_location, m_fileName, Folders()));
}

bool CFileSelect::GetNameInLocation(const AString& chosenPath, AString& name) const
{
    // Trailing separators come off so that the character after the folder's length can be tested.
    // Folder "C:\lib\" becomes "C:\lib", 6 characters: "C:\lib\a.lib" has its separator at index 6
    // and gives "a.lib", while "C:\library\a.lib" has an "r" there and is refused. The size test
    // keeps that index in range and the resulting name from being empty.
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
