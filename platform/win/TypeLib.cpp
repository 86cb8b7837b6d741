/*
 * Reads a small text description of a type library and records it in the registry or removes it
 * again. LoadTypeLib fills a TypeLibInfo, which RegisterTypeLib and UnRegisterTypeLib turn into
 * keys below the classes root. Both build their paths from the library identifier and VersionText,
 * so the two must stay in step for removal to find what was written. Each saves the registry once,
 * after all its changes.
 */
#include "platform/win/TypeLib.h"

#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace win {

namespace {

constexpr std::uintmax_t kMaxFileSize = 1 << 20;

std::wstring VersionText(const TypeLibInfo& info)
{
    return std::to_wstring(info.major) + L"." + std::to_wstring(info.minor);
}

// Accepts digits, one dot and digits, and sets the outputs only on success. The parts are separate
// numbers: "2.10" is major 2, minor 10.
bool ParseVersion(const std::string& s, unsigned short& major, unsigned short& minor)
{
    size_t dot = s.find('.');
    // Eleven characters fit the longest valid text, "65535.65535". They also leave at most nine
    // digits for one part, so the sums below cannot overflow before the range check.
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size() || s.size() > 11) return false;
    unsigned long a = 0, b = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == dot) continue;
        if (s[i] < '0' || s[i] > '9') return false;
        (i < dot ? a : b) = (i < dot ? a : b) * 10 + static_cast<unsigned>(s[i] - '0');
    }
    if (a > 0xFFFF || b > 0xFFFF) return false;
    major = static_cast<unsigned short>(a);
    minor = static_cast<unsigned short>(b);
    return true;
}

} // namespace

// Collects into a local result, so info is untouched on failure.
HRESULT LoadTypeLib(const std::wstring& path, TypeLibInfo& info)
{
    std::string narrow = WideToUtf8(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(narrow, ec)) return TYPE_E_CANTLOADLIBRARY;
    auto size = std::filesystem::file_size(narrow, ec);
    if (ec || size > kMaxFileSize) return TYPE_E_INVDATAREAD;
    std::ifstream in(narrow, std::ios::binary);
    if (!in) return TYPE_E_CANTLOADLIBRARY;
    TypeLibInfo result;
    bool haveLib = false;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so lines ending in CR LF still carry the CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind, guid, third;
        ls >> kind >> guid;
        auto g = GuidFromString(Utf8ToWide(guid));
        if (!g) return TYPE_E_INVDATAREAD;
        // The typelib line must come before the interfaces and occur once; a second one falls
        // through to the error at the end.
        if (kind == "typelib" && !haveLib) {
            if (!(ls >> third) || !ParseVersion(third, result.major, result.minor)) return TYPE_E_INVDATAREAD;
            std::string name;
            // Takes the rest of the line, so names may contain spaces.
            std::getline(ls >> std::ws, name);
            if (name.empty()) return TYPE_E_INVDATAREAD;
            result.libid = *g;
            result.name = Utf8ToWide(name);
            haveLib = true;
        } else if (kind == "interface" && haveLib) {
            std::string name;
            std::getline(ls >> std::ws, name);
            if (name.empty()) return TYPE_E_INVDATAREAD;
            result.interfaces.push_back({*g, Utf8ToWide(name)});
        } else {
            return TYPE_E_INVDATAREAD;
        }
    }
    if (!haveLib) return TYPE_E_INVDATAREAD;
    info = std::move(result);
    return S_OK;
}

// Existing values are overwritten, so registering again refreshes the path and names.
HRESULT RegisterTypeLib(const TypeLibInfo& info, const std::wstring& path)
{
    Registry& reg = Registry::Instance();
    const RootKey cr = RootKey::ClassesRoot;
    std::wstring libid = GuidToString(info.libid);
    std::wstring key = L"TypeLib\\" + libid + L"\\" + VersionText(info);
    reg.SetString(cr, key, L"", info.name);
    reg.SetString(cr, key + L"\\0\\win32", L"", path);
    reg.SetString(cr, key + L"\\FLAGS", L"", L"0");
    reg.SetString(cr, key + L"\\HELPDIR", L"", std::filesystem::path(path).parent_path().wstring());
    for (const auto& itf : info.interfaces) {
        std::wstring ik = L"Interface\\" + GuidToString(itf.iid);
        reg.SetString(cr, ik, L"", itf.name);
        reg.SetString(cr, ik + L"\\TypeLib", L"", libid);
        // The version is needed beside the identifier because the library's keys are stored per
        // version.
        reg.SetString(cr, ik + L"\\TypeLib", L"Version", VersionText(info));
    }
    return SUCCEEDED(reg.Save()) ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegisterTypeLib(const TypeLibInfo& info)
{
    Registry& reg = Registry::Instance();
    const RootKey cr = RootKey::ClassesRoot;
    std::wstring libKey = L"TypeLib\\" + GuidToString(info.libid);
    reg.DeleteTree(cr, libKey + L"\\" + VersionText(info));
    // The identifier's key is shared by all versions: with 1.0 and 2.0 registered, removing 1.0
    // leaves it in place for 2.0.
    if (reg.SubKeys(cr, libKey).empty()) reg.DeleteTree(cr, libKey);
    for (const auto& itf : info.interfaces) reg.DeleteTree(cr, L"Interface\\" + GuidToString(itf.iid));
    return SUCCEEDED(reg.Save()) ? S_OK : TYPE_E_REGISTRYACCESS;
}

} // namespace win
