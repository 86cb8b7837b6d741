/*
 * Closes netlist viewers and hands out the single shared factory for the "Netlist" module.
 */
#include "platform/host/design/NetlistViewer.h"

#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"

void CNetlistViewer::Close()
{
    if (!m_open) return;
    // Cleared before the desktop is told, so a nested Close returns at once.
    m_open = false;
    ++m_closes;
    if (m_desktop) m_desktop->OnWindowClosed(AString(L"netlist of ") + (m_design ? m_design->GetName() : AString()));
}

CNetlistViewerFactory* DoGetDllFactoryInterface(const AString& module, IDesktop*)
{
    static CNetlistViewerFactory netlistViewers;
    return module.EqualsNoCase(AString(L"Netlist")) ? &netlistViewers : nullptr;
}
