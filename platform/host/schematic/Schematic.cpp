/*
 * Keeps a schematic circuit as an owned, ordered list of components whose pins carry net names;
 * two components are connected when their pins name the same net. Definitions supply a component's
 * pins and default properties, and the placing, pasting and deleting calls go through
 * PlaceComponent and RemoveComponent, then tell the optional listener what happened. Given a
 * command, changes to definitions and to the component list leave undo records that swap the saved
 * state back in. The variable lists form one scope, which must exist before component values are
 * parsed against it, and reading a stored circuit follows that order. A per-thread stack of
 * parameter contexts tells which circuit instance is being evaluated.
 */
#include "platform/host/schematic/Schematic.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/host/core/Command.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/values/Variable.h"

namespace {

// The names of the circuit's variable lists in its block, in the order they are read.
const wchar_t* const kVariableListNames[] = {L"DesignVariables", L"LocalVariables", L"Parameters"};

// The innermost open ParameterContext of this thread; each context remembers the one it replaced,
// so the contexts form a stack without a container.
thread_local const ParameterContext* t_parameterContext = nullptr;

}  // namespace


// Finds a pin by name, ignoring case. `isolated` is written on either outcome, so a caller may
// pass an uninitialised flag.
bool CComponentDef::FindPinEntry(const AString& name, bool& isolated) const
{
    for (size_t i = 0; i < m_pins.size(); ++i)
        if (m_pins[i].EqualsNoCase(name)) {
            // The flag list may be shorter than the pin list, since SetPinIsolated grows it only
            // as far as it needs; a pin beyond its end counts as not isolated.
            isolated = i < m_isolated.size() && m_isolated[i];
            return true;
        }
    isolated = false;
    return false;
}

bool CComponentDef::SetPinIsolated(const AString& name, bool on)
{
    for (size_t i = 0; i < m_pins.size(); ++i)
        if (m_pins[i].EqualsNoCase(name)) {
            // Grows the flags just up to this pin. With no flags yet, isolating the pin at index 2
            // gives {false, false, true}, and later pins still read as not isolated.
            if (m_isolated.size() <= i) m_isolated.resize(i + 1, false);
            m_isolated[i] = on;
            return true;
        }
    return false;
}

// Starts with the definition's pins, on no net, and a copy of its default properties. Without a
// definition the component has no pins and no instance properties, and pins come through AddPin.
CComponent::CComponent(const AString& id, const IComponentDef* def) : m_id(id), m_def(def)
{
    if (def) {
        for (const AString& pin : def->GetPinNames()) AddPin(pin);
        m_props = def->GetDefaultProps();
    }
    // Set after the defaults are assigned, so nothing the assignment does to the list can replace
    // the definition properties given here.
    m_props.SetDefinitionProps(DefinitionPropsOf(def));
}

// Makes a separate copy of the definition's defaults, so trimming a component's definition
// properties leaves the definition and its other components alone. A null definition gives an
// empty list, not null.
std::unique_ptr<PropList> CComponent::DefinitionPropsOf(const IComponentDef* def)
{
    auto props = std::make_unique<PropList>();
    if (def) def->GetDefaultProps().GetAllProps(*props);
    return props;
}

AString CComponent::GetPinName(int index) const
{
    return index >= 0 && index < GetPinCount() ? m_pins[static_cast<size_t>(index)].name : AString();
}

// Ignores case and answers the first match, or -1. The second argument plays no part in the
// search.
int CComponent::FindPinByName(const AString& name, const AString&) const
{
    for (size_t i = 0; i < m_pins.size(); ++i)
        if (m_pins[i].name.EqualsNoCase(name)) return static_cast<int>(i);
    return -1;
}

const AString& CComponent::GetPinNet(int index) const
{
    // The method returns a reference, so a bad index needs an empty string that outlives the call.
    static const AString kNoNet;
    return index >= 0 && index < GetPinCount() ? m_pins[static_cast<size_t>(index)].net : kNoNet;
}

AString CComponent::GetPinText(int index) const
{
    return index >= 0 && index < GetPinCount() ? m_pins[static_cast<size_t>(index)].text : AString();
}

bool CComponent::SetPinText(int index, const AString& text)
{
    if (index < 0 || index >= GetPinCount()) return false;
    m_pins[static_cast<size_t>(index)].text = text;
    return true;
}

bool CComponent::GetParentDesignName(AString& name) const
{
    if (m_parent.IsEmpty()) return false;
    name = m_parent;
    return true;
}

int CComponent::AddPin(const AString& name, const AString& net)
{
    m_pins.push_back({name, net, AString()});
    return GetPinCount() - 1;
}

bool CComponent::RenamePin(int index, const AString& name)
{
    if (index < 0 || index >= GetPinCount()) return false;
    m_pins[static_cast<size_t>(index)].name = name;
    return true;
}

// Links the component to a design's symbol while keeping its pins and their nets; unlike
// SetDefinition it adds or drops no pin and leaves no undo record. Pins named by number take the
// name of the port at that position, counted from 1: with ports {in, out}, pin '2' becomes 'out',
// while '0' and '7' stay as they are.
void CComponent::BindDesignSymbol(const IComponentDef* symbol)
{
    if (!symbol) return;
    m_def = symbol;
    m_props.SetDefinitionProps(DefinitionPropsOf(symbol));
    const std::vector<AString>& ports = symbol->GetPinNames();
    for (Pin& pin : m_pins) {
        bool isolated = false;
        // A pin the symbol already knows keeps its name, even when that name is a number. This
        // test must come before the number is read as a position.
        if (pin.name.IsEmpty() || symbol->FindPinEntry(pin.name, isolated)) continue;
        // Nine digits at most keep the value at or below 999999999, which fits an unsigned long on
        // every platform, so the conversion below cannot throw. The check that each character is a
        // digit also keeps out signs and blanks.
        if (pin.name.size() > 9 || !std::all_of(pin.name.begin(), pin.name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            continue;
        const size_t number = static_cast<size_t>(std::stoul(pin.name.UTF8()));
        if (number < 1 || number > ports.size()) continue;
        // A pin of that port's name already there keeps it.
        if (FindPinByName(ports[number - 1]) >= 0) continue;
        pin.name = ports[number - 1];
    }
}

bool CComponent::ConnectPin(int index, const AString& net)
{
    if (index < 0 || index >= GetPinCount()) return false;
    m_pins[static_cast<size_t>(index)].net = net;
    return true;
}

std::vector<AString> CComponent::GetPinNets() const
{
    std::vector<AString> nets;
    nets.reserve(m_pins.size());
    for (const Pin& p : m_pins) nets.push_back(p.net);
    return nets;
}

// Holds at most one pointer per id: the old entry goes first, and a null `iface` thus only
// removes. The pointers are stored as they come and are not deleted here.
void CComponent::SetInterface(int id, void* iface)
{
    for (auto it = m_interfaces.begin(); it != m_interfaces.end(); ++it)
        if (it->first == id) {
            m_interfaces.erase(it);
            // The erase has invalidated the iterator, so the loop must end here; one entry per id
            // makes that enough.
            break;
        }
    if (iface) m_interfaces.emplace_back(id, iface);
}

void* CComponent::GetInterface(int id) const
{
    for (const auto& [key, iface] : m_interfaces)
        if (key == id) return iface;
    return nullptr;
}

// Builds a new server from the current property values at each call; texts, buttons and values
// that do not parse are left out. The component keeps only the latest server, so take the pointer
// again after another call instead of holding on to the earlier one.
IVariableServer* CComponent::GetVariableServer() const
{
    auto server = std::make_shared<VariableServer>();
    for (const auto& prop : m_props) {
        const ValueBase* value = prop->GetValueObject();
        if (value) server->AddVariable(prop->GetName(), value->GetValue(), value->GetUnits());
    }
    m_variables = std::move(server);
    return m_variables.get();
}

// Compares each pin that has a net with every pin of the other components. A component with two
// pins on the net yields two entries, and the asking component's own pins are not reported as
// connections to itself.
std::vector<PinConnection> ICircuit::GetConnections(const IComponent* component) const
{
    std::vector<PinConnection> out;
    if (!component) return out;
    for (int pin = 0; pin < component->GetPinCount(); ++pin) {
        const AString& net = component->GetPinNet(pin);
        // Unconnected pins have an empty net name; without this test they would all appear joined
        // to each other.
        if (net.IsEmpty()) continue;
        for (size_t c = 0; c < GetComponentCount(); ++c) {
            IComponent* other = GetComponent(c);
            if (!other || other == component) continue;
            for (int k = 0; k < other->GetPinCount(); ++k)
                if (other->GetPinNet(k) == net) out.push_back({pin, other, k});
        }
    }
    return out;
}

// The undo record of a definition change of one component: the definitions, the
// component's definition properties and its pins before and after it.
class ComponentDefinitionDeltaState : public BrevixDeltaState {
public:
    // Takes the state after the change from the component itself, so the record must be made once
    // the definition, pins and definition properties are already in place. The state before it has
    // to be saved by the caller and passed in.
    ComponentDefinitionDeltaState(CComponent& component, const IComponentDef* before,
                                  std::unique_ptr<PropList> propsBefore, std::vector<CComponent::Pin> pinsBefore)
        : m_component(component), m_before(before), m_after(component.m_def), m_propsBefore(std::move(propsBefore)),
          m_propsAfter(component.GetProps().GetDefinitionProps() ? std::make_unique<PropList>(
                                                                      *component.GetProps().GetDefinitionProps())
                                                                : nullptr),
          m_pinsBefore(std::move(pinsBefore)), m_pinsAfter(component.m_pins)
    {
    }
    bool UndoIt() override
    {
        if (!IsStateChangeDone()) return false;
        BrevixDeltaState::UndoIt();
        Restore(m_before, m_propsBefore, m_pinsBefore);
        return true;
    }
    bool RedoIt() override
    {
        if (IsStateChangeDone()) return false;
        BrevixDeltaState::RedoIt();
        Restore(m_after, m_propsAfter, m_pinsAfter);
        return true;
    }

private:
    // Puts one saved state back. The record keeps its own properties and pins and hands out
    // copies, so undo and redo can alternate any number of times. Definitions are held by plain
    // pointer and must outlive the record.
    void Restore(const IComponentDef* def, const std::unique_ptr<PropList>& props,
                 const std::vector<CComponent::Pin>& pins)
    {
        m_component.m_def = def;
        m_component.GetProps().SetDefinitionProps(props ? std::make_unique<PropList>(*props) : nullptr);
        m_component.m_pins = pins;
    }

    CComponent& m_component;
    const IComponentDef* m_before;
    const IComponentDef* m_after;
    std::unique_ptr<PropList> m_propsBefore;
    std::unique_ptr<PropList> m_propsAfter;
    std::vector<CComponent::Pin> m_pinsBefore;
    std::vector<CComponent::Pin> m_pinsAfter;
};

// Works out the pins the component has under `def`: first the definition's, in its order and
// spelling, with net and text carried over from a pin of the same name, then the leftover pins
// that still have a net. With pins p on A, x on B and y on none, a definition with {P, N} gives P
// on A, N on none and x on B; y goes. A null definition keeps the pins as they are.
std::vector<CComponent::Pin> CComponent::PinsFor(const IComponentDef* def) const
{
    if (!def) return m_pins;
    std::vector<Pin> pins;
    std::vector<bool> taken(m_pins.size(), false);
    for (const AString& name : def->GetPinNames()) {
        Pin pin{name, AString(), AString()};
        const int held = FindPinByName(name);
        // Each old pin is handed over once. If the definition repeats a name, the second pin
        // starts empty, so one connection is not doubled.
        if (held >= 0 && !taken[static_cast<size_t>(held)]) {
            taken[static_cast<size_t>(held)] = true;
            pin.net = m_pins[static_cast<size_t>(held)].net;
            pin.text = m_pins[static_cast<size_t>(held)].text;
        }
        pins.push_back(std::move(pin));
    }
    // A connection is not dropped with the symbol: the pin stays until its net is taken off.
    for (size_t i = 0; i < m_pins.size(); ++i)
        if (!taken[i] && !m_pins[i].net.IsEmpty()) pins.push_back(m_pins[i]);
    return pins;
}

// Changes the definition, the pins and the definition properties together; the instance properties
// stay as they are. It accepts a null definition and answers true in every case.
bool CComponent::SetDefinition(const IComponentDef* def, BrevixCommand* command)
{
    // The old state is copied before anything is assigned, because the undo record can read only
    // the new state from the component.
    const IComponentDef* before = m_def;
    const PropList* old = m_props.GetDefinitionProps();
    std::unique_ptr<PropList> propsBefore = old ? std::make_unique<PropList>(*old) : nullptr;
    std::vector<Pin> pinsBefore = m_pins;
    m_def = def;
    m_pins = PinsFor(def);
    // The definition properties become the new definition's defaults.
    m_props.SetDefinitionProps(DefinitionPropsOf(def));
    if (command)
        command->AddDeltaState(
            new ComponentDefinitionDeltaState(*this, before, std::move(propsBefore), std::move(pinsBefore)));
    return true;
}

// The undo record of placing or removing one component: the component that is out of
// the circuit belongs to the record.
class ComponentListDeltaState : public BrevixDeltaState {
public:
    // placed: the component is in the circuit now (at `index`); else it is `out`.
    ComponentListDeltaState(CCircuit& circuit, CComponent* in, std::unique_ptr<CComponent> out, size_t index)
        : m_circuit(circuit), m_in(in), m_out(std::move(out)), m_index(index) {}
    // Undo and redo both call Swap, which flips between the two states. The done flag guards them,
    // so calling the same one twice answers false and does not flip the circuit back.
    bool UndoIt() override
    {
        if (!IsStateChangeDone()) return false;
        BrevixDeltaState::UndoIt();
        Swap();
        return true;
    }
    bool RedoIt() override
    {
        if (IsStateChangeDone()) return false;
        BrevixDeltaState::RedoIt();
        Swap();
        return true;
    }

private:
    // Takes the placed component out, or puts the one that is out back in its place.
    void Swap()
    {
        // Whether `m_out` holds a component tells which way to go. The same object moves between
        // circuit and record, so plain pointers to it stay good across undo and redo.
        auto& list = m_circuit.m_components;
        if (m_out) {
            // Limited to the list's end in case the list is now shorter than the saved position:
            // position 4 in a list of 2 inserts at 2, the end.
            const size_t at = std::min(m_index, list.size());
            m_in = m_out.get();
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(m_out));
            return;
        }
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() != m_in) continue;
            // The position is noted anew at each removal, so the component returns to where it
            // last stood and not to where it was first placed.
            m_index = static_cast<size_t>(it - list.begin());
            m_out = std::move(*it);
            list.erase(it);
            return;
        }
    }

    CCircuit& m_circuit;
    CComponent* m_in;
    std::unique_ptr<CComponent> m_out;
    size_t m_index;
};

CCircuit::~CCircuit() = default;

// Records the change by names and not by pointers, so a notice can still be read after the
// component or a definition is gone. A missing definition is recorded as an empty name.
void CCircuit::OnComponentDefinitionChanged(BrevixCommand*, IComponent* component, const IComponentDef* previous)
{
    if (!component) return;
    const IComponentDef* current = component->GetDefinition();
    m_notices.push_back({component->GetInstanceName(), previous ? previous->GetDefName() : AString(),
                         current ? current->GetDefName() : AString()});
}

// Appends a component, with an undo record when there is a command, and tells no listener;
// InsertComponent, PasteComponent and RestorePortComponent do that in their own ways. Null means
// the id is empty or already used, ignoring case: with 'R1' present, 'r1' is refused.
CComponent* CCircuit::PlaceComponent(const AString& id, const IComponentDef* def, BrevixCommand* command)
{
    if (id.IsEmpty() || FindComponent(id)) return nullptr;
    CComponent* placed = AddComponent(id, def);
    if (command) command->AddDeltaState(new ComponentListDeltaState(*this, placed, nullptr, m_components.size() - 1));
    // Whoever places it, the component keeps the design's rules for its properties from the
    // start, as one read or inserted does.
    EquipComponent(placed);
    return placed;
}

// Gives the reason a new name would be refused, or an empty text when it is acceptable. The first
// two tests are those PlaceComponent makes, which itself answers only null; the listener may then
// object on grounds of its own.
AString CCircuit::NewComponentNameRefusal(const AString& id) const
{
    if (id.IsEmpty()) return AString(L"a component needs a name; it is given none");
    if (const IComponent* other = FindComponent(id))
        return AString(L"the schematic has a component named '") + ShownText(other->GetInstanceName()) + L"'";
    return m_notify ? m_notify->CheckNewComponentName(id) : AString();
}

// Takes the component out without telling the listener. With a command the record becomes its
// owner and can put it back at `index`; without one it is destroyed on return, and pointers to it
// go bad.
bool CCircuit::RemoveComponent(const AString& id, BrevixCommand* command)
{
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        if (!(*it)->GetInstanceName().EqualsNoCase(id)) continue;
        const size_t index = static_cast<size_t>(it - m_components.begin());
        std::unique_ptr<CComponent> out = std::move(*it);
        m_components.erase(it);
        if (command) command->AddDeltaState(new ComponentListDeltaState(*this, nullptr, std::move(out), index));
        return true;
    }
    return false;
}

// Recognises a port by its definition's name alone, ignoring case. 'port_term' and
// 'PORT_VSOURCE_REF' are ports; 'portal' is not, since its first five letters are 'porta'.
bool IsInterfacePortDefinition(const IComponentDef* def)
{
    if (!def) return false;
    const AString name = def->GetDefName();
    return name.EqualsNoCase(L"defaultinterfaceport") || name.Left(5).EqualsNoCase(L"port_");
}

std::vector<IComponent*> ICircuit::GetPortSet() const
{
    std::vector<IComponent*> ports;
    for (size_t i = 0; i < GetComponentCount(); ++i) {
        IComponent* component = GetComponent(i);
        if (component && IsInterfacePortDefinition(component->GetDefinition())) ports.push_back(component);
    }
    return ports;
}

bool ICircuit::IsComponentExcluded(const IComponent* component) const
{
    return component && (component->IsExcludedFromSimulation() || component->IsNonElectrical());
}

// Names each port on the net once: the inner loop stops at the first matching pin, so a port with
// both pins on the net is not listed twice. An empty net gives no ports, which keeps unconnected
// port pins from matching.
std::vector<AString> ICircuit::GetNetHierarchicalPorts(const AString& net) const
{
    std::vector<AString> ports;
    if (net.IsEmpty()) return ports;
    for (const IComponent* port : GetPortSet())
        for (int i = 0; i < port->GetPinCount(); ++i)
            if (port->GetPinNet(i) == net) {
                ports.push_back(port->GetInstanceName());
                break;
            }
    return ports;
}

// Placing plus the notice. The listener hears either of a port or of a component, not both, and
// hears nothing when the placing was refused.
CComponent* CCircuit::InsertComponent(const AString& id, const IComponentDef* def, BrevixCommand* command)
{
    CComponent* placed = PlaceComponent(id, def, command);
    if (placed && m_notify) {
        if (IsInterfacePortDefinition(def))
            m_notify->OnPortAdded(placed, command);
        else
            m_notify->OnComponentAdded(placed, command);
    }
    return placed;
}

// The listener is told before the removal, while the component is still in the circuit; without a
// command RemoveComponent destroys it, and a later notice would carry a dead pointer.
bool CCircuit::DeleteComponent(const AString& id, BrevixCommand* command)
{
    auto* component = static_cast<CComponent*>(FindComponent(id));
    if (!component) return false;
    if (m_notify) {
        if (IsInterfacePortDefinition(component->GetDefinition()))
            m_notify->OnPortRemoved(component, command);
        else
            m_notify->OnComponentRemoved(component, command);
    }
    return RemoveComponent(id, command);
}

// Puts `props` over the definition's defaults: same names are replaced, and defaults that `props`
// lacks stay. The listener gets its own notice for a restored port, after the properties are in
// place.
CComponent* CCircuit::RestorePortComponent(const AString& id, const IComponentDef* def, const PropList& props,
                                           BrevixCommand* command)
{
    CComponent* placed = PlaceComponent(id, def, command);
    if (!placed) return nullptr;
    props.GetAllProps(placed->GetProps());
    if (m_notify) m_notify->OnPortRestored(placed, command);
    return placed;
}

CComponent* CCircuit::PasteComponent(const AString& id, const IComponentDef* def, const PropList& props,
                                     BrevixCommand* command)
{
    CComponent* placed = PlaceComponent(id, def, command);
    if (!placed) return nullptr;
    // Clears the defaults first, unlike RestorePortComponent, so a default that the copied
    // component did not have does not come back with the paste.
    placed->GetProps().Clear();
    props.GetAllProps(placed->GetProps());
    {
        // The copies come from another design (or from a list made elsewhere): their values
        // name this design's variables, read again here as the design reads its own.
        VariableNameSpace names(m_scope.get(), 1, 1);
        for (const auto& p : placed->GetProps())
            if (dynamic_cast<ValueProp*>(p.get())) p->SetText(p->GetText());
    }
    if (m_notify) {
        if (IsInterfacePortDefinition(def))
            m_notify->OnPortAdded(placed, command);
        else
            m_notify->OnComponentAdded(placed, command);
    }
    return placed;
}

// Keeps originals and copies in step, the same index in both for one pair, and maps the original's
// lower-case name to the copy's name. A pair with a null on either side is ignored as a whole,
// which keeps the indexes matched.
void CloneContext::AddCopy(IComponent* original, IComponent* copy)
{
    if (!original || !copy) return;
    m_originals.push_back(original);
    m_copies.push_back(copy);
    m_names[original->GetInstanceName().Lower()] = copy->GetInstanceName();
}

// Answers an empty text for a name that was not copied, so the caller can tell that case and
// decide what to do with the old name.
AString CloneContext::MapName(const AString& name) const
{
    const auto it = m_names.find(name.Lower());
    return it == m_names.end() ? AString() : it->second;
}

// The properties change first and the listener hears of it afterwards with the same command, so it
// sees the new values.
bool CCircuit::EditComponentProps(const AString& id, const std::vector<PropChange>& changes, BrevixCommand* command)
{
    IComponent* component = FindComponent(id);
    if (!component) return false;
    component->GetProps().ChangeAllProps(changes, command);
    if (m_notify) m_notify->OnComponentEdited(component, command);
    return true;
}

const CCircuitMgr& GetSystemSymbolLibrary()
{
    // Built once, on first use, and kept until the program ends, so definition pointers taken from
    // it stay good for that long. The language makes this initialisation safe when several threads
    // get here together.
    static const CCircuitMgr library = [] {
        CCircuitMgr lib;
        for (const wchar_t* name : {L"defaultinterfaceport", L"port_term", L"port_vsource", L"port_isource",
                                    L"port_vsourcen", L"port_isourcen"}) {
            // Each port symbol except the default one also gets a second form with a reference
            // pin: 'port_term' has n1, and 'port_term_ref' has n1 and ref. Both names pass
            // IsInterfacePortDefinition.
            lib.AddDefinition(std::make_unique<CComponentDef>(AString(name), std::vector<AString>{AString(L"n1")}));
            if (AString(name) != AString(L"defaultinterfaceport"))
                lib.AddDefinition(std::make_unique<CComponentDef>(AString(name) + L"_ref",
                                                                  std::vector<AString>{AString(L"n1"), AString(L"ref")}));
        }
        // Lumped parts, a terminated line and an ideal transformer (four pins), and the ground.
        for (const wchar_t* name : {L"RES_", L"CAP_", L"IND_"})
            lib.AddDefinition(std::make_unique<CComponentDef>(AString(name), std::vector<AString>{AString(L"n1"), AString(L"n2")}));
        for (const wchar_t* name : {L"TRL_T", L"VCVS_Transformer"})
            lib.AddDefinition(std::make_unique<CComponentDef>(
                AString(name), std::vector<AString>{AString(L"n1"), AString(L"n2"), AString(L"n3"), AString(L"n4")}));
        lib.AddDefinition(std::make_unique<CComponentDef>(AString(L"ground_earth"), std::vector<AString>{AString(L"n1")}));
        // A source symbol's default netlist template writes it by its own keyword: the name,
        // both pins and the value of every parameter the component flags.
        for (const wchar_t* kind : {L"dc", L"sin", L"exp", L"sffm", L"pulset", L"pulsed", L"tri", L"saw", L"pwl", L"prbs"})
            for (const wchar_t* letter : {L"v", L"i"}) {
                // The two loops join letter and kind, ten kinds with two letters each, giving
                // twenty symbols such as 'vdc' and 'ipwl'. The same name then opens the symbol's
                // netlist template.
                const AString name = AString(letter) + kind;
                CComponentDef* def = lib.AddDefinition(
                    std::make_unique<CComponentDef>(name, std::vector<AString>{AString(L"p"), AString(L"n")}));
                def->GetDefaultProps().AddText(AString(L"TarvicNetlist"),
                                               name + AString(L":@ID %0 %1 &(#)^(Name,primitive,EditSource)"), 1u << 5);
            }
        return lib;
    }();
    return library;
}

// Ignores case and answers the first match, so of two definitions with one name the one added
// earlier is found.
const IComponentDef* CCircuitMgr::FindDefinition(const AString& name) const
{
    for (const auto& d : m_defs)
        if (d->GetDefName().EqualsNoCase(name)) return d.get();
    return nullptr;
}

// Takes ownership and answers the stored definition for further set-up. Each definition is a
// separate heap object, so the pointer stays good as the list grows.
CComponentDef* CCircuitMgr::AddDefinition(std::unique_ptr<CComponentDef> def)
{
    if (!def) return nullptr;
    m_defs.push_back(std::move(def));
    return m_defs.back().get();
}

IComponent* CCircuit::GetComponent(size_t index) const
{
    return index < m_components.size() ? m_components[index].get() : nullptr;
}

IComponent* CCircuit::FindComponent(const AString& id) const
{
    for (const auto& c : m_components)
        if (c->GetInstanceName().EqualsNoCase(id)) return c.get();
    return nullptr;
}

// Collects names from the component pins, in order of first appearance, and not from the stored
// net records; a net with a record but no pin on it is not listed.
std::vector<AString> CCircuit::GetNetNames() const
{
    std::vector<AString> nets;
    std::unordered_set<AString> seen;
    for (const auto& c : m_components)
        for (int i = 0; i < c->GetPinCount(); ++i) {
            const AString& n = c->GetPinNet(i);
            if (!n.IsEmpty() && seen.insert(n).second) nets.push_back(n);
        }
    return nets;
}

CComponent* CCircuit::AddComponent(const AString& id, const IComponentDef* def)
{
    m_components.push_back(std::make_unique<CComponent>(id, def));
    return m_components.back().get();
}

// The pointer goes into the net vector, so it may dangle once SetNetInfo appends a net or a
// circuit is read.
const CNetInfo* CCircuit::FindNetInfo(const AString& net) const
{
    auto it = m_netIndex.find(net);
    return it == m_netIndex.end() ? nullptr : &m_nets[it->second];
}

std::vector<AString> CCircuit::GetGlobalNetNames() const
{
    std::vector<AString> names;
    // The views point at strings inside `m_nets`, which does not change here. Views of the strings
    // in `names` could go bad when that vector grows and moves them.
    std::unordered_set<std::wstring_view> seen;  // views of the nets' own names
    for (const CNetInfo& n : m_nets)
        for (const AString& g : n.globalNames)
            if (seen.insert(g).second) names.push_back(g);
    return names;
}

const CNetInfo* CCircuit::FindGlobalNet(const AString& global) const
{
    auto it = m_globalIndex.find(global);
    return it == m_globalIndex.end() ? nullptr : &m_nets[it->second];
}

// Adds the net's record or replaces the one of the same name in its place, so positions held in
// the index stay right. A new net only needs its own entries added.
void CCircuit::SetNetInfo(const CNetInfo& info)
{
    auto it = m_netIndex.find(info.name);
    if (it != m_netIndex.end()) {
        m_nets[it->second] = info;
        // A full rebuild is needed because global names the old record had must leave the index,
        // and one of them may now belong to another net.
        IndexNets();  // the global names may have changed
        return;
    }
    m_nets.push_back(info);
    m_netIndex.emplace(info.name, m_nets.size() - 1);
    for (const AString& g : info.globalNames) m_globalIndex.emplace(g, m_nets.size() - 1);
}

// Rebuilds both indexes from the net list; they hold positions, so this must run whenever the list
// is replaced. Emplace keeps an existing entry: if nets 0 and 3 share a global name, it leads to
// net 0, as it does when SetNetInfo appends.
void CCircuit::IndexNets()
{
    m_netIndex.clear();
    m_globalIndex.clear();
    for (size_t i = 0; i < m_nets.size(); ++i) {
        m_netIndex.emplace(m_nets[i].name, i);
        for (const AString& g : m_nets[i].globalNames) m_globalIndex.emplace(g, i);
    }
}

IVariableServer* CCircuit::GetVariableScope() const { return m_scope.get(); }

// Replaces the variable lists and builds a new scope from them in the order design variables,
// parameters, local variables, which differs from the order of the arguments. Each entry is parsed
// with the ones before it already in scope: given a design variable w, a local value 2*w finds it.
void CCircuit::SetVariableLists(PropList designVariables, PropList localVariables, PropList parameters)
{
    auto scope = std::make_unique<VariableServer>();
    // The new scope is the old one's successor: values anywhere in the design (component
    // properties, sources, setups, undo records, copies) that name a variable the new lists
    // lack read the name as not defined, and one that a later list defines again serves them.
    if (m_scope) scope->Succeed(*m_scope);
    {
        // Makes the unfinished new scope the one names are looked up in while the entries are
        // parsed; it ends with this block, before the listener is called.
        VariableNameSpace names(scope.get(), 0, 1);
        for (PropList* list : {&designVariables, &parameters, &localVariables})
            for (const auto& prop : *list) {
                if (list == &parameters) {
                    prop->SetParameter(true);
                    prop->SetAssignment(true);
                }
                auto* value = dynamic_cast<ValueProp*>(prop.get());
                // Plain texts and buttons stay in their list but make no variable.
                if (!value) continue;
                value->SetText(value->GetText());  // read again in the scope of the entries before it
                // A name the lists keep keeps its variable, read anew.
                Variable fresh(value->GetName(), value->GetText(), value->GetDefaultUnits());
                // Moves the existing variable object over from the old scope where there is one,
                // so whatever points to it sees the new value. Its value was parsed into `fresh`
                // beforehand, in the new scope.
                std::unique_ptr<Variable> variable = m_scope ? m_scope->TakeVariable(value->GetName()) : nullptr;
                if (variable) {
                    variable->SetName(fresh.GetName());
                    variable->SetValue(fresh.GetVariableValue());
                } else {
                    variable = std::make_unique<Variable>(fresh);
                }
                scope->AddVariable(std::move(variable));
            }
    }
    // The old lists go before the variables they refer to.
    m_designVariables = std::move(designVariables);
    m_localVariables = std::move(localVariables);
    m_parameters = std::move(parameters);
    m_scope = std::move(scope);
    // Told last, when lists and scope are both in place, so a listener that asks the circuit gets
    // the new state.
    if (m_notify) m_notify->OnVariablesChanged();
}

// Counts the pins that are on no net, over components of kind 0 only. Each such pin is one
// finding: a part with three pins and one net gives two. With no message window the count is the
// same and nothing is posted.
int CCircuit::RunRulesCheck(ICircuitInstance*, bool, MessageWindow* messages) const
{
    ++m_rulesCheckRuns;
    int findings = 0;
    for (const auto& c : m_components) {
        if (c->GetComponentKind() != 0) continue;
        for (int i = 0; i < c->GetPinCount(); ++i) {
            if (!c->GetPinNet(i).IsEmpty()) continue;
            ++findings;
            if (!messages) continue;
            BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 6);
            m.SetMessageText(AString::Format(L"Rules check of '%s': pin '%s' of '%s' is on no net.", m_name,
                                             c->GetPinName(i), c->GetInstanceName()));
            messages->Post(m);
        }
    }
    return findings;
}

// Adds copies of the design's own parameters to the caller's list, replacing those of the same
// name there. Without a circuit or parameters the list stays as it was.
void CCircuitInstance::GetParameters(PropList& parameters) const
{
    const PropList* own = m_circuit ? m_circuit->GetDesignParameters() : nullptr;
    if (!own) return;
    for (const auto& p : *own) {
        Property* copy = parameters.Add(std::unique_ptr<Property>(p->Clone()));
        // Setting the text again parses the copy in the variable scope in force at this call, so
        // the caller must open the scope it wants beforehand.
        if (dynamic_cast<ValueProp*>(copy)) copy->SetText(copy->GetText());
    }
}

// Opens a variable scope for an instance, from its circuit's variables and its own provider, and
// makes the instance current. Contexts nest and must close in reverse order on the thread that
// opened them. A null instance is allowed and hides the outer one: Current then answers null.
ParameterContext::ParameterContext(const ICircuitInstance* instance)
    : m_instance(instance), m_outer(t_parameterContext), m_scope(std::make_unique<VariableNameSpace>(1, 1, 0))
{
    if (instance) {
        if (const ICircuit* circuit = instance->GetCircuit()) m_scope->AddVariableServer(circuit->GetVariableScope());
        m_scope->AddVariableServer(instance->GetVariableProvider());
    }
    t_parameterContext = this;
}

ParameterContext::~ParameterContext()
{
    // The name space is closed first, while this context is still the current one, which reverses
    // the order of the constructor.
    m_scope.reset();
    t_parameterContext = m_outer;
}

const ICircuitInstance* ParameterContext::Current()
{
    return t_parameterContext ? t_parameterContext->m_instance : nullptr;
}

// Writes name, variable lists, nets and components in the form ReadFromBlock takes back. Values at
// their default are left out: no reference pin, kind 0, an element id that is not positive, an
// empty list. The reader starts from those same defaults.
void CCircuit::WriteToBlock(io::CBlock& block) const
{
    block << io::CBlock_named_value(L"Name", io::CBlock_value(m_name));
    // The order must match kVariableListNames, since the index alone ties a list to its block
    // name.
    const PropList* lists[] = {&m_designVariables, &m_localVariables, &m_parameters};
    for (size_t i = 0; i < 3; ++i) {
        if (lists[i]->Empty()) continue;
        io::CBlock sub(kVariableListNames[i]);
        lists[i]->WriteToBlock(sub);
        block << std::move(sub);
    }
    for (const CNetInfo& n : m_nets) {
        // The net's name comes first and unnamed, then its other names as repeated named
        // arguments, as in Net('N1', Global='VCC', Assigned='a').
        io::CBlock_func net(L"Net");
        net << io::CBlock_value(n.name);
        for (const AString& g : n.globalNames) net << io::CBlock_named_value(L"Global", io::CBlock_value(g));
        for (const AString& a : n.assignedNames) net << io::CBlock_named_value(L"Assigned", io::CBlock_value(a));
        block << std::move(net);
    }
    for (const auto& c : m_components) {
        io::CBlock cb(L"Component");
        cb << io::CBlock_named_value(L"ID", io::CBlock_value(c->GetInstanceName()));
        // A component placing a design is linked to it through the design's instance, not
        // through a library definition.
        if (c->GetDefinition() && !c->GetDefinition()->GetDefinitionDesign())
            cb << io::CBlock_named_value(L"Definition", io::CBlock_value(c->GetDefinition()->GetDefName()));
        AString parent;
        if (c->GetParentDesignName(parent)) cb << io::CBlock_named_value(L"Parent", io::CBlock_value(parent));
        if (c->HasReferencePin()) cb << io::CBlock_named_value(L"ReferencePin", io::CBlock_value(true));
        if (c->GetComponentKind() != 0) cb << io::CBlock_named_value(L"Kind", io::CBlock_value(c->GetComponentKind()));
        if (c->GetElementId() > 0) cb << io::CBlock_named_value(L"ElementId", io::CBlock_value(c->GetElementId()));
        for (int i = 0; i < c->GetPinCount(); ++i) {
            io::CBlock_func pin(L"Pin");
            pin << io::CBlock_value(c->GetPinName(i)) << io::CBlock_named_value(L"Net", io::CBlock_value(c->GetPinNet(i)));
            cb << std::move(pin);
        }
        io::CBlock props(L"Properties");
        c->GetProps().WriteToBlock(props);
        cb << std::move(props);
        block << std::move(cb);
    }
}

// Reads everything into local variables and assigns the members only after the last check, so on
// false the circuit is unchanged and `error` names what was wrong. Items of other kinds or names
// are skipped.
bool CCircuit::ReadFromBlock(const io::CBlock& block, const ICircuitMgr* defs, AString& error)
{
    std::vector<std::unique_ptr<CComponent>> read;
    std::vector<CNetInfo> nets;
    std::unordered_set<AString> names;
    AString name;
    if (const io::CBlock_named_value* n = block.FindValue(L"Name")) n->Value().Query(name);
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kFunc && item->Name().EqualsNoCase(L"Net")) {
            const auto& f = static_cast<const io::CBlock_func&>(*item);
            CNetInfo info;
            // The first argument must be an unnamed, non-empty name, and each one after it a
            // non-empty Global or Assigned; anything else makes the net malformed.
            bool ok = f.Size() >= 1 && !f[0].named && f[0].value.Query(info.name) && !info.name.IsEmpty();
            for (size_t a = 1; ok && a < f.Size(); ++a) {
                AString text;
                ok = f[a].named && f[a].value.Query(text) && !text.IsEmpty();
                if (ok && f[a].name.EqualsNoCase(L"Global"))
                    info.globalNames.push_back(text);
                else if (ok && f[a].name.EqualsNoCase(L"Assigned"))
                    info.assignedNames.push_back(text);
                else
                    ok = false;
            }
            // The insert both tests and records the name, so the second net of a name is refused.
            // The number in the message counts from 1: after two good nets, a bad one is net 3.
            if (!ok || !names.insert(info.name).second) {
                error = AString::Format(L"malformed or repeated net %d", static_cast<int>(nets.size()) + 1);
                return false;
            }
            nets.push_back(std::move(info));
            continue;
        }
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"Component")) continue;
        const auto& cb = static_cast<const io::CBlock&>(*item);
        const int index = static_cast<int>(read.size()) + 1;
        AString id, defName, parent;
        bool refPin = false;
        const io::CBlock_named_value* v = cb.FindValue(L"ID");
        if (!v || !v->Value().Query(id) || id.IsEmpty()) {
            error = AString::Format(L"component %d has no ID", index);
            return false;
        }
        const IComponentDef* def = nullptr;
        // Without a library from the caller, the circuit's own is used. A component with no
        // Definition entry is accepted and gets its pins from its Pin items.
        if (!defs) defs = m_defs;
        if ((v = cb.FindValue(L"Definition")) != nullptr) {
            if (!v->Value().Query(defName) || !defs || !(def = defs->FindDefinition(defName))) {
                error = AString::Format(L"component '%s': unknown definition '%s'", id, defName);
                return false;
            }
        }
        if ((v = cb.FindValue(L"Parent")) != nullptr) v->Value().Query(parent);
        if ((v = cb.FindValue(L"ReferencePin")) != nullptr) v->Value().Query(refPin);
        int kind = 0;
        if ((v = cb.FindValue(L"Kind")) != nullptr && (!v->Value().Query(kind) || kind < 0)) {
            error = AString::Format(L"component '%s': bad kind", id);
            return false;
        }
        // Zero stands for no id and is not written, so a stored id that is zero or negative is
        // refused as malformed.
        long elementId = 0;
        if ((v = cb.FindValue(L"ElementId")) != nullptr && (!v->Value().Query(elementId) || elementId <= 0)) {
            error = AString::Format(L"component '%s': bad element id", id);
            return false;
        }
        auto comp = std::make_unique<CComponent>(id, def);
        comp->SetElementId(elementId);
        comp->SetComponentKind(kind);
        comp->SetParentDesignName(parent);
        comp->SetReferencePin(refPin);
        for (auto pit = cb.begin(); pit != cb.end(); ++pit) {
            const io::CBlock_item* pi = io::CBlock::Item(pit);
            if (pi->ItemKind() != io::CBlock_item::kFunc || !pi->Name().EqualsNoCase(L"Pin")) continue;
            const auto& f = static_cast<const io::CBlock_func&>(*pi);
            AString pinName, net;
            bool ok = f.Size() >= 1 && !f[0].named && f[0].value.Query(pinName);
            for (size_t a = 1; ok && a < f.Size(); ++a)
                if (f[a].named && f[a].name.EqualsNoCase(L"Net")) ok = f[a].value.Query(net);
            if (!ok) {
                error = AString::Format(L"component '%s': malformed pin", id);
                return false;
            }
            // The constructor has already made the definition's pins, so a stored pin normally
            // only connects one of them. A pin the definition lacks is added: for 'RES_' with n1
            // and n2, a stored x becomes a third pin and keeps its net.
            const int at = comp->FindPinByName(pinName);
            if (at >= 0)
                comp->ConnectPin(at, net);
            else
                comp->AddPin(pinName, net);
        }
        io::CBlockPtr props = cb.FindBlock(L"Properties");
        if (props) {
            AString propError;
            PropList defaults;
            // Saved before the read, because ReadFromBlock replaces the whole list; the loop below
            // then adds back the defaults that were not stored. A component without a Properties
            // block simply keeps its defaults.
            comp->GetProps().GetAllProps(defaults);
            if (!comp->GetProps().ReadFromBlock(*props, propError)) {
                error = AString::Format(L"component '%s': %s", id, propError);
                return false;
            }
            // The properties keep their stored order (what is read writes back the same);
            // defaults the stored component lacks follow them.
            for (const auto& p : defaults)
                if (!comp->GetProps().Find(p->PropertyName())) comp->GetProps().Add(std::unique_ptr<Property>(p->Clone()));
        }
        read.push_back(std::move(comp));
    }
    // The lists are read and checked before any member changes. A missing block leaves its list
    // empty, which is how an empty list is stored.
    PropList lists[3];
    for (size_t i = 0; i < 3; ++i) {
        io::CBlockPtr sub = block.FindBlock(kVariableListNames[i]);
        AString listError;
        if (sub && !lists[i].ReadFromBlock(*sub, listError)) {
            error = AString::Format(L"%s: %s", AString(kVariableListNames[i]), listError);
            return false;
        }
    }
    m_name = name;
    // The previous components go here, while the old variable scope still exists; SetVariableLists
    // replaces that scope only afterwards, so values that refer to its variables do not outlive
    // them.
    m_components = std::move(read);
    m_nets = std::move(nets);
    // The indexes still hold positions in the previous net list and must be rebuilt before a net
    // is looked up.
    IndexNets();
    SetVariableLists(std::move(lists[0]), std::move(lists[1]), std::move(lists[2]));
    // SetVariableLists has just made a scope, so the pointer is not null. With no variables the
    // second parsing would find no new names, and it is skipped.
    if (m_scope->GetCount() != 0) {
        // Component values may use the circuit's variables: read them again in its scope.
        VariableNameSpace names(m_scope.get(), 0, 1);
        for (const auto& c : m_components)
            for (const auto& p : c->GetProps())
                if (dynamic_cast<ValueProp*>(p.get())) p->SetText(p->GetText());
    }
    // The design equips each component read, as it does a placed one.
    if (m_notify)
        for (const auto& c : m_components) m_notify->SetUpComponentProperties(c->GetProps(), c.get());
    return true;
}
