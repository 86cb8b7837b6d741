/*
 * Runs child processes with fork and execve and lets callers follow them through opaque handles.
 * One table under one mutex maps handle numbers to shared records. Poll asks waitpid for news and
 * stores the exit status, because the kernel gives it out only once. LaunchProcess prepares
 * arguments and environment and leaves the start to Spawn. A process closed while running goes to
 * an orphan list, which later calls sweep so that ended children do not stay zombies.
 */
#include "platform/win/Process.h"

#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace win {

namespace {

struct ProcessRecord {
    pid_t pid = 0;
    // Once set, the child has been collected and the system may reuse its pid, so pid must not be
    // signalled or waited for again.
    bool done = false;
    DWORD exitCode = 0;
};

struct ProcessTable {
    std::mutex mutex;
    // Starts at 1 so that no handle equals null, which means failure.
    std::uintptr_t next = 1;
    std::map<std::uintptr_t, std::shared_ptr<ProcessRecord>> open;
    std::vector<std::shared_ptr<ProcessRecord>> orphans; // closed while still running
};

ProcessTable& Table()
{
    static ProcessTable table;
    return table;
}

// Collects the exit status when the process has ended (caller holds the table lock).
bool Poll(ProcessRecord& r, bool block)
{
    if (r.done) return true;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(r.pid, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // With WNOHANG, 0 means that the child is still running. Otherwise the result is final: an
    // exit with 3 gives 3, a death by SIGKILL (9) gives 137.
    if (got == 0) return false;
    r.done = true;
    if (got < 0)
        r.exitCode = 0xFFFFFFFFu; // not our child any more
    else if (WIFEXITED(status))
        r.exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        r.exitCode = static_cast<DWORD>(128 + WTERMSIG(status));
    return true;
}

void PollOrphans(ProcessTable& t)
{
    std::erase_if(t.orphans, [](const std::shared_ptr<ProcessRecord>& r) { return Poll(*r, false); });
}

HANDLE Insert(ProcessTable& t, std::shared_ptr<ProcessRecord> r)
{
    std::uintptr_t id = t.next++;
    t.open.emplace(id, std::move(r));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<ProcessRecord> Find(ProcessTable& t, HANDLE h)
{
    auto it = t.open.find(reinterpret_cast<std::uintptr_t>(h));
    return it == t.open.end() ? nullptr : it->second;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

} // namespace

std::vector<std::string> SplitCommandLine(const std::wstring& program, const std::wstring& commandLine)
{
    std::wstring_view rest(commandLine);
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    const std::wstring quoted = L"\"" + program + L"\"";
    // The unquoted form must be followed by a blank or the end, so program /bin/foo does not match
    // the start of /bin/foobar. With program /bin/foo, the line "/bin/foo" -a b leaves -a and b.
    if (!program.empty() && rest.starts_with(quoted))
        rest.remove_prefix(quoted.size());
    else if (!program.empty() && rest.starts_with(program) &&
             (rest.size() == program.size() || IsBlank(rest[program.size()])))
        rest.remove_prefix(program.size());
    else
        while (!rest.empty() && !IsBlank(rest.front())) rest.remove_prefix(1);
    std::vector<std::string> args;
    std::wstring cur;
    for (wchar_t c : rest) {
        if (IsBlank(c)) {
            // The check for an empty word makes a run of blanks count as one separator.
            if (!cur.empty()) args.push_back(WideToUtf8(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) args.push_back(WideToUtf8(cur));
    return args;
}

namespace detail {

HANDLE Spawn(const std::vector<std::string>& argv, const std::string& folder, int childFd,
             const std::vector<std::string>& extraEnv)
{
    if (argv.empty() || argv[0].empty()) return nullptr;
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        // Names are compared up to and including the '=', so an extra A=1 replaces A=2 but not
        // AB=2.
        bool replaced = false;
        for (const std::string& x : extraEnv)
            if (entry.substr(0, entry.find('=') + 1) == std::string_view(x).substr(0, x.find('=') + 1)) replaced = true;
        if (!replaced) envText.emplace_back(entry);
    }
    for (const std::string& x : extraEnv) envText.push_back(x);
    // Pointers are taken only after envText is complete, since growing it could move the strings.
    std::vector<char*> env;
    for (std::string& e : envText) env.push_back(e.data());
    env.push_back(nullptr);

    // A close-on-exec pipe tells the parent whether exec worked: it reads an errno or EOF.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return nullptr;
    ProcessTable& t = Table();
    // Held until the exec result is known, so other calls that use the table wait for the start to
    // finish.
    std::lock_guard lock(t.mutex);
    PollOrphans(t);
    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return nullptr;
    }
    if (pid == 0) {
        int err = 0;
        if (childFd >= 0) {
            // dup2 onto the same descriptor does nothing and would leave close-on-exec set, so the
            // flag is cleared directly. A real dup2 copy starts without it.
            if (childFd == 3)
                err = fcntl(3, F_SETFD, 0) == 0 ? 0 : errno;
            else
                err = dup2(childFd, 3) == 3 ? 0 : errno;
        }
        // The folder changes before execve, so a relative program path is resolved against the new
        // folder.
        if (!err && !folder.empty() && chdir(folder.c_str()) != 0) err = errno;
        if (!err) {
            execve(args[0], args.data(), env.data());
            err = errno;
        }
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        // Unlike exit, _exit runs no exit handlers and does not flush stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see EOF after a
    // successful exec.
    close(report[1]);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    auto record = std::make_shared<ProcessRecord>();
    record->pid = pid;
    if (n > 0) { // exec failed: the child has ended
        // Collects the failed child here, since no handle will exist through which to do it later.
        Poll(*record, true);
        return nullptr;
    }
    return Insert(t, std::move(record));
}

void Reap(HANDLE process, int timeoutMs)
{
    ProcessTable& t = Table();
    std::unique_lock lock(t.mutex);
    // The shared pointer keeps the record alive while the lock is released below, even if the
    // handle is closed meanwhile.
    auto r = Find(t, process);
    if (!r) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Poll(*r, false)) {
        if (std::chrono::steady_clock::now() >= until) {
            // Poll has just reported the child as running under this same lock, so the pid still
            // belongs to it.
            kill(r->pid, SIGKILL);
            Poll(*r, true);
            break;
        }
        // Other threads can use the table during the sleep.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        lock.lock();
    }
}

HANDLE Duplicate(HANDLE process)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto r = Find(t, process);
    // Both handles share one record, so a status collected through one is seen through the other,
    // and each needs its own CloseHandle.
    return r ? Insert(t, r) : nullptr;
}

} // namespace detail

bool LaunchProcess(const std::wstring& program, const std::wstring& folder, const std::wstring& commandLine,
                   HANDLE& process)
{
    process = nullptr;
    std::vector<std::string> argv{WideToUtf8(program)};
    for (std::string& a : SplitCommandLine(program, commandLine)) argv.push_back(std::move(a));
    std::vector<std::string> env;
    const std::string& registry = Registry::Instance().FilePath();
    if (!registry.empty()) env.push_back(std::string(kRegistryFileVariable) + "=" + registry);
    // The -1 means that no descriptor is handed to the child.
    process = detail::Spawn(argv, WideToUtf8(folder), -1, env);
    return process != nullptr;
}

bool IsProcessDone(HANDLE process, DWORD* exitCode)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    PollOrphans(t);
    auto r = Find(t, process);
    if (!r || !Poll(*r, false)) return false;
    if (exitCode) *exitCode = r->exitCode;
    return true;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto r = Find(t, process);
    if (!r) return FALSE;
    if (!Poll(*r, false)) {
        kill(r->pid, SIGKILL);
        Poll(*r, true);
        // Replaces the 137 that Poll stored for the kill. A process that had already ended keeps
        // its own status, and the call still returns TRUE.
        r->exitCode = exitCode;
    }
    return TRUE;
}

long GetProcessId(HANDLE process)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto r = Find(t, process);
    return r ? static_cast<long>(r->pid) : 0;
}

BOOL CloseHandle(HANDLE process)
{
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.open.find(reinterpret_cast<std::uintptr_t>(process));
    if (it == t.open.end()) return FALSE;
    std::shared_ptr<ProcessRecord> r = std::move(it->second);
    t.open.erase(it);
    // A count of 1 means that no duplicate handle or running Reap shares the record, so nobody
    // else would collect the child. This holds only because the table's entry was moved out and
    // erased first.
    if (r.use_count() == 1 && !Poll(*r, false)) t.orphans.push_back(std::move(r));
    PollOrphans(t);
    return TRUE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace win
