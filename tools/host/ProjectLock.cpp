#include "tools/host/ProjectLock.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// The process id written in a lock file, or an empty text.
std::string HolderOf(int fd)
{
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

}  // namespace

ProjectLock::~ProjectLock()
{
    if (m_fd < 0) return;
    // Removed while still held: a process that opened the old file finds it gone and retries.
    ::unlink(m_path.c_str());
    ::close(m_fd);
}

bool ProjectLock::Acquire(const std::string& projectPath, std::string& error)
{
    std::error_code ec;
    std::filesystem::path project = std::filesystem::absolute(projectPath, ec);
    if (ec) project = projectPath;
    // Two names of one project (a link and its file) share one lock.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(project, ec);
    const std::string path = (ec ? project : resolved).string() + ".lock";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Where no lock can be made (no such folder, no permission, a path too long) the
        // project cannot be written either: opening or saving it says why.
        if (fd < 0) return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            const std::string holder = HolderOf(fd);
            ::close(fd);
            if (err == EWOULDBLOCK)
                error = "project " + projectPath + " is in use by another process" +
                        (holder.empty() ? std::string() : " (" + holder + ")") +
                        "; try again when it has finished";
            else
                error = "cannot lock project " + projectPath + ": " + path + ": " + tabfile::SystemCause(err);
            return false;
        }
        // The holder before may have removed the file after this process opened it.
        struct stat held, named;
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        // Who holds it, for the message of the next one (a full disk only leaves it out).
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            // The lock holds all the same; the next one's message names no process.
        }
        m_fd = fd;
        m_path = path;
        return true;
    }
    error = "cannot lock project " + projectPath + ": " + path + " keeps changing";
    return false;
}

}  // namespace host
