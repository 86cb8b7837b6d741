/*
 * Makes user text fit inside one netlist statement; the quoting, naming and list writers all pass
 * it through NetlistSafeText.
 */
#include "netlist/NetlistText.h"

#include "platform/host/core/ControlCharacter.h"

AString NetlistSafeText(const AString& value)
{
    // Whole: a NUL inside is a character like the others, never the text's end.
    AString text(value);
    for (wchar_t& ch : text)
        if (IsControlCharacter(ch)) ch = L' ';
    return text;
}

AString NetlistQuotedText(const AString& value)
{
    AString text = NetlistSafeText(value);
    for (wchar_t& ch : text)
        if (ch == L'"') ch = L'\'';
    return L"\"" + text + L"\"";
}

AString NetlistBlockName(const AString& name)
{
    const AString safe = NetlistSafeText(name);
    // A tab in a name has already become a blank here, so such a name is quoted too.
    return safe.Find(L' ') < 0 ? safe : NetlistQuotedText(safe);
}

void AppendValueGroups(AString& text, const std::vector<AString>& values)
{
    text += AString(L" (");
    for (size_t i = 0; i < values.size(); ++i) {
        // True for index 0 as well: seven values give two continuation lines, of five and two.
        if (i % 5 == 0) text += AString(L"\n+\t");
        text += NetlistSafeText(values[i]);
        text += AString(L"  ");
    }
    text += AString(L" )\n");
}
