#include "tools/host/ListOutputs.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace fs = std::filesystem;

namespace {

// The path a chain of links ends at (the last component's links followed; at most 40, as the
// system does), absolute and with "." and ".." and the links of the folders resolved.
std::string ResolvedPath(const std::string& name)
{
    std::error_code ec;
    fs::path path = fs::absolute(name, ec);
    if (ec) path = name;
    for (int links = 0; links < 40; ++links) {
        const fs::file_status status = fs::symlink_status(path, ec);
        if (ec || !fs::is_symlink(status)) break;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return (ec ? path.lexically_normal() : resolved).string();
}

// Whether an existing regular file holds a project (its text begins with the project's block).
bool HoldsProject(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    char head[256];
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n <= 0) return false;
    std::string_view text(head, static_cast<size_t>(n));
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto skipSpace = [&text] {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                                 text.front() == '\n'))
            text.remove_prefix(1);
    };
    skipSpace();
    if (text.empty() || text.front() != '{') return false;
    text.remove_prefix(1);
    skipSpace();
    if (!text.empty() && (text.front() == '\'' || text.front() == '"')) text.remove_prefix(1);
    const std::string top = "TarvicProject";
    return text.substr(0, top.size()) == top;
}

bool CopyAll(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

// An unnamed file that goes when it is closed.
int AsideFile()
{
    const char* folder = std::getenv("TMPDIR");
    const std::string dir = folder && *folder ? folder : "/tmp";
#ifdef O_TMPFILE
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string name = dir + "/tarvic-job-XXXXXX";
    const int made = ::mkostemp(name.data(), O_CLOEXEC);
    if (made >= 0) ::unlink(name.c_str());
    return made;
}

void CloseFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

FileIdentity FileIdentity::Of(const std::string& path)
{
    FileIdentity id;
    id.path = ResolvedPath(path);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

bool FileIdentity::SameFile(const FileIdentity& other) const
{
    if (exists && other.exists) return device == other.device && inode == other.inode;
    return path == other.path;
}

bool FileIdentity::Inside(const FileIdentity& folder) const
{
    if (folder.path.empty()) return false;
    const std::string prefix = folder.path.back() == '/' ? folder.path : folder.path + "/";
    return path.compare(0, prefix.size(), prefix) == 0 || path == folder.path;
}

ListOutputCheck::ListOutputCheck(const std::string& listPath) : m_listPath(listPath), m_list(FileIdentity::Of(listPath)) {}

void ListOutputCheck::AddProject(int lineNo, const std::string& projectPath)
{
    Read read{lineNo, projectPath, FileIdentity::Of(projectPath), {}, {}};
    // The lock lies beside the file a link names; the results folder is named after the
    // project's file as the project knows it (its absolute name), and compared resolved.
    read.lock = FileIdentity::Of(read.file.path + ".lock");
    std::error_code ec;
    const fs::path absolute = fs::absolute(projectPath, ec);
    const fs::path named = ec ? fs::path(projectPath) : absolute;
    fs::path results = named;
    if (named.has_extension() && named.stem() != "") results.replace_extension();
    results += ".results";
    read.results = FileIdentity::Of(results.string());
    m_read.push_back(std::move(read));
}

std::string ListOutputCheck::ClashOf(const char* which, const std::string& name, const FileIdentity& file,
                                     int lineNo) const
{
    const std::string what = std::string(which) + " '" + name + "' ";
    const auto ofLine = [lineNo](int other) {
        return other == lineNo ? std::string("of this line") : "of line " + std::to_string(other);
    };
    if (file.SameFile(m_list)) return what + "is the list itself";
    // The line's own project first, then the others'.
    std::vector<const Read*> order;
    for (const Read& read : m_read)
        if (read.lineNo == lineNo) order.push_back(&read);
    for (const Read& read : m_read)
        if (read.lineNo != lineNo) order.push_back(&read);
    for (const Read* each : order) {
        const Read& read = *each;
        if (file.SameFile(read.file)) return what + "is the project file " + ofLine(read.lineNo);
        if (file.SameFile(read.lock)) return what + "is the lock file of the project " + ofLine(read.lineNo);
        if (file.Inside(read.results))
            return what + "lies in the results folder of the project " + ofLine(read.lineNo) + " (" +
                   read.results.path + ")";
    }
    if (file.exists && HoldsProject(name)) return what + "is a project file";
    return std::string();
}

std::string ListOutputCheck::Clash(int lineNo, const std::string& out, const std::string& err) const
{
    const FileIdentity outFile = FileIdentity::Of(out), errFile = FileIdentity::Of(err);
    if (outFile.SameFile(errFile)) return "OUT '" + out + "' and ERR '" + err + "' are the same file";
    std::string clash = ClashOf("OUT", out, outFile, lineNo);
    if (clash.empty()) clash = ClashOf("ERR", err, errFile, lineNo);
    return clash;
}

JobOutputs::~JobOutputs()
{
    std::string ignored;
    if (m_keptOut >= 0) End(ignored);
}

bool JobOutputs::Begin(std::string& error)
{
    std::fflush(stdout);
    std::fflush(stderr);
    m_keptOut = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    m_keptErr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    m_asideOut = AsideFile();
    m_asideErr = AsideFile();
    if (m_keptOut < 0 || m_keptErr < 0 || m_asideOut < 0 || m_asideErr < 0 || ::dup2(m_asideOut, 1) < 0 ||
        ::dup2(m_asideErr, 2) < 0) {
        error = "cannot keep the job's output aside: " + tabfile::SystemCause(errno);
        if (m_keptOut >= 0) ::dup2(m_keptOut, 1);
        if (m_keptErr >= 0) ::dup2(m_keptErr, 2);
        for (int* fd : {&m_keptOut, &m_keptErr, &m_asideOut, &m_asideErr}) CloseFd(*fd);
        return false;
    }
    return true;
}

bool JobOutputs::Place(bool withOut, std::string& error)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int cause = errno;
    int out = -1;
    if (err >= 0 && withOut) {
        out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        cause = errno;
    }
    if (err < 0 || (withOut && out < 0)) {
        error = "cannot write " + (err < 0 ? m_err : m_out) + ": " + tabfile::SystemCause(cause);
        if (err >= 0) {
            // What the job told so far, and why it stops here.
            CopyAll(m_asideOut, err);
            CopyAll(m_asideErr, err);
            const std::string line = "tarvic-host: " + error + "\n";
            [[maybe_unused]] const ssize_t told = ::write(err, line.data(), line.size());
            ::close(err);
        }
        return false;
    }
    // A job that writes no OUT tells in ERR what it printed before it stopped; its OUT is
    // made empty when there is none, never emptied when there is one.
    if (!withOut) {
        const int made = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made >= 0) ::close(made);
    }
    bool copied = CopyAll(m_asideOut, out >= 0 ? out : err) && CopyAll(m_asideErr, err);
    if (out >= 0) copied = ::dup2(out, 1) >= 0 && copied;
    copied = ::dup2(err, 2) >= 0 && copied;
    if (!copied) error = "cannot write " + m_out + " or " + m_err + ": " + tabfile::SystemCause(errno);
    if (out >= 0) ::close(out);
    ::close(err);
    CloseFd(m_asideOut);
    CloseFd(m_asideErr);
    return copied;
}

bool JobOutputs::Open(std::string& error)
{
    if (m_opened || m_failed) return !m_failed;
    m_opened = true;
    if (Place(true, error)) return true;
    m_failed = true;
    m_error = error;
    return false;
}

bool JobOutputs::End(std::string& error)
{
    bool placed = true;
    if (!m_opened && m_asideErr >= 0) {
        m_opened = true;
        placed = Place(false, error);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_keptOut >= 0) ::dup2(m_keptOut, 1);
    if (m_keptErr >= 0) ::dup2(m_keptErr, 2);
    for (int* fd : {&m_keptOut, &m_keptErr, &m_asideOut, &m_asideErr}) CloseFd(*fd);
    if (m_failed) error = m_error;
    return placed && !m_failed;
}

}  // namespace host
