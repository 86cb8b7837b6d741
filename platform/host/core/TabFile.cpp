/*
 * Turns text fields into single-line escaped bytes and back, reads small files whole, and replaces
 * files so that readers see either the old content or the new. Both WriteAtomically forms end in a
 * Replacement, which fills a temporary file beside the target and then renames it over the target.
 * The temporary name it holds is the sole record that a file is waiting: it is set once everything
 * is on disk, and cleared by a rename or a discard. Failures travel as errno values and become
 * text through SystemCause.
 */
#include "platform/host/core/TabFile.h"

#include "platform/host/core/Utf8.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tabfile {

// Works on the UTF-8 bytes: the four escaped characters are ASCII and cannot occur inside a
// multi-byte sequence, so no character is split.
std::string EscapeField(std::wstring_view text)
{
    std::string out;
    for (char c : utf8::Encode(text)) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Decodes into a local string, so a malformed field leaves `bytes` as it was.
bool UnescapeField(std::string_view s, std::string& bytes)
{
    std::string raw;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            raw.push_back(s[i]);
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case 't': raw.push_back('\t'); break;
        case 'n': raw.push_back('\n'); break;
        case 'r': raw.push_back('\r'); break;
        case '\\': raw.push_back('\\'); break;
        default: return false;
        }
    }
    bytes = std::move(raw);
    return true;
}

// Empty fields are kept: "a", tab, tab, "b" gives three fields, and an empty line gives one empty
// field. Split before unescaping, or an escaped tab would be taken for a separator.
std::vector<std::string> SplitTabs(std::string_view line)
{
    std::vector<std::string> f;
    std::string cur;
    for (char c : line) {
        if (c == '\t') {
            f.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    f.push_back(cur);
    return f;
}

std::string SystemCause(int err) { return std::generic_category().message(err); }

ReadStatus ReadWhole(const std::string& path, std::uintmax_t maxBytes, std::string& bytes, std::string* cause)
{
    auto unreadable = [&](int err) {
        if (cause) *cause = SystemCause(err);
        return ReadStatus::kUnreadable;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadStatus::kMissing : unreadable(errno);
    // Closes the descriptor on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return unreadable(errno);
    // Opening a folder for reading can succeed, so the kind is checked here to give a clear cause.
    if (S_ISDIR(st.st_mode)) return unreadable(EISDIR);
    if (!S_ISREG(st.st_mode)) return unreadable(EINVAL);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return ReadStatus::kTooLarge;
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    for (;;) {
        // A full buffer also needs room for the read that finds the end: a 10-byte file fills 10
        // bytes, the buffer grows to 4106, the next read gives 0 and the data is cut back to 10.
        if (got == data.size()) data.resize(got + 4096);  // the file may have grown
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        // The size check above saw one moment only; this one holds the limit if the file grows
        // while being read.
        if (got > maxBytes) return ReadStatus::kTooLarge;
    }
    data.resize(got);
    bytes = std::move(data);
    return ReadStatus::kRead;
}

namespace {

// The file `path` names once its links are followed (`path` itself when it is no link).
// A link to a missing file names that file, so writing creates it.
bool FollowLinks(const std::string& path, std::string& target, std::string& error)
{
    target = path;
    // The hop limit ends a loop of links, which is then reported as ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) return true;
            error = target + ": " + SystemCause(errno);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        // readlink cuts a long target without an error, so a completely filled buffer is treated
        // as too long.
        if (n < 0 || static_cast<size_t>(n) >= link.size()) {
            error = target + ": " + SystemCause(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        link.resize(static_cast<size_t>(n));
        const std::filesystem::path parent = std::filesystem::path(target).parent_path();
        // A relative link counts from the folder that holds it, not from the working folder: /a/b
        // pointing to c gives /a/c.
        target = (link.front() == '/' || parent.empty()) ? link : (parent / link).string();
    }
    error = path + ": " + SystemCause(ELOOP);
    return false;
}

// One write may take only part of the bytes, so the rest is offered again until none is left; an
// interrupted call is repeated.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Flushes a folder's entries (a rename in it) to disk.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteAtomically(const std::string& path, std::string_view bytes, std::string* error, LinkAtPath links)
{
    return WriteAtomically(
        path, [bytes](const PieceWriter& write, std::string&) { return write(bytes); }, error, links);
}

bool WriteAtomically(const std::string& path, const PieceProducer& produce, std::string* error, LinkAtPath links)
{
    Replacement replacement;
    return replacement.Write(path, produce, error, links) && replacement.PutInPlace(error);
}

namespace {

// The longest temporary name a write of a file of that name makes beside it.
std::string::size_type LongestTemporaryName(const std::string& base)
{
    // "." + base + ".<process id>.<counter>.<8 hex digits>.tmp"; process ids have at most
    // 7 digits (the system's highest is 4194304).
    return 1 + base.size() + 1 + 7 + 1 + std::to_string(UINT_MAX).size() + 1 + 8 + 4;
}

std::string TemporaryName(const std::string& base)
{
    // The counter separates names made by threads of one process, and the process id those of
    // different processes.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%08x.tmp", static_cast<long>(::getpid()), counter++,
                  static_cast<unsigned>(random()));
    std::string name(1, '.');
    return name.append(base).append(suffix);
}

}  // namespace

bool FitsReplacement(const std::string& path, std::string* error)
{
    const std::filesystem::path file(path);
    const std::string base = file.filename().string();
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = NAME_MAX;  // no limit told (or no such folder yet): the usual one
    const auto needed = LongestTemporaryName(base);
    if (needed <= static_cast<std::string::size_type>(most)) return true;
    if (error)
        *error = path + ": " + SystemCause(ENAMETOOLONG) +
                 " to be saved (a save writes the file first under a hidden temporary name of up to " +
                 std::to_string(needed) + " bytes; the folder allows " + std::to_string(most) + ")";
    return false;
}

Replacement::~Replacement() { Discard(); }

Replacement::Replacement(Replacement&& other) noexcept : m_temp(std::move(other.m_temp)), m_target(std::move(other.m_target))
{
    // A moved-from string need not be empty; left set, the other object's destructor would delete
    // the file this one now owns.
    other.m_temp.clear();
}

Replacement& Replacement::operator=(Replacement&& other) noexcept
{
    // Without this test, assigning an object to itself would discard its own waiting file.
    if (this != &other) {
        Discard();
        m_temp = std::move(other.m_temp);
        m_target = std::move(other.m_target);
        other.m_temp.clear();
    }
    return *this;
}

void Replacement::Discard()
{
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool Replacement::Write(const std::string& path, const PieceProducer& produce, std::string* error, LinkAtPath links)
{
    // An object holds one waiting file at most, so a second Write drops the first even if it then
    // fails.
    Discard();
    std::string message;
    // A ready message wins over the errno value, which is why the FollowLinks failure below can
    // pass 0.
    auto fail = [&](const std::string& file, int err) {
        if (error) *error = message.empty() ? file + ": " + SystemCause(err) : message;
        return false;
    };
    std::string target;
    if (path.empty()) return fail(path, ENOENT);
    if (links == LinkAtPath::kReplace)
        target = path;
    else if (!FollowLinks(path, target, message))
        return fail(path, 0);

    const std::filesystem::path targetPath(target);
    const std::filesystem::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : std::filesystem::path(".");
    const std::string base = targetPath.filename().string();
    struct stat old;
    // A link that is replaced gives the new file nothing of its own: it is made as new.
    const bool exists = ::lstat(target.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
    if (exists && !S_ISREG(old.st_mode)) return fail(target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);

    // A new, unique name: never a file or link someone else placed there.
    std::string temp;
    int fd = -1;
    // Only a name already taken is worth another try; any other error would come back with each
    // new name.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / TemporaryName(base)).string();
        // New files get the usual mode less the umask; a replaced file keeps its own.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return fail(target, errno);
    }
    if (fd < 0) return fail(target, EEXIST);
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(target, err);
    };
    if (exists) {
        // The mode is set before any content is written. The file starts as 0600, so a private
        // file's new content is not exposed meanwhile.
        if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not the owner's to give away: the file becomes the writer's, as a new one would.
        }
    }
    int writeError = 0;
    std::string cause;
    // The first failed write is remembered and later pieces are refused, so a producer that
    // carries on cannot leave a gap in the file.
    const bool produced = produce(
        [&](std::string_view piece) {
            if (writeError) return false;
            if (!WriteAll(fd, piece)) writeError = errno ? errno : EIO;
            return writeError == 0;
        },
        cause);
    if (!produced) {
        message = cause;
        return abandon(writeError ? writeError : EIO);
    }
    // Catches a producer that answers true although one of its pieces failed.
    if (writeError) return abandon(writeError);
    // The content must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0) return abandon(errno);
    // The descriptor is not to be closed again after a failed close, so this path removes the file
    // itself instead of calling abandon.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(target, err);
    }
    // Set only after every step has worked, so IsWritten() is false after a failed Write.
    m_temp = temp;
    m_target = target;
    return true;
}

bool Replacement::PutInPlace(std::string* error)
{
    // Nothing waits: no Write has succeeded since the last rename or discard.
    if (m_temp.empty()) {
        if (error) *error = m_target + ": " + SystemCause(ENOENT);
        return false;
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        // errno is saved first because the unlink in Discard may overwrite it.
        const int err = errno;
        Discard();
        if (error) *error = m_target + ": " + SystemCause(err);
        return false;
    }
    // The temporary name no longer exists after the rename, so the destructor must not try to
    // remove it.
    m_temp.clear();
    const std::filesystem::path targetPath(m_target);
    // The rename has already happened, so a folder that cannot be flushed does not change the
    // answer.
    SyncFolder(targetPath.has_parent_path() ? targetPath.parent_path().string() : std::string("."));
    return true;
}

}  // namespace tabfile
