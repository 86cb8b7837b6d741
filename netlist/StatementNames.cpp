/*
 * Finds instance names and port numbers that more than one netlist statement claims. Statement
 * text is split into lines, the first word of each instance line is entered in a map, and a clash
 * is reported through NoteNetlistRefusal and returned as false. The tables belong to a
 * StatementNames object, which a StatementNamesScope makes current for its thread.
 */
#include "netlist/StatementNames.h"

#include "netlist/IProductNetlist.h"
#include "platform/host/core/ControlCharacter.h"

namespace {
thread_local StatementNames* current = nullptr;
}  // namespace

AString StatementNames::Item::Caption() const { return AString(kind) + L" '" + ShownText(name) + L"'"; }

StatementNames* StatementNames::Current() { return current; }

// Saves the previous object before replacing it, so scopes nest; they must end in reverse order,
// on the thread that opened them.
StatementNamesScope::StatementNamesScope(StatementNames& names) : m_outer(current) { current = &names; }

StatementNamesScope::~StatementNamesScope() { current = m_outer; }

bool StatementNames::NoteName(std::wstring_view name, const Item& item)
{
    const AString key = AString(std::wstring(name)).Lower();
    // A clash leaves the first claim in place, so later ones are reported against it too.
    const auto [at, added] = m_names.emplace(key, item);
    if (added) return true;
    const AString shown = ShownText(AString(std::wstring(name)));
    if (at->second.owner == item.owner)
        NoteNetlistRefusal(item.Caption() + L": its statements name the instance '" + shown +
                           L"' twice; its statement is not written");
    else
        NoteNetlistRefusal(item.Caption() + L": its statement names the instance '" + shown +
                           L"', which the statement of " + at->second.Caption() +
                           L" names too (names that differ only in letter case are one name); its statement is not "
                           L"written");
    return false;
}

bool StatementNames::NoteLines(std::wstring_view text, const wchar_t* kind, const AString& name, const void* owner,
                               const AString& commentPrefix)
{
    bool ok = true;
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find(L'\n', line);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view l = text.substr(line, end - line);
        line = end + 1;
        // Blank, indented, continuation and dot lines name no instance: "R1 a b", "+ c", "r1 d e"
        // yields R1 and r1, and the second is refused.
        if (l.empty() || l[0] == L' ' || l[0] == L'\t' || l[0] == L'\r' || l[0] == L'+' || l[0] == L'.') continue;
        if (!commentPrefix.IsEmpty() && l.substr(0, commentPrefix.size()) == std::wstring_view(commentPrefix)) continue;
        const size_t blank = l.find_first_of(L" \t\r");
        // Goes on after a clash, so one call reports them all.
        if (!NoteName(l.substr(0, blank), Item{kind, name, owner})) ok = false;
    }
    return ok;
}

bool StatementNames::NotePortNumber(int number, const AString& name, const void* owner)
{
    const Item item{L"port", name, owner};
    const auto [at, added] = m_numbers.emplace(number, item);
    // Unlike a name, a number may be repeated by its own owner.
    if (added || at->second.owner == owner) return true;
    NoteNetlistRefusal(item.Caption() + AString::Format(L": its number %d is the number of ", number) +
                       at->second.Caption() + L" too; its statement is not written");
    return false;
}
