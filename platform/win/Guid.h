// Stands for the Windows GUID (class, interface and library identifiers) and its
// text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

constexpr GUID GUID_NULL{};

namespace win {

// "{6B29FC40-CA47-1067-B31D-00DD010662DA}" (upper-case hex).
std::wstring GuidToString(const GUID& g);
std::string GuidToNarrowString(const GUID& g);
// Parses the braced form; hex digits of either case. Nothing on any other text.
std::optional<GUID> GuidFromString(std::wstring_view text);

} // namespace win

// The interface identifier an interface type declares with TARVIC_DECLARE_IID.
template <class I>
constexpr const GUID& IidOf()
{
    return I::kIid;
}

#define TARVIC_DECLARE_IID(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    static constexpr GUID kIid{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}
