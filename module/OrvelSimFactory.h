// The product factory: how the host knows the product (names, menus, toolbars, file
// type, netlist dialect, circuit options and new designs), and its command target.
#pragma once

#include "module/ModuleDesktop.h"
#include "module/OrvelSimIds.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/FileTypes.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Menu.h"
#include "platform/win/Atl.h"

class COrvelSimFactory;

// The desktop option section of the product defaults and its keys.
inline constexpr const wchar_t* kCircuitSection = L"Tarvic Circuit";

// Handles the two commands the product adds to the host's menus.
class COrvelSimCmdTarget : public CCmdTarget {
    DECLARE_DYNCREATE(COrvelSimCmdTarget)
public:
    COrvelSimCmdTarget() = default;
    COrvelSimFactory* m_pFactory = nullptr;

    void OnInsertDesign();
    void OnUpdateInsertDesign(CCmdUI* ui);
    void OnCircuitOptions();
    DECLARE_MESSAGE_MAP()
};

// Every activation through the class factory answers the module's one product factory (the
// one DllGetFactoryInterface hands out); the factory cannot be aggregated.
class COrvelSimFactoryClassFactory : public CComClassFactory {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override;
};

class COrvelSimFactory : public CComObjectRoot,
                         public CComCoClass<COrvelSimFactory, &CLSID_OrvelSimFactory>,
                         public IOrvelSimFactory,
                         public HierarchyFactoryBase,
                         public ICircuitDesignFactory {
public:
    DECLARE_NOT_AGGREGATABLE(COrvelSimFactory)
    using _ClassFactoryCreatorClass = CComCreator<CComObjectNoLock<COrvelSimFactoryClassFactory>>;
    DECLARE_REGISTRY_RESOURCEID(1101)

    BEGIN_COM_MAP(COrvelSimFactory)
    COM_INTERFACE_ENTRY(IOrvelSimFactory)
    COM_INTERFACE_ENTRY_IID(IidOf<IFactory>(), IFactory)
    COM_INTERFACE_ENTRY_IID(IidOf<IDesignFactory>(), IDesignFactory)
    END_COM_MAP()

    COrvelSimFactory();
    ~COrvelSimFactory() override;

    // IFactory
    bool InitializeFactory(IDesktop* desktop) override;
    bool CollectMenus(int kind, std::vector<CMenu*>& menus, std::list<CCmdTarget*>& targets) override;
    bool GetMenuForKind(int kind, CMenu*& menu, std::list<CCmdTarget*>& targets) override;
    AString GetEnvironmentName() override { return L"TarvicEnvironment"; }
    AString GetEnvironmentBlockName() override { return GetEnvironmentName(); }
    AString GetProductDisplayName() override { return L"Tarvic Circuit"; }
    AString GetDesignKindName() override { return GetProductDisplayName(); }
    AString GetDesignKindTitle() override { return GetProductDisplayName(); }
    AString GetDesignCategoryName() override { return L"Circuit"; }
    UINT GetProductResourceID() override { return 1100; }
    // The product's name; the product's designs answer it also when made without a factory.
    static constexpr const wchar_t* kProductName = L"Tarvic";
    AString GetProductName() override { return kProductName; }
    int GetProductVariantCode(int, int, int) override { return -2; }
    AString GetDesignTypeKey() override { return L"TarvicCircuit"; }
    AString GetAlternateDesignTypeKey() override { return L"RFICCircuit"; }
    bool SupportsDesignKind(int kind) override { return kind == 2 || kind == 3; }
    bool IsCompatibleWith(int) override { return true; }
    int GetFileTypeID() override { return 139; }
    bool HandlesReportUpdates() override { return true; }
    void BuildToolBars() override;
    void ShowCircuitOptions() override;
    IDesign* CreateDesign(IProject* project, const AString& name, int flag) override;
    double GetFactoryVersion() override { return 1.0; }

    // ICircuitDesignFactory
    void* GetInterface(int kind) override { return HierarchyFactoryBase::GetInterface(kind); }
    bool GetNetlistKinds(std::vector<AString>& kinds, bool all) override;
    bool SupportsSubCircuits() override { return true; }
    bool SupportsNportComponents() override { return true; }
    bool SupportsVariables() override { return true; }
    bool SupportsSystemDesigns() override { return false; }
    bool SupportsPushExcitations() override { return true; }
    bool IsNportConfiguredForProduct(CNportDataObject* nport) override;
    void ConfigureNportForProduct(CNportDataObject* nport) override;
    bool SupportsDynamicLinks() override { return true; }
    IProductNetlist* CreateProductNetlist(VariableServer* variables, BaseSimulationSetup* setup) override;
    IDesign* CreateNewSODDesign(IProject*, const AString&) override { return nullptr; }

    // The product defaults (copied into new designs).
    bool GetCircuitSparamDef() const { return m_circuitSparamDef; }
    int GetIntegrationType() const { return m_integrationType; }
    bool GetRunERCBeforeSimulation() const { return m_runERCBeforeSimulation; }
    bool GetUseDynLinkOutputVars() const { return m_useDynLinkOutputVars; }

    COrvelSimCmdTarget* GetCommandTarget() const { return m_cmdTarget; }
    const CMenu& GetInsertMenu() const { return m_insertMenu; }
    const CMenu& GetOptionsMenu() const { return m_optionsMenu; }

    // File type 139: every file of the host product edition.
    static CFileType MakeFileType();

private:
    void ReadDefaults(IDesktop* desktop);
    // Stores the defaults; false when the desktop could not store one of them.
    bool WriteDefaults();

    COrvelSimCmdTarget* m_cmdTarget = nullptr;
    CMenu m_insertMenu;
    CMenu m_optionsMenu;
    bool m_circuitSparamDef = false;
    int m_integrationType = 1;
    bool m_runERCBeforeSimulation = false;
    bool m_useDynLinkOutputVars = false;
    bool m_defaultsRead = false;
};

// The module's one product factory: created on first request and kept (without a
// reference of the module's own) until its last release; answers QueryInterface.
HRESULT GetProductFactoryInterface(REFIID iid, void** ppv);
// The live product factory, or null.
COrvelSimFactory* GetProductFactory();

namespace orvel_testing {
// Forgets the initialised desktop and the once flag, as in a fresh process.
void ResetFactoryModuleState();
} // namespace orvel_testing
