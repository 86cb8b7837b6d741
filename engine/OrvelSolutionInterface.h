// The callback object through which the simulator engine asks for the network data of
// components linked to other designs while a job runs. This build serves no such request:
// every request is answered with status 1 (cannot be served) and E_FAIL.
#pragma once

#include "engine/OrvelEngineInterfaces.h"
#include "platform/win/Atl.h"

class COrvelSimDesignInstance;

class COrvelSolutionInterface : public CComObjectRootEx<CComSingleThreadModel>, public IOrvelSolutionInterface {
public:
    BEGIN_COM_MAP(COrvelSolutionInterface)
    COM_INTERFACE_ENTRY(IOrvelSolutionInterface)
    END_COM_MAP()

    virtual ~COrvelSolutionInterface() = default;

    // The design instance it serves (not counted).
    void SetDesignInstance(COrvelSimDesignInstance* instance) { m_instance = instance; }
    COrvelSimDesignInstance* GetDesignInstance() const { return m_instance; }

    HRESULT ExportComponentData(BSTR designName, BSTR componentName, BSTR sweepKind, BSTR useSweepKind,
                                BSTR assignments, BSTR frequencies, BSTR* packedData, LONG* status) override;
    HRESULT ResolveComponentKey(BSTR designName, BSTR componentName, BSTR assignments, BSTR* reply,
                                LONG* status) override;

private:
    COrvelSimDesignInstance* m_instance = nullptr;
};
