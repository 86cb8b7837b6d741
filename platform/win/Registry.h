// Stands for the Windows registry as far as COM registration uses it: keys under the
// classes root (and two other roots) with a default value and named values, kept in a file.
#pragma once

#include "platform/win/Guid.h"
#include "platform/win/WinTypes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {

enum class RootKey { ClassesRoot, LocalMachine, CurrentUser };

// Orders key and value names ignoring case, as the registry compares them.
struct NoCaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

struct RegistryValue {
    wchar_t type = L's'; // 's' string, 'd' 32-bit number
    std::wstring text;   // the string, or the number in decimal
};

// One process-wide registry. Paths are key names joined by '\'; the empty value name
// is the key's default value. Open() binds it to a file that every Save() rewrites.
class Registry {
public:
    static Registry& Instance();

    // Reads the file (a missing file is an empty registry) and binds it; a malformed file is
    // refused (REGDB_E_READREGDB), leaving the registry and the file untouched.
    HRESULT Open(const std::string& path);
    // Replaces the keys with those of a registry file's text (the bound file stays);
    // REGDB_E_READREGDB and no change when the text is malformed.
    HRESULT Load(const std::string& text);
    // Forgets every key and the bound file.
    void Reset();
    // Writes the bound file (nothing to do without one); REGDB_E_WRITEREGDB on failure,
    // with LastError() saying why ("<file>: <cause>"). Open's failures set it too.
    HRESULT Save() const;
    const std::string& LastError() const { return m_error; }
    const std::string& FilePath() const { return m_path; }

    bool KeyExists(RootKey root, const std::wstring& path) const;
    bool CreateKey(RootKey root, const std::wstring& path);
    bool SetValue(RootKey root, const std::wstring& path, const std::wstring& name, const RegistryValue& value);
    bool SetString(RootKey root, const std::wstring& path, const std::wstring& name, const std::wstring& text)
    {
        return SetValue(root, path, name, RegistryValue{L's', text});
    }
    std::optional<RegistryValue> GetValue(RootKey root, const std::wstring& path, const std::wstring& name) const;
    std::optional<std::wstring> GetString(RootKey root, const std::wstring& path, const std::wstring& name) const;
    bool DeleteValue(RootKey root, const std::wstring& path, const std::wstring& name);
    // Deletes a key that has no sub-keys (its values go with it).
    bool DeleteKey(RootKey root, const std::wstring& path);
    // Deletes a key and everything under it.
    bool DeleteTree(RootKey root, const std::wstring& path);
    std::vector<std::wstring> SubKeys(RootKey root, const std::wstring& path) const;
    std::vector<std::wstring> ValueNames(RootKey root, const std::wstring& path) const;

    // Every key as "ROOT\path" in order, for listings.
    std::vector<std::wstring> AllKeys() const;

    static const wchar_t* RootName(RootKey root);
    static std::optional<RootKey> RootFromName(const std::wstring& name);

    struct Key {
        std::map<std::wstring, RegistryValue, NoCaseLess> values;
        std::map<std::wstring, std::unique_ptr<Key>, NoCaseLess> subkeys;
    };

private:
    Key* Find(RootKey root, const std::wstring& path) const;
    Key* Root(RootKey root) const { return m_roots[static_cast<int>(root)].get(); }

    std::unique_ptr<Key> m_roots[3];
    std::string m_path;
    mutable std::string m_error;

public:
    Registry();
};

// The class identifier registered for a ProgID (HKCR\<progid>\CLSID); CO_E_CLASSSTRING
// when the ProgID is unknown or its CLSID value is not a class identifier.
HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid);

} // namespace win

using win::CLSIDFromProgID;
