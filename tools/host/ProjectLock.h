// The lock the stand-in host keeps beside a project while a command works on it: the
// project's designs, their temp folders (where the runs write their netlists and results)
// and their solution files belong to one process at a time.
#pragma once

#include <string>

namespace host {

class ProjectLock {
public:
    ProjectLock() = default;
    // Gives the lock up and removes its file.
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Takes the lock of the project at `projectPath` (the file a link names, when it is one)
    // without waiting: the file "<project>.lock" beside it, locked for this process. False,
    // with `error` set, when another process holds it. Where no file can be made beside the
    // project the command goes on without the lock (it cannot write the project either).
    bool Acquire(const std::string& projectPath, std::string& error);

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace host
