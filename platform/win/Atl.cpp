/*
 * Works on a COM module's object map entry by entry: hands out class factories, runs the
 * registration scripts and adds or removes the type library. Init has to come first, because class
 * requests and registration fail while there is no map, and each walk ends at the entry whose
 * pclsid is null. A factory is made on the first request for its class, kept in its map entry and
 * released by Term.
 */
#include "platform/win/Atl.h"

#include "platform/win/Registrar.h"
#include "platform/win/TypeLib.h"

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid)
{
    if (!objectMap) return E_INVALIDARG;
    m_objectMap = objectMap;
    m_instance = instance;
    m_libid = libid;
    return S_OK;
}

void CComModule::Term()
{
    if (!m_objectMap) return;
    for (_ATL_OBJMAP_ENTRY* e = m_objectMap; e->pclsid; ++e)
        if (e->pCF) {
            IUnknown* cf = e->pCF;
            // The entry is cleared before the release, so code that the release runs finds no
            // pointer to a factory on its way out.
            e->pCF = nullptr;
            cf->Release();
        }
    m_objectMap = nullptr;
}

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!m_objectMap) return CLASS_E_CLASSNOTAVAILABLE;
    for (_ATL_OBJMAP_ENTRY* e = m_objectMap; e->pclsid; ++e) {
        if (!(*e->pclsid == clsid)) continue;
        if (!e->pCF) {
            // The cached pointer is an IUnknown, so the one factory can answer later requests for
            // other interfaces; Term drops the reference taken here.
            HRESULT hr = e->pfnGetClassObject(e->pfnCreateInstance, IID_IUnknown, reinterpret_cast<void**>(&e->pCF));
            if (FAILED(hr)) return hr;
        }
        return e->pCF->QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

std::wstring CComModule::GetModuleFileName() const
{
    return m_fileName.empty() ? win::GetModuleFileName(m_instance) : m_fileName;
}

std::wstring CComModule::GetTypeLibPath() const
{
    std::wstring path = GetModuleFileName();
    size_t slash = path.find_last_of(L'/');
    size_t dot = path.find_last_of(L'.');
    // A dot counts only after the last slash: /a.b/mod gives /a.b/mod.tlb, and /a/mod.so gives
    // /a/mod.tlb.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.resize(dot);
    return path + L".tlb";
}

HRESULT CComModule::UpdateRegistryFromResource(int resourceId, BOOL doRegister)
{
    const wchar_t* script = m_instance ? m_instance->FindRegistryScript(resourceId) : nullptr;
    if (!script) return E_FAIL;
    win::CRegistrar registrar;
    registrar.AddReplacement(L"MODULE", GetModuleFileName());
    return doRegister ? registrar.StringRegister(script) : registrar.StringUnregister(script);
}

HRESULT CComModule::RegisterServer(BOOL registerTypeLib, const CLSID* clsid)
{
    if (!m_objectMap) return E_UNEXPECTED;
    for (_ATL_OBJMAP_ENTRY* e = m_objectMap; e->pclsid; ++e) {
        if (clsid && !(*clsid == *e->pclsid)) continue;
        HRESULT hr = e->pfnUpdateRegistry(TRUE);
        if (FAILED(hr)) return hr;
    }
    if (registerTypeLib) {
        win::TypeLibInfo info;
        std::wstring path = GetTypeLibPath();
        HRESULT hr = win::LoadTypeLib(path, info);
        if (FAILED(hr)) return hr;
        return win::RegisterTypeLib(info, path);
    }
    return S_OK;
}

HRESULT CComModule::UnregisterServer(BOOL unregisterTypeLib, const CLSID* clsid)
{
    if (!m_objectMap) return E_UNEXPECTED;
    HRESULT first = S_OK;
    for (_ATL_OBJMAP_ENTRY* e = m_objectMap; e->pclsid; ++e) {
        if (clsid && !(*clsid == *e->pclsid)) continue;
        HRESULT hr = e->pfnUpdateRegistry(FALSE);
        // The first failure is kept and the walk goes on, so one failing entry does not leave
        // later ones registered.
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    if (unregisterTypeLib) {
        win::TypeLibInfo info;
        HRESULT hr = win::LoadTypeLib(GetTypeLibPath(), info);
        if (SUCCEEDED(hr)) hr = win::UnRegisterTypeLib(info);
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}
