#include "module/OrvelsimApp.h"

#include "extract/OrvelSettingsTrace.h"

#include "module/OrvelSimFactory.h"
#include "script/OrvelSimScriptClasses.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageTexts.h"
#include "platform/host/design/HostLibraries.h"
#include "platform/host/design/Report.h"
#include "resources/FactoryResources.h"

namespace {

struct Registration {
    int id;
    const wchar_t* name;
};

const Registration kReportCategories[] = {
    {55800, L"Transfer function"},   {55801, L"Device Properties"}, {55804, L"Noise Output"},
    {55805, L"Input Referred Noise"}, {55806, L"Power Conversion Gain"}, {55810, L"Push Excitations"},
    {55813, L"DynLink Output Vars"}, {55811, L"IQ Voltage"},        {55812, L"IQ Current"},
    {55814, L"Conste IQ Voltage"},   {55815, L"Conste IQ Current"},
};

const Registration kReportDomains[] = {
    {55802, L"Oscillator"},      {55803, L"Noise"},          {55807, L"Transfer Function"},
    {55808, L"Time-Frequency"}, {55809, L"Transient Time"},
};

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_OrvelSimFactory, COrvelSimFactory)
OBJECT_ENTRY(CLSID_OrvelSimScript, COrvelSimScript)
OBJECT_ENTRY(CLSID_OrvelSimDataBlockScript, COrvelSimDataBlockScript)
OBJECT_ENTRY(CLSID_OrvelSimSetupScript, COrvelSimSetupScript)
END_OBJECT_MAP()

CComModule g_atlModule;

const win::ModuleInstance g_instance{&g_atlModule, tarvic_res::kRegistryScripts, tarvic_res::kRegistryScriptCount};

COrvelsimApp theApp;

AFX_MODULE_STATE g_moduleState{L"Tarvic", &g_instance, &tarvic_res::ModuleResourceTable(), &theApp, false};

// Attaches the module when the library is loaded and detaches it when it is unloaded.
struct ModuleAttachment {
    ModuleAttachment() { theApp.InitInstance(); }
    ~ModuleAttachment() { theApp.ExitInstance(); }
} g_attachment;

} // namespace

CComModule& AtlModule() { return g_atlModule; }

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_moduleState; }

COrvelsimApp& GetOrvelsimApp() { return theApp; }

BEGIN_MESSAGE_MAP(COrvelsimApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL COrvelsimApp::InitInstance()
{
    g_atlModule.Init(ObjectMap, &g_instance, nullptr);
    AfxEnableControlContainer();
    InitBrevixUIResources(0);
    InitNportDataLibrary(0);
    InitCircuitResources(0);
    RegisterMessageLibrary(24000, "Tarvic");
    // The texts of the module's messages that carry what the user must know to act.
    RegisterMessageText(24000, 24002, AString(L"The result file %1 cannot be read: %2."));
    for (const Registration& r : kReportCategories) rep::AddCustomCategory(r.id, r.name);
    for (const Registration& r : kReportDomains) rep::AddCustomDomain(r.id, r.name);
    RegisterOrvelTraceClasses(true);
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    InitHierarchyProductLibrary();
    return CWinApp::InitInstance();
}

int COrvelsimApp::ExitInstance()
{
    // Stored reports read after the module is gone make host traces of the product's classes.
    RegisterOrvelTraceClasses(false);
    g_atlModule.Term();
    return CWinApp::ExitInstance();
}

extern "C" {

void* DllGetFactoryInterface(const GUID& iid)
{
    void* p = nullptr;
    GetProductFactoryInterface(iid, &p);
    return p;
}

HRESULT DllCanUnloadNow() { return g_atlModule.GetLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) { return g_atlModule.GetClassObject(clsid, iid, ppv); }

HRESULT DllRegisterServer() { return g_atlModule.RegisterServer(TRUE); }

HRESULT DllUnregisterServer()
{
    // What was never registered (a type library that cannot be loaded) is no failure;
    // a registry that could not be written is: the classes stay registered.
    const HRESULT hr = g_atlModule.UnregisterServer(TRUE);
    return (hr == REGDB_E_WRITEREGDB || hr == TYPE_E_REGISTRYACCESS) ? hr : S_OK;
}

} // extern "C"
