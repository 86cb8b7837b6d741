/*
 * Decides whether a text may become a component's or port's name or number, and reports names
 * already shared in a loaded design. CheckComponentNameText picks the rule by property name, and
 * each rule first tests the characters of the text, then walks the design's components or ports
 * for another holder. A refusal is returned as a readable sentence and an empty string means
 * accepted, so callers test with IsEmpty. WarnOfSharedNames stands apart from these checks: it
 * refuses nothing and posts one warning for each clash it meets.
 */
#include "module/ComponentNames.h"

#include "module/CSCircuit.h"
#include "netlist/CSPortMgr.h"
#include "netlist/ExpandNetlistProp.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "module/ModuleDesktop.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/NetlistWord.h"

#include <unordered_map>

namespace {

// Finds the port by component identity, not by name. A null result is the normal answer for a
// component that is no port, and CheckComponentNameText relies on it to skip the port rules.
const CCSPort* PortOf(const CCSCircuit* design, const IComponent* component)
{
    const CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    if (!ports || !component) return nullptr;
    for (const CCSPort* port : ports->GetPorts())
        if (port->GetComponent() == component) return port;
    return nullptr;
}

// Why the text cannot be one word of a statement that the templates write as it stands.
AString WordFault(const AString& what, const AString& text)
{
    AString fault;
    // The template check runs only when the word check finds nothing, so a text with both faults
    // is reported for the first alone.
    if (const NetlistWordFault word = FindNetlistWordFault(text); word != NetlistWordFault::kNone)
        fault = NetlistWordFaultText(word);
    else
        fault = TemplateCharacterFault(text);
    return fault.IsEmpty() ? fault : what + L" '" + ShownText(text) + L"' cannot be given: " + fault;
}

// A null component stands for one not yet placed: no entry is then passed over as the component
// itself, so the text is compared with every component of the schematic.
AString ComponentIdFault(const CCSCircuit* design, const IComponent* component, const AString& text)
{
    const AString what = AString(L"The name");
    if (AString fault = WordFault(what, text); !fault.IsEmpty()) return fault;
    ICircuit* circuit = design ? const_cast<CCSCircuit*>(design)->GetICircuit() : nullptr;
    for (size_t i = 0; circuit && i < circuit->GetComponentCount(); ++i) {
        const IComponent* other = circuit->GetComponent(i);
        if (!other || other == component) continue;
        // Both names of the other component are reserved. If it is called R1 but its "ID" is R7,
        // then "r1" and "R7" are both refused, and the message names R1 in either case.
        if (other->GetInstanceName().EqualsNoCase(text) || StatementNameOf(other).EqualsNoCase(text))
            return AString(L"The name '") + ShownText(text) + L"' is taken by component '" +
                   ShownText(other->GetInstanceName()) + L"'";
    }
    return AString();
}

// Requires a design whose port manager exists; the caller has this assured because it found the
// port through that same manager.
AString PortNumberFault(const CCSCircuit* design, const CCSPort& port, const AString& text)
{
    if (AString fault = TemplateCharacterFault(text); !fault.IsEmpty())
        return AString(L"The port number '") + ShownText(text) + L"' cannot be given: " + fault;
    int number = 0;
    if (!text.IsNumber(number, 10)) return AString();
    // Ports that sit on the same component are not rivals, so retyping a component's present
    // number is accepted.
    for (const CCSPort* other : design->GetPortMgr()->GetPorts())
        if (other != &port && other->GetComponent() != port.GetComponent() &&
            CCSPort::GetComponentPortNumber(other->GetComponent()) == number)
            return AString::Format(L"The port number %d is taken by port '", number) + ShownText(other->GetName()) + L"'";
    return AString();
}

AString PortNameFault(const CCSCircuit* design, const CCSPort& port, const AString& text)
{
    if (AString fault = WordFault(AString(L"The port name"), text); !fault.IsEmpty()) return fault;
    for (const CCSPort* other : design->GetPortMgr()->GetPorts()) {
        if (other == &port || other->GetComponent() == port.GetComponent()) continue;
        // A port's own name and its component's "InterfacePort" text can differ, so both count as
        // taken. The component may be null here, in which case only the port's name is compared.
        const Property* name = other->GetComponent() ? other->GetComponent()->GetProps().Find(AString(L"InterfacePort"))
                                                     : nullptr;
        if (other->GetName().EqualsNoCase(text) || (name && name->GetText().EqualsNoCase(text)))
            return AString(L"The port name '") + ShownText(text) + L"' is taken by port '" + ShownText(other->GetName()) +
                   L"'";
    }
    return AString();
}

}  // namespace

AString StatementNameOf(const IComponent* component)
{
    if (!component) return AString();
    const AString id(L"ID");
    // The presence of the property decides, not its content: an "ID" with an empty text is
    // returned as empty and no fallback is tried.
    if (const Property* p = component->GetProps().Find(id)) return p->GetText();
    const PropList* definition = component->GetProps().GetDefinitionProps();
    // The definition's defaults are consulted only when the list has no definition properties
    // attached. An attached list that lacks "ID" therefore leads straight to the instance name.
    if (!definition && component->GetDefinition()) definition = &component->GetDefinition()->GetDefaultProps();
    if (const Property* p = definition ? definition->Find(id) : nullptr) return p->GetText();
    return component->GetInstanceName();
}

AString CheckComponentNameText(const CCSCircuit* design, const IComponent* component, const AString& name,
                               const AString& text)
{
    if (!design || !component) return AString();
    // "ID" is handled before the port lookup because it applies to every component, whereas the
    // names below matter only for ports.
    if (name.EqualsNoCase(AString(L"ID"))) return ComponentIdFault(design, component, text);
    const CCSPort* port = PortOf(design, component);
    if (!port) return AString();
    if (name.EqualsNoCase(AString(L"pnum"))) return PortNumberFault(design, *port, text);
    if (name.EqualsNoCase(AString(L"InterfacePort"))) return PortNameFault(design, *port, text);
    // An empty reference node is accepted without the word check.
    if (name.EqualsNoCase(AString(L"RefNode")) && !text.IsEmpty()) return WordFault(AString(L"The reference node"), text);
    return AString();
}

AString CheckNewComponentNameText(const CCSCircuit* design, const AString& text)
{
    return design ? ComponentIdFault(design, nullptr, text) : AString();
}

void WarnOfSharedNames(CCSCircuit* design)
{
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    MessageWindow* window = GetDesktopMessageHandler();
    if (!circuit || !window) return;
    const auto warn = [&](const AString& text) {
        BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
        const AString said = L"Design '" + ShownText(design->GetName()) + L"': " + text +
                             L"; the netlist is refused until they are told apart.";
        m.AddArgument(said);
        m.SetMessageText(said);
        window->Post(m);
    };
    // Keyed by the lower-case instance name, so "R1" and "r1" meet under "r1". The "ID" texts are
    // not compared here.
    std::unordered_map<AString, const IComponent*> names;
    for (size_t i = 0; i < circuit->GetComponentCount(); ++i) {
        const IComponent* c = circuit->GetComponent(i);
        if (!c) continue;
        // A failed emplace leaves the first holder in place. Three components named R1 thus give
        // two warnings, each pairing the first component with a later one.
        const auto [at, added] = names.emplace(c->GetInstanceName().Lower(), c);
        if (!added)
            warn(AString(L"the components '") + ShownText(at->second->GetInstanceName()) + L"' and '" +
                 ShownText(c->GetInstanceName()) + L"' have one name");
    }
    std::unordered_map<int, const CCSPort*> numbers;
    if (const CCSPortMgr* ports = design->GetPortMgr())
        for (const CCSPort* port : ports->GetPorts()) {
            // Works like the names above, with the first port of a number kept as the one that
            // later ports are reported against.
            const auto [at, added] = numbers.emplace(port->GetPortNumber(), port);
            if (!added)
                warn(AString(L"the ports '") + ShownText(at->second->GetName()) + L"' and '" +
                     ShownText(port->GetName()) + AString::Format(L"' have one number, %d", port->GetPortNumber()));
        }
}
