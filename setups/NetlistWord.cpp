/*
 * Tells whether a text can stand as one word of a netlist line and, when it cannot, gives the
 * reason as a phrase for a message.
 */
#include "setups/NetlistWord.h"

#include "platform/host/core/ControlCharacter.h"

NetlistWordFault FindNetlistWordFault(const AString& text)
{
    if (text.empty())
        return NetlistWordFault::kEmpty;
    // The first blank or "=" is remembered while the scan goes on, since a control character
    // further along outranks it: "a=b c" gives kEquals, but with a line break at its end
    // kControlChar.
    NetlistWordFault found = NetlistWordFault::kNone;
    for (wchar_t c : text) {
        // A control character is the worst: it can end the line.
        if (IsControlCharacter(c))
            return NetlistWordFault::kControlChar;
        // 0xa0 is the no-break space, which looks like a blank.
        if (found == NetlistWordFault::kNone && (c == L' ' || c == 0xa0))
            found = NetlistWordFault::kBlank;
        else if (found == NetlistWordFault::kNone && c == L'=')
            found = NetlistWordFault::kEquals;
    }
    return found;
}

AString NetlistWordFaultText(NetlistWordFault fault)
{
    switch (fault) {
    case NetlistWordFault::kEmpty: return AString(L"its text is empty");
    case NetlistWordFault::kControlChar: return AString(L"its text holds a line break or another control character");
    case NetlistWordFault::kBlank: return AString(L"its text holds a blank");
    case NetlistWordFault::kEquals: return AString(L"its text holds \"=\"");
    case NetlistWordFault::kNone: break;
    }
    // Reached for kNone: no fault, no text.
    return AString();
}
