#include "platform/host/design/NetlistViewer.h"

CNetlistViewerFactory* DoGetDllFactoryInterface(const AString& module, IDesktop*)
{
    static CNetlistViewerFactory netlistViewers;
    return module.EqualsNoCase(AString(L"Netlist")) ? &netlistViewers : nullptr;
}
