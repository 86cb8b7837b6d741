// Loads the module library into the stand-in host, as the design environment does
// with its product modules.
#pragma once

#include <string>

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
    // library may stay mapped, e.g. while it holds unique symbols).
    bool Unload();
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
    void* m_handle = nullptr;
    std::string m_path;
    std::string m_error;
};

} // namespace host
