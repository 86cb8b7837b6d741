/*
 * Creates and shares the module's single product factory, and implements the menus, toolbars,
 * options dialog, designs and netlists that the host asks it for. Requests for the factory come
 * through GetProductFactoryInterface, which reuses the living object or makes a new one.
 * InitializeFactory must succeed before the parts that need a desktop do anything, since it stores
 * the desktop that GetDesktop returns. Option defaults travel from the desktop's registry into the
 * factory's fields, through the options dialog, and back to the registry.
 */
#include "module/OrvelSimFactory.h"
#include "module/OrvelSimDesign.h"

#include "engine/OrvelEngineMgr.h"
#include "engine/UpdateDynLinkOutputVarCmd.h"
#include "module/CircuitOptionsTarget.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/mfc/ModuleState.h"
#include "ui/setup/TarvicOptionsDlg.h"
#include "ui/setup/ValueValidation.h"

#include <mutex>
#include <new>

namespace {

// Module-wide state of the product factory (user-interface thread only), except the
// factory pointer: any thread may ask for the factory, under g_factoryMutex.
IDesktop* g_desktop = nullptr;
bool g_initializeOnce = false;
// Becomes true only at the end of a first initialisation that ran through, so an early return
// leaves false as the lasting answer.
bool g_initializeResult = false;
CComObject<COrvelSimFactory>* g_factory = nullptr;
bool g_factoryHandedOut = false;  // a reference to g_factory was given
std::recursive_mutex g_factoryMutex;   // a factory may end while the mutex is held

// ReadDefaults and WriteDefaults share these keys under kCircuitSection; renaming one makes
// settings already stored under the old name unreachable.
const wchar_t kKeySparamDef[] = L"CircuitSparamDef";
const wchar_t kKeyIntegration[] = L"IntegrationType";
const wchar_t kKeyRunERC[] = L"RunERCBeforeSimulation";
const wchar_t kKeyDynLink[] = L"UseDynLinkOutputVars";

// The all-zero entry closes the table. Command 55501 is the one the command target's message map
// routes to OnCircuitOptions.
const ToolBarButton kOptionsButtons[] = {
    {55501, 328, 4},
    {0, 0, 0},
};

const ToolBarButton kSolutionButtons[] = {
    {55507, 329, 4},  {55503, 331, 4},   {55504, 332, 4},  {55508, 3000, 4}, {55505, 3002, 4},
    {34422, 338, 4},  {34407, 339, 4},   {38454, 326, 4},  {55509, 330, 4},  {38455, 327, 4},
    {55513, 347, 516}, {55511, 348, 4},  {55512, 1717, 4}, {0, 0, 0},
};

} // namespace

IDesktop* GetDesktop() { return g_desktop; }

MessageWindow* GetDesktopMessageHandler() { return g_desktop ? g_desktop->GetMessageHandler() : nullptr; }

namespace orvel_testing {
// Leaves g_factory and its handed-out flag alone, so a living factory survives the reset and its
// next InitializeFactory runs the full sequence again.
void ResetFactoryModuleState()
{
    g_desktop = nullptr;
    g_initializeOnce = false;
    g_initializeResult = false;
}
} // namespace orvel_testing

// The whole decision runs under the mutex, so two threads asking at once cannot each create a
// factory. *ppv is cleared first and stays null when creation fails.
HRESULT GetProductFactoryInterface(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_factoryMutex);
    if (g_factory) {
        // Never handed out: no reference can be dropped, it is asked again as it is.
        if (!g_factoryHandedOut) {
            // CreateInstance yields an object with a reference count of zero, so here a zero count
            // means "not used yet" and not "ending". The alive test below would confuse the two.
            const HRESULT hr = g_factory->QueryInterface(iid, ppv);
            if (SUCCEEDED(hr)) g_factoryHandedOut = true;
            return hr;
        }
        // A factory whose last reference is being dropped on another thread is not handed
        // out again: a new one takes its place.
        if (g_factory->InternalAddRefIfAlive()) {
            // The temporary reference keeps the factory alive during the query. After a success
            // the caller holds its own reference and Release only drops the temporary one. After a
            // failure Release may drop the last one, and the destructor then locks the mutex again
            // on this same thread, which is why it is recursive.
            const HRESULT hr = g_factory->QueryInterface(iid, ppv);
            g_factory->Release();
            return hr;
        }
        // Only the pointer is forgotten; the thread that dropped the last reference finishes the
        // destruction.
        g_factory = nullptr;
    }
    CComObject<COrvelSimFactory>* factory = nullptr;
    HRESULT hr = CComObject<COrvelSimFactory>::CreateInstance(&factory);
    if (FAILED(hr)) return hr;
    // Stored before the query, so a factory that lacks the requested interface is kept with the
    // flag false and serves the next request.
    g_factory = factory;
    hr = factory->QueryInterface(iid, ppv);
    g_factoryHandedOut = SUCCEEDED(hr);
    return hr;
}

// Adds no reference, so the pointer is good only while something else keeps the factory alive.
COrvelSimFactory* GetProductFactory() { return g_factory; }

HRESULT COrvelSimFactoryClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return GetProductFactoryInterface(iid, ppv);
}

// ---------------------------------------------------------------------------------------------
// Command target

IMPLEMENT_DYNCREATE(COrvelSimCmdTarget, CCmdTarget)

BEGIN_MESSAGE_MAP(COrvelSimCmdTarget, CCmdTarget)
ON_COMMAND(55537, OnInsertDesign)
ON_UPDATE_COMMAND_UI(55537, OnUpdateInsertDesign)
ON_COMMAND(55501, OnCircuitOptions)
END_MESSAGE_MAP()

void COrvelSimCmdTarget::OnInsertDesign()
{
    if (m_pFactory) m_pFactory->OnInsertDesign(nullptr);
}

// The command is enabled only when an active project exists and also implements IProjectTreeItem;
// without a factory or desktop it is greyed.
void COrvelSimCmdTarget::OnUpdateInsertDesign(CCmdUI* ui)
{
    IDesktop* desktop = m_pFactory ? GetDesktop() : nullptr;
    IProject* project = desktop ? desktop->GetActiveProject() : nullptr;
    ui->Enable(project && dynamic_cast<IProjectTreeItem*>(project) != nullptr);
}

void COrvelSimCmdTarget::OnCircuitOptions()
{
    if (m_pFactory) m_pFactory->ShowCircuitOptions();
}

// ---------------------------------------------------------------------------------------------
// Factory

COrvelSimFactory::COrvelSimFactory()
{
    m_cmdTarget = new COrvelSimCmdTarget;
    // The link back is a plain pointer without a reference; the factory owns the target and
    // deletes it in its destructor.
    m_cmdTarget->m_pFactory = this;
    SetProductSettings(AfxGetStaticModuleState(), 1100, 55500, 55537);
    SetHostFlags(true, true, true);
    SetEngineManager(new COrvelEngineMgr(this));
}

COrvelSimFactory::~COrvelSimFactory()
{
    // Clean-up comes first, while the command target and the menus still exist.
    DoCleanUp();
    delete m_cmdTarget;
    m_cmdTarget = nullptr;
    m_insertMenu.DestroyMenu();
    m_optionsMenu.DestroyMenu();
    // A later request makes a new factory rather than reaching this one after its end.
    std::lock_guard<std::recursive_mutex> lock(g_factoryMutex);
    // By now the pointer may already name a replacement factory, which must not be cleared, hence
    // the comparison with this object.
    if (g_factory && static_cast<COrvelSimFactory*>(g_factory) == this) g_factory = nullptr;
}

CFileType COrvelSimFactory::MakeFileType()
{
    CFileType type;
    type.id = 139;
    type.pattern = L".*";
    type.description = L"All " + GetProductEditionName() + L" Files";
    const unsigned mask = 9; // members 0 and 3
    for (unsigned bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit)) type.flags.set(bit);
    return type;
}

bool COrvelSimFactory::InitializeFactory(IDesktop* desktop)
{
    // The work is done once per process, even when the first attempt fails; later calls
    // answer what the first one achieved.
    if (g_initializeOnce) {
        // A factory made after the first one ended still starts from the stored defaults.
        if (g_initializeResult && !m_defaultsRead) ReadDefaults(g_desktop);
        return g_initializeResult;
    }
    // Set before the base class runs, so if that fails g_desktop stays null and later calls return
    // false without trying again.
    g_initializeOnce = true;
    if (!HierarchyFactoryBase::InitializeFactory(desktop)) return false;
    g_desktop = desktop;
    Units::InitializeUnits(desktop);
    Value::InitializeValues(desktop);
    // Invalid numeric fields are reported in the desktop's message box.
    CValueValidation::SetMessageBoxHandler([](const AString& text) {
        // The desktop is looked up when a message is shown, not captured, so the handler stays
        // silent once the desktop has been reset.
        if (IDesktop* d = GetDesktop()) d->MessageBox(text, AString(), MB_OK);
    });
    AddCustomFileExtension(MakeFileType());
    ReadDefaults(desktop);
    g_initializeResult = true;
    return true;
}

// The fallback values match the field initialisers: integration method 1, the other options off.
// Any non-zero number counts as on.
void COrvelSimFactory::ReadDefaults(IDesktop* desktop)
{
    m_circuitSparamDef = desktop->GetRegistryInt(0, kCircuitSection, kKeySparamDef, 0) != 0;
    // A stored method the options dialog would not offer falls back to the default, so
    // that new designs always have one to save.
    m_integrationType = desktop->GetRegistryInt(0, kCircuitSection, kKeyIntegration, 1);
    // For example, a stored 5 becomes 1, while 0 is kept.
    if (m_integrationType != 0 && m_integrationType != 1) m_integrationType = 1;
    m_runERCBeforeSimulation = desktop->GetRegistryInt(0, kCircuitSection, kKeyRunERC, 0) != 0;
    m_useDynLinkOutputVars = desktop->GetRegistryInt(0, kCircuitSection, kKeyDynLink, 0) != 0;
    m_defaultsRead = true;
}

// On failure neither list is changed, because GetMenuForKind adds the target only once the menu is
// ready.
bool COrvelSimFactory::CollectMenus(int kind, std::vector<CMenu*>& menus, std::list<CCmdTarget*>& targets)
{
    CMenu* menu = nullptr;
    bool ok = GetMenuForKind(kind, menu, targets);
    if (ok) menus.push_back(menu);
    return ok;
}

// Menus are loaded on first request and remain members of the factory, so the caller must not
// destroy them. Each successful call appends the same command target, so asking for both kinds
// adds it twice.
bool COrvelSimFactory::GetMenuForKind(int kind, CMenu*& menu, std::list<CCmdTarget*>& targets)
{
    CMenu* chosen = nullptr;
    if (kind == kMenuInsert) {
        if (!m_insertMenu.IsLoaded()) {
            // Makes the resource lookup use this module instead of the host's.
            AFX_MANAGE_STATE(GetModuleState());
            if (!m_insertMenu.LoadMenu(1100)) return false;
            if (CBitmap* bitmap = GetProductBitmap()) m_insertMenu.SetMenuItemBitmaps(55537, MF_BYCOMMAND, bitmap, bitmap);
        }
        chosen = &m_insertMenu;
    } else if (kind == kMenuOptions) {
        if (!m_optionsMenu.IsLoaded()) {
            AFX_MANAGE_STATE(GetModuleState());
            if (!m_optionsMenu.LoadMenu(1102)) return false;
        }
        chosen = &m_optionsMenu;
    } else {
        return false;
    }
    menu = chosen;
    targets.push_back(m_cmdTarget);
    return true;
}

void COrvelSimFactory::BuildToolBars()
{
    IDesktop* desktop = GetDesktop();
    // Existing toolbar data means the bars are already built, so repeated calls add nothing.
    if (!desktop || GetToolBarsData()) return;
    auto* data = new CToolBarsData(desktop->GetToolBarService(), GetProductDisplayName(), GetModuleState());
    SetToolBarsData(data);
    data->DoAddDefaultToolBar(L"Tarvic Circuit Options", kOptionsButtons);
    data->DoAddDefaultToolBar(L"Tarvic Circuit Solutions", kSolutionButtons);
    data->DoAddCategory(L"Tarvic Circuit Options", kOptionsButtons);
    data->DoAddCategory(L"Tarvic Circuit Solutions", kSolutionButtons);
}

bool COrvelSimFactory::WriteDefaults()
{
    IDesktop* desktop = GetDesktop();
    if (!desktop) return false;
    bool ok = desktop->SetRegistryInt(0, kCircuitSection, kKeySparamDef, m_circuitSparamDef ? 1 : 0);
    // The call stands before "&& ok" so that it runs even after an earlier failure; the other
    // order would skip the remaining settings.
    ok = desktop->SetRegistryInt(0, kCircuitSection, kKeyIntegration, m_integrationType) && ok;
    ok = desktop->SetRegistryInt(0, kCircuitSection, kKeyRunERC, m_runERCBeforeSimulation ? 1 : 0) && ok;
    ok = desktop->SetRegistryInt(0, kCircuitSection, kKeyDynLink, m_useDynLinkOutputVars ? 1 : 0) && ok;
    return ok;
}

// Edits the active design's options when that design supports them, otherwise the factory
// defaults. Cancelling changes neither.
void COrvelSimFactory::ShowCircuitOptions()
{
    AFX_MANAGE_STATE(GetModuleState());
    CTarvicOptionsDlg dlg(nullptr);
    bool sparamDef = m_circuitSparamDef;
    int integration = m_integrationType;
    bool runERC = m_runERCBeforeSimulation;
    bool dynLink = m_useDynLinkOutputVars;
    dlg.m_contextText = L"Global Defaults";

    IDesktop* desktop = GetDesktop();
    IProject* project = desktop ? desktop->GetActiveProject() : nullptr;
    IDesignEditorInstance* instance = project ? project->GetActiveDesignInstance() : nullptr;
    // The cast of a null instance gives null, so a missing desktop, project or design all lead to
    // the global defaults.
    ICircuitOptionsTarget* design = dynamic_cast<ICircuitOptionsTarget*>(instance);
    if (design) {
        sparamDef = design->GetSparamDefinition();
        runERC = design->GetRunERC();
        integration = design->GetIntegrationMethod();
        dynLink = design->GetDynLinkOutputVars();
        dlg.m_contextText = design->GetDesignName();
    }
    dlg.SetSparamDefinition(sparamDef);
    dlg.SetIntegrationMethod(integration);
    dlg.SetRunERC(runERC);
    dlg.SetUseDynLinkOutputVars(dynLink);
    if (dlg.DoModal() != IDOK) return;

    // Starting from the old values means an option the dialog leaves unwritten compares as
    // unchanged.
    bool newSparamDef = sparamDef, newRunERC = runERC, newDynLink = dynLink;
    int newIntegration = integration;
    dlg.GetSparamDefinition(newSparamDef);
    dlg.GetIntegrationMethod(newIntegration);
    dlg.GetRunERC(newRunERC);
    dlg.GetUseDynLinkOutputVars(newDynLink);

    if (design) {
        // Each changed option gets its own command and unchanged ones get none: switching only the
        // ERC option executes one command. A command that could not be made is skipped.
        if (newSparamDef != sparamDef)
            if (BrevixCommand* cmd = design->MakeChangeSparamDefinitionCmd(newSparamDef)) design->ExecCommand(cmd);
        if (newIntegration != integration)
            if (BrevixCommand* cmd = design->MakeChangeIntegrationTypeCmd(newIntegration, integration))
                design->ExecCommand(cmd);
        if (newRunERC != runERC)
            if (BrevixCommand* cmd = design->MakeChangeRunERCCmd(newRunERC)) design->ExecCommand(cmd);
        if (newDynLink != dynLink)
            if (auto* cmd = new (std::nothrow) UpdateDynLinkOutputVarCmd(instance, newDynLink)) design->ExecCommand(cmd);
    } else {
        m_circuitSparamDef = newSparamDef;
        m_integrationType = newIntegration;
        m_runERCBeforeSimulation = newRunERC;
        m_useDynLinkOutputVars = newDynLink;
    }
    // Reached on both paths. With a design the fields were not touched, so the current defaults
    // are simply written again.
    if (!WriteDefaults())
        if (IDesktop* d = GetDesktop())
            d->MessageBox(L"The circuit option defaults could not be stored; they hold for this session only.",
                          AString(), MB_OK | MB_ICONEXCLAMATION);
}

IDesign* COrvelSimFactory::CreateDesign(IProject* project, const AString& name, int flag)
{
    // flag != 0: the design is about to be read from a project file.
    return new COrvelSimDesign(this, project, name, flag != 0);
}

// Appends to the caller's list without clearing it and ignores the second argument.
bool COrvelSimFactory::GetNetlistKinds(std::vector<AString>& kinds, bool)
{
    kinds.push_back(L"TarvicNetlist");
    return true;
}

// Needs configuration code 2, flag 3 clear and flag 4 set; a null object trips the assertion and
// answers false.
bool COrvelSimFactory::IsNportConfiguredForProduct(CNportDataObject* nport)
{
    if (!BRV_ASSERT_SRC("OrvelSimFactory", nport != 0)) return false;
    return nport->GetConfigurationCode() == 2 && !nport->GetConfigurationFlag(3) && nport->GetConfigurationFlag(4);
}

// Leaves flags 3 and 4 as IsNportConfiguredForProduct expects them; flags 1 and 2 are set too,
// though that check does not read them.
void COrvelSimFactory::ConfigureNportForProduct(CNportDataObject* nport)
{
    if (!BRV_ASSERT_SRC("OrvelSimFactory", nport != 0)) return;
    nport->SetConfigurationFlag(1, true);
    nport->SetConfigurationFlag(2, true);
    nport->SetConfigurationFlag(4, true);
    nport->SetConfigurationFlag(3, false);
    nport->GetProductCustomization().SetConfigurationType(2, true);
}

IProductNetlist* COrvelSimFactory::CreateProductNetlist(VariableServer* variables, BaseSimulationSetup* setup)
{
    // Gives null when memory runs out instead of throwing, so the caller has to test the result.
    return new (std::nothrow) OrvelSimIPNetlist(this, variables, setup);
}
