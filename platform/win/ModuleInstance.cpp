/*
 * Finds a module's registration script by id, where the first match wins, and its file path by
 * asking the dynamic loader which file contains the anchor address.
 */
#include "platform/win/ModuleInstance.h"

#include "platform/win/CodePage.h"

#include <dlfcn.h>

#include <filesystem>

namespace win {

const wchar_t* ModuleInstance::FindRegistryScript(int id) const
{
    for (std::size_t i = 0; i < registryScriptCount; ++i)
        if (registryScripts[i].id == id) return registryScripts[i].script;
    return nullptr;
}

std::wstring GetModuleFileName(HINSTANCE module)
{
    Dl_info info{};
    if (!module || !module->anchor || !dladdr(module->anchor, &info) || !info.dli_fname) return std::wstring();
    std::error_code ec;
    auto abs = std::filesystem::weakly_canonical(info.dli_fname, ec);
    // If the path cannot be resolved, the loader's own spelling is used.
    return Utf8ToWide(ec ? std::string(info.dli_fname) : abs.string());
}

} // namespace win
