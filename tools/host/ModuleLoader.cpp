/*
 * Opens the module library with dlopen and reaches its exports by name. One handle carries the
 * state: Load sets it, Symbol and through it GetProductFactory and MappedRanges need it, and
 * Unload or the destructor closes it. Unload also checks that the library really left the process
 * and can then block its old addresses.
 */
#include "tools/host/ModuleLoader.h"

#include "platform/host/design/Factory.h"

#include <cstdio>
#include <dlfcn.h>
#include <sys/mman.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

ModuleLoader::~ModuleLoader()
{
    if (m_handle) dlclose(m_handle);
}

bool ModuleLoader::Load(const std::string& path)
{
    // A second Load first drops the library held, so a failed load leaves the loader empty, with
    // no handle and the reason in m_error.
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
    m_path = path;
    // RTLD_NOW resolves the functions at once, so a missing one fails here and not at its first
    // call.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? e : "unknown error";
        return false;
    }
    m_error.clear();
    return true;
}

std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ModuleLoader::MappedRanges() const
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    Dl_info info{};
    void* symbol = Symbol("DllCanUnloadNow");
    if (!symbol || !dladdr(symbol, &info) || !info.dli_fname) return ranges;
    std::error_code ec;
    // The maps file lists resolved paths, so a path through a symbolic link would match no line.
    const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) return ranges;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // "start-end perms offset dev inode path"
        std::istringstream in(line);
        std::string span, perms, offset, device, inode, path;
        if (!(in >> span >> perms >> offset >> device >> inode) || !std::getline(in >> std::ws, path)) continue;
        if (path != file.string()) continue;
        const size_t dash = span.find('-');
        if (dash == std::string::npos) continue;
        // The bounds are hexadecimal without a prefix: "1000-3000" gives 0x1000 and 0x3000, the
        // end exclusive.
        ranges.emplace_back(std::stoull(span.substr(0, dash), nullptr, 16), std::stoull(span.substr(dash + 1), nullptr, 16));
    }
    return ranges;
}

bool ModuleLoader::Unload(bool reserve)
{
    if (!m_handle) return false;
    // Read before dlclose: afterwards neither the symbol nor the mappings can be looked up.
    const auto ranges = reserve ? MappedRanges() : std::vector<std::pair<std::uintptr_t, std::uintptr_t>>();
    dlclose(m_handle);
    m_handle = nullptr;
    // RTLD_NOLOAD yields a handle only if the library is still resident; that handle counts as a
    // reference and must be closed too.
    void* still = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (still) {
        dlclose(still);
        return false;
    }
    // Kept for the life of the process: nothing is mapped there again.
    for (const auto& [start, end] : ranges)
        mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
             -1, 0);
    return true;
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
