/*
 * Counts references to a module's automation object, which answers only IUnknown.
 */
#include "platform/host/design/ModuleDispatch.h"

HRESULT CHostModuleDispatch::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (iid == IidOf<IUnknown>()) {
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CHostModuleDispatch::Release()
{
    // The count is copied because m_refs is gone after the delete.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}
