// Stands for the desktop's option store: named values in sections, kept in a file that
// every change rewrites.
#pragma once

#include "platform/host/core/AString.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

class COptionStore {
public:
    // Binds the store to a file and reads it (a missing file is an empty store). A malformed
    // file is refused: false with the error, and neither the store nor the file changes.
    bool Open(const std::string& path, AString* error = nullptr);
    // Writes the bound file (nothing to do without one); false when it cannot be written,
    // with SaveError() saying why ("<file>: <cause>") until the next successful save.
    bool Save() const;
    const std::string& SaveError() const { return m_saveError; }
    // Replaces the values with those of an option file's text (the bound file stays); false
    // with the error and no change when the text is malformed.
    bool Load(const std::string& text, std::string* error = nullptr);
    const std::string& FilePath() const { return m_path; }

    // Integer values; the section and key compare ignoring case.
    int GetInt(const AString& section, const AString& key, int defaultValue) const;
    bool SetInt(const AString& section, const AString& key, int value);
    AString GetString(const AString& section, const AString& key, const AString& defaultValue) const;
    bool SetString(const AString& section, const AString& key, const AString& value);
    bool Has(const AString& section, const AString& key) const;
    // Every value as "section/key=value" lines, sorted.
    AString Dump() const;
    // The number of successful writes (for checks of what an operation stored).
    int GetWriteCount() const { return m_writes; }

private:
    using Key = std::pair<AString, AString>; // lower-cased section and key
    static Key MakeKey(const AString& section, const AString& key);
    struct Entry {
        AString section, key, value;
    };
    std::map<Key, Entry> m_values;
    std::string m_path;
    mutable std::string m_saveError;
    int m_writes = 0;
};
