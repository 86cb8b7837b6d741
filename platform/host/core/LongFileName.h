// Stand-in for the host's file name class (LongFileName).
// A file path as the user or the project gives it, and its form for the system's file calls.
#pragma once

#include <string>

#include "platform/host/core/AString.h"

class LongFileName {
public:
    LongFileName() = default;
    explicit LongFileName(const AString& path) : m_path(path) {}

    // The path as given.
    const AString& FilePath() const { return m_path; }
    bool IsEmpty() const { return m_path.empty(); }
    // The path for the system's file calls (UTF-8); the host's back-slashes separate
    // folders there as forward slashes do.
    std::string NativePath() const;
    // True when a file (not a folder) exists at the path.
    bool Exists() const;
    // The path up to its last separator ("\" or "/"), without it; empty when it has none.
    AString GetDirectory() const;
    // The part of the path after its last separator: the whole path when it has none.
    AString GetFileName() const;

private:
    AString m_path;
};
