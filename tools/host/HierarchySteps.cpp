/*
 * Carries out single script steps that build or edit the hierarchy of designs: placing components
 * and sub-designs, setting parameters and variables, and looking up an element. RunHierarchyStep
 * recognises the step by its first word, finds the design with a schematic that the step works on,
 * checks the number of words and calls the function for it. Those functions share the word list w,
 * in which w[0] is the step and w[1] the design's name, so the script's own arguments start at
 * w[2]. A step that succeeds prints one line and returns true; one that fails returns false with
 * its reason in error.
 */
#include "tools/host/HierarchySteps.h"

#include <cstdio>
#include <memory>

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/CircuitManager.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/design/VariableChangeCommand.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace host {

namespace {

// The property under which PlaceComponent keeps the template text of the step.
const wchar_t* const kTemplateProperty = L"TarvicNetlist";

// Names a script gives to components and parameters: a letter or '_', then letters, digits
// and '_' (what a netlist line can carry as one word).
bool IsPlainName(const std::string& name)
{
    // "R1" and "_x" pass; "1R", "a-b" and an empty name do not. The explicit character ranges keep
    // the test to ASCII letters whatever the locale is.
    if (name.empty() || name.size() > 200) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// The PIN=NET words from `first` on; a net is a plain word.
bool ReadConnections(const std::vector<std::string>& w, size_t first, std::vector<std::pair<AString, AString>>& pins,
                     std::string& error)
{
    // On failure pins may already hold the words before the bad one, so callers have to drop it.
    // Both call this before they add a component, which leaves the schematic untouched by a bad
    // word.
    for (size_t i = first; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        // Refuses "=n1" (no pin), "p" (no equals sign) and "p=" (no net). The first equals sign
        // splits the word, so "p=a=b" connects pin p to net "a=b".
        if (eq == 0 || eq == std::string::npos || eq + 1 == w[i].size()) {
            error = "bad connection '" + w[i] + "': expected PIN=NET";
            return false;
        }
        const std::string net = w[i].substr(eq + 1);
        if (net.find_first_of(" \t\"'") != std::string::npos || HasControlCharacter(AString(net))) {
            error = "bad net name '" + net + "'";
            return false;
        }
        pins.emplace_back(AString(w[i].substr(0, eq)), AString(net));
    }
    return true;
}

// Answers the same object, not a new one, or null with error set when the design is of another
// kind. Callers can return false at once.
HierarchyDesignBase* Hierarchy(DesignBase* design, const std::string& name, std::string& error)
{
    auto* h = dynamic_cast<HierarchyDesignBase*>(design);
    if (!h) error = "the design '" + name + "' has no schematic";
    return h;
}

// Whether `design` placed in `inside` would nest a design inside itself, by the schematics'
// components or by the sub-design instances (the host's own rules).
bool Encloses(HierarchyDesignBase* design, HierarchyDesignBase* inside)
{
    if (DesignEncloses(design, inside)) return true;
    // Without an instance on both sides there is nothing to compare, and front() below needs lists
    // that are not empty.
    if (design->GetDesignInstances().empty() || inside->GetDesignInstances().empty()) return false;
    // The first instance stands for each design. The one that would receive the placement is
    // passed first and the one to be placed second.
    return WouldEncloseItself(inside->GetDesignInstances().front().get(), design->GetDesignInstances().front().get());
}

// place-component D ID TEMPLATE PIN=NET...
bool PlaceComponent(HierarchyDesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    // The caller has made sure of four words, so w[2] and w[3] exist. The pins start at w[4], and
    // having none is allowed.
    CCircuit& schematic = design->GetSchematic();
    if (!IsPlainName(w[2])) {
        error = "bad component name '" + w[2] + "'";
        return false;
    }
    // Being a plain word is not enough: the schematic has its own say on a new name, and its text
    // becomes the step's error.
    if (const AString why = schematic.NewComponentNameRefusal(AString(w[2])); !why.IsEmpty()) {
        error = why.UTF8();
        return false;
    }
    std::vector<std::pair<AString, AString>> pins;
    if (!ReadConnections(w, 4, pins, error)) return false;
    // The tests that can refuse the step are all above this line. The component is created without
    // a symbol, so its pins are exactly those named in the step.
    CComponent* component = schematic.AddComponent(AString(w[2]));
    for (const auto& [pin, net] : pins) component->AddPin(pin, net);
    component->GetProps().AddText(kTemplateProperty, AString(w[3]));
    // Comes last, when the component already has its pins and its template.
    schematic.EquipComponent(component);
    std::printf("placed %s with %zu pins\n", w[2].c_str(), pins.size());
    return true;
}

// place-instance D PARENT INSTANCE PORT=NET...: the component of the instance's name in the
// parent's schematic, with one pin per port of D, and an instance of D under every instance
// of the parent.
bool PlaceInstance(HierarchyDesignBase* placed, HierarchyDesignBase* parent, const std::vector<std::string>& w,
                   std::string& error)
{
    // Tested before anything is changed, because a design nested inside itself would give a
    // hierarchy without an end.
    if (Encloses(placed, parent)) {
        error = "the design '" + w[1] + "' cannot be placed in '" + w[2] + "', which it is or encloses";
        return false;
    }
    const AString name(w[3]);
    CCircuit& schematic = parent->GetSchematic();
    if (!IsPlainName(w[3])) {
        error = "bad instance name '" + w[3] + "'";
        return false;
    }
    if (const AString why = schematic.NewComponentNameRefusal(name); !why.IsEmpty()) {
        error = "the schematic of '" + w[2] + "': " + why.UTF8();
        return false;
    }
    std::vector<std::pair<AString, AString>> pins;
    if (!ReadConnections(w, 4, pins, error)) return false;
    const CComponentDef* symbol = placed->GetPlacementSymbol();
    // Each port is looked up in the placed design's symbol before the component exists, so a
    // misspelt port leaves the parent's schematic as it was. Only whether the port is found counts
    // here; isolated is filled because the call asks for it.
    for (const auto& [port, net] : pins) {
        bool isolated = false;
        if (!symbol->FindPinEntry(port, isolated)) {
            error = "the design '" + w[1] + "' has no port '" + port.UTF8() + "'";
            return false;
        }
    }
    // Gathered before the component is added, so that a parent without a usable instance is
    // refused while its schematic is still unchanged.
    std::vector<IHierarchyDesignInstance*> parents;
    for (const auto& instance : parent->GetDesignInstances())
        if (IHierarchyDesignInstance* h = AsHierarchyInstance(instance.get())) parents.push_back(h);
    if (parents.empty()) {
        error = "the design '" + w[2] + "' has no instance";
        return false;
    }
    // Unlike in PlaceComponent, the pins come from the symbol, and the step's words only connect
    // them. A port that the step leaves out stays open.
    CComponent* component = schematic.AddComponent(name, symbol);
    for (const auto& [port, net] : pins) component->ConnectPin(component->FindPinByName(port), net);
    schematic.EquipComponent(component);
    // The schematic gets one component, but the instance tree grows once for each instance of the
    // parent: a parent that is itself placed twice gets two new sub-instances.
    for (IHierarchyDesignInstance* up : parents)
        if (!AddDesignInstanceTree(placed, name, up)) {
            error = "the design '" + w[1] + "' makes no instance";
            return false;
        }
    std::string text = "placed " + w[3] + " of " + w[1] + " in " + w[2] + ":";
    // Lists every pin of the component, not just the connected ones. With ports a and b and the
    // word "a=n1", the line ends in "a=n1 b=(open)".
    for (int p = 0; p < component->GetPinCount(); ++p) {
        text += ' ';
        text += component->GetPinName(p).UTF8();
        text += '=';
        text += component->GetPinNet(p).IsEmpty() ? std::string("(open)") : component->GetPinNet(p).UTF8();
    }
    std::printf("%s\n", text.c_str());
    return true;
}

// find-element D ID: the element the project's circuit manager finds by the identifier that
// created it (D names the design whose project is searched).
bool FindElement(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    // At most nine digits keeps the number to 999999999, which fits a 32-bit long, so std::stol
    // below cannot throw. The digits-only test also refuses signs and blanks.
    if (w.size() != 3 || w[2].empty() || w[2].size() > 9 || w[2].find_first_not_of("0123456789") != std::string::npos) {
        error = "find-element: expected an element identifier (a whole number)";
        return false;
    }
    const CCircuitManager circuits(design->GetIDesignMgr(), design->GetDesktop());
    HierarchyDesignBase* owner = nullptr;
    // owner is read only after an element has been found; until then it may still be null.
    const IComponent* element = circuits.FindElement(std::stol(w[2]), &owner);
    if (!element) {
        error = "no element " + w[2];
        return false;
    }
    std::printf("element %s: %s in %s\n", w[2].c_str(), element->GetInstanceName().UTF8().c_str(),
                owner->GetName().UTF8().c_str());
    return true;
}

// instance-param D INSTANCE NAME VALUE: one undoable property change of the component.
bool SetInstanceParameter(HierarchyDesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    IComponent* component = design->GetSchematic().FindComponent(AString(w[2]));
    // Null both when no component has the name and when the component places no design; the
    // message below tells the two apart.
    ISchematicDesign* placed = component ? component->GetDefinitionDesign() : nullptr;
    if (!placed) {
        error = component ? "'" + w[2] + "' places no design" : "no component named '" + w[2] + "'";
        return false;
    }
    const AString name(w[3]), value(w[4]);
    const PropList* parameters = placed->GetParameters();
    // Only a parameter that the placed design declares can be set on its instance, so an unknown
    // name is an error and does not add a property.
    if (!IsPlainName(w[3]) || !parameters || !parameters->Find(name)) {
        error = "the design '" + placed->GetName().UTF8() + "' has no parameter '" + w[3] + "'";
        return false;
    }
    // A line break would split the value over lines. Blanks are allowed and decide the kind of
    // property below.
    if (value.IsEmpty() || value.Find(L'\n') >= 0 || value.Find(L'\r') >= 0) {
        error = "bad value for '" + w[3] + "'";
        return false;
    }
    // A value with a blank stays text (the netlist quotes it); anything else is a value.
    std::unique_ptr<Property> prop;
    // "10 mm" becomes a TextProp, while "10mm" becomes a ValueProp.
    if (value.Find(L' ') >= 0)
        prop = std::make_unique<TextProp>(name, value);
    else
        prop = std::make_unique<ValueProp>(name, value);
    prop->SetPropFlag(1);
    // Read before the command runs, as the command itself may add the property. It decides whether
    // the change is recorded as added or as a new value.
    const bool had = component->GetProps().Find(name) != nullptr;
    PropChangeCommand::Server server;
    server.component = component;
    // The change holds a plain pointer and prop keeps the ownership, so prop has to live until
    // ExecCommand has returned.
    server.changes.emplace_back(name, prop.get(), had ? PropChange::kValueChanged : PropChange::kAdded);
    // A design without instances gives null here, and the dynamic_cast below then gives null as
    // well.
    IDesignInstance* instance = design->GetDesignInstances().empty() ? nullptr : design->GetDesignInstances().front().get();
    if (!design->ExecCommand(new PropChangeCommand(design->GetIProject(), dynamic_cast<IDesignEditorInstance*>(instance),
                                                   instance, {server}))) {
        error = "the change is refused";
        return false;
    }
    std::printf("instance %s: %s=%s\n", w[2].c_str(), w[3].c_str(), w[4].c_str());
    return true;
}

// design-param D NAME VALUE: a parameter of the design (its default where it is placed),
// added or given the new value.
bool SetDesignParameter(HierarchyDesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    const AString value(w[3]);
    if (!IsPlainName(w[2]) || value.IsEmpty() || value.Find(L'\n') >= 0 || value.Find(L'\r') >= 0) {
        error = IsPlainName(w[2]) ? "bad value for '" + w[2] + "'" : "bad parameter name '" + w[2] + "'";
        return false;
    }
    CCircuit& schematic = design->GetSchematic();
    // Works on a copy, since SetVariableLists takes all three lists together: the variables and
    // local variables go back as they are, and only the parameters differ.
    PropList parameters = *schematic.GetDesignParameters();
    parameters.AddValue(AString(w[2]), value);
    schematic.SetVariableLists(*schematic.GetDesignVariables(), *schematic.GetLocalVariables(), std::move(parameters));
    std::printf("parameter %s=%s of %s\n", w[2].c_str(), w[3].c_str(), w[1].c_str());
    return true;
}

// design-variable D NAME VALUE: a design variable of the design, added or given the new
// value; the value must read as one.
bool SetDesignVariable(HierarchyDesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    const AString value(w[3]);
    AString reason;
    std::unique_ptr<ValueBase> parsed;
    CCircuit& schematic = design->GetSchematic();
    // The value is parsed only under a plain name, so a null parsed covers both failures, and the
    // name is tested again to choose the message.
    if (IsPlainName(w[2])) {
        // Lives only for this block, so the design's variable scope is in force while the value is
        // parsed and no longer when the command runs.
        VariableNameSpace names(schematic.GetVariableScope(), 1, 1);
        // The parsed value serves only as a test; the command below is given the text.
        parsed.reset(ParseValueText(value, Units::kNoUnit, nullptr, reason));
    }
    if (!parsed) {
        error = IsPlainName(w[2]) ? "the value of '" + w[2] + "' does not read: " + reason.UTF8()
                                  : "bad variable name '" + w[2] + "'";
        return false;
    }
    // The host's variable edit: one command of the design's history, so that undo takes it
    // back and nothing undone before it is redone over it.
    IDesignInstance* instance = design->GetDesignInstances().empty() ? nullptr : design->GetDesignInstances().front().get();
    CommandProcessor& commands = design->GetCommandProcessor();
    if (!design->ExecCommand(new VariableChangeCommand(design, dynamic_cast<IDesignEditorInstance*>(instance),
                                                       AString(w[2]), value))) {
        // The command processor's own reason is preferred, and the general message is used when it
        // has none.
        error = commands.GetLastErrorText().IsEmpty() ? "the change of '" + w[2] + "' is refused"
                                                      : commands.GetLastErrorText().UTF8();
        return false;
    }
    std::printf("variable %s=%s of %s\n", w[2].c_str(), w[3].c_str(), w[1].c_str());
    return true;
}

}  // namespace

// w must hold at least the step and the design's name. For a step of another kind, handled is
// false and error is left alone, so the caller has to look at handled before it takes false for a
// failure.
bool RunHierarchyStep(DesignBase* design, DesignBase* (*find)(void* context, const std::string& name), void* context,
                      const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    handled = op == "place-component" || op == "place-instance" || op == "instance-param" || op == "design-param" ||
              op == "design-variable" || op == "find-element";
    if (!handled) return false;
    // Goes first because it needs no schematic: the named design only leads to the project to
    // search, so a design of any kind will do.
    if (op == "find-element") return FindElement(design, w, error);
    HierarchyDesignBase* d = Hierarchy(design, w[1], error);
    if (!d) return false;
    if (op == "place-component") {
        if (w.size() < 4) {
            error = "place-component: expected an id, a template and PIN=NET pins";
            return false;
        }
        return PlaceComponent(d, w, error);
    }
    if (op == "design-param") {
        if (w.size() != 4) {
            error = "design-param: expected a parameter name and its value";
            return false;
        }
        return SetDesignParameter(d, w, error);
    }
    if (op == "design-variable") {
        if (w.size() != 4) {
            error = "design-variable: expected a variable name and its value";
            return false;
        }
        return SetDesignVariable(d, w, error);
    }
    if (op == "instance-param") {
        if (w.size() != 5) {
            error = "instance-param: expected an instance, a parameter name and its value";
            return false;
        }
        return SetInstanceParameter(d, w, error);
    }
    // Only place-instance is left here. It is the one step that names a second design, which is
    // why find and context are needed.
    if (w.size() < 4) {
        error = "place-instance: expected a parent design, an instance name and PORT=NET connections";
        return false;
    }
    DesignBase* parentBase = find(context, w[2]);
    if (!parentBase) {
        error = "no design named '" + w[2] + "'";
        return false;
    }
    HierarchyDesignBase* parent = Hierarchy(parentBase, w[2], error);
    // When the parent has no schematic, Hierarchy has already set the error.
    return parent && PlaceInstance(d, parent, w, error);
}


}  // namespace host
