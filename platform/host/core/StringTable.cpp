/*
 * Keeps one process-wide stack of text tables that modules push and remove, and answers lookups by
 * walking it from the newest table to the oldest. A single mutex guards the stack while tables are
 * added, removed or searched. The tables hold pointers to the registered texts, not copies, so a
 * module must unregister before its texts go away.
 */
#include "platform/host/core/StringTable.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Table {
    std::string owner;
    const StringTableEntry* entries = nullptr;
    std::unordered_map<unsigned, const wchar_t*> texts;
};

struct Registry {
    std::mutex mutex;
    std::vector<Table> tables;  // searched from the back
};

// Built on first use, so a table registered during another unit's static initialisation finds it
// ready.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterStringTable(const char* owner, const StringTableEntry* entries, size_t count) {
    Table table;
    table.owner = owner ? owner : "";
    table.entries = entries;
    // A null text is not stored, so a lookup of that id goes on to older tables.
    for (size_t i = 0; i < count; ++i)
        if (entries[i].text) table.texts.emplace(entries[i].id, entries[i].text);  // first of an id wins
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.tables.push_back(std::move(table));
}

void UnregisterStringTable(const char* owner) {
    const std::string name = owner ? owner : "";
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // erase gives the next position, so neighbouring tables of one owner are both removed.
    for (auto it = r.tables.begin(); it != r.tables.end();) {
        if (it->owner == name) it = r.tables.erase(it);
        else ++it;
    }
}

void UnregisterStringTable(const StringTableEntry* entries) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.tables.begin(); it != r.tables.end();) {
        if (it->entries == entries) it = r.tables.erase(it);
        else ++it;
    }
}

bool LoadResString(AString& text, unsigned id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto t = r.tables.rbegin(); t != r.tables.rend(); ++t) {
        auto it = t->texts.find(id);
        if (it != t->texts.end()) {
            text = it->second;
            return true;
        }
    }
    text.clear();
    return false;
}

AString LoadStringById(unsigned id) {
    AString text;
    LoadResString(text, id);
    return text;
}
