// The host N-port data library's linked models and its component library: N-port data that
// links a component to a design of another product of the environment, the dialog such a
// model is set up with, and the component definitions the library makes for N-port data.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/Dialog.h"

// Stands for the host's linked model of a design of the environment's quasi-static extractor.
class CZarnDynamicDataObject : public CDynamicNportDataObject {
public:
    IButtonPropClient* Clone() const override { return new CZarnDynamicDataObject(*this); }
    AString GetNameBase() const override { return AString(L"ZarnModel"); }
};

// Stands for the host's linked model of a design of the environment's board solver.
class CPellowDynamicDataObject : public CDynamicNportDataObject {
public:
    IButtonPropClient* Clone() const override { return new CPellowDynamicDataObject(*this); }
    AString GetNameBase() const override { return AString(L"PellowModel"); }
};

// The own dialog of N-port data: its name, data file and port count. OK takes the fields
// into the data; a name that is empty or that the data's owner refuses
// (CNportDataObject::CheckName), or a port count outside 1..100000, keeps the dialog open.
class CNportDataDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 34301;
    enum : int { kName = 1001, kFile = 1002, kPorts = 1003 };
    static constexpr int kMaxPorts = 100000;

    explicit CNportDataDlg(CNportDataObject& data, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

protected:
    const DialogResource* FindTemplate(UINT templateId) const override;

private:
    CNportDataObject& m_data;
    AString m_name;
    AString m_file;
    int m_ports;
};

// The dialog a linked model is set up with: its name, the linked design, the port count and
// whether the ports share one reference pin. OK takes the fields into the model; a name that
// is empty or that the model's owner refuses, or a port count outside 1..1000, keeps the
// dialog open.
class CLinkedNportModelDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 34300;
    enum : int { kName = 1001, kDesign = 1002, kPorts = 1003, kCommonReference = 1004 };
    static constexpr int kMaxPorts = 1000;

    explicit CLinkedNportModelDlg(CDynamicNportDataObject& model, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

protected:
    // The library's own template.
    const DialogResource* FindTemplate(UINT templateId) const override;

private:
    CDynamicNportDataObject& m_model;
    AString m_name, m_design;
    int m_ports = 1;
    bool m_common = false;
};

// What a definition of named pins is made for. A name is one definition's, whatever its
// letter case: made for one of these, it is refused for the others (and for N-port data).
enum class PinDefinitionKind {
    kLine,            // a line or part the host's edits place, with defaults
    kPlacedNport,     // a component linked to N-port data of its own
    kNportComponent,  // a component whose "Data" button holds N-port data
    kUnclaimed,       // read from a project that did not say: the first use claims it
};

// Stands for the host's N-port component library (the design manager's definition and
// circuit managers as N-port data reaches them): the component definitions made for N-port
// data, found by name. One library serves the process; its definitions live as long.
class CNportComponentLibrary : public ICircuitMgr {
public:
    // The definition of the name in any letter case: one name is one definition.
    const IComponentDef* FindDefinition(const AString& name) const override;
    // Whether the name, in any letter case, is a definition's of this library or of the
    // system library (which a project read again would find first).
    bool IsNameTaken(const AString& name) const;
    // The linked model of the kind (34232 the 3-D field solver's, 34235 the extractor's,
    // 55543 the board solver's: the commands that insert them), or null for another kind.
    static std::unique_ptr<CDynamicNportDataObject> CreateLinkedModel(int kind);
    // A component definition for the data (null when it has no ports): named after the
    // data, pins "1" .. "N" then the reference pins ("ref" shared by all ports, or "ref1"
    // .. "refN"), reporting N ports, with a "Data" button holding a copy of the data.
    const CComponentDef* CreateComponentDefinition(const CNportDataObject& data);

    // A definition of named pins of the kind that the host makes while it runs (for
    // components linked to N-port data of their own or holding N-port data, and for the
    // lines and parts its edits place), whose new components start with `defaults`: the
    // library's definition of that name (in any letter case) when it is one of these of the
    // kind with the same pins, else a new one. Null, with `error` set to the reason, when
    // the name is taken by a definition of other pins, of another kind, of N-port data or of
    // the system library (a project read again would find that one).
    const CComponentDef* DefinePinDefinition(const AString& name, const std::vector<AString>& pins,
                                             PinDefinitionKind kind, AString& error);
    const CComponentDef* DefinePinDefinition(const AString& name, const std::vector<AString>& pins,
                                             PinDefinitionKind kind, const PropList& defaults, AString& error);
    // Links the component to N-port data of its own (engine-data interface 40500): the
    // library keeps the data as long as it lives, and a save writes it with the component.
    void LinkComponentData(CComponent& component, std::unique_ptr<CKreltNportDataObject> data);

    // The project's copy of the definitions: block "NportDefinitions" with one block
    // "Definition" (its "Name", "Model" and the model's own items; a definition of named
    // pins has "Name", "Pins(...)" and its "Kind") per definition of this library a component of
    // the circuit uses, then one block "ComponentData" (its "Component", "Model", the
    // model's own items and one block "EngineData" per variation key) per component linked
    // to data of its own. A definition of named pins with defaults keeps them, as they were
    // made, in a block "Properties". Nothing is appended when there is nothing to write.
    void WriteUsedDefinitions(const ICircuit& circuit, io::CBlock& block) const;
    // Restores the definitions of such a block before the circuit is read: a definition of
    // that name already here is kept when it has the same pins, else the block is refused.
    // False, with `error` set and nothing added, on a malformed or conflicting block.
    bool RestoreDefinitions(const io::CBlock& block, AString& error);
    // Links the components of the circuit read to the data the block's "ComponentData"
    // blocks hold. False, with `error` set and no component linked, when one names no
    // component of the circuit or does not read.
    bool RestoreComponentData(const io::CBlock& block, ICircuit& circuit, AString& error);
    // Gives each component of a definition of this library whose "Data" was read without
    // its data (a stored client only) a copy of the definition's data, keeping its text.
    void RebindComponentData(const ICircuit& circuit) const;
    static const wchar_t* const kBlockName;  // "NportDefinitions"

private:
    CComponentDef* MakeDefinition(const AString& name, const CNportDataObject& data);
    bool Owns(const IComponentDef* def) const;
    // The library's linked data that an engine-data interface is of, or null.
    const CKreltNportDataObject* OwnedLink(const void* engineData) const;

    std::vector<std::unique_ptr<CComponentDef>> m_defs;
    // Of m_defs: the definitions of named pins, each with its defaults as made (what the
    // design equips them with later is not the definition's).
    struct PinDefinition {
        const CComponentDef* def;
        PropList defaults;
        PinDefinitionKind kind;
    };
    const PinDefinition* FindPinDefinition(const IComponentDef* def) const;
    PinDefinition* FindPinDefinition(const IComponentDef* def);
    std::vector<PinDefinition> m_pinDefs;
    std::vector<std::unique_ptr<CKreltNportDataObject>> m_links;
};

// The component definitions a schematic is read with: the circuit's own library first,
// then the host's N-port component library (the definitions a project restored).
class CProjectDefinitionLookup : public ICircuitMgr {
public:
    explicit CProjectDefinitionLookup(const ICircuitMgr* first) : m_first(first) {}
    const IComponentDef* FindDefinition(const AString& name) const override;

private:
    const ICircuitMgr* m_first;
};

CNportComponentLibrary& GetNportComponentLibrary();
