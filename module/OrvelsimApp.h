// The module's application object and entry points: what runs when the library is
// attached and detached, and the exports through which the host and COM reach it.
#pragma once

#include "platform/mfc/App.h"
#include "platform/mfc/ModuleState.h"
#include "platform/win/Atl.h"

class COrvelsimApp : public CWinApp {
public:
    COrvelsimApp() : CWinApp(L"Orvelsim") {}
    // Initialises the COM module with the object map, the host libraries, the message
    // library and the report categories and domains, then the hierarchical product library
    // with the module's resource state current.
    BOOL InitInstance() override;
    int ExitInstance() override;
    DECLARE_MESSAGE_MAP()
};

COrvelsimApp& GetOrvelsimApp();

#define TARVIC_EXPORT __attribute__((visibility("default")))

extern "C" {
// The product factory's interface iid with one reference for the caller, or null.
TARVIC_EXPORT void* DllGetFactoryInterface(const GUID& iid);
// S_OK when no object of the module is alive (the module's lock count is 0), else S_FALSE.
TARVIC_EXPORT HRESULT DllCanUnloadNow();
TARVIC_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv);
// Registers the four classes (first failure returned) and then the type library.
TARVIC_EXPORT HRESULT DllRegisterServer();
// Removes the classes and the type library; always S_OK.
TARVIC_EXPORT HRESULT DllUnregisterServer();
}

// The exports' signatures, for hosts that look them up by name.
using PFN_DllGetFactoryInterface = void* (*)(const GUID&);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();
