/*
 * Keeps the registry in memory as three trees of keys and copies it to and from a tab-separated
 * text file. Paths are cut into names by SplitPath, and lookups, changes and deletions then step
 * down the nested maps, which NoCaseLess orders. Open binds a file once its text has loaded, and
 * Save rewrites that file from the trees. Changes reach the file only when a caller asks for Save.
 * CLSIDFromProgID is a lookup on top of the shared instance.
 */
#include "platform/win/Registry.h"

#include "platform/win/CodePage.h"

#include "platform/host/core/TabFile.h"

#include <cwctype>
#include <sstream>

namespace win {

// Compares lowercased characters one by one; when one name is a prefix of the other the shorter
// sorts first, as "ab" before "abc". Both maps in Key rely on this order, so changing it changes
// which names count as the same.
bool NoCaseLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wint_t ca = std::towlower(static_cast<wint_t>(a[i]));
        wint_t cb = std::towlower(static_cast<wint_t>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

Registry::Registry()
{
    // Every root exists from the start, so Root() has a key to return and callers do not test it
    // for null.
    for (auto& r : m_roots) r = std::make_unique<Key>();
}

Registry& Registry::Instance()
{
    static Registry registry;
    return registry;
}

namespace {

// Empty parts are dropped, so leading, trailing and doubled backslashes do not matter: "\A\\B"
// gives A and B. An empty path gives no parts, which stands for the root itself.
std::vector<std::wstring> SplitPath(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring cur;
    for (wchar_t c : path) {
        if (c == L'\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Fields are separated by tabs; tab, newline, carriage return and backslash are escaped.
std::string Escape(const std::wstring& w) { return tabfile::EscapeField(w); }

bool Unescape(const std::string& s, std::wstring& out)
{
    std::string raw;
    if (!tabfile::UnescapeField(s, raw)) return false;
    out = Utf8ToWide(raw);
    return true;
}

// Save writes this as the first line and Load demands it exactly, so changing it makes existing
// files unreadable.
constexpr const char* kHeader = "tarvic-registry 1";

// Writes the key's own line, then its values, then its sub-keys. The K line is what preserves a
// key that has no values.
void WriteKey(std::ostream& os, const wchar_t* root, const std::wstring& path, const Registry::Key& key)
{
    os << "K\t" << Escape(root) << '\t' << Escape(path) << '\n';
    for (const auto& [name, v] : key.values)
        os << "V\t" << Escape(root) << '\t' << Escape(path) << '\t' << Escape(name) << '\t'
           << static_cast<char>(v.type) << '\t' << Escape(v.text) << '\n';
    for (const auto& [name, sub] : key.subkeys)
        WriteKey(os, root, path.empty() ? name : path + L"\\" + name, *sub);
}

// Lists each key before the keys below it.
void CollectKeys(std::vector<std::wstring>& out, const std::wstring& prefix, const Registry::Key& key)
{
    for (const auto& [name, sub] : key.subkeys) {
        std::wstring p = prefix + L"\\" + name;
        out.push_back(p);
        CollectKeys(out, p, *sub);
    }
}

} // namespace

const wchar_t* Registry::RootName(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot: return L"HKCR";
    case RootKey::LocalMachine: return L"HKLM";
    case RootKey::CurrentUser: return L"HKCU";
    }
    return L"HKCR";
}

std::optional<RootKey> Registry::RootFromName(const std::wstring& name)
{
    NoCaseLess less;
    auto eq = [&](const wchar_t* s) { return !less(name, s) && !less(s, name); };
    if (eq(L"HKCR") || eq(L"HKEY_CLASSES_ROOT")) return RootKey::ClassesRoot;
    if (eq(L"HKLM") || eq(L"HKEY_LOCAL_MACHINE")) return RootKey::LocalMachine;
    if (eq(L"HKCU") || eq(L"HKEY_CURRENT_USER")) return RootKey::CurrentUser;
    return std::nullopt;
}

void Registry::Reset()
{
    for (auto& r : m_roots) r = std::make_unique<Key>();
    m_path.clear();
}

// Builds fresh trees on the side and swaps them in at the end, so an error on any line leaves the
// current keys alone. Pointers from Find() do not survive a successful load.
HRESULT Registry::Load(const std::string& text)
{
    std::unique_ptr<Key> roots[3];
    for (auto& r : roots) r = std::make_unique<Key>();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return REGDB_E_READREGDB;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto f = tabfile::SplitTabs(line);
        std::wstring rootName, keyPath;
        // The field count is tested first, because the Unescape calls index into f.
        if (f.size() < 3 || !Unescape(f[1], rootName) || !Unescape(f[2], keyPath)) return REGDB_E_READREGDB;
        auto root = RootFromName(rootName);
        auto parts = SplitPath(keyPath);
        // An empty path would address a root itself, which CreateKey refuses too. The limit of 64
        // levels bounds the depth of the loaded tree.
        if (!root || parts.empty() || parts.size() > 64) return REGDB_E_READREGDB;
        Key* k = roots[static_cast<int>(*root)].get();
        // Missing parents are created on the way, so the order of lines does not matter and a V
        // line needs no K line before it.
        for (const auto& part : parts) {
            auto& slot = k->subkeys[part];
            if (!slot) slot = std::make_unique<Key>();
            k = slot.get();
        }
        if (f[0] == "K" && f.size() == 3) continue;
        // A value line has six fields: V, root, path, name, type and text. The size test on the
        // type comes before its first character is read.
        if (f[0] != "V" || f.size() != 6 || f[4].size() != 1 || (f[4][0] != 's' && f[4][0] != 'd'))
            return REGDB_E_READREGDB;
        std::wstring name, value;
        if (!Unescape(f[3], name) || !Unescape(f[5], value)) return REGDB_E_READREGDB;
        // If a name occurs twice, ignoring case, the later line wins.
        k->values[name] = RegistryValue{static_cast<wchar_t>(f[4][0]), value};
    }
    for (int i = 0; i < 3; ++i) m_roots[i] = std::move(roots[i]);
    return S_OK;
}

HRESULT Registry::Open(const std::string& path)
{
    // Starts out as the text of an empty registry, so that a missing file can go through Load like
    // any other.
    std::string text = std::string(kHeader) + "\n";
    std::string cause;
    const auto read = tabfile::ReadWhole(path, 16u << 20, text, &cause);
    if (read != tabfile::ReadStatus::kRead && read != tabfile::ReadStatus::kMissing) {
        m_error = path + ": " + (read == tabfile::ReadStatus::kTooLarge ? std::string("too large for a registry file") : cause);
        return REGDB_E_READREGDB;
    }
    HRESULT hr = Load(text);
    if (FAILED(hr)) {
        m_error = path + ": not a registry file";
        return hr;
    }
    m_error.clear();
    // Bound only after a successful load; otherwise a later Save would overwrite the file that was
    // just refused.
    m_path = path;
    return S_OK;
}

// Without a bound file this succeeds and writes nothing, so callers can save unconditionally.
HRESULT Registry::Save() const
{
    if (m_path.empty()) return S_OK;
    std::ostringstream os;
    os << kHeader << '\n';
    // Starts at the keys below each root, since Load accepts no line with an empty path.
    for (RootKey r : {RootKey::ClassesRoot, RootKey::LocalMachine, RootKey::CurrentUser})
        for (const auto& [name, sub] : Root(r)->subkeys) WriteKey(os, RootName(r), name, *sub);
    // Written to a sibling file moved over the old one, so a failed write keeps the old file.
    if (!tabfile::WriteAtomically(m_path, os.str(), &m_error)) return REGDB_E_WRITEREGDB;
    m_error.clear();
    return S_OK;
}

// Returns null when a part is missing, and the root key for an empty path. The registry still owns
// the key; the pointer lasts until the key is deleted or the trees are replaced.
Registry::Key* Registry::Find(RootKey root, const std::wstring& path) const
{
    Key* k = Root(root);
    for (const auto& part : SplitPath(path)) {
        auto it = k->subkeys.find(part);
        if (it == k->subkeys.end()) return nullptr;
        k = it->second.get();
    }
    return k;
}

bool Registry::KeyExists(RootKey root, const std::wstring& path) const { return Find(root, path) != nullptr; }

// Creates missing parents too, and also answers true when the key already exists. An existing key
// keeps its contents and the spelling it was created with.
bool Registry::CreateKey(RootKey root, const std::wstring& path)
{
    auto parts = SplitPath(path);
    if (parts.empty()) return false;
    Key* k = Root(root);
    for (const auto& part : parts) {
        auto& slot = k->subkeys[part];
        if (!slot) slot = std::make_unique<Key>();
        k = slot.get();
    }
    return true;
}

bool Registry::SetValue(RootKey root, const std::wstring& path, const std::wstring& name, const RegistryValue& value)
{
    if (!CreateKey(root, path)) return false;
    // CreateKey has just succeeded for this path, so Find cannot return null here.
    Find(root, path)->values[name] = value;
    return true;
}

std::optional<RegistryValue> Registry::GetValue(RootKey root, const std::wstring& path, const std::wstring& name) const
{
    Key* k = Find(root, path);
    if (!k) return std::nullopt;
    auto it = k->values.find(name);
    if (it == k->values.end()) return std::nullopt;
    return it->second;
}

// A number is not converted: a value of type 'd' gives no result, just like a missing one.
std::optional<std::wstring> Registry::GetString(RootKey root, const std::wstring& path, const std::wstring& name) const
{
    auto v = GetValue(root, path, name);
    if (!v || v->type != L's') return std::nullopt;
    return v->text;
}

bool Registry::DeleteValue(RootKey root, const std::wstring& path, const std::wstring& name)
{
    Key* k = Find(root, path);
    return k && k->values.erase(name) > 0;
}

namespace {

// Stops at the parent, because the entry has to be erased from the parent's map: for A\B\C the
// loop walks to B and C is erased there. Erasing frees everything below it. An empty path is
// refused, so a root cannot be deleted.
bool DeleteChild(Registry::Key* root, const std::vector<std::wstring>& parts, bool tree)
{
    if (parts.empty()) return false;
    Registry::Key* parent = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = parent->subkeys.find(parts[i]);
        if (it == parent->subkeys.end()) return false;
        parent = it->second.get();
    }
    auto it = parent->subkeys.find(parts.back());
    if (it == parent->subkeys.end()) return false;
    if (!tree && !it->second->subkeys.empty()) return false;
    parent->subkeys.erase(it);
    return true;
}

} // namespace

bool Registry::DeleteKey(RootKey root, const std::wstring& path) { return DeleteChild(Root(root), SplitPath(path), false); }

bool Registry::DeleteTree(RootKey root, const std::wstring& path) { return DeleteChild(Root(root), SplitPath(path), true); }

// Returns copies of the names, so a caller may delete keys while going through them. A missing key
// and one without sub-keys both give an empty list.
std::vector<std::wstring> Registry::SubKeys(RootKey root, const std::wstring& path) const
{
    std::vector<std::wstring> out;
    if (Key* k = Find(root, path))
        for (const auto& [name, sub] : k->subkeys) out.push_back(name);
    return out;
}

std::vector<std::wstring> Registry::ValueNames(RootKey root, const std::wstring& path) const
{
    std::vector<std::wstring> out;
    if (Key* k = Find(root, path))
        for (const auto& [name, v] : k->values) out.push_back(name);
    return out;
}

std::vector<std::wstring> Registry::AllKeys() const
{
    std::vector<std::wstring> out;
    for (RootKey r : {RootKey::ClassesRoot, RootKey::LocalMachine, RootKey::CurrentUser})
        CollectKeys(out, RootName(r), *Root(r));
    return out;
}

// After the null check the result is cleared, so later failures leave GUID_NULL in it.
HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid)
{
    if (!progId || !clsid) return E_INVALIDARG;
    *clsid = GUID_NULL;
    std::wstring id(progId);
    // An empty id would read the CLSID key itself, as SplitPath drops the empty part, and a
    // backslash would reach into some deeper key.
    if (id.empty() || id.find(L'\\') != std::wstring::npos) return CO_E_CLASSSTRING;
    auto text = Registry::Instance().GetString(RootKey::ClassesRoot, id + L"\\CLSID", L"");
    if (!text) return CO_E_CLASSSTRING;
    auto g = GuidFromString(*text);
    if (!g) return CO_E_CLASSSTRING;
    *clsid = *g;
    return S_OK;
}

} // namespace win
