// Loads the module library into the stand-in host, as the design environment does
// with its product modules.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IFactory;

namespace host {

class ModuleLoader {
public:
    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Loads the library at path; false with Error() set when it cannot be loaded.
    bool Load(const std::string& path);
    // Unloads the library; true when the system really took it out of the process (a
    // library may stay mapped, e.g. while it holds unique symbols). With `reserve`, the
    // addresses the library occupied are kept unusable from then on: a pointer that still
    // leads into the unloaded copy faults at once instead of reaching whatever is mapped
    // there next (a library loaded again included).
    bool Unload(bool reserve = false);
    // Address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

    // The module next to the running executable.
    static std::string DefaultModulePath();

    // The product factory the module hands out (the caller releases it); null, told on
    // standard error, when it hands out none.
    IFactory* GetProductFactory() const;

private:
    // The address ranges the loaded library's file is mapped at.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> MappedRanges() const;

    void* m_handle = nullptr;
    std::string m_path;
    std::string m_error;
};

} // namespace host
