#include "tools/host/ModuleLoader.h"

#include "platform/host/design/Factory.h"

#include <cstdio>
#include <dlfcn.h>

#include <filesystem>

namespace host {

ModuleLoader::~ModuleLoader()
{
    if (m_handle) dlclose(m_handle);
}

bool ModuleLoader::Load(const std::string& path)
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
    m_path = path;
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? e : "unknown error";
        return false;
    }
    m_error.clear();
    return true;
}

bool ModuleLoader::Unload()
{
    if (!m_handle) return false;
    dlclose(m_handle);
    m_handle = nullptr;
    void* still = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!still) return true;
    dlclose(still);
    return false;
}

void* ModuleLoader::Symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

IFactory* ModuleLoader::GetProductFactory() const
{
    using GetFactoryFn = void* (*)(const GUID&);
    auto get = reinterpret_cast<GetFactoryFn>(Symbol("DllGetFactoryInterface"));
    IFactory* factory = get ? static_cast<IFactory*>(get(IidOf<IFactory>())) : nullptr;
    if (!factory) std::fprintf(stderr, "tarvic-host: the module hands out no factory\n");
    return factory;
}

std::string ModuleLoader::DefaultModulePath()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "libtarvic.so";
    return (exe.parent_path() / "libtarvic.so").string();
}

} // namespace host
