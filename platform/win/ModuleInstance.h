// Stands for a Windows module instance handle (HINSTANCE): it tells the module's file
// and finds the module's REGISTRY resources (its COM registration scripts).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <string>

namespace win {

struct RegistryResource {
    int id;
    const wchar_t* script;
};

struct ModuleInstance {
    // Any address inside the module; its file is found from it.
    const void* anchor = nullptr;
    const RegistryResource* registryScripts = nullptr;
    std::size_t registryScriptCount = 0;

    // The script of REGISTRY resource id, or null.
    const wchar_t* FindRegistryScript(int id) const;
};

// The path of the file the module was loaded from (the executable for code linked into it).
std::wstring GetModuleFileName(HINSTANCE module);

} // namespace win
