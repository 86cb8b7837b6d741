// The lock the stand-in host keeps beside a project while a command works on it: the
// project's designs, their temp folders (where the runs write their netlists and results)
// and their solution files belong to one process at a time, or are only read by several.
#pragma once

#include <string>

namespace host {

class ProjectLock {
public:
    ProjectLock() = default;
    // Gives the lock up; its file is removed by the last holder.
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Takes the lock of the project at `projectPath` (the file a link names, when it is one)
    // for this process alone, without waiting: the file "<project>.lock" beside it, locked
    // for this process (opened to read when it is another user's file that this one may
    // not write). False, with `error` set, when another process holds it (also to read), or
    // when the lock cannot be taken at all (the lock file cannot be made or opened, a folder
    // or a link stands in its place: `error` names it and the system's cause), or when the
    // project's file name is too long to be saved.
    bool Acquire(const std::string& projectPath, std::string& error);
    // Takes the lock to read the project, shared with other readers. A reader that finds no
    // other holder holds it alone (IsHeldAlone) until it shares it (Share), so that it may
    // clear what ended processes left; a reader waits a little for another reader that holds
    // it alone. False, with `error` set, when a process that works on the project holds it,
    // or when the lock cannot be taken at all (as for Acquire).
    bool AcquireToRead(const std::string& projectPath, std::string& error);
    // Whether this process holds the lock alone (no lock taken is not).
    bool IsHeldAlone() const { return m_fd >= 0 && m_alone; }
    // A reader that held the lock alone shares it from now on.
    void Share();

private:
    enum class Attempt { kTaken, kBusy, kFailed };
    Attempt Take(const std::string& projectPath, bool reading, std::string& error);

    int m_fd = -1;
    bool m_alone = false;
    std::string m_path;
};

}  // namespace host
