// The one rule for a character that would end a line or a statement where a name or a value
// is written (a netlist line, a project-tree row, a script's text).
#pragma once

#include "platform/host/core/AString.h"

// The C0 controls (tab included), DEL, the C1 controls (U+0085 among them) and the line and
// paragraph separators U+2028, U+2029.
constexpr bool IsControlCharacter(wchar_t c)
{
    return (c >= 0 && c < L' ') || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// Whether the text holds such a character.
inline bool HasControlCharacter(const AString& text)
{
    for (const wchar_t c : text)
        if (IsControlCharacter(c)) return true;
    return false;
}

// The text with each such character shown as an escape (\n, \r, \t, \xNN, \uNNNN), for a
// message line that quotes a stored text: what it quotes can then never start a line.
inline AString EscapeControlCharacters(const AString& text)
{
    AString shown;
    for (const wchar_t c : text) {
        if (!IsControlCharacter(c))
            shown += c;
        else if (c == L'\n')
            shown += L"\\n";
        else if (c == L'\r')
            shown += L"\\r";
        else if (c == L'\t')
            shown += L"\\t";
        else if (c <= 0xff)
            shown += AString::Format(L"\\x%02X", static_cast<unsigned>(c));
        else
            shown += AString::Format(L"\\u%04X", static_cast<unsigned>(c));
    }
    return shown;
}

// The same for output made of lines of its own (a listing, a message of several lines,
// netlist text): every control character but the line feed, which ends the output's own
// lines, and the tab, which ends none, is shown as an escape. Stored texts in such output
// are escaped whole where they are put in.
inline AString EscapeControlCharactersInLines(const AString& text)
{
    AString shown;
    for (const wchar_t c : text) {
        if (!IsControlCharacter(c) || c == L'\n' || c == L'\t')
            shown += c;
        else
            shown += EscapeControlCharacters(AString(1, c));
    }
    return shown;
}

// A stored text as a message shows it, on one line: control characters escaped as above,
// and at most 60 characters of it followed by "...".
inline AString ShownText(const AString& text)
{
    constexpr size_t kMost = 60;
    if (text.size() <= kMost) return EscapeControlCharacters(text);
    return EscapeControlCharacters(AString(text.substr(0, kMost))) + L"...";
}
