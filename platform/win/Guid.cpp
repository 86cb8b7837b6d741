/*
 * Converts GUIDs to and from their braced text form. Parsing checks the length and punctuation
 * first, then reads each hex group at its fixed offset, so one bad digit rejects the whole text.
 */
#include "platform/win/Guid.h"

#include <cstdio>

namespace win {

std::string GuidToNarrowString(const GUID& g)
{
    // The text is 38 characters and needs 39 with its terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::wstring GuidToString(const GUID& g)
{
    std::string s = GuidToNarrowString(g);
    // The text is pure ASCII, so widening char by char is enough.
    return std::wstring(s.begin(), s.end());
}

namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// The caller must make sure that text reaches pos + digits. Each digit shifts the value by four
// bits: "1F" gives 1 * 16 + 15 = 31.
bool ReadHex(std::wstring_view text, size_t pos, size_t digits, std::uint64_t& out)
{
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
        int d = HexDigit(text[pos + i]);
        if (d < 0) return false;
        out = out * 16 + static_cast<unsigned>(d);
    }
    return true;
}

} // namespace

std::optional<GUID> GuidFromString(std::wstring_view t)
{
    // {8-4-4-4-12}
    if (t.size() != 38 || t[0] != L'{' || t[37] != L'}' || t[9] != L'-' || t[14] != L'-' || t[19] != L'-' ||
        t[24] != L'-')
        return std::nullopt;
    GUID g;
    std::uint64_t v = 0;
    if (!ReadHex(t, 1, 8, v)) return std::nullopt;
    g.Data1 = static_cast<std::uint32_t>(v);
    if (!ReadHex(t, 10, 4, v)) return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(t, 15, 4, v)) return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    // The step from 22 to 25 skips the dash at 24.
    const size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(t, pos[i], 2, v)) return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

} // namespace win
