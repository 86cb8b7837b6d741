#include "platform/host/core/TabFile.h"

#include "platform/host/core/Utf8.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tabfile {

std::string EscapeField(std::wstring_view text)
{
    std::string out;
    for (char c : utf8::Encode(text)) {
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

bool UnescapeField(std::string_view s, std::string& bytes)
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
    bytes = std::move(raw);
    return true;
}

std::vector<std::string> SplitTabs(std::string_view line)
{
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
    return f;
}

ReadStatus ReadWhole(const std::string& path, std::uintmax_t maxBytes, std::string& bytes)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ReadStatus::kMissing;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) return ReadStatus::kTooLarge;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadStatus::kUnreadable;
    std::ostringstream os;
    os << in.rdbuf();
    bytes = os.str();
    return ReadStatus::kRead;
}

bool WriteAtomically(const std::string& path, const std::string& bytes)
{
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << bytes;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace tabfile
