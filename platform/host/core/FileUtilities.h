// Stands for the host's file helpers (CFileUtilities): the path conversions its file
// dialogs and file selectors share, and the listing of a folder's files of one extension.
#pragma once

#include <list>

#include "platform/host/core/AString.h"

class CFileUtilities {
public:
    // Turns every forward slash of the path into a back-slash, the host's separator.
    static void SetToBackSlashes(AString& path) { path.Replace(L'/', L'\\'); }
    // A path of its own, not relative to a folder: it has a drive (":") or starts with a
    // separator (a share, or a folder of this system).
    static bool IsRootedPath(const AString& path)
    {
        return !path.empty() && (path.front() == L'\\' || path.front() == L'/' || path.find(L':') != AString::npos);
    }
    static AString WithBackSlashes(AString path)
    {
        SetToBackSlashes(path);
        return path;
    }
    // Appends to `files` the full path of every plain file of `folder` (links are left out)
    // whose name ends in `extension` (".sss" or "sss"; letters compared ignoring case), in
    // the order of their names. False, nothing appended, when the folder cannot be read.
    static bool SimpleFind(std::list<AString>& files, const AString& folder, const AString& extension);
};
