// The module's three scripting COM classes as the object map registers and creates them.
// Each is bound after creation to a design instance and serves a dual interface: a
// script reaches its operations through IDispatch, by member name or by dispatch id
// (the member's position in the interface, 1 for the first), and every outcome is
// reported through ComReturn.
#pragma once

#include "module/OrvelSimIds.h"
#include "platform/win/Atl.h"
#include "platform/win/Dispatch.h"
#include "script/SDataBlockScript.h"
#include "script/SScript.h"

class CCSDataBlockMgr;
class IDesignEditorInstance;
class IDesktop;

struct IOrvelSimScript : IDispatch {
    TARVIC_DECLARE_IID(0x37779F25, 0x29CB, 0x4069, 0x9D, 0x66, 0x20, 0x29, 0x5B, 0x46, 0x3A, 0x9E);
};
struct IOrvelSimDataBlockScript : IDispatch {
    TARVIC_DECLARE_IID(0x481EB0FE, 0xED3C, 0x4891, 0x8B, 0x79, 0xD9, 0xAC, 0x31, 0xEC, 0x1D, 0xFB);
};
struct IOrvelSimSetupScript : IDispatch {
    TARVIC_DECLARE_IID(0x65A490A6, 0x64EF, 0x45C3, 0xA6, 0x31, 0x2E, 0x0B, 0x86, 0x27, 0xA7, 0xE9);
};

// The design scripting object: analysis, module lookup, netlist export, ports, sources,
// reports, undo and the design settings (see CSScript).
class COrvelSimScript : public CComObjectRoot,
                        public CComCoClass<COrvelSimScript, &CLSID_OrvelSimScript>,
                        public IOrvelSimScript,
                        public CSScript {
public:
    DECLARE_REGISTRY_RESOURCEID(2101)
    BEGIN_COM_MAP(COrvelSimScript)
    COM_INTERFACE_ENTRY(IOrvelSimScript)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    virtual ~COrvelSimScript() = default;

    HRESULT GetIDsOfNames(const wchar_t* name, DISPID* id) override;
    HRESULT Invoke(DISPID id, DISPPARAMS* params, CComVariant* result) override;
};

// The script module "DataBlock": temperature, library, include-netlist and substrate blocks.
class COrvelSimDataBlockScript : public CComObjectRoot,
                                 public CComCoClass<COrvelSimDataBlockScript, &CLSID_OrvelSimDataBlockScript>,
                                 public IOrvelSimDataBlockScript,
                                 public CSDataBlockScript {
public:
    DECLARE_REGISTRY_RESOURCEID(2102)
    BEGIN_COM_MAP(COrvelSimDataBlockScript)
    COM_INTERFACE_ENTRY(IOrvelSimDataBlockScript)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    virtual ~COrvelSimDataBlockScript() = default;

    HRESULT GetIDsOfNames(const wchar_t* name, DISPID* id) override;
    HRESULT Invoke(DISPID id, DISPPARAMS* params, CComVariant* result) override;
    // A design holds one temperature block: a second fails with 531.
    HRESULT Add(int type, const CComVariant& args) override;
};

// The script module "SimSetup": analysis setups, option blocks and alter blocks, through
// the setup manager's commands.
class COrvelSimSetupScript : public CComObjectRoot,
                             public CComCoClass<COrvelSimSetupScript, &CLSID_OrvelSimSetupScript>,
                             public IOrvelSimSetupScript,
                             public CSDataBlockScript {
public:
    DECLARE_REGISTRY_RESOURCEID(2103)
    BEGIN_COM_MAP(COrvelSimSetupScript)
    COM_INTERFACE_ENTRY(IOrvelSimSetupScript)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    virtual ~COrvelSimSetupScript() = default;

    HRESULT GetIDsOfNames(const wchar_t* name, DISPID* id) override;
    HRESULT Invoke(DISPID id, DISPPARAMS* params, CComVariant* result) override;
    // The names of the registered analysis setups, in list order (no option or alter blocks).
    HRESULT GetSetups(CComVariant* result);
    // The variations solved for the setup's solution; 515 when it has none.
    HRESULT GetAvailableVariations(const AString& setupName, CComVariant* result);

protected:
    BrevixCommand* MakeAddCommand(CDataBlock* block) override;
    BrevixCommand* MakeEditCommand(CDataBlock* block, CDataBlock* replacement) override;
    BrevixCommand* MakeRemoveCommand(CDataBlock* block) override;
    BrevixCommand* MakeRenameCommand(CDataBlock* block, const AString& newName) override;
};
