// The output and error files of the jobs of a command list (tarvic-host netlist --each): checked
// against every file the list's jobs read before anything is written, and opened only once a
// job has its project open.
#pragma once

#include "platform/host/core/OutputFiles.h"

#include <string>
#include <vector>

namespace host {

// A file as the system knows it (links, ".." and hard links resolved).
using outputfiles::FileIdentity;

// The files a list's jobs read, and the checks of the files its jobs write.
class ListOutputCheck {
public:
    // The list file itself is read.
    explicit ListOutputCheck(const std::string& listPath);
    // A job of the list reads this project: its file, its lock file and its results folder.
    void AddProject(int lineNo, const std::string& projectPath);
    // Why the job of line `lineNo` may not write `out` and `err`: they are the same file, or one
    // of them is the list, a project file, a project's lock file or lies in a project's
    // results folder, of this line or another, or is an existing project file, or another
    // output the check of every output refuses (OUT: a file a design netlisted so far names);
    // "" when neither is.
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

    const std::string& Out() const { return m_out; }
    const std::string& Err() const { return m_err; }
    // Sends the standard output and error aside; false with `error` set when it cannot.
    bool Begin(std::string& error);
    // The job has its project open and does its work: OUT and ERR are opened, receive what was
    // kept aside and then the rest. False when one cannot be opened (what was kept goes to ERR
    // when it opens; `error` names the file and the cause).
    bool Open(std::string& error);
    // Neither file may be written (the job found one of them refused once it ran): what the
    // job told goes to the command's own standard error when it ends, and OUT and ERR stay as
    // they are.
    void Withhold() { m_withheld = true; }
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
    bool m_withheld = false;
    bool m_outPlaced = false;  // the standard output goes to OUT
    bool m_failed = false;
    std::string m_error;
};

}  // namespace host
