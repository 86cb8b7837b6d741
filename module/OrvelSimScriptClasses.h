// The module's three scripting COM classes as the object map registers and creates them:
// each is bound after creation to a design instance; their dispatch operations come with
// the automation objects.
#pragma once

#include "module/OrvelSimIds.h"
#include "platform/win/Atl.h"

class CCSDataBlockMgr;
class IDesignEditorInstance;
class IDesktop;

struct IOrvelSimScript : IUnknown {
    TARVIC_DECLARE_IID(0x37779F25, 0x29CB, 0x4069, 0x9D, 0x66, 0x20, 0x29, 0x5B, 0x46, 0x3A, 0x9E);
};
struct IOrvelSimDataBlockScript : IUnknown {
    TARVIC_DECLARE_IID(0x481EB0FE, 0xED3C, 0x4891, 0x8B, 0x79, 0xD9, 0xAC, 0x31, 0xEC, 0x1D, 0xFB);
};
struct IOrvelSimSetupScript : IUnknown {
    TARVIC_DECLARE_IID(0x65A490A6, 0x64EF, 0x45C3, 0xA6, 0x31, 0x2E, 0x0B, 0x86, 0x27, 0xA7, 0xE9);
};

// The design instance, desktop and block manager (the design's data blocks or its setups)
// a data-block or setup script object is bound to.
class COrvelSimScriptBinding {
public:
    void Init(IDesignEditorInstance* instance, IDesktop* desktop, CCSDataBlockMgr* manager = nullptr)
    {
        m_instance = instance;
        m_desktop = desktop;
        m_manager = manager;
    }
    IDesignEditorInstance* GetDesignInstance() const { return m_instance; }
    IDesktop* GetDesktop() const { return m_desktop; }
    CCSDataBlockMgr* GetDataBlockMgr() const { return m_manager; }

private:
    IDesignEditorInstance* m_instance = nullptr;
    IDesktop* m_desktop = nullptr;
    CCSDataBlockMgr* m_manager = nullptr;
};

class COrvelSimScript : public CComObjectRoot,
                        public CComCoClass<COrvelSimScript, &CLSID_OrvelSimScript>,
                        public IOrvelSimScript {
public:
    DECLARE_REGISTRY_RESOURCEID(2101)
    BEGIN_COM_MAP(COrvelSimScript)
    COM_INTERFACE_ENTRY(IOrvelSimScript)
    END_COM_MAP()
    virtual ~COrvelSimScript() = default;

    void Init(IDesignEditorInstance* instance) { m_instance = instance; }
    IDesignEditorInstance* GetDesignInstance() const { return m_instance; }

private:
    IDesignEditorInstance* m_instance = nullptr;
};

class COrvelSimDataBlockScript : public CComObjectRoot,
                                 public CComCoClass<COrvelSimDataBlockScript, &CLSID_OrvelSimDataBlockScript>,
                                 public IOrvelSimDataBlockScript,
                                 public COrvelSimScriptBinding {
public:
    DECLARE_REGISTRY_RESOURCEID(2102)
    BEGIN_COM_MAP(COrvelSimDataBlockScript)
    COM_INTERFACE_ENTRY(IOrvelSimDataBlockScript)
    END_COM_MAP()
    virtual ~COrvelSimDataBlockScript() = default;
};

class COrvelSimSetupScript : public CComObjectRoot,
                             public CComCoClass<COrvelSimSetupScript, &CLSID_OrvelSimSetupScript>,
                             public IOrvelSimSetupScript,
                             public COrvelSimScriptBinding {
public:
    DECLARE_REGISTRY_RESOURCEID(2103)
    BEGIN_COM_MAP(COrvelSimSetupScript)
    COM_INTERFACE_ENTRY(IOrvelSimSetupScript)
    END_COM_MAP()
    virtual ~COrvelSimSetupScript() = default;
};
