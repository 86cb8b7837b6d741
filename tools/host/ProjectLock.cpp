#include "tools/host/ProjectLock.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace host {

namespace {

// What a reader that holds the lock alone writes after its process id.
const char* const kReading = " reading";

// How long a reader waits for another reader that holds the lock alone (it shares the lock
// as soon as it has read the project).
constexpr auto kReaderWait = std::chrono::seconds(3);

// The text written in a lock file: the holder's process id, then kReading for a reader.
std::string HolderText(int fd)
{
    char buffer[40] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The process id of the holder, or an empty text.
std::string HolderOf(const std::string& text)
{
    const std::string pid = text.substr(0, text.find(' '));
    return !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

bool HeldByReader(const std::string& text)
{
    const std::string reading(kReading);
    return text.size() > reading.size() && text.compare(text.size() - reading.size(), reading.size(), reading) == 0;
}

}  // namespace

ProjectLock::~ProjectLock()
{
    if (m_fd < 0) return;
    // Removed while still held alone: a process that opened the old file finds it gone and
    // retries. A reader leaves the file to the readers still holding it.
    if (m_alone || ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) ::unlink(m_path.c_str());
    ::close(m_fd);
}

ProjectLock::Attempt ProjectLock::Take(const std::string& projectPath, bool reading, std::string& error)
{
    std::error_code ec;
    std::filesystem::path project = std::filesystem::absolute(projectPath, ec);
    if (ec) project = projectPath;
    // Two names of one project (a link and its file) share one lock.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(project, ec);
    const std::string path = (ec ? project : resolved).string() + ".lock";
    const auto refuse = [&](const std::string& cause) {
        error = "cannot lock project " + projectPath + ": " + path + ": " + cause;
        return Attempt::kFailed;
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        const int openError = fd < 0 ? errno : 0;
        // Another user's lock file: a descriptor to read locks it as well (anyone who may
        // read the project may lock it), only the holder's process id is not written.
        if (openError == EACCES || openError == EPERM || openError == EROFS)
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // No lock, no command: without it another process could clear or rebuild the temp
        // folders under a run.
        if (fd < 0) {
            const int err = errno == ENOENT ? openError : errno;
            struct stat st;
            if (err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                return refuse("a symbolic link stands in its place (" + tabfile::SystemCause(err) + ")");
            // No folder to hold it: no project there either.
            if (err == ENOENT || err == ENOTDIR || err == ELOOP) {
                error = "cannot open project " + projectPath + ": " + tabfile::SystemCause(err);
                return Attempt::kFailed;
            }
            return refuse(tabfile::SystemCause(err));
        }
        struct stat opened {};
        const int statError = ::fstat(fd, &opened) == 0 ? 0 : errno;
        if (statError != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            if (statError != 0) return refuse(tabfile::SystemCause(statError));
            return refuse(tabfile::SystemCause(S_ISDIR(opened.st_mode) ? EISDIR : EINVAL) + " (no lock file)");
        }
        // A reader takes it alone when nobody else holds it, else shares it with readers.
        bool alone = true;
        int err = 0;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
            alone = false;
            if (reading && err == EWOULDBLOCK) err = ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
        }
        if (err != 0) {
            const std::string text = HolderText(fd);
            ::close(fd);
            if (err != EWOULDBLOCK) return refuse(tabfile::SystemCause(err));
            const std::string holder = HolderOf(text);
            error = "project " + projectPath + " is in use by another process" +
                    (holder.empty() ? std::string() : " (" + holder + ")") + "; try again when it has finished";
            // A holder writes who it is right after it has taken the lock: a reader that finds
            // no text yet waits as for a reader, and learns on its next attempt who holds it.
            return reading && (text.empty() || HeldByReader(text)) ? Attempt::kBusy : Attempt::kFailed;
        }
        // The holder before may have removed the file after this process opened it.
        struct stat held, named;
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        if (alone) {
            // Who holds it, for the message of the next one (a full disk only leaves it out).
            const std::string text = std::to_string(::getpid()) + (reading ? kReading : "") + "\n";
            if (::ftruncate(fd, 0) != 0 ||
                ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
                // The lock holds all the same; the next one's message names no process.
            }
        }
        m_fd = fd;
        m_alone = alone;
        m_path = path;
        return Attempt::kTaken;
    }
    return refuse("the file keeps changing");
}

bool ProjectLock::Acquire(const std::string& projectPath, std::string& error)
{
    // A project this command may save: one whose file could never be replaced is refused
    // before anything is done to it.
    std::string cause;
    if (!tabfile::FitsReplacement(projectPath, &cause)) {
        error = "cannot work on project " + cause;
        return false;
    }
    return Take(projectPath, false, error) == Attempt::kTaken;
}

bool ProjectLock::AcquireToRead(const std::string& projectPath, std::string& error)
{
    const auto until = std::chrono::steady_clock::now() + kReaderWait;
    for (;;) {
        switch (Take(projectPath, true, error)) {
        case Attempt::kTaken:
            // What an earlier attempt said of the holder is no longer so.
            error.clear();
            return true;
        case Attempt::kFailed: return false;
        case Attempt::kBusy: break;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ProjectLock::Share()
{
    if (m_fd < 0 || !m_alone) return;
    // Another process cannot take it meanwhile: every other taker asks without waiting.
    if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0) m_alone = false;
}

}  // namespace host
