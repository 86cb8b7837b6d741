// Stands for the host's generic automation object of a design module
// (DesignInstanceBase::GetModuleIDispatch): a reference-counted object serving one module.
#pragma once

#include "platform/win/Unknown.h"

class IScriptModule;

class CHostModuleDispatch : public IUnknown {
public:
    // Starts with one reference, for the caller.
    explicit CHostModuleDispatch(IScriptModule* module) : m_module(module) {}
    virtual ~CHostModuleDispatch() = default;
    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    IScriptModule* GetModule() const { return m_module; }

private:
    IScriptModule* m_module;  // not owned
    ULONG m_refs = 1;
};
