#include "netlist/NetlistText.h"

#include <string>

AString NetlistSafeText(const AString& value)
{
    std::wstring text(value.c_str());
    for (wchar_t& ch : text)
        if (ch < L' ' || ch == 0x7f) ch = L' ';
    return AString(text.c_str());
}

AString NetlistQuotedText(const AString& value)
{
    std::wstring text(NetlistSafeText(value).c_str());
    for (wchar_t& ch : text)
        if (ch == L'"') ch = L'\'';
    return AString((L"\"" + text + L"\"").c_str());
}

AString NetlistBlockName(const AString& name)
{
    const AString safe = NetlistSafeText(name);
    return safe.Find(L' ') < 0 ? safe : NetlistQuotedText(safe);
}
