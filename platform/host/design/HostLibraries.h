// Stands for the initialisation entries of the host libraries a module calls when it is
// attached, and keeps a log of the start-up calls modules make into the host.
#pragma once

#include "platform/host/core/AString.h"

#include <vector>

// The user-interface resources, N-port data and circuit resources libraries.
void InitBrevixUIResources(int flags);
void InitNportDataLibrary(int flags);
void InitCircuitResources(int flags);
// The hierarchical product library; it notes which module state was current.
void InitHierarchyProductLibrary();

namespace host {

// The calls modules made into the host while starting, oldest first ("InitNportDataLibrary(0)",
// "category 55800 Transfer function", ...). Listed by the stand-in host, read by tests.
void RecordStartupStep(const AString& step);
const std::vector<AString>& GetStartupLog();
void ClearStartupLog();

} // namespace host
