/*
 * Carries out the script steps that nest designs, change a schematic and bind or press button
 * properties. `RunBindingStep` recognises the step by its first word, checks its words and then
 * takes one of three routes. Placing, deleting and restoring components run as a command around a
 * small function, property edits run as a property change command, and bindings go straight to the
 * button's client. Steps that need a schematic come after the two that do not. A false return with
 * `handled` set means the step failed, with the reason in `error`.
 */
#include "tools/host/BindingSteps.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "platform/host/core/Command.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/CircuitManager.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/LineDefinition.h"
#include "tools/host/SetupSteps.h"

namespace host {

namespace {

// One edit of the user on the schematic.
class SchematicEditCommand : public BrevixCommand {
public:
    // The command supplies only the project, the editor instance and the undo text; the edit
    // itself is `change`, which receives the command so that the schematic calls can be made under
    // it.
    SchematicEditCommand(DesignBase* design, const AString& undoText, std::function<bool(BrevixCommand*)> change)
        : BrevixCommand(design->GetIProject(), FirstEditorInstance(design)), m_undoText(undoText),
          m_change(std::move(change)) {}
    // The result of the change is the result of the command, so a change that returns false makes
    // the command fail.
    bool DoIt() override { return m_change(this); }
    AString GetUndoString() override { return m_undoText; }

    // Null when the design has no instance or when its first one is not an editor instance.
    static IDesignEditorInstance* FirstEditorInstance(DesignBase* design)
    {
        const auto& instances = design->GetDesignInstances();
        return instances.empty() ? nullptr : dynamic_cast<IDesignEditorInstance*>(instances.front().get());
    }

private:
    AString m_undoText;
    std::function<bool(BrevixCommand*)> m_change;
};

// The definition of the lines the steps place: every block-naming property, empty, and a
// file.
const IComponentDef* LineDefinition(std::string& error)
{
    return DefineLine("tline",
                      {{L"sub", L""}, {L"noise", L""}, {L"file", L"data.s2p"}, {L"VComp", L""},
                       {L"ModelList", L"Model,W;A1,1mm;A2,2mm"}},
                      error);
}

// "tline" is built here with the properties the binding steps work on; other names are looked up
// in the system symbol library.
const IComponentDef* FindDefinition(const std::string& name, std::string& error)
{
    if (name == "tline") return LineDefinition(error);
    const IComponentDef* def = GetSystemSymbolLibrary().FindDefinition(AString(name));
    if (!def) error = "no definition named '" + name + "'";
    return def;
}

CCircuit* Schematic(DesignBase* design, std::string& error)
{
    auto* circuit = dynamic_cast<CCircuit*>(design->GetICircuit());
    if (!circuit) error = "the design has no schematic";
    return circuit;
}

// Runs `change` as one command named `undoText` on the design. The change may write its own reason
// into `error`, so `error` should be empty on entry; `failure` is used only when no reason was
// given.
bool Edit(DesignBase* design, const wchar_t* undoText, std::function<bool(BrevixCommand*)> change, std::string& error,
          const std::string& failure)
{
    if (design->ExecCommand(new SchematicEditCommand(design, AString(undoText), std::move(change)))) return true;
    if (error.empty()) error = failure;  // a reason the change gave holds
    return false;
}

// "TL1: sub 'S', noise '', file 'data.s2p', VComp 'Choose Model'"; a name a property waits
// to bind follows in brackets.
void PrintLines(const ICircuit& circuit)
{
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
        const IComponent* c = circuit.GetComponent(i);
        std::string line;
        for (const wchar_t* name : {L"sub", L"noise", L"file", L"VComp"}) {
            const Property* p = c->GetProps().Find(AString(name));
            // Properties a component lacks are passed over, and a component with none of the four
            // leaves `line` empty and prints nothing.
            if (!p) continue;
            // The first entry brings the space after the colon and later ones a comma, so the name
            // can be put in front without trimming.
            line += (line.empty() ? " " : ", ") + AString(name).UTF8() + " '";
            const auto* button = dynamic_cast<const ButtonProp*>(p);
            const IButtonPropClient* client = button ? button->GetButtonClient() : nullptr;
            // A file button shows its path; the others what their client shows.
            const AString shown = client && !dynamic_cast<const FileNameButtonPropClient*>(client)
                                      ? client->GetButtonText(button)
                                      : p->GetText();
            line += shown.UTF8() + "'";
            // The waiting name is shown only while the visible text is empty; once the button
            // shows something, that text alone is printed.
            if (shown.IsEmpty() && button && !button->GetExtraText().IsEmpty())
                line += " [" + button->GetExtraText().UTF8() + "]";
        }
        if (!line.empty()) std::printf("%s:%s\n", c->GetInstanceName().UTF8().c_str(), line.c_str());
    }
}

// Returns null with `error` set when the component is missing, when it lacks the property, or when
// the property is not a button with a client. Callers can therefore use the button's client
// without testing it again.
ButtonProp* FindButton(DesignBase* design, const std::string& id, const std::string& prop, std::string& error)
{
    IComponent* c = design->GetICircuit() ? design->GetICircuit()->FindComponent(AString(id)) : nullptr;
    auto* button = c ? dynamic_cast<ButtonProp*>(c->GetProps().Find(AString(prop))) : nullptr;
    if (!button || !button->GetButtonClient())
        error = c ? "'" + id + "' has no button '" + prop + "'" : "no component named '" + id + "'";
    return button && button->GetButtonClient() ? button : nullptr;
}

}  // namespace

// `w` must hold at least the step's name, which is read without a check. `d` is the design the
// step names, while `find` with its `context` looks up a second design by name and is used only by
// "sub-design".
bool RunBindingStep(DesignBase* d, DesignBase* (*find)(void*, const std::string&), void* context,
                    const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    static const char* const kOps[] = {"sub-design", "schematic-place", "schematic-delete", "schematic-restore-port",
                                       "schematic-edit", "line-props", "add-substrate", "bind-prop", "press-button"};
    handled = false;
    for (const char* k : kOps) handled = handled || op == k;
    if (!handled) return false;
    // `n` counts all words, including the step and its design: "sub-design A B" has three, so it
    // asks for 3. On a mismatch the lambda sets `error` and returns false.
    auto need = [&](size_t n, const char* usage) {
        if (w.size() == n) return true;
        error = op + ": expected " + usage;
        return false;
    };
    if (op == "sub-design") {
        if (!need(3, "the enclosing design")) return false;
        // The step's own design is the one to be placed and the second name is its new parent.
        // Both must be hierarchy designs with at least one instance, since the first instances are
        // what gets linked.
        auto* sub = dynamic_cast<HierarchyDesignBase*>(d);
        auto* parent = dynamic_cast<HierarchyDesignBase*>(find(context, w[2]));
        if (!sub || !parent || sub == parent || parent->GetDesignInstances().empty() || sub->GetDesignInstances().empty()) {
            error = "sub-design: '" + w[2] + "' cannot enclose '" + w[1] + "'";
            return false;
        }
        auto* holder = static_cast<IHierarchyDesignInstance*>(
            parent->GetDesignInstances().front()->GetInterface(kIHierarchyDesignInstanceId));
        if (!holder) {
            error = "sub-design: '" + w[2] + "' holds no sub-designs";
            return false;
        }
        // The nesting is tested both on the designs and on their first instances, before either is
        // changed, so a refused step leaves both as they were. Without this a design could end up
        // inside itself.
        if (DesignEncloses(sub, parent) ||
            WouldEncloseItself(parent->GetDesignInstances().front().get(), sub->GetDesignInstances().front().get())) {
            error = "sub-design: '" + w[1] + "' cannot be placed under '" + w[2] + "', which it is or encloses";
            return false;
        }
        // Two links are made, the design's parent and the instance's place in the holder; setting
        // just one would leave the two hierarchies disagreeing.
        sub->SetParentDesign(parent);
        holder->InsertSubDesignInstance(sub->GetDesignInstances().front().get());
        std::printf("'%s' is a sub-design of '%s'\n", w[1].c_str(), w[2].c_str());
        return true;
    }
    if (op == "add-substrate") {
        if (!need(3, "a name")) return false;
        // The block is handed over as a script call's argument, so the data goes the way a
        // recorded script would send it.
        io::CBlock block(L"SubstrateData");
        block << io::CBlock_named_value(L"Name", io::CBlock_value(AString(w[2])));
        block << io::CBlock_named_value(L"Type", io::CBlock_value(0));
        return RunScriptStep(d, L"AddSubstrateDataBlock", {ScriptArgInfo(block)}, error);
    }
    // All steps below work on the schematic, so a design without one is turned away here with the
    // reason already set.
    CCircuit* circuit = Schematic(d, error);
    if (!circuit) return false;
    if (op == "line-props") {
        if (!need(2, "no more than the design")) return false;
        PrintLines(*circuit);
        return true;
    }
    if (op == "schematic-place") {
        // With fewer than four words `need` cannot succeed, so this both sets the usage message
        // and returns false. More words are allowed, as each further one is a pin.
        if (w.size() < 4) return need(4, "a component, a definition and PIN=NET pins");
        const IComponentDef* def = FindDefinition(w[3], error);
        if (!def) return false;
        // Pins named on nets: a net is one word of the netlist line, never an empty one.
        std::vector<std::pair<AString, AString>> pins;
        // Every connection is checked and collected before the command starts, so one bad pin
        // leaves the schematic untouched.
        for (size_t i = 4; i < w.size(); ++i) {
            // The first "=" separates pin and net: "1=n5" gives pin "1" on net "n5", while "=n5"
            // and "1=" are refused. Control characters are escaped in the message so that it stays
            // printable.
            const size_t eq = w[i].find('=');
            bool isolated = false;
            if (eq == 0 || eq == std::string::npos || eq + 1 == w[i].size() ||
                w[i].find_first_of(" \t\"'", eq + 1) != std::string::npos || HasControlCharacter(AString(w[i]))) {
                error = "bad connection '" + EscapeControlCharacters(AString(w[i])).UTF8() +
                        "': expected PIN=NET, the net one word";
                return false;
            }
            if (!def->FindPinEntry(AString(w[i].substr(0, eq)), isolated)) {
                error = "the definition '" + w[3] + "' has no pin '" + w[i].substr(0, eq) + "'";
                return false;
            }
            pins.emplace_back(AString(w[i].substr(0, eq)), AString(w[i].substr(eq + 1)));
        }
        return Edit(
            d, L"Place Component",
            [&](BrevixCommand* c) {
                CComponent* placed = circuit->InsertComponent(AString(w[2]), def, c);
                if (!placed) return false;
                // The pin names were checked against the same definition above, so each is
                // expected to be found on the new component.
                for (const auto& [pin, net] : pins) placed->ConnectPin(placed->FindPinByName(pin), net);
                return true;
            },
            error, "'" + w[2] + "' could not be placed");
    }
    if (op == "schematic-delete") {
        if (!need(3, "a component")) return false;
        // The deletion reports only success or failure, and a failure is put down to a missing
        // component.
        return Edit(d, L"Delete Component", [&](BrevixCommand* c) { return circuit->DeleteComponent(AString(w[2]), c); },
                    error, "no component named '" + w[2] + "'");
    }
    if (op == "schematic-restore-port") {
        if (!need(4, "a port component and its port number")) return false;
        int number = 0;
        if (!AString(w[3]).IsNumber(number, 10) || number < 1) {
            error = "the port number '" + w[3] + "' is no whole number of 1 or more";
            return false;
        }
        // The number is written back out as text so that later comparisons with the stored "pnum"
        // use one spelling, whatever form the script's word had.
        const AString given = AString::Format(L"%d", number);
        PropList props;
        props.AddText(L"pnum", given);
        const IComponentDef* port = GetSystemSymbolLibrary().FindDefinition(L"defaultinterfaceport");
        IComponent* placed = circuit->FindComponent(AString(w[2]));
        // The name may already be in use by something other than a port, whose properties must not
        // be given a port number.
        if (placed && !IsInterfacePortDefinition(placed->GetDefinition())) {
            error = "'" + w[2] + "' is not a port component";
            return false;
        }
        // A number another port holds is refused as every route that sets it refuses it.
        if (placed)
            if (const AString why = placed->GetProps().CheckText(L"pnum", given); !why.IsEmpty()) {
                error = why.UTF8();
                return false;
            }
        return Edit(
            d, L"Restore Port",
            [&](BrevixCommand* c) {
                IComponent* restored = placed;
                // A missing port is brought back by the circuit under its name. One that is
                // present only gets its number set, and the circuit's listener is then told of a
                // restoration, as no component was inserted.
                if (!placed) {
                    restored = circuit->RestorePortComponent(AString(w[2]), port, props, c);
                    if (!restored) return false;
                } else {
                    // A port component on the schematic comes back as it was: with that number.
                    placed->GetProps().ChangeAllProps({PropChange(L"pnum", props.Find(L"pnum"), PropChange::kValueChanged)},
                                                      c);
                    if (circuit->GetNotify()) circuit->GetNotify()->OnPortRestored(placed, c);
                }
                // The design numbers a port that comes back into the first gap; the step's port
                // keeps the number it was given, or the step is refused (and undone) with the
                // reason another port holds it.
                const Property* stored = restored->GetProps().Find(L"pnum");
                // If the step asks for 5 and the port came back as 2, the texts differ and the
                // code goes on to ask whether 5 is free. Only then is 5 set; otherwise the false
                // return fails the command with the other port's reason.
                if (stored && stored->GetText() == given) return true;
                if (const AString why = restored->GetProps().CheckText(L"pnum", given); !why.IsEmpty()) {
                    error = why.UTF8();
                    return false;
                }
                restored->GetProps().ChangeAllProps({PropChange(L"pnum", props.Find(L"pnum"), PropChange::kValueChanged)}, c);
                return true;
            },
            error, "'" + w[2] + "' could not be restored");
    }
    if (op == "schematic-edit") {
        if (!need(5, "a component, a property and its text")) return false;
        IComponent* component = circuit->FindComponent(AString(w[2]));
        if (!component) {
            error = "no component named '" + w[2] + "'";
            return false;
        }
        TextProp changed{AString(w[3]), AString(w[4])};
        // One server with one change: the single component and the single property the step names.
        std::vector<PropChangeCommand::Server> servers(1);
        servers[0].component = component;
        servers[0].changes.emplace_back(AString(w[3]), &changed, PropChange::kValueChanged);
        IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
        if (!d->ExecCommand(new PropChangeCommand(d->GetIProject(), SchematicEditCommand::FirstEditorInstance(d),
                                                  instance, std::move(servers)))) {
            // The command processor may know why the change was refused, and its text is preferred
            // to the general message.
            const AString why = d->GetCommandProcessor().GetLastErrorText();
            error = why.IsEmpty() ? std::string("the property could not be changed") : why.UTF8();
            return false;
        }
        return true;
    }
    if (op == "bind-prop") {
        // What script playback does with a recorded button: the client takes the name.
        if (!need(5, "a component, a button property and a block name")) return false;
        ButtonProp* button = FindButton(d, w[2], w[3], error);
        if (!button) return false;
        // The client expects the form a recorded script has: an argument "Name" holding an array
        // whose only element, itself unnamed, is the block's name.
        const std::vector<ScriptArgInfo> args{ScriptArgInfo(
            AString(L"Name"), std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), AString(w[4]))})};
        if (!button->GetButtonClient()->AssignFromScriptArguments(button, args)) {
            error = "'" + w[4] + "' does not bind '" + w[3] + "' of '" + w[2] + "'";
            return false;
        }
        // The shown text is refreshed only after the client took the name, so a refused binding
        // leaves the button's text alone.
        button->ResetButtonText();
        return true;
    }
    // press-button D COMPONENT PROPERTY [UI SCRIPT...]: the user presses the button.
    if (w.size() < 4) {
        error = "press-button: expected a component, a button property and the scripts of its dialogs";
        return false;
    }
    ButtonProp* button = FindButton(d, w[2], w[3], error);
    if (!button) return false;
    CScriptedUiDriver driver;
    // The dialog scripts start at the fifth word and are loaded before the press, so a script that
    // cannot be read stops the step without pressing anything.
    if (!AddUiScripts(driver, w, 4, error)) return false;
    // Counted before the press and passed on to the printing, so that message boxes from earlier
    // steps can be told from those of this one.
    const size_t asked = AskedBoxCount(d->GetDesktop());
    std::unique_ptr<IButtonPropClient> changed;
    {
        // The scripted driver answers dialogs only inside this block; it is withdrawn before the
        // records are printed.
        CScopedUiDriver scope(&driver);
        // The click hands back a new client that the caller owns, or null when the user's answers
        // changed nothing.
        changed.reset(button->GetButtonClient()->OnClickButton(button));
    }
    PrintDialogRecords(driver, d->GetDesktop(), asked);
    if (changed) {
        // Ownership of the new client passes to the button, and the text is reset afterwards
        // because it has to come from that client.
        button->SetIButtonPropClient(std::move(changed), true);
        button->ResetButtonText();
        std::printf("'%s' of '%s' changed\n", w[3].c_str(), w[2].c_str());
    } else {
        std::printf("'%s' of '%s' unchanged\n", w[3].c_str(), w[2].c_str());
    }
    return true;
}


}  // namespace host
