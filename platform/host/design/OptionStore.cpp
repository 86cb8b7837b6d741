/*
 * Holds option values in a map ordered by lower-cased section and key, and mirrors them to a text
 * file with a header line and one tab-separated, escaped line per value. Open reads that file
 * through Load, and a setter changes the map and then rewrites the whole file through Save. Load
 * parses into a separate map first, so refused text leaves the current values alone. Without a
 * bound path the store works in memory only, and Save reports success.
 */
#include "platform/host/design/OptionStore.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kHeader = "tarvic-options 1";
// 4 times 1,048,576 gives 4,194,304 as the size limit handed to the reader; Open refuses a larger
// file.
constexpr std::uintmax_t kMaxFile = 4u << 20;

bool Unescape(const std::string& s, AString& out)
{
    std::string raw;
    if (!tabfile::UnescapeField(s, raw)) return false;
    out = AString::FromUTF8(raw);
    return true;
}

} // namespace

// Only the lookup key is lower-cased; the Entry keeps the spelling last given, which is what Save
// and Dump show.
COptionStore::Key COptionStore::MakeKey(const AString& section, const AString& key)
{
    return {section.Lower(), key.Lower()};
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
        const std::vector<std::string> f = tabfile::SplitTabs(line);
        Entry e;
        if (f.size() != 3 || !Unescape(f[0], e.section) || !Unescape(f[1], e.key) || !Unescape(f[2], e.value) ||
            e.section.empty() || e.key.empty())
            return fail("malformed line " + std::to_string(lineNo));
        // When two lines differ only in the case of their names, the later one wins.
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
    // Starting from a bare header lets a missing file pass through Load as an empty store.
    std::string text = std::string(kHeader) + "\n";
    std::string cause;
    switch (tabfile::ReadWhole(path, kMaxFile, text, &cause)) {
    case tabfile::ReadStatus::kRead: case tabfile::ReadStatus::kMissing: break;
    case tabfile::ReadStatus::kTooLarge: return fail("not an option file");
    case tabfile::ReadStatus::kUnreadable: return fail("cannot be read: " + cause);
    }
    std::string e;
    if (!Load(text, &e)) return fail(e);
    // The path is bound only after a successful load, so a later Save cannot overwrite a file that
    // was refused here.
    m_path = path;
    return true;
}

bool COptionStore::Save() const
{
    if (m_path.empty()) return true;
    std::ostringstream os;
    os << kHeader << '\n';
    for (const auto& [k, e] : m_values)
        os << tabfile::EscapeField(e.section) << '\t' << tabfile::EscapeField(e.key) << '\t'
           << tabfile::EscapeField(e.value) << '\n';
    if (!tabfile::WriteAtomically(m_path, os.str(), &m_saveError)) return false;
    m_saveError.clear();
    return true;
}

int COptionStore::GetInt(const AString& section, const AString& key, int defaultValue) const
{
    auto it = m_values.find(MakeKey(section, key));
    if (it == m_values.end()) return defaultValue;
    std::string text = it->second.value.UTF8();
    // Empty text needs its own test, since strtol would give 0 with nothing left over and hide the
    // default.
    if (text.empty()) return defaultValue;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number that fits an int: "12" gives 12, while "12x" and
    // "3000000000" give the default.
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
    // The map changes before the file is written, so after a failed save the new value is still
    // the one the getters return.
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
