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
    explicit CNetlistViewer(IDesign* design) : m_design(design) {}
    void SetText(const AString& text) { m_text = text; }
    void ShowForInstance(IDesignInstance* instance)
    {
        m_instance = instance;
        ++m_shown;
    }
    void Close() { m_open = false; }

    const AString& GetText() const { return m_text; }
    IDesign* GetDesign() const { return m_design; }
    IDesignInstance* GetInstance() const { return m_instance; }
    int GetShowCount() const { return m_shown; }
    bool IsOpen() const { return m_open; }

private:
    IDesign* m_design;
    AString m_text;
    IDesignInstance* m_instance = nullptr;
    int m_shown = 0;
    bool m_open = true;
};

class CNetlistViewerFactory {
public:
    bool Initialize(IDesktop* desktop)
    {
        m_desktop = desktop;
        return true;
    }
    // A new viewer for the design (owned by the caller).
    std::unique_ptr<CNetlistViewer> CreateViewer(IDesign* design) { return std::make_unique<CNetlistViewer>(design); }

private:
    IDesktop* m_desktop = nullptr;
};

// The factory interface of another module of the environment, by module name; the
// netlist viewer's ("Netlist") here, null for any other name.
CNetlistViewerFactory* DoGetDllFactoryInterface(const AString& module, IDesktop* desktop);
