#include "platform/host/core/OutputFiles.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <strings.h>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace outputfiles {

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
    std::string text = (ec ? path.lexically_normal() : resolved).string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

struct Kept {
    long id;
    FileIdentity file;
    std::string what;
    bool folder;
};

struct Noted {
    FileIdentity file;
    std::string item;
};

std::mutex& Guard()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Kept>& KeptList()
{
    static std::vector<Kept> kept;
    return kept;
}

// One list of noted files for each open DesignFileNotes, the innermost last.
std::vector<std::vector<Noted>>& DesignFiles()
{
    static std::vector<std::vector<Noted>> noted;
    return noted;
}

// Whether a file lies in a folder, also as a hard link of one of the files it holds.
bool InFolder(const FileIdentity& file, const FileIdentity& folder)
{
    if (file.Inside(folder)) return true;
    if (!file.exists || !folder.exists) return false;
    struct stat st;
    if (::stat(file.path.c_str(), &st) != 0 || st.st_nlink < 2 || !S_ISREG(st.st_mode)) return false;
    std::error_code ec;
    int seen = 0;
    for (fs::recursive_directory_iterator it(folder.path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
        struct stat each;
        if (::lstat(it->path().c_str(), &each) == 0 && S_ISREG(each.st_mode) && each.st_dev == file.device &&
            each.st_ino == file.inode)
            return true;
    }
    return false;
}

// The project whose results folder `folder` (resolved) is, when a project file beside it has
// its name (other than `except`): "" when none.
std::string ProjectOfResultsFolder(const std::string& folder, const FileIdentity* except = nullptr)
{
    const fs::path path(folder);
    const std::string name = path.filename().string();
    const std::string suffix = ".results";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::string();
    const std::string stem = name.substr(0, name.size() - suffix.size());
    DIR* dir = ::opendir(path.parent_path().c_str());
    if (!dir) return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string each = entry->d_name;
        if (each.compare(0, stem.size(), stem) != 0) continue;
        const std::string rest = each.substr(stem.size());
        // "stem.ext" (an extension holds no dot), or "stem" itself when it has no extension.
        const bool named = rest.empty() ? stem.find('.', 1) == std::string::npos
                                        : rest.size() > 1 && rest[0] == '.' && rest.find('.', 1) == std::string::npos;
        if (!named) continue;
        const std::string candidate = (path.parent_path() / each).string();
        if (except && FileIdentity::Of(candidate).SameFile(*except)) continue;
        if (HoldsProject(candidate)) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// How a file in a results folder lies there: "is a solution file in " or "lies in ".
std::string InResults(const FileIdentity& file)
{
    const std::string name = fs::path(file.path).filename().string();
    const bool solution = name.size() > 4 && name.compare(name.size() - 4, 4, ".sol") == 0;
    return solution ? "is a solution file in " : "lies in ";
}

// The project in `folder` or a folder above it whose text names the existing `file` (a
// quoted name, relative to the project's folder or after "$projectdir/", or absolute): its
// designs read it. "" when none.
std::string ProjectNamingFile(const FileIdentity& file)
{
    if (!file.exists) return std::string();
    const std::string leaf = fs::path(file.path).filename().string();
    if (leaf.empty()) return std::string();
    for (fs::path folder = fs::path(file.path).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        DIR* dir = ::opendir(folder.c_str());
        int seen = 0;
        while (dir) {
            const dirent* entry = ::readdir(dir);
            if (!entry || ++seen > 10000) break;
            const std::string candidate = (folder / entry->d_name).string();
            if (!HoldsProject(candidate)) continue;
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(candidate, ec);
            if (ec) continue;
            std::ifstream in(candidate, std::ios::binary);
            std::string text(static_cast<size_t>(std::min<std::uintmax_t>(size, 64u << 20)), '\0');
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
            // Each quoted name that ends in the file's own name, as the project's folder reads it
            // (through a link to the project too).
            std::string_view rest(text);
            for (size_t at = rest.find(leaf); at != std::string_view::npos; at = rest.find(leaf, at + 1)) {
                const size_t end = at + leaf.size();
                if (end >= rest.size() || rest[end] != '\'') continue;
                const size_t open = rest.rfind('\'', at == 0 ? 0 : at - 1);
                if (open == std::string_view::npos || rest.substr(open, end - open).find('\n') != std::string_view::npos)
                    continue;
                std::string name(rest.substr(open + 1, end - open - 1));
                const std::string macro = "$projectdir/";
                if (name.size() > macro.size() && strncasecmp(name.c_str(), macro.c_str(), macro.size()) == 0)
                    name.erase(0, macro.size());
                for (const fs::path& base : {folder, fs::path(ResolvedPath(candidate)).parent_path()}) {
                    const fs::path named = fs::path(name).is_absolute() ? fs::path(name) : base / name;
                    if (FileIdentity::Of(named.string()).SameFile(file)) {
                        ::closedir(dir);
                        return candidate;
                    }
                }
            }
        }
        if (dir) ::closedir(dir);
        if (folder == folder.parent_path()) break;
    }
    return std::string();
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

std::string ResultsFolderOf(const std::string& projectPath)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(projectPath, ec);
    const std::string path = (ec ? fs::path(projectPath) : absolute).string();
    const size_t name = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (name == std::string::npos || dot > name + 1);
    return (hasExtension ? path.substr(0, dot) : path) + ".results";
}

KeptFile::KeptFile(const std::string& path, std::string what, bool folder)
{
    static long next = 0;
    const std::lock_guard<std::mutex> lock(Guard());
    m_id = ++next;
    KeptList().push_back({m_id, FileIdentity::Of(path), std::move(what), folder});
}

KeptFile::~KeptFile()
{
    const std::lock_guard<std::mutex> lock(Guard());
    auto& kept = KeptList();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->id == m_id) {
            kept.erase(it);
            break;
        }
}

KeptProject::KeptProject(const std::string& projectPath)
    : m_file(projectPath, "the project file of this command (" + projectPath + ")"),
      m_lock(FileIdentity::Of(projectPath).path + ".lock", "the lock file of the project " + projectPath),
      m_results(ResultsFolderOf(projectPath), "the results folder of the project " + projectPath, true)
{
}

DesignFileNotes::DesignFileNotes()
{
    const std::lock_guard<std::mutex> lock(Guard());
    DesignFiles().emplace_back();
}

DesignFileNotes::~DesignFileNotes()
{
    const std::lock_guard<std::mutex> lock(Guard());
    if (!DesignFiles().empty()) DesignFiles().pop_back();
}

void NoteDesignFile(const std::string& path, const std::string& item)
{
    if (path.empty()) return;
    {
        const std::lock_guard<std::mutex> lock(Guard());
        if (DesignFiles().empty()) return;
    }
    const FileIdentity file = FileIdentity::Of(path);
    const std::lock_guard<std::mutex> lock(Guard());
    for (std::vector<Noted>& scope : DesignFiles()) {
        bool known = false;
        for (const Noted& noted : scope) known = known || (noted.file.path == file.path && noted.file.SameFile(file));
        if (!known) scope.push_back({file, item});
    }
}

namespace {
DesignFileSource* currentSource = nullptr;
// Set while a source notes its files: what it writes meanwhile is checked without them.
thread_local bool noting = false;
}  // namespace

bool NotingDesignFiles() { return noting; }

DesignFileSource::DesignFileSource(std::function<void()> note)
    : m_note(std::move(note)), m_outer(currentSource), m_thread(std::this_thread::get_id())
{
    currentSource = this;
}

DesignFileSource::~DesignFileSource() { currentSource = m_outer; }

std::string Refusal(const std::string& path, OutputKind kind)
{
    const std::string named = "'" + path + "' ";
    if (path.empty()) return named + "is no file name";
    // The files the open designs name as they stand now, noted into a scope of this check.
    std::optional<DesignFileNotes> current;
    if (DesignFileSource* source = currentSource; source && !noting && source->IsOnThisThread()) {
        current.emplace();
        struct Noting {
            Noting() { noting = true; }
            ~Noting() { noting = false; }
        } during;
        source->Note();
    }
    const FileIdentity file = FileIdentity::Of(path);
    bool keptProject = false;
    {
        const std::lock_guard<std::mutex> lock(Guard());
        for (const Kept& kept : KeptList()) {
            if (kept.folder) {
                if (InFolder(file, kept.file)) return named + InResults(file) + kept.what;
                continue;
            }
            // By name (a file replaced since keeps its name), or as the same file.
            if (file.path != kept.file.path && !file.SameFile(kept.file)) continue;
            // A project saved as another may replace its own file: that is a save.
            if (kind == OutputKind::kProject && kept.what.rfind("the project file", 0) == 0) {
                keptProject = true;
                continue;
            }
            return named + "is " + kept.what;
        }
        // Whatever is written, never over a file a design reads.
        if (!DesignFiles().empty())
            for (const Noted& noted : DesignFiles().back())
                if (file.SameFile(noted.file))
                    return named + "is a file the design names" +
                           (noted.item.empty() ? std::string() : " (" + noted.item + ")") +
                           (kind == OutputKind::kNetlist ? ", which its netlist reads" : "");
    }
    // Any project's files, also of projects this command does not open.
    if (kind != OutputKind::kProject && file.exists && HoldsProject(path)) return named + "is a project file";
    if (const std::string project = ProjectNamingFile(file); !project.empty())
        return named + "is a file the project " + project + " names";
    const std::string lockSuffix = ".lock";
    if (file.path.size() > lockSuffix.size() &&
        file.path.compare(file.path.size() - lockSuffix.size(), lockSuffix.size(), lockSuffix) == 0) {
        const std::string project = file.path.substr(0, file.path.size() - lockSuffix.size());
        if (HoldsProject(project)) return named + "is the lock file of the project " + project;
    }
    if (const std::string project = ProjectOfResultsFolder(file.path); !project.empty())
        return named + "is the results folder of the project " + project;
    // A project saved here keeps its solutions in the results folder beside it: never another's
    // (where a project file stands already, it shares that folder as it did).
    if (kind == OutputKind::kProject && !keptProject && !(file.exists && HoldsProject(path)))
        if (const std::string other = ProjectOfResultsFolder(FileIdentity::Of(ResultsFolderOf(path)).path, &file);
            !other.empty())
            return named + "has the results folder of the project " + other + " beside it";
    for (fs::path folder = fs::path(file.path).parent_path(); !folder.empty() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        const std::string project = ProjectOfResultsFolder(folder.string());
        if (!project.empty()) return named + InResults(file) + "the results folder of the project " + project;
    }
    return std::string();
}

}  // namespace outputfiles
