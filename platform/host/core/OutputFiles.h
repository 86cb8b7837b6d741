// The one check of a file a command, step or member is asked to write (an export, a netlist, a
// picture, a table, a model file, a project saved elsewhere): it never names what the command
// reads or a project keeps. Files are compared as files: links and ".." resolved, and an
// existing file by its device and inode (a hard link is the same file under another name).
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace outputfiles {

// A file as the system knows it: the path with links and ".." resolved, and the device and
// inode of the file when it exists.
struct FileIdentity {
    std::string path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;

    static FileIdentity Of(const std::string& path);
    bool SameFile(const FileIdentity& other) const;
    // Whether this file lies inside the folder (at any depth).
    bool Inside(const FileIdentity& folder) const;
};

// Whether an existing regular file holds a project (its text begins with the project's block).
bool HoldsProject(const std::string& path);

// The results folder of a project file of that name (beside it, its extension replaced).
std::string ResultsFolderOf(const std::string& projectPath);

// What is written, for the rules that depend on it.
enum class OutputKind {
    kFile,     // an export, a table, a picture, a model file
    kNetlist,  // a netlist: never a file the design names either
    kProject,  // a project saved as another: it may replace a project file (one of its own kind)
};

// A file the running command reads or keeps (or a folder, with all it holds), known as `what`
// ("the design script being run") while the object lives.
class KeptFile {
public:
    KeptFile(const std::string& path, std::string what, bool folder = false);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

private:
    long m_id;
};

// The project a command works on: its file, its lock and its results folder, kept while the
// object lives.
class KeptProject {
public:
    explicit KeptProject(const std::string& projectPath);

private:
    KeptFile m_file, m_lock, m_results;
};

// The files a design names (N-port data, a PWL, IQ or noise-table file, an include or library),
// as its netlist resolves them while the object lives: nothing written then (the netlist just
// made, the project saved as another) may go to any of them. Scopes nest; a file noted
// belongs to every open one.
class DesignFileNotes {
public:
    DesignFileNotes();
    ~DesignFileNotes();
    DesignFileNotes(const DesignFileNotes&) = delete;
    DesignFileNotes& operator=(const DesignFileNotes&) = delete;
};

// A file the netlist being made names; `item` names what gives it (may be empty). Nothing is
// noted while no DesignFileNotes lives.
void NoteDesignFile(const std::string& path, const std::string& item);

// The designs a command has open, while the object lives: every output checked then (on the
// thread that made it) is checked against the files they name as they stand, which `note`
// notes (NoteDesignFile) into a scope of its own. A source made while one lives stands in for
// it until it goes.
// Whether a DesignFileSource is noting its files on this thread: a netlist made then only
// names them, and changes nothing of its design.
bool NotingDesignFiles();

class DesignFileSource {
public:
    explicit DesignFileSource(std::function<void()> note);
    ~DesignFileSource();
    DesignFileSource(const DesignFileSource&) = delete;
    DesignFileSource& operator=(const DesignFileSource&) = delete;

    bool IsOnThisThread() const { return m_thread == std::this_thread::get_id(); }
    void Note() const { m_note(); }

private:
    std::function<void()> m_note;
    DesignFileSource* m_outer;
    std::thread::id m_thread;
};

// Why `path` may not be written as an output of that kind: the file followed by what it is
// ("'lna.tvproj' is a project file"), or "" when it may be written. It may not be a file the
// command reads or keeps, a project file (but for a project saved as another), the lock file of
// a project, a file in a project's results folder, or a file a design names (noted in the
// innermost DesignFileNotes).
std::string Refusal(const std::string& path, OutputKind kind = OutputKind::kFile);

}  // namespace outputfiles
