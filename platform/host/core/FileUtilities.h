// Stands for the host's file helpers (CFileUtilities): the path conversions its file
// dialogs and file selectors share.
#pragma once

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
};
