/*
 * Turns each library initialisation call into one line of a shared start-up log, which can be read
 * back or cleared. The log is a function-local static, so it exists from its first use, even when
 * a module starts during static initialisation.
 */
#include "platform/host/design/HostLibraries.h"

#include "platform/mfc/ModuleState.h"

namespace host {

namespace {

std::vector<AString>& Log()
{
    static std::vector<AString> log;
    return log;
}

} // namespace

void RecordStartupStep(const AString& step)
{
    // Once 10000 steps are held, later ones are dropped and the oldest stay, until the log is
    // cleared.
    if (Log().size() < 10000) Log().push_back(step);
}

const std::vector<AString>& GetStartupLog() { return Log(); }

void ClearStartupLog() { Log().clear(); }

} // namespace host

namespace {

// The name with its flags, so InitCircuitResources with flags 2 is logged as
// "InitCircuitResources(2)".
AString WithFlags(const wchar_t* name, int flags) { return AString(name) + L"(" + AString(std::to_wstring(flags)) + L")"; }

} // namespace

void InitBrevixUIResources(int flags) { host::RecordStartupStep(WithFlags(L"InitBrevixUIResources", flags)); }

void InitNportDataLibrary(int flags) { host::RecordStartupStep(WithFlags(L"InitNportDataLibrary", flags)); }

void InitCircuitResources(int flags) { host::RecordStartupStep(WithFlags(L"InitCircuitResources", flags)); }

void InitHierarchyProductLibrary()
{
    host::RecordStartupStep(AString(L"InitHierarchyProductLibrary in ") + AfxGetModuleState()->m_name);
}
