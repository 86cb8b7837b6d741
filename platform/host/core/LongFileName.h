// Stand-in for the host's file name class (LongFileName) and its file functions (LFN_...).
// A file path as the user or the project gives it, and its form for the system's file calls.
#pragma once

#include <string>

#include "platform/host/core/AString.h"

class LongFileName {
public:
    LongFileName() = default;
    explicit LongFileName(const AString& path) : m_path(path) {}

    // The empty file name (no path at all), which names nothing on disk.
    static const LongFileName& EmptyFileName();

    // The path as given.
    const AString& FilePath() const { return m_path; }
    bool IsEmpty() const { return m_path.empty(); }
    // The folder part of the path with its closing separator ("c:\lib\m.lib" gives
    // "c:\lib\"; a folder named with a closing separator gives itself); empty when the
    // path has no separator.
    AString DirPath() const;
    // The path for the system's file calls (UTF-8); the host's back-slashes separate
    // folders there as forward slashes do.
    std::string NativePath() const;
    // True when a file (not a folder) exists at the path.
    bool Exists() const;
    // The path up to its last separator ("\" or "/"), without it; empty when it has none.
    AString GetDirectory() const;
    // The part of the path after its last separator: the whole path when it has none.
    AString GetFileName() const;

    bool operator==(const LongFileName& other) const { return m_path == other.m_path; }
    bool operator!=(const LongFileName& other) const { return !(*this == other); }

private:
    AString m_path;
};

// The host's file functions on file names. Each answers whether it succeeded; none throws.

// Whether anything (a file or a folder) exists at the name; a link counts when its target exists.
bool LFN_Exists(const LongFileName& name);
// Creates the folder, with the folders above it that are missing; true when it exists as a
// folder afterwards.
bool LFN_CreateDirectory(const LongFileName& name);
// Deletes a file, or a folder with everything in it. A link (the name itself, or one met
// inside the folder) is removed as a link: nothing it points at is touched. False when the
// name does not exist or something could not be removed.
bool LFN_Delete(const LongFileName& name);
// Copy behaviours of LFN_Copy.
enum : int { kLFNCopyKeepExisting = 0, kLFNCopyReplace = 1 };
// Copies a file by the system's own file copy. With kLFNCopyReplace an existing target is
// replaced; with kLFNCopyKeepExisting an existing target makes the copy fail. The copy is
// made in a temporary file beside the target and renamed over it, so a failed copy leaves
// the target as it was. False when the source is missing or not a file, or a step fails.
bool LFN_Copy(const LongFileName& from, const LongFileName& to, int behaviour);
