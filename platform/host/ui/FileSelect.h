// Stands for the host's file selector (CFileSelect): where a file named in a dialog is
// looked for (a path, one of the library folders or the project folder), the folder a
// file dialog opens in, and the full path of the file.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/design/DesignMgr.h"

class CWnd;

class CFileSelect {
public:
    // Where the file name is looked for.
    enum FileLocation : int {
        kUsePath = 0,        // a path: absolute, or relative to the project folder
        kPersonalLib = 1,
        kUserLib = 2,
        kSysLib = 3,
        kProjectDir = 4,
    };

    // The title, filter, extension and flags are those of the selector's own dialog, which
    // the callers here do not run: they run their file dialog themselves.
    CFileSelect(CWnd* parent, IDesignMgr* designMgr, const AString& title, const AString& filter,
                const AString& extension, int flags);

    void SetFileLocation(int location) { m_location = location; }
    int GetFileLocation() const { return m_location; }
    // The file name as given for the location.
    void SetFilePath(const AString& path) { m_fileName = path; }

    // The folder the location resolves against: a library folder for kinds 1-3, the
    // project folder for the others.
    AString GetLocationDir() const;
    // The folder a file dialog opens in: the location's folder; for a path, the folder of
    // the full path when the name has one.
    AString GetInitialDir() const;
    // The initial folder and the name part of the file name.
    void InitializeDirAndFile(AString& dir, AString& file) const;
    // The full path of the file name at the location, with back-slashes (for a path, as
    // ConvertVariablesToPath resolves it).
    AString GetFullFilePath() const;
    // The file name that a chosen path gives at the location: the part after the location's
    // folder when the path lies in that folder (letter case ignored). False, with nothing
    // set, when it does not (or the folder is unknown).
    bool GetNameInLocation(const AString& chosenPath, AString& name) const;

    // The full path of `fileName` at `location`: a library folder, "\" and the name; for the
    // project folder and for a relative path the project folder and the name, with a "\"
    // between them when the folder has none at its end; a path with a drive or a leading
    // separator stands as it is. Forward slashes stay as given.
    static AString ResolvePath(int location, const AString& fileName, const DesignFolders& folders);
    // The full path a stored file name stands for: a leading location prefix "$projectdir",
    // "$userlib", "$syslib" or "$personallib" (letter case ignored) followed by a separator
    // ('/' or '\\') or by nothing is replaced by the design manager's folder; a name without
    // a prefix that is not rooted lies in the project folder (it stands as it is while the
    // project folder is not known); a rooted name stands as it is.
    // The result has back-slashes. When the prefix's folder is not known the name is given
    // back as it stands and `problem` (when given) says which folder is missing; otherwise
    // `problem` is emptied.
    static AString ConvertVariablesToPath(IDesignMgr* designMgr, const AString& path, AString* problem = nullptr);
    // The same with the folders given.
    static AString ConvertVariablesToPath(const DesignFolders& folders, const AString& path, AString* problem = nullptr);
    // The location a leading prefix of a stored file name names ("$userlib/x" kUserLib,
    // "$projectdir\\x" kProjectDir; letter case ignored, either separator or nothing after
    // it), with the rest of the name after the prefix and its separator in `rest`; kUsePath,
    // with the whole name, when the name has no prefix.
    static int SplitLocationPrefix(const AString& path, AString& rest);
    // The prefix a file name at a library or project location is stored with ("$userlib/"),
    // empty for any other location.
    static AString GetLocationPrefix(int location);

private:
    DesignFolders Folders() const;

    IDesignMgr* m_designMgr;
    int m_location = kUsePath;
    AString m_fileName;
};
