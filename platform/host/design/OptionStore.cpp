#include "platform/host/design/OptionStore.h"

#include <cerrno>
#include <cwctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kHeader = "tarvic-options 1";
constexpr std::uintmax_t kMaxFile = 4u << 20;

std::string Escape(const AString& w)
{
    std::string out;
    for (char c : w.UTF8()) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

bool Unescape(const std::string& s, AString& out)
{
    std::string raw;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            raw.push_back(s[i]);
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case 't': raw.push_back('\t'); break;
        case 'n': raw.push_back('\n'); break;
        case 'r': raw.push_back('\r'); break;
        case '\\': raw.push_back('\\'); break;
        default: return false;
        }
    }
    out = AString::FromUTF8(raw);
    return true;
}

AString Lower(const AString& s)
{
    AString l = s;
    for (auto& c : l) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return l;
}

} // namespace

COptionStore::Key COptionStore::MakeKey(const AString& section, const AString& key)
{
    return {Lower(section), Lower(key)};
}

bool COptionStore::Load(const std::string& text, std::string* error)
{
    auto fail = [&](const std::string& e) {
        if (error) *error = e;
        return false;
    };
    std::map<Key, Entry> values;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return fail("not an option file");
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::string cur;
        for (char c : line) {
            if (c == '\t') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        f.push_back(cur);
        Entry e;
        if (f.size() != 3 || !Unescape(f[0], e.section) || !Unescape(f[1], e.key) || !Unescape(f[2], e.value) ||
            e.section.empty() || e.key.empty())
            return fail("malformed line " + std::to_string(lineNo));
        values[MakeKey(e.section, e.key)] = e;
    }
    m_values = std::move(values);
    return true;
}

bool COptionStore::Open(const std::string& path, AString* error)
{
    auto fail = [&](const std::string& e) {
        if (error) *error = AString::FromUTF8(path + ": " + e);
        return false;
    };
    std::string text = std::string(kHeader) + "\n";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        auto size = std::filesystem::file_size(path, ec);
        if (ec || size > kMaxFile) return fail("not an option file");
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("cannot be read");
        std::ostringstream os;
        os << in.rdbuf();
        text = os.str();
    }
    std::string e;
    if (!Load(text, &e)) return fail(e);
    m_path = path;
    return true;
}

bool COptionStore::Save() const
{
    if (m_path.empty()) return true;
    std::ostringstream os;
    os << kHeader << '\n';
    for (const auto& [k, e] : m_values) os << Escape(e.section) << '\t' << Escape(e.key) << '\t' << Escape(e.value) << '\n';
    std::string tmp = m_path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << os.str();
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, m_path, ec);
    return !ec;
}

int COptionStore::GetInt(const AString& section, const AString& key, int defaultValue) const
{
    auto it = m_values.find(MakeKey(section, key));
    if (it == m_values.end()) return defaultValue;
    std::string text = it->second.value.UTF8();
    if (text.empty()) return defaultValue;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < INT_MIN || v > INT_MAX) return defaultValue;
    return static_cast<int>(v);
}

bool COptionStore::SetInt(const AString& section, const AString& key, int value)
{
    return SetString(section, key, AString(std::to_wstring(value)));
}

AString COptionStore::GetString(const AString& section, const AString& key, const AString& defaultValue) const
{
    auto it = m_values.find(MakeKey(section, key));
    return it == m_values.end() ? defaultValue : it->second.value;
}

bool COptionStore::SetString(const AString& section, const AString& key, const AString& value)
{
    if (section.empty() || key.empty()) return false;
    m_values[MakeKey(section, key)] = Entry{section, key, value};
    ++m_writes;
    return Save();
}

bool COptionStore::Has(const AString& section, const AString& key) const
{
    return m_values.count(MakeKey(section, key)) > 0;
}

AString COptionStore::Dump() const
{
    AString out;
    for (const auto& [k, e] : m_values) out += e.section + L"/" + e.key + L"=" + e.value + L"\n";
    return out;
}
