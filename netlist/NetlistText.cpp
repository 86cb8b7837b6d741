#include "netlist/NetlistText.h"

#include <string>

AString NetlistSafeText(const AString& value)
{
    std::wstring text(value.c_str());
    for (wchar_t& ch : text)
        if (ch < L' ' || ch == 0x7f) ch = L' ';
    return AString(text.c_str());
}

AString NetlistBlockName(const AString& name)
{
    std::wstring text(NetlistSafeText(name).c_str());
    if (text.find(L' ') == std::wstring::npos) return AString(text.c_str());
    for (wchar_t& ch : text)
        if (ch == L'"') ch = L'\'';
    return AString((L"\"" + text + L"\"").c_str());
}
