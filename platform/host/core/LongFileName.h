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
    // The path for the system's file calls (UTF-8).
    std::string NativePath() const { return m_path.UTF8(); }

private:
    AString m_path;
};
