// Stands for the host's netlist viewer module ("Netlist", reached through
// DoGetDllFactoryInterface): a viewer per design that keeps the text it is given.
#pragma once

#include "platform/host/core/AString.h"

#include <memory>

class IDesign;
class IDesignInstance;
class IDesktop;

class CNetlistViewer {
public:
    explicit CNetlistViewer(IDesign* design, IDesktop* desktop = nullptr) : m_design(design), m_desktop(desktop) {}
    void SetText(const AString& text) { m_text = text; }
    // Shows the text for the instance (the desktop hears of each text shown); a closed
    // viewer opens again.
    void ShowForInstance(IDesignInstance* instance);
    // Closes an open viewer (the desktop hears of it as "netlist of D"); a closed one
    // stays as it is.
    void Close();

    const AString& GetText() const { return m_text; }
    IDesign* GetDesign() const { return m_design; }
    IDesignInstance* GetInstance() const { return m_instance; }
    int GetShowCount() const { return m_shown; }
    bool IsOpen() const { return m_open; }
    int GetCloseCount() const { return m_closes; }

private:
    IDesign* m_design;
    IDesktop* m_desktop;
    AString m_text;
    IDesignInstance* m_instance = nullptr;
    int m_shown = 0;
    bool m_open = true;
    int m_closes = 0;
};

class CNetlistViewerFactory {
public:
    bool Initialize(IDesktop* desktop)
    {
        m_desktop = desktop;
        return true;
    }
    // A new viewer for the design (owned by the caller).
    std::unique_ptr<CNetlistViewer> CreateViewer(IDesign* design)
    {
        return std::make_unique<CNetlistViewer>(design, m_desktop);
    }

private:
    IDesktop* m_desktop = nullptr;
};

// The factory interface of another module of the environment, by module name; the
// netlist viewer's ("Netlist") here, null for any other name.
CNetlistViewerFactory* DoGetDllFactoryInterface(const AString& module, IDesktop* desktop);
