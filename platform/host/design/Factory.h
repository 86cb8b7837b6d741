// Stands for the host's product-factory framework: the factory interfaces the host calls
// (IFactory, IDesignFactory, ICircuitDesignFactory), the base classes FactoryBase and
// HierarchyFactoryBase (which owns the product's engine manager).
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/NportData.h"
#include "platform/host/design/ToolBars.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/mfc/Menu.h"
#include "platform/win/Unknown.h"

#include <list>
#include <memory>
#include <vector>

class CCmdTarget;
struct AFX_MODULE_STATE;
class FactoryBase;
class IProductNetlist;
class VariableServer;

class IDesignInstance;

// Menu kinds a factory is asked for.
enum MenuKind { kMenuInsert = 3, kMenuOptions = 8 };

// What the host asks of a product.
class IFactory : public IUnknown {
public:
    TARVIC_DECLARE_IID(0x5D1A2E40, 0x7B31, 0x4C0E, 0x9A, 0x10, 0x3B, 0x42, 0x11, 0x6F, 0x20, 0x01);
    virtual bool InitializeFactory(IDesktop* desktop) = 0;
    virtual void UninitializeFactory() = 0;
    // Appends the menu of a kind to menus (and its command targets); false when the product has none.
    virtual bool CollectMenus(int kind, std::vector<CMenu*>& menus, std::list<CCmdTarget*>& targets) = 0;
    virtual bool GetMenuForKind(int kind, CMenu*& menu, std::list<CCmdTarget*>& targets) = 0;
    virtual AString GetEnvironmentName() = 0;
    virtual AString GetEnvironmentBlockName() = 0;
    // The product's design-factory interfaces by kind (1: IFactory, 2: ICircuitDesignFactory).
    virtual void* GetInterface(int kind) = 0;
    virtual CToolBarsData* GetToolBarsData() = 0;
    virtual int GetProductID() = 0;
    virtual AString GetProductDisplayName() = 0;
    virtual AString GetDesignKindName() = 0;
    virtual AString GetDesignKindTitle() = 0;
    virtual AString GetDesignCategoryName() = 0;
    virtual UINT GetProductResourceID() = 0;
    virtual UINT GetInsertCommandID() = 0;
    virtual AString GetProductName() = 0;
    virtual AFX_MODULE_STATE* GetModuleState() = 0;
    virtual int GetProductVariantCode(int a, int b, int c) = 0;
    virtual AString GetDesignTypeKey() = 0;
    virtual AString GetAlternateDesignTypeKey() = 0;
    virtual bool SupportsDesignKind(int kind) = 0;
    virtual bool IsCompatibleWith(int version) = 0;
    virtual int GetFileTypeID() = 0;
    virtual bool HandlesReportUpdates() = 0;
    virtual ~IFactory() = default;
    virtual void DoCleanUp() = 0;
    // The product's bitmap (a bitmap resource with the product resource id), or null.
    virtual CBitmap* GetProductBitmap() = 0;
    virtual void BuildToolBars() = 0;
    virtual void ShowCircuitOptions() = 0;
    // A new design of the product in the project, or null.
    virtual IDesign* CreateDesign(IProject* project, const AString& name, int flag) = 0;
    virtual double GetFactoryVersion() = 0;
};

class IDesignFactory : public IFactory {
public:
    TARVIC_DECLARE_IID(0x5D1A2E40, 0x7B31, 0x4C0E, 0x9A, 0x10, 0x3B, 0x42, 0x11, 0x6F, 0x20, 0x02);
};

// What the host asks of a product that makes circuit designs.
class ICircuitDesignFactory {
public:
    virtual ~ICircuitDesignFactory() = default;
    virtual void* GetInterface(int kind) = 0;
    virtual bool GetNetlistKinds(std::vector<AString>& kinds, bool all) = 0;
    virtual bool SupportsSubCircuits() = 0;
    virtual bool SupportsNportComponents() = 0;
    virtual bool SupportsVariables() = 0;
    virtual bool SupportsSystemDesigns() = 0;
    virtual bool SupportsPushExcitations() = 0;
    virtual bool IsNportConfiguredForProduct(CNportDataObject* nport) = 0;
    virtual void ConfigureNportForProduct(CNportDataObject* nport) = 0;
    virtual bool SupportsDynamicLinks() = 0;
    // The product's netlist writer for a run (setup may be null); the caller owns it.
    virtual IProductNetlist* CreateProductNetlist(VariableServer* variables, BaseSimulationSetup* setup) = 0;
    virtual IDesign* CreateNewSODDesign(IProject* project, const AString& name) = 0;
};

// The host's implementation of the factory operations a product does not answer itself.
class FactoryBase : public IDesignFactory {
public:
    FactoryBase() = default;
    ~FactoryBase() override;
    FactoryBase(const FactoryBase&) = delete;
    FactoryBase& operator=(const FactoryBase&) = delete;

    // The product's settings, given by its constructor.
    void SetProductSettings(AFX_MODULE_STATE* moduleState, UINT productResourceId, UINT firstCommandId,
                            UINT insertCommandId);
    void SetEngineManager(EngineManager* manager); // takes ownership
    EngineManager* GetEngineManager() const { return m_engineManager.get(); }
    // Three host flags a product turns on (kept, not interpreted here).
    void SetHostFlags(bool a, bool b, bool c)
    {
        m_flags[0] = a;
        m_flags[1] = b;
        m_flags[2] = c;
    }
    bool GetHostFlag(int i) const { return i >= 0 && i < 3 && m_flags[i]; }

    // Introduces the product to the desktop and keeps the desktop; false without a desktop or
    // when the desktop refuses the product.
    bool InitializeFactory(IDesktop* desktop) override;
    void UninitializeFactory() override { m_desktop = nullptr; }
    IDesktop* GetBaseDesktop() const { return m_desktop; }

    void* GetInterface(int kind) override;
    CToolBarsData* GetToolBarsData() override { return m_toolbars.get(); }
    void SetToolBarsData(CToolBarsData* data) { m_toolbars.reset(data); }
    int GetProductID() override { return static_cast<int>(m_productResourceId); }
    UINT GetProductResourceID() override { return m_productResourceId; }
    UINT GetInsertCommandID() override { return m_insertCommandId; }
    UINT GetFirstCommandID() const { return m_firstCommandId; }
    AFX_MODULE_STATE* GetModuleState() override { return m_moduleState; }
    void DoCleanUp() override { ++m_cleanUps; }
    int GetCleanUpCount() const { return m_cleanUps; }
    CBitmap* GetProductBitmap() override;

    // The insert command: a new design of the product in the desktop's active project, named
    // after the design kind with the first free number; false when there is no project or the
    // product makes no design.
    bool OnInsertDesign(IDesignEditorInstance* instance);

private:
    AFX_MODULE_STATE* m_moduleState = nullptr;
    UINT m_productResourceId = 0;
    UINT m_firstCommandId = 0;
    UINT m_insertCommandId = 0;
    bool m_flags[3] = {false, false, false};
    std::unique_ptr<EngineManager> m_engineManager;
    std::unique_ptr<CToolBarsData> m_toolbars;
    std::unique_ptr<CBitmap> m_bitmap;
    IDesktop* m_desktop = nullptr;
    int m_cleanUps = 0;
    int m_inserted = 0;
};

// The host's factory base for products whose designs form hierarchies.
class HierarchyFactoryBase : public FactoryBase {
public:
    bool InitializeFactory(IDesktop* desktop) override { return FactoryBase::InitializeFactory(desktop); }
    void* GetInterface(int kind) override { return FactoryBase::GetInterface(kind); }
};
