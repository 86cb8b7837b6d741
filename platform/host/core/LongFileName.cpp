#include "platform/host/core/LongFileName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/host/core/FileUtilities.h"

namespace {

size_t LastSeparator(const AString& path) { return path.find_last_of(L"\\/"); }

// A native path without its closing slashes ("/" itself stays).
std::string WithoutClosingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Folder and name of a native path without closing slashes ("a/b" gives "a" and "b";
// "b" gives "." and "b").
void SplitNative(const std::string& path, std::string& folder, std::string& name)
{
    const size_t at = path.find_last_of('/');
    folder = at == std::string::npos ? std::string(1, '.') : path.substr(0, at == 0 ? 1 : at);
    name = at == std::string::npos ? path : path.substr(at + 1);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now, answering whether the close succeeded.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Folders nested deeper than this are not removed (the removal recurses once per level).
constexpr int kMaxRemoveDepth = 4096;

// Removes the folder `name` of the folder open as `parent` with everything in it. Entries
// are examined without following links and opened relative to their folder, so a link met
// on the way is removed itself and nothing outside the folder is reached.
bool RemoveFolderAt(int parent, const char* name, int depth)
{
    if (depth > kMaxRemoveDepth) return false;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string n = entry->d_name;
        if (n != "." && n != "..") entries.push_back(n);
    }
    bool ok = true;
    for (const std::string& n : entries) {
        struct stat st;
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;  // gone meanwhile
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            ok = RemoveFolderAt(fd, n.c_str(), depth + 1) && ok;
        } else if (::unlinkat(fd, n.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

// Copies the whole open file `in` into `out` with the kernel's file copy: copy_file_range
// where the file systems allow it, else sendfile.
bool KernelCopy(int in, int out)
{
    bool useSendfile = false;
    for (bool first = true;; first = false) {
        if (!useSendfile) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n > 0) continue;
            if (n == 0) return true;
            if (errno == EINTR) continue;
            if (!first || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)) return false;
            useSendfile = true;
        }
        const ssize_t n = ::sendfile(out, in, nullptr, size_t(1) << 30);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

const LongFileName& LongFileName::EmptyFileName()
{
    static const LongFileName empty;
    return empty;
}

std::string LongFileName::NativePath() const
{
    std::string native = m_path.UTF8();
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

bool LongFileName::Exists() const
{
    if (m_path.empty()) return false;
    struct stat st;
    return ::stat(NativePath().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

AString LongFileName::DirPath() const
{
    const size_t at = LastSeparator(m_path);
    return at == AString::npos ? AString() : AString(m_path.substr(0, at + 1));
}

AString LongFileName::GetDirectory() const
{
    const size_t at = LastSeparator(m_path);
    return at == AString::npos ? AString() : AString(m_path.substr(0, at));
}

AString LongFileName::GetFileName() const
{
    const size_t at = LastSeparator(m_path);
    return at == AString::npos ? m_path : AString(m_path.substr(at + 1));
}

bool LFN_Exists(const LongFileName& name)
{
    if (name.IsEmpty()) return false;
    struct stat st;
    return ::stat(name.NativePath().c_str(), &st) == 0;
}

bool LFN_CreateDirectory(const LongFileName& name)
{
    if (name.IsEmpty()) return false;
    const std::filesystem::path path(WithoutClosingSlashes(name.NativePath()));
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

bool LFN_Delete(const LongFileName& name)
{
    if (name.IsEmpty()) return false;
    const std::string path = WithoutClosingSlashes(name.NativePath());
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    std::string folder, leaf;
    SplitNative(path, folder, leaf);
    if (leaf.empty() || leaf == "." || leaf == "..") return false;
    const FileDescriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return parent.Get() >= 0 && RemoveFolderAt(parent.Get(), leaf.c_str(), 0);
}

bool LFN_Copy(const LongFileName& from, const LongFileName& to, int behaviour)
{
    if (from.IsEmpty() || to.IsEmpty()) return false;
    const FileDescriptor in(::open(from.NativePath().c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    const std::string target = to.NativePath();
    struct stat existing;
    if (behaviour != kLFNCopyReplace && ::lstat(target.c_str(), &existing) == 0) return false;
    std::string folder, leaf;
    SplitNative(target, folder, leaf);
    if (leaf.empty()) return false;
    std::string temp = folder + "/." + leaf + ".XXXXXX";
    FileDescriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.Get() < 0) return false;
    // Reserving the room at once lets the file system lay the copy out in few extents
    // (where it cannot, the copy goes on without).
    if (st.st_size > 0) (void)::fallocate(out.Get(), FALLOC_FL_KEEP_SIZE, 0, st.st_size);
    bool ok = KernelCopy(in.Get(), out.Get()) && ::fchmod(out.Get(), st.st_mode & 0777) == 0;
    ok = out.Close() && ok;
    if (ok) {
        // Without replacing, an existing target (also one made meanwhile) fails the rename.
        const unsigned flags = behaviour == kLFNCopyReplace ? 0u : RENAME_NOREPLACE;
        ok = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), flags) == 0;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool CFileUtilities::SimpleFind(std::list<AString>& files, const AString& folder, const AString& extension)
{
    std::string native = LongFileName(folder).NativePath();
    if (native.empty()) native.push_back('.');
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return false;
    AString suffix = extension;
    if (!suffix.empty() && suffix.front() != L'.') suffix = AString(L".") + suffix;
    std::vector<std::string> names;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const AString name = AString::FromUTF8(entry->d_name);
        if (name.size() <= suffix.size() || !AString(name.Right(suffix.GetLength())).EqualsNoCase(suffix)) continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.push_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    AString prefix = folder;
    if (!prefix.empty() && prefix.back() != L'/' && prefix.back() != L'\\') prefix += L'/';
    for (const std::string& n : names) files.push_back(prefix + AString::FromUTF8(n));
    return true;
}
