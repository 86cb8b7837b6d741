// Stands for the Windows process functions the host and the module use: starting a
// program (CreateProcess, never through a shell), polling its end, Sleep and handles.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

// An open process; CloseHandle ends the caller's use of it.
using HANDLE = void*;

namespace win {

// Starts program (the path, taken as it is) in folder (empty: the current one). The
// arguments are the command line's text after the program name (the program's own text,
// quoted or not, or else its first blank-separated word), split at blanks. The process
// gets the environment of this one, plus the registry file in use (see Registry).
// False when the program cannot be started; process is then null.
bool LaunchProcess(const std::wstring& program, const std::wstring& folder, const std::wstring& commandLine,
                   HANDLE& process);
// True once the process has ended; exitCode (when given) is then its exit status, or
// 128 + the signal that ended it. False while it runs, and for an unknown handle.
bool IsProcessDone(HANDLE process, DWORD* exitCode);
// The operating system's process id, 0 for an unknown handle.
long GetProcessId(HANDLE process);
// Ends a process that is still running at once (the system's kill) and collects it; its
// exit status becomes exitCode. False for an unknown handle.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Ends the caller's use of a handle. A process that is still running is reaped later,
// when it has ended.
BOOL CloseHandle(HANDLE process);
void Sleep(DWORD milliseconds);

// The arguments LaunchProcess passes for a command line (exposed for tests).
std::vector<std::string> SplitCommandLine(const std::wstring& program, const std::wstring& commandLine);

// The environment variable through which started processes learn the registry file.
inline constexpr const char* kRegistryFileVariable = "TARVIC_REGISTRY_FILE";

namespace detail {
// Starts argv[0] with argv, with the fd childFd (if >= 0) placed at descriptor 3 and
// extra "NAME=value" entries added to the environment. Answers the handle or null.
HANDLE Spawn(const std::vector<std::string>& argv, const std::string& folder, int childFd,
             const std::vector<std::string>& extraEnv);
// Waits up to timeoutMs for the process to end, then kills it and waits for it.
void Reap(HANDLE process, int timeoutMs);
// A second handle to the same process.
HANDLE Duplicate(HANDLE process);
} // namespace detail

} // namespace win

using win::CloseHandle;
using win::GetProcessId;
using win::IsProcessDone;
using win::LaunchProcess;
using win::Sleep;
