// The names the statements of one circuit give the engine, each with the item whose
// statement gives it: the instance names (the first word of an element's line) and the
// ports' numbers. The engine takes two names that differ only in letter case for one name,
// so the second statement of a name, or of a port number, refuses the netlist
// (NoteNetlistRefusal), naming both items.
#pragma once

#include "platform/host/core/AString.h"

#include <string_view>
#include <unordered_map>

class StatementNames {
public:
    // Notes the instance names of the lines of `text` that are element lines (not empty, not
    // a comment led by `commentPrefix`, not a "+" continuation nor a "." statement), written
    // for the item `owner`, of the kind and name a message names it by ("component", "R2").
    // False when one was noted before.
    bool NoteLines(std::wstring_view text, const wchar_t* kind, const AString& name, const void* owner,
                   const AString& commentPrefix);
    // Notes the number of the port of that name. False when another port noted before has it.
    bool NotePortNumber(int number, const AString& name, const void* owner);

    // The names of the circuit being written on this thread, or null.
    static StatementNames* Current();

private:
    friend class StatementNamesScope;
    struct Item {
        const wchar_t* kind;
        AString name;
        const void* owner;
        AString Caption() const;
    };
    bool NoteName(std::wstring_view name, const Item& item);
    std::unordered_map<AString, Item> m_names;  // lower-case name -> item
    std::unordered_map<int, Item> m_numbers;    // port number -> item
};

// While one lives, its names are the current ones of this thread (the circuit being written).
class StatementNamesScope {
public:
    explicit StatementNamesScope(StatementNames& names);
    ~StatementNamesScope();
    StatementNamesScope(const StatementNamesScope&) = delete;
    StatementNamesScope& operator=(const StatementNamesScope&) = delete;

private:
    StatementNames* m_outer;
};
