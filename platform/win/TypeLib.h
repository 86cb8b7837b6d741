// Stands for OLE type-library loading and registration: a type library file (here a
// small text file) names its library identifier, version, name and interfaces.
#pragma once

#include "platform/win/Guid.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

namespace win {

struct TypeLibInterface {
    GUID iid;
    std::wstring name;
};

struct TypeLibInfo {
    GUID libid;
    unsigned short major = 1;
    unsigned short minor = 0;
    std::wstring name;
    std::vector<TypeLibInterface> interfaces;
};

// File form (UTF-8 lines; '#' starts a comment line):
//   typelib {LIBID} <major>.<minor> <name>
//   interface {IID} <name>
// TYPE_E_CANTLOADLIBRARY when the file is missing, TYPE_E_INVDATAREAD when it is malformed.
HRESULT LoadTypeLib(const std::wstring& path, TypeLibInfo& info);
// Writes HKCR\TypeLib\{libid}\<major.minor> (name, "0\win32" = path, FLAGS, HELPDIR) and an
// HKCR\Interface\{iid} key per interface.
HRESULT RegisterTypeLib(const TypeLibInfo& info, const std::wstring& path);
// Removes what RegisterTypeLib wrote; S_OK also when nothing was registered.
HRESULT UnRegisterTypeLib(const TypeLibInfo& info);

} // namespace win
