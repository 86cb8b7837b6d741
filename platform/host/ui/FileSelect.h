// Stands for the host's file selector (CFileSelect): where a file named in a dialog is
// looked for (a path, one of the library folders or the project folder), the folder a
// file dialog opens in, and the full path of the file.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/design/DesignMgr.h"

#include <vector>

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

    // The full path of `fileName` at `location`, the one resolution of a stored file name
    // (one pair of double quotes around the whole name is taken off first): a name led by a
    // folder's macro ("$projectdir", "$userlib", "$syslib" or "$personallib", letter case
    // ignored, followed by a separator or by nothing) lies in that folder, whatever the
    // location; a path with a drive or a leading separator names its own file at every
    // location; otherwise a library location gives its folder, "\" and the name; the project
    // folder and a relative path give the project folder and the name, with a "\" between
    // them when the folder has none at its end, and a relative path stands as it is while the
    // project folder is not known. A name resolved against a folder has back-slashes. When
    // the folder of a macro or of a location (a library folder, or the project folder asked
    // for by name) is not known, the name is given back as it stands, never joined to an
    // empty folder, and `problem` (when given) says which folder is missing; otherwise
    // `problem` is emptied.
    static AString ResolvePath(int location, const AString& fileName, const DesignFolders& folders,
                               AString* problem = nullptr);
    // ResolvePath of a stored file name as a path (kUsePath).
    static AString ConvertVariablesToPath(IDesignMgr* designMgr, const AString& path, AString* problem = nullptr);
    static AString ConvertVariablesToPath(const DesignFolders& folders, const AString& path, AString* problem = nullptr);
    // The folder macro at `at` of a text (a netlist template's "$SYSLIB", letter case
    // ignored, whatever follows it): its location, with the macro's length in `length`;
    // kUsePath and 0 when none is there.
    static int MatchFolderMacro(const AString& text, size_t at, size_t& length);
    // A folder macro of the table every resolution uses: its text ("$userlib"), its location
    // and the folder it names ("user library folder").
    struct FolderMacro {
        AString name;
        int location;
        AString what;
    };
    static std::vector<FolderMacro> GetFolderMacros();
    // The folder of a location: a library folder for kinds 1-3, the project folder otherwise.
    static AString LocationFolder(int location, const DesignFolders& folders);
    // Why a file name cannot be written where the engine opens it, between double quotes:
    // a control character (IsControlCharacter) would end the statement and start a line of
    // the text's making; a double quote inside (one pair around the whole name is how a name
    // with blanks is given) would end the name and make the rest of it words of the
    // statement. Empty when it can.
    static AString FileNameTextFault(const AString& text);
    // FileNameTextFault, or, resolved at `location` (ResolvePath), the name names no file
    // (it is empty) or names a folder (NamesFolder). Empty when it names a file.
    static AString FileNameFault(const AString& text, int location, const DesignFolders& folders);
    // Why a file name set on an item is refused at once: "the file name 'a\u2028b' cannot be
    // written into the netlist: REASON" (FileNameFault against the design manager's
    // folders); empty when it can be set.
    static AString FileNameRefusal(const AString& name, int location, IDesignMgr* designMgr);
    // Whether a full path names a folder rather than a file: it is empty, ends with a
    // separator, or is a folder of this system.
    static bool NamesFolder(const AString& fullPath);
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
