/*
 * Guards and redirects the output of jobs run from a list. One half collects the identities of the
 * files the jobs read and compares a job's two output names with them, so a project must be added
 * before a clash with it can be found. The other half moves descriptors 1 and 2: Begin points them
 * at temporary files, Open copies the collected text to the real files and points them there, and
 * End gives the command its own back. The standard streams are flushed before each move, since
 * buffered text would otherwise land behind the wrong descriptor.
 */
#include "tools/host/ListOutputs.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Copies `from` from its start, whatever its offset, to the current offset of `to`. On failure
// errno is that of the failed call, and Place builds its message from it.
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
            // A write may take less than it was given, say 4096 of 65536 bytes, so the remainder
            // goes out in further rounds. A call interrupted by a signal is repeated.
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
    // O_TMPFILE makes a file that never has a name. Not every file system supports it, so a
    // failure here falls through to the named file below.
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string name = dir + "/tarvic-job-XXXXXX";
    const int made = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinked at once: the data stays reachable through the descriptor, and the system frees it
    // when the last one is closed, even after a crash.
    if (made >= 0) ::unlink(name.c_str());
    return made;
}

// The reset to -1 turns a second call into a no-op and lets the other methods see by the sign that
// the descriptor is gone.
void CloseFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ListOutputCheck::ListOutputCheck(const std::string& listPath) : m_listPath(listPath), m_list(FileIdentity::Of(listPath)) {}

void ListOutputCheck::AddProject(int lineNo, const std::string& projectPath)
{
    Read read{lineNo, projectPath, FileIdentity::Of(projectPath), {}, {}};
    // The lock lies beside the file a link names; the results folder is named after the
    // project's file as the project knows it (its absolute name), and compared resolved.
    read.lock = FileIdentity::Of(read.file.path + ".lock");
    read.results = FileIdentity::Of(outputfiles::ResultsFolderOf(projectPath));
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
    // Comes last and covers projects that the list does not read. A name that does not exist yet
    // passes.
    if (file.exists && outputfiles::HoldsProject(name)) return what + "is a project file";
    return std::string();
}

std::string ListOutputCheck::Clash(int lineNo, const std::string& out, const std::string& err) const
{
    const FileIdentity outFile = FileIdentity::Of(out), errFile = FileIdentity::Of(err);
    // Compared here because ClashOf sees one output at a time.
    if (outFile.SameFile(errFile)) return "OUT '" + out + "' and ERR '" + err + "' are the same file";
    std::string clash = ClashOf("OUT", out, outFile, lineNo);
    if (clash.empty()) clash = ClashOf("ERR", err, errFile, lineNo);
    // What every output is checked for: the files this process keeps, any project's files, and
    // for the netlist the files the designs netlisted so far name.
    if (clash.empty())
        if (const std::string refusal = outputfiles::Refusal(out, outputfiles::OutputKind::kNetlist); !refusal.empty())
            clash = "OUT " + refusal;
    if (clash.empty())
        if (const std::string refusal = outputfiles::Refusal(err); !refusal.empty()) clash = "ERR " + refusal;
    // The first objection wins, with OUT before ERR in both rounds of checks; an empty text means
    // that there was none.
    return clash;
}

JobOutputs::~JobOutputs()
{
    std::string ignored;
    // Gives the streams back when a job is left without a call of End. After End the descriptor is
    // -1, so nothing is done twice.
    if (m_keptOut >= 0) End(ignored);
}

bool JobOutputs::Begin(std::string& error)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // The copies get numbers from 3 up, so they cannot take the place of a standard stream, and
    // they close on exec. Descriptors 1 and 2 set by dup2 do stay open in a child process, whose
    // output is therefore kept aside too.
    m_keptOut = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    m_keptErr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    m_asideOut = AsideFile();
    m_asideErr = AsideFile();
    if (m_keptOut < 0 || m_keptErr < 0 || m_asideOut < 0 || m_asideErr < 0 || ::dup2(m_asideOut, 1) < 0 ||
        ::dup2(m_asideErr, 2) < 0) {
        error = "cannot keep the job's output aside: " + tabfile::SystemCause(errno);
        // The first dup2 may have worked before the second failed, so both streams are put back
        // before the copies are closed.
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
    // ERR is opened first: if that fails, OUT has not been truncated yet. `cause` saves errno
    // before a later call can change it.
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
        // O_EXCL makes this fail when OUT exists, which is what keeps its contents; the failure is
        // therefore no error.
        const int made = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made >= 0) ::close(made);
    }
    // Each failure names the file it could not write.
    bool copied = true;
    // The printed text is copied before the messages, so when both go to ERR it stands first.
    if (!CopyAll(m_asideOut, out >= 0 ? out : err)) {
        error = "cannot write " + (out >= 0 ? m_out : m_err) + ": " + tabfile::SystemCause(errno);
        copied = false;
    } else if (!CopyAll(m_asideErr, err)) {
        error = "cannot write " + m_err + ": " + tabfile::SystemCause(errno);
        copied = false;
    }
    // The duplicates share the offset of the files just written, so later output continues after
    // the copied text.
    if ((out >= 0 && ::dup2(out, 1) < 0) || ::dup2(err, 2) < 0) {
        if (copied) error = "cannot write " + m_out + " or " + m_err + ": " + tabfile::SystemCause(errno);
        copied = false;
    }
    if (out >= 0) ::close(out);
    ::close(err);
    // From here on End sees a negative m_asideErr and places nothing more.
    CloseFd(m_asideOut);
    CloseFd(m_asideErr);
    return copied;
}

bool JobOutputs::Open(std::string& error)
{
    // Only the first call does any work. Later calls repeat its answer without writing `error`
    // again; the cause is kept in m_error for End.
    if (m_opened || m_failed) return !m_failed;
    // Set before the attempt, so that End does not try to place the same text again after a
    // failure.
    m_opened = true;
    if (Place(true, error)) {
        m_outPlaced = true;
        return true;
    }
    m_failed = true;
    m_error = error;
    return false;
}

bool JobOutputs::End(std::string& error)
{
    bool placed = true;
    // Only the error text kept aside is passed on here. What the job printed to its standard
    // output goes away with its temporary file.
    if (!m_opened && m_asideErr >= 0 && m_withheld) {
        std::fflush(stdout);
        std::fflush(stderr);
        if (m_keptErr >= 0) CopyAll(m_asideErr, m_keptErr);
    } else if (!m_opened && m_asideErr >= 0) {
        m_opened = true;
        placed = Place(false, error);
    }
    // What the job printed must have reached its OUT (a full disk refuses it): the job fails.
    errno = 0;
    // ferror also catches a write that failed in an earlier flush. errno may then still be 0 from
    // the reset above, and EIO stands in as the cause.
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    const int cause = errno ? errno : EIO;
    // The error mark would otherwise stay on the stream and make the next job's check fail.
    std::clearerr(stdout);
    // Held against the job only when its standard output really went to OUT and no earlier failure
    // is recorded, so the first cause is the one reported.
    if (placed && !flushed && !m_failed && m_outPlaced) {
        m_failed = true;
        m_error = "cannot write " + m_out + ": " + tabfile::SystemCause(cause);
    }
    // So must what it told reach its ERR.
    errno = 0;
    const bool told = std::fflush(stderr) == 0 && !std::ferror(stderr);
    const int errCause = errno;
    std::clearerr(stderr);
    if (placed && !told && !m_failed && m_opened && !m_withheld) {
        m_failed = true;
        m_error = "cannot write " + m_err + ": " + (errCause ? tabfile::SystemCause(errCause) : "a write to it failed");
    }
    // Reached on the failure paths too, so the command always has its own streams again before the
    // next job begins.
    if (m_keptOut >= 0) ::dup2(m_keptOut, 1);
    if (m_keptErr >= 0) ::dup2(m_keptErr, 2);
    for (int* fd : {&m_keptOut, &m_keptErr, &m_asideOut, &m_asideErr}) CloseFd(*fd);
    if (m_failed) error = m_error;
    return placed && !m_failed;
}

}  // namespace host
