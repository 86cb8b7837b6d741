// The output and error files of the jobs of a command list (tarvic-host netlist --each): checked
// against every file the list's jobs read before anything is written, and opened only once a
// job has its project open.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace host {

// A file as the system knows it: the path with links and ".." resolved, and the device and
// inode of the file when it exists (a hard link is the same file under another name).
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

// The files a list's jobs read, and the checks of the files its jobs write.
class ListOutputCheck {
public:
    // The list file itself is read.
    explicit ListOutputCheck(const std::string& listPath);
    // A job of the list reads this project: its file, its lock file and its results folder.
    void AddProject(int lineNo, const std::string& projectPath);
    // Why the job of line `lineNo` may not write `out` and `err`: they are the same file, or one
    // of them is the list, a project file, a project's lock file or lies in a project's
    // results folder, of this line or another, or is an existing project file; "" when
    // neither is.
    std::string Clash(int lineNo, const std::string& out, const std::string& err) const;

private:
    struct Read {
        int lineNo;
        std::string project;  // as the list names it
        FileIdentity file, lock, results;
    };
    std::string ClashOf(const char* which, const std::string& name, const FileIdentity& file, int lineNo) const;

    std::string m_listPath;
    FileIdentity m_list;
    std::vector<Read> m_read;
};

// A job's standard output and error while it runs: kept aside until the job has its project
// open, then written to the job's OUT and ERR files, which receive the rest directly. A job
// that ends before (refused: its project in use, not found, not read) writes only ERR: an
// existing OUT stays as it was (a missing one is made empty).
class JobOutputs {
public:
    JobOutputs(std::string out, std::string err) : m_out(std::move(out)), m_err(std::move(err)) {}
    ~JobOutputs();
    JobOutputs(const JobOutputs&) = delete;
    JobOutputs& operator=(const JobOutputs&) = delete;

    // Sends the standard output and error aside; false with `error` set when it cannot.
    bool Begin(std::string& error);
    // The job has its project open and does its work: OUT and ERR are opened, receive what was
    // kept aside and then the rest. False when one cannot be opened (what was kept goes to ERR
    // when it opens; `error` names the file and the cause).
    bool Open(std::string& error);
    // The job has ended: what was kept aside goes to ERR alone when the job never opened its
    // files (an existing OUT stays as it was); the standard output and error are the
    // command's own again. False with `error` set when OUT or ERR could not be written.
    bool End(std::string& error);

private:
    bool Place(bool withOut, std::string& error);

    std::string m_out, m_err;
    int m_keptOut = -1, m_keptErr = -1;  // the command's own
    int m_asideOut = -1, m_asideErr = -1;
    bool m_opened = false;
    bool m_failed = false;
    std::string m_error;
};

}  // namespace host
