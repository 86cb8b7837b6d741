// Stand-in for the host's string-table resources and string loading (LoadString):
// modules register tables of (id, wide text) and look texts up by id.
#pragma once

#include <cstddef>

#include "platform/host/core/AString.h"

struct StringTableEntry {
    unsigned id;
    const wchar_t* text;
};

// Registers a module's table. Later tables are searched first, so a module can
// override an id of the host. The entries must stay alive (static tables).
void RegisterStringTable(const char* owner, const StringTableEntry* entries, size_t count);
// Removes a table registered under `owner` (tests, module unload).
void UnregisterStringTable(const char* owner);
// Removes the table registered from `entries` only: a module being unloaded takes its own
// table away, since the texts go with it.
void UnregisterStringTable(const StringTableEntry* entries);

// Loads the text of an id: true and the text, or false and an empty text when no
// registered table holds the id.
bool LoadResString(AString& text, unsigned id);
// The text of an id, empty when absent.
AString LoadStringById(unsigned id);
// The text of an id used as a printf format with the arguments ("'%s' is empty.").
template <class... Args>
AString FormatResString(unsigned id, const Args&... args) {
    return AString::Format(LoadStringById(id).c_str(), args...);
}
