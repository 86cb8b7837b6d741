// Stands for the host schematic editor's component model (IComponentDef, IComponent, ICircuit,
// ICircuitInstance, ICircuitMgr, CloneContext): components with pins on nets and property lists.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/schematic/SchematicLabels.h"

class BrevixCommand;
class IDesignInstance;
class ICircuitInstance;
class BaseClipboard;
class IVariableServer;
class MessageWindow;
class Variable;

// What a component knows of a design it instantiates (a sub-circuit or another product's design).
class ISchematicDesign {
public:
    virtual ~ISchematicDesign() = default;
    virtual AString GetName() const = 0;
    // The product whose factory made the design.
    virtual AString GetProductName() const = 0;
    // The design's parameters, in list order (null: none).
    virtual const PropList* GetParameters() const = 0;
    // For circuit designs of this module: the port names in port-number order; false otherwise.
    virtual bool GetPortNamesByNumber(std::vector<AString>& names) const = 0;
};

// A component definition: its name, pin names and the properties new components start with.
class IComponentDef {
public:
    virtual ~IComponentDef() = default;
    virtual AString GetDefName() const = 0;
    // The library's description of the component ("Capacitor"); empty when it gives none.
    virtual AString GetDescription() const { return AString(); }
    virtual const std::vector<AString>& GetPinNames() const = 0;
    virtual const PropList& GetDefaultProps() const = 0;
    // The design the definition instantiates, or null.
    virtual ISchematicDesign* GetDefinitionDesign() const = 0;
    // The letters a netlist line of such a component starts with ("R"), and the kind of
    // component as the library names it ("IPROBE"); empty when the library gives none.
    virtual AString GetInstancePrefix() const { return AString(); }
    virtual AString GetTypeText() const { return AString(); }
    // The definition's entry of the pin of that name (ignoring case): false when it declares
    // no such pin. `isolated` answers the entry's test: the pin keeps its own node even on a
    // net-joining component.
    virtual bool FindPinEntry(const AString& name, bool& isolated) const = 0;
    // The definition's properties as the design that places its components may equip them
    // (button clients); null for a definition that cannot change.
    virtual PropList* GetDefinitionPropsForEdit() const { return nullptr; }
    // The client of a netlist-template button property the design adds to a component of
    // this definition (the button opens the template's text for editing).
    virtual std::unique_ptr<IButtonPropClient> CreateTemplateButtonClient() const
    {
        return std::make_unique<StoredButtonPropClient>(AString(L"NetlistTemplate"), AString());
    }
    // The number of ports a component of this definition has (its pins unless set).
    virtual int GetPortCount() const { return static_cast<int>(GetPinNames().size()); }
    // The values a component of this definition can report after a simulation (a
    // transistor's "gm", "ids" ...), by name in list order; null when it reports none.
    virtual const PropList* GetDevicePropList() const { return nullptr; }
};

class CComponentDef : public IComponentDef {
public:
    CComponentDef(const AString& name, std::vector<AString> pins) : m_name(name), m_pins(std::move(pins)) {}
    AString GetDefName() const override { return m_name; }
    AString GetDescription() const override { return m_description; }
    void SetDescription(const AString& text) { m_description = text; }
    const std::vector<AString>& GetPinNames() const override { return m_pins; }
    // The pins of new components change (isolated pins are forgotten).
    void SetPinNames(std::vector<AString> pins)
    {
        m_pins = std::move(pins);
        m_isolated.clear();
    }
    const PropList& GetDefaultProps() const override { return m_props; }
    PropList& GetDefaultProps() { return m_props; }
    ISchematicDesign* GetDefinitionDesign() const override { return m_design; }
    void SetDefinitionDesign(ISchematicDesign* design) { m_design = design; }  // not owned
    AString GetInstancePrefix() const override { return m_prefix; }
    AString GetTypeText() const override { return m_type; }
    void SetInstancePrefix(const AString& prefix) { m_prefix = prefix; }
    void SetTypeText(const AString& type) { m_type = type; }
    // Every declared pin has an entry; none is isolated until set so.
    bool FindPinEntry(const AString& name, bool& isolated) const override;
    bool SetPinIsolated(const AString& name, bool on);
    PropList* GetDefinitionPropsForEdit() const override { return &m_props; }
    int GetPortCount() const override { return m_ports >= 0 ? m_ports : IComponentDef::GetPortCount(); }
    void SetPortCount(int ports) { m_ports = ports; }
    const PropList* GetDevicePropList() const override { return m_deviceProps.Size() ? &m_deviceProps : nullptr; }
    PropList& GetDeviceProps() { return m_deviceProps; }

private:
    AString m_name;
    std::vector<AString> m_pins;
    std::vector<bool> m_isolated;  // by pin index, as long as set
    mutable PropList m_props;  // definitions are shared: their owners' designs equip them
    ISchematicDesign* m_design = nullptr;
    int m_ports = -1;  // -1: as many as pins
    PropList m_deviceProps;
    AString m_prefix;
    AString m_type;
    AString m_description;
};

// A placed component: instance name, pins (each on a net) and properties. A new component's
// instance properties start as copies of its definition's defaults; its property list also
// keeps a definition-property list of its own, filled from the same defaults.
class IComponent {
public:
    virtual ~IComponent() = default;
    virtual const AString& GetInstanceName() const = 0;
    virtual int GetPinCount() const = 0;
    virtual AString GetPinName(int index) const = 0;
    // Index of the pin of that name (ignoring case), -1 when none. `mode` is the host's
    // lookup mode ("A": all pins).
    virtual int FindPinByName(const AString& name, const AString& mode = L"A") const = 0;
    // The net the pin is on (empty when unconnected or out of range).
    virtual const AString& GetPinNet(int index) const = 0;
    // The pin's second text (its description as the symbol shows it); empty when none.
    virtual AString GetPinText(int /*index*/) const { return AString(); }
    virtual PropList& GetProps() = 0;
    virtual const PropList& GetProps() const = 0;
    virtual const IComponentDef* GetDefinition() const = 0;
    virtual ISchematicDesign* GetDefinitionDesign() const = 0;
    // A link to a parent circuit: the name of that circuit's design; false when none.
    virtual bool GetParentDesignName(AString& name) const = 0;
    // The component's engine data reports a reference pin (it is not counted as a port pin).
    virtual bool HasReferencePin() const = 0;
    // 0: an ordinary component; 2: a net-joining component (its pins are all one node,
    // it writes no netlist line); other kinds write nothing.
    virtual int GetComponentKind() const { return 0; }
    // Gives the component another definition (its symbol); with a command the change is
    // one undoable step of it. False when the component cannot change its definition.
    virtual bool SetDefinition(const IComponentDef* /*def*/, BrevixCommand* /*command*/) { return false; }
    // The interface of that id the component offers (40500: the engine data of a linked
    // N-port), or null.
    virtual void* GetInterface(int /*id*/) const { return nullptr; }
    // The component's value properties as variables (their current values), for reading
    // values in the component's scope; valid until the next call. Null: none.
    virtual IVariableServer* GetVariableServer() const { return nullptr; }
    // The component's properties were changed by its design: the schematic redraws it.
    virtual void OnPropertiesChanged() {}
    // The two tests by which walks over the circuit's components pass one over: the user
    // left it out of the simulation, and it is no circuit element at all (a drawing or a
    // note placed on the schematic).
    virtual bool IsExcludedFromSimulation() const { return false; }
    virtual bool IsNonElectrical() const { return false; }
    // The values the component can report after a simulation: its definition's list
    // (null: none).
    virtual const PropList* GetDevicePropList() const
    {
        const IComponentDef* def = GetDefinition();
        return def ? def->GetDevicePropList() : nullptr;
    }
};

class CComponent : public IComponent {
public:
    CComponent(const AString& id, const IComponentDef* def = nullptr);

    const AString& GetInstanceName() const override { return m_id; }
    void SetInstanceName(const AString& id) { m_id = id; }
    int GetPinCount() const override { return static_cast<int>(m_pins.size()); }
    AString GetPinName(int index) const override;
    int FindPinByName(const AString& name, const AString& mode = L"A") const override;
    const AString& GetPinNet(int index) const override;
    AString GetPinText(int index) const override;
    PropList& GetProps() override { return m_props; }
    const PropList& GetProps() const override { return m_props; }
    const IComponentDef* GetDefinition() const override { return m_def; }
    ISchematicDesign* GetDefinitionDesign() const override { return m_def ? m_def->GetDefinitionDesign() : nullptr; }
    bool GetParentDesignName(AString& name) const override;
    bool HasReferencePin() const override { return m_referencePin; }

    // Pins are added in order; a new pin is on no net.
    int AddPin(const AString& name, const AString& net = AString());
    bool RenamePin(int index, const AString& name);
    // The component places the design of `symbol` (the symbol's definition design, whose
    // ports its pins are, in port-number order): it takes the symbol as its definition, and a
    // pin stored under a number ("1", "2", ...) that names no pin of the symbol stands for
    // the port of that number and takes the port's name. Other pins stay as they are.
    void BindDesignSymbol(const IComponentDef* symbol);
    bool ConnectPin(int index, const AString& net);
    bool SetPinText(int index, const AString& text);
    std::vector<AString> GetPinNets() const;
    void SetParentDesignName(const AString& name) { m_parent = name; }
    void SetReferencePin(bool on) { m_referencePin = on; }
    int GetComponentKind() const override { return m_kind; }
    void SetComponentKind(int kind) { m_kind = kind; }
    // The definition, its definition properties (GetProps().GetDefinitionProps()) and the
    // pins change; the instance properties stay as they are. The pins become the new
    // definition's, in its order, each on the net of the like-named pin held; a pin held that
    // the definition lacks stays after them while it is on a net. A component read back
    // from its block has these pins too.
    bool SetDefinition(const IComponentDef* def, BrevixCommand* command) override;
    // A fresh copy of the definition's defaults (an empty list without a definition).
    static std::unique_ptr<PropList> DefinitionPropsOf(const IComponentDef* def);
    // Offers an interface under the id (not owned; null withdraws it).
    void SetInterface(int id, void* iface);
    void* GetInterface(int id) const override;
    IVariableServer* GetVariableServer() const override;
    void OnPropertiesChanged() override { ++m_propertyChanges; }
    int GetPropertyChangeCount() const { return m_propertyChanges; }
    bool IsExcludedFromSimulation() const override { return m_excluded; }
    bool IsNonElectrical() const override { return m_nonElectrical; }
    void SetExcludedFromSimulation(bool on) { m_excluded = on; }
    void SetNonElectrical(bool on) { m_nonElectrical = on; }
    // The identifier the host gave the component as a created element (above 0; 0: none),
    // kept with it in the project file.
    long GetElementId() const { return m_elementId; }
    void SetElementId(long id) { m_elementId = id; }

private:
    friend class ComponentDefinitionDeltaState;
    int m_propertyChanges = 0;
    long m_elementId = 0;
    struct Pin {
        AString name;
        AString net;
        AString text;
    };
    // The pins the component has with `def` as its definition (see SetDefinition).
    std::vector<Pin> PinsFor(const IComponentDef* def) const;
    AString m_id;
    const IComponentDef* m_def;
    std::vector<Pin> m_pins;
    PropList m_props;
    AString m_parent;
    bool m_referencePin = false;
    bool m_excluded = false;
    bool m_nonElectrical = false;
    int m_kind = 0;
    std::vector<std::pair<int, void*>> m_interfaces;
    mutable std::shared_ptr<VariableServer> m_variables;
};

// Finds component definitions by name.
class ICircuitMgr {
public:
    virtual ~ICircuitMgr() = default;
    virtual const IComponentDef* FindDefinition(const AString& name) const = 0;
    // The manager's clipboard of schematic elements (null: it keeps none).
    virtual BaseClipboard* GetClipboard() { return nullptr; }
};

class CCircuitMgr : public ICircuitMgr {
public:
    const IComponentDef* FindDefinition(const AString& name) const override;
    CComponentDef* AddDefinition(std::unique_ptr<CComponentDef> def);

private:
    std::vector<std::unique_ptr<CComponentDef>> m_defs;
};

// The host's system library of schematic symbols as this build has it: the interface-port
// symbols ("defaultinterfaceport", "port_term", "port_vsource", "port_isource",
// "port_vsourcen", "port_isourcen", each also with "_ref", whose second pin is the
// reference) and the independent-source symbols ("vdc", "isin", "vpulset" ... with the
// pins "p" and "n"). Built on first use, read-only afterwards.
const CCircuitMgr& GetSystemSymbolLibrary();

// Stands for the host schematic's calls into the design that owns it (the schematic slots of
// the hierarchical design): components and ports placed, removed, brought back or edited,
// and the set-up of a placed or read component's properties.
class ISchematicNotify {
public:
    virtual ~ISchematicNotify() = default;
    virtual void OnComponentAdded(IComponent* /*component*/, BrevixCommand* /*command*/) {}
    virtual void OnComponentRemoved(IComponent* /*component*/, BrevixCommand* /*command*/) {}
    virtual void OnComponentEdited(IComponent* /*component*/, BrevixCommand* /*command*/) {}
    virtual void OnPortAdded(IComponent* /*component*/, BrevixCommand* /*command*/) {}
    virtual void OnPortRemoved(IComponent* /*component*/, BrevixCommand* /*command*/) {}
    virtual void OnPortRestored(IComponent* /*component*/, BrevixCommand* /*command*/) {}
    virtual void OnSchematicChanged(BrevixCommand* /*command*/) {}
    // The schematic's variable lists (design variables, local variables, parameters) were
    // set, by a command or by anything else.
    virtual void OnVariablesChanged() {}
    virtual void SetUpComponentProperties(PropList& /*props*/, IComponent* /*component*/) {}
    // Why a new component cannot go by this name in the design (a word its statements cannot
    // carry, a name another component's statement goes by); empty when it can.
    virtual AString CheckNewComponentName(const AString& /*id*/) const { return AString(); }
};

// Whether components of the definition are interface ports (the system library's
// "defaultinterfaceport" and "port_..." symbols).
bool IsInterfacePortDefinition(const IComponentDef* def);

// What a schematic is told of changes made to its components, so that it can redraw
// them: a component's definition changed (the previous one is given).
class ISchematic {
public:
    virtual ~ISchematic() = default;
    virtual void OnComponentDefinitionChanged(BrevixCommand* command, IComponent* component,
                                              const IComponentDef* previous) = 0;
};

// What the schematic knows of one net besides its pins: the global nets it is part of and
// the other names assigned to it.
struct CNetInfo {
    AString name;
    std::vector<AString> globalNames;
    std::vector<AString> assignedNames;
};

// A pin of another component on the net of a component's pin.
struct PinConnection {
    int pin = -1;                 // the component's pin
    IComponent* other = nullptr;  // the connected component
    int otherPin = -1;            // its pin on that net
};

// One schematic: its components in placing order and the nets their pins name.
class ICircuit {
public:
    virtual ~ICircuit() = default;
    virtual AString GetCircuitName() const = 0;
    // The editor's labels of the schematic (null: the schematic shows none).
    virtual CSchematicLabelEditor* GetLabelEditor() { return nullptr; }
    virtual size_t GetComponentCount() const = 0;
    virtual IComponent* GetComponent(size_t index) const = 0;
    virtual IComponent* FindComponent(const AString& id) const = 0;
    // The distinct net names of all pins, in order of first use.
    virtual std::vector<AString> GetNetNames() const = 0;
    // The circuit's port set: its interface-port components (IsInterfacePortDefinition)
    // in placing order; each port is named by its component's name.
    std::vector<IComponent*> GetPortSet() const;
    // The connections of the component's pins to the pins of other components, pin by pin,
    // the others in placing order. Unconnected pins connect nothing.
    virtual std::vector<PinConnection> GetConnections(const IComponent* component) const;
    // The net's global and assigned names (null: the net has none).
    virtual const CNetInfo* FindNetInfo(const AString& /*net*/) const { return nullptr; }
    // Whether walks over the circuit pass the component over: it is left out of the
    // simulation or is no circuit element (IsExcludedFromSimulation, IsNonElectrical).
    virtual bool IsComponentExcluded(const IComponent* component) const;
    // The net's hierarchical ports: the ports of the port set with a pin on the net (the
    // ways the net leaves the circuit when the circuit is placed in another), by name.
    virtual std::vector<AString> GetNetHierarchicalPorts(const AString& net) const;
    // The names of the global nets of the schematic, each once, in the order of the nets.
    virtual std::vector<AString> GetGlobalNetNames() const { return {}; }
    // The net that is part of the global net of that name (null: none).
    virtual const CNetInfo* FindGlobalNet(const AString& /*global*/) const { return nullptr; }
    // The schematic drawing of the circuit, or null when it has none.
    virtual ISchematic* GetSchematic() { return nullptr; }

    // The variables of the design manager of the circuit's design, the variables local to
    // the circuit's editor and the design's parameters, each in list order (null: none).
    virtual const PropList* GetDesignVariables() const { return nullptr; }
    virtual const PropList* GetLocalVariables() const { return nullptr; }
    virtual const PropList* GetDesignParameters() const { return nullptr; }
    // The variables those lists define, for reading values in the circuit's scope (null: none).
    virtual IVariableServer* GetVariableScope() const { return nullptr; }
    // The electrical rules check: whether the schematic offers one, and running it on an
    // instance (`beforeSimulation`: on the way to a simulation); each finding is posted to
    // `messages` (may be null). Answers the number of findings.
    virtual bool OffersRulesCheck() const { return false; }
    virtual int RunRulesCheck(ICircuitInstance* /*instance*/, bool /*beforeSimulation*/,
                              MessageWindow* /*messages*/) const
    {
        return 0;
    }
};

class CCircuit : public ICircuit, public ISchematic {
public:
    explicit CCircuit(const AString& name = AString()) : m_name(name) {}
    ~CCircuit() override;
    CCircuit(const CCircuit&) = delete;
    CCircuit& operator=(const CCircuit&) = delete;
    CSchematicLabelEditor* GetLabelEditor() override { return &m_labelEditor; }

    // The circuit is its own schematic: it keeps the definition notices it was given.
    ISchematic* GetSchematic() override { return this; }
    struct DefinitionNotice {
        AString component;
        AString previous;  // the previous definition's name (empty: none)
        AString current;
    };
    void OnComponentDefinitionChanged(BrevixCommand* command, IComponent* component,
                                      const IComponentDef* previous) override;
    const std::vector<DefinitionNotice>& GetDefinitionNotices() const { return m_notices; }

    // Where definitions named by a stored circuit are looked up when the reader is given
    // none (not owned; null: nowhere).
    void SetDefinitions(const ICircuitMgr* defs) { m_defs = defs; }
    const ICircuitMgr* GetDefinitions() const { return m_defs; }

    // Places a new component (as AddComponent, equipped by the design as EquipComponent
    // does) or takes one out; with a command either is one undoable step of it, and the
    // command keeps a component that is out of the circuit alive until it is destroyed.
    // Null (false) for an id already placed (absent).
    CComponent* PlaceComponent(const AString& id, const IComponentDef* def, BrevixCommand* command);
    bool RemoveComponent(const AString& id, BrevixCommand* command);

    // The design told of the user's edits below and of every component read (not owned;
    // null: nobody).
    void SetNotify(ISchematicNotify* notify) { m_notify = notify; }
    ISchematicNotify* GetNotify() const { return m_notify; }
    // Has the design equip a component put in by a tool rather than by the user's edits (its
    // properties' kinds and change rules), as it equips each component read and each one placed.
    void EquipComponent(CComponent* component)
    {
        if (m_notify && component) m_notify->SetUpComponentProperties(component->GetProps(), component);
    }
    // Why a component cannot be placed under `id`: no name, a component of that name (letter
    // case aside), or the design's refusal (ISchematicNotify::CheckNewComponentName); empty
    // when it can. Every tool that places a component by a name it was given asks this first.
    AString NewComponentNameRefusal(const AString& id) const;
    // The user's edits, each one undoable step of the command: placing a component (a port
    // component is told as OnPortAdded, others as OnComponentAdded), deleting one (told
    // before it goes), bringing a port component back with the properties it had
    // (OnPortRestored) and changing a component's properties (OnComponentEdited).
    CComponent* InsertComponent(const AString& id, const IComponentDef* def, BrevixCommand* command);
    bool DeleteComponent(const AString& id, BrevixCommand* command);
    CComponent* RestorePortComponent(const AString& id, const IComponentDef* def, const PropList& props,
                                     BrevixCommand* command);
    // Pasting a copy of a component: placed under `id` with a copy of the properties given
    // (its pins on no net), then told as an inserted component is.
    CComponent* PasteComponent(const AString& id, const IComponentDef* def, const PropList& props,
                               BrevixCommand* command);
    bool EditComponentProps(const AString& id, const std::vector<PropChange>& changes, BrevixCommand* command);

    AString GetCircuitName() const override { return m_name; }
    size_t GetComponentCount() const override { return m_components.size(); }
    IComponent* GetComponent(size_t index) const override;
    IComponent* FindComponent(const AString& id) const override;
    std::vector<AString> GetNetNames() const override;

    // Adds a component: with a definition, its pins (on no net) and default properties.
    CComponent* AddComponent(const AString& id, const IComponentDef* def = nullptr);

    const CNetInfo* FindNetInfo(const AString& net) const override;
    std::vector<AString> GetGlobalNetNames() const override;
    const CNetInfo* FindGlobalNet(const AString& global) const override;
    // Sets (replaces) the names of a net.
    void SetNetInfo(const CNetInfo& info);

    const PropList* GetDesignVariables() const override { return &m_designVariables; }
    const PropList* GetLocalVariables() const override { return &m_localVariables; }
    const PropList* GetDesignParameters() const override { return &m_parameters; }
    IVariableServer* GetVariableScope() const override;
    // Replaces the three lists; values are read again, design variables first, then
    // parameters, then local variables, each entry seeing the entries read before it.
    // Parameters are marked as parameters and as sub-circuit assignments.
    void SetVariableLists(PropList designVariables, PropList localVariables, PropList parameters);
    // The stand-in check finds the pins of ordinary components that are on no net.
    bool OffersRulesCheck() const override { return true; }
    int RunRulesCheck(ICircuitInstance* instance, bool beforeSimulation, MessageWindow* messages) const override;
    int GetRulesCheckRuns() const { return m_rulesCheckRuns; }

    // The circuit as a block:
    //   { 'Circuit'  Name='top'
    //     { 'DesignVariables' Prop(...) ... } 'DesignVariables'   (likewise
    //     'LocalVariables' and 'Parameters'; each written only when not empty)
    //     Net('a', Global='gnd', Assigned='in') ...
    //     { 'Component'  ID='R1'  Definition='res'  Kind=2  Pin('1', Net='a') ...
    //       { 'Properties'  Prop(...) ...  } 'Properties'
    //     } 'Component' ...
    //   } 'Circuit'
    void WriteToBlock(io::CBlock& block) const;
    // Replaces the circuit by the block's content; definitions are looked up in `defs`
    // (may be null; an unknown definition is an error). False, with the circuit unchanged
    // and `error` set, for a malformed block.
    bool ReadFromBlock(const io::CBlock& block, const ICircuitMgr* defs, AString& error);

private:
    AString m_name;
    CSchematicLabelEditor m_labelEditor;
    std::vector<std::unique_ptr<CComponent>> m_components;
    void IndexNets();

    std::vector<CNetInfo> m_nets;
    // Positions in m_nets by net name, and of the first net of each global name.
    std::unordered_map<AString, size_t> m_netIndex;
    std::unordered_map<AString, size_t> m_globalIndex;
    const ICircuitMgr* m_defs = nullptr;
    ISchematicNotify* m_notify = nullptr;
    std::vector<DefinitionNotice> m_notices;

    friend class ComponentListDeltaState;

    // The variables the three lists define (their values refer to them: kept until the
    // lists are gone).
    std::unique_ptr<VariableServer> m_scope;
    PropList m_designVariables;
    PropList m_localVariables;
    PropList m_parameters;
    mutable int m_rulesCheckRuns = 0;
};

// A placed instance of a design's circuit, with the variables its values may use.
class ICircuitInstance {
public:
    virtual ~ICircuitInstance() = default;
    virtual ICircuit* GetCircuit() const = 0;
    // The provider of the instance's variables, or null.
    virtual IVariableServer* GetVariableProvider() const = 0;
    // Appends copies of the instance's parameters to the list, their values read in the
    // variable scope in force (see ParameterContext).
    virtual void GetParameters(PropList& /*parameters*/) const {}
};

// Stands for the host's parameter context: while it lives, the parameters of the circuit
// instance are read in the variable scope of the instance's circuit.
class ParameterContext {
public:
    explicit ParameterContext(const ICircuitInstance* instance);
    ~ParameterContext();
    ParameterContext(const ParameterContext&) = delete;
    ParameterContext& operator=(const ParameterContext&) = delete;
    // The instance of the innermost context of this thread, null when none is open.
    static const ICircuitInstance* Current();

private:
    const ICircuitInstance* m_instance;
    const ParameterContext* m_outer;
    std::unique_ptr<VariableNameSpace> m_scope;
};

class CCircuitInstance : public ICircuitInstance {
public:
    CCircuitInstance(ICircuit* circuit, IVariableServer* variables) : m_circuit(circuit), m_variables(variables) {}
    ICircuit* GetCircuit() const override { return m_circuit; }
    IVariableServer* GetVariableProvider() const override { return m_variables; }
    void GetParameters(PropList& parameters) const override;

private:
    ICircuit* m_circuit;
    IVariableServer* m_variables;
};

// A schematic editor as the clone context sees it: the circuit instance it edits and the
// design instance that circuit belongs to (null when it has none).
class ISchematicEditor {
public:
    virtual ~ISchematicEditor() = default;
    virtual ICircuitInstance* GetCircuitInstance() const = 0;
    virtual IDesignInstance* GetDesignInstance() const { return nullptr; }
};

// Where a copy of components is going: two pairs of editors, each pair possibly half empty
// (the primary pair edits the design the components come from, the secondary pair the
// receiving one), the command of the paste, the components copied with their copies, and
// the name map from the names of the copied components to the names of their copies.
class CloneContext {
public:
    CloneContext(ISchematicEditor* primaryA, ISchematicEditor* primaryB, ISchematicEditor* secondaryA,
                 ISchematicEditor* secondaryB)
        : m_editors{primaryA, primaryB, secondaryA, secondaryB} {}
    // The instance of the first non-null editor of the first (second) pair, or null.
    ICircuitInstance* GetPrimaryInstance() const { return InstanceOf(m_editors[0], m_editors[1]); }
    ICircuitInstance* GetSecondaryInstance() const { return InstanceOf(m_editors[2], m_editors[3]); }
    // The design instance of the first non-null editor of the first (second) pair, or null.
    IDesignInstance* GetPrimaryDesignInstance() const { return DesignInstanceOf(m_editors[0], m_editors[1]); }
    IDesignInstance* GetSecondaryDesignInstance() const { return DesignInstanceOf(m_editors[2], m_editors[3]); }

    BrevixCommand* GetCommand() const { return m_command; }
    void SetCommand(BrevixCommand* command) { m_command = command; }
    // A copied component and its copy (not owned); the copy's name joins the name map.
    void AddCopy(IComponent* original, IComponent* copy);
    // The copied components (in the originating design) and their copies, in copy order.
    const std::vector<IComponent*>& GetOriginals() const { return m_originals; }
    const std::vector<IComponent*>& GetCopies() const { return m_copies; }
    // The name of the copy of the component of that name (ignoring case); empty when that
    // component was not copied.
    AString MapName(const AString& name) const;

private:
    static ICircuitInstance* InstanceOf(ISchematicEditor* a, ISchematicEditor* b)
    {
        ISchematicEditor* e = a ? a : b;
        return e ? e->GetCircuitInstance() : nullptr;
    }
    static IDesignInstance* DesignInstanceOf(ISchematicEditor* a, ISchematicEditor* b)
    {
        ISchematicEditor* e = a ? a : b;
        return e ? e->GetDesignInstance() : nullptr;
    }
    ISchematicEditor* m_editors[4];
    BrevixCommand* m_command = nullptr;
    std::vector<IComponent*> m_originals;
    std::vector<IComponent*> m_copies;
    std::unordered_map<AString, AString> m_names;  // lower-cased original name -> copy's name
};
