/*
 * Runs the design-script steps for N-port components and turns each outcome into printed lines or
 * an error text. RunNportServerStep needs no design and only writes a registry entry, which has to
 * come before an insert command that depends on that server. RunNportStep checks the number of
 * words and passes them to one helper per step; the helpers index the words without checking
 * again. An insertion goes through the menu's command targets with a scripted driver in place, and
 * its result is read from the circuit's component count.
 */
#include "tools/host/NportSteps.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/UiDriver.h"
#include "platform/win/Registry.h"
#include "tools/host/SetupSteps.h"

namespace host {
namespace {

// The commands that insert linked N-port models.
bool IsInsertCommand(unsigned id) { return id == 34232 || id == 34235 || id == 55543; }

// insert-nport D COMMAND UISCRIPT...: the command as the user picks it from the design's
// menu (refused while the menu shows it disabled).
bool InsertNport(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    // Text that does not start with a number converts to 0, which is no insert command, so it is
    // refused below.
    const unsigned long id = std::strtoul(w[2].c_str(), nullptr, 10);
    if (!IsInsertCommand(static_cast<unsigned>(id))) {
        error = "insert-nport: '" + w[2] + "' is not 34232, 34235 or 55543";
        return false;
    }
    // The step works on the design's first instance; a design with none ends in the error below.
    IDesignInstance* instance = design->GetDesignInstances().empty() ? nullptr : design->GetDesignInstances().front().get();
    CMenu menu;
    std::vector<CCmdTarget*> targets;
    if (!instance || !instance->GetMenu(6, menu, targets)) {
        error = "the design has no instance with a menu";
        return false;
    }
    CCmdTarget* target = nullptr;
    for (CCmdTarget* t : targets) {
        // A fresh state object for each target, so that nothing one target set carries over to the
        // next.
        CCmdUI ui(static_cast<UINT>(id));
        // The first target that answers for the command decides: if it shows the command disabled,
        // the step fails without asking the later ones.
        if (t && t->QueryCommandState(static_cast<UINT>(id), ui)) {
            if (!ui.m_bEnabled) {
                error = "command " + w[2] + " is disabled: its product's server is not installed";
                return false;
            }
            target = t;
            break;
        }
    }
    if (!target) {
        error = "no command target serves " + w[2];
        return false;
    }
    CScriptedUiDriver driver;
    if (!AddUiScripts(driver, w, 3, error)) return false;
    const ICircuit* circuit = design->GetICircuit();
    // The count before the command marks where new components start. With 4 before and 6 after,
    // the loop below prints indexes 4 and 5, which relies on new components being added at the
    // end.
    const size_t before = circuit ? circuit->GetComponentCount() : 0;
    const size_t asked = AskedBoxCount(design->GetDesktop());
    {
        // The driver is in place only while the command runs, so its scripts answer the dialogs
        // opened by this command.
        CScopedUiDriver scope(&driver);
        target->DoCommand(static_cast<UINT>(id));
    }
    PrintDialogRecords(driver, design->GetDesktop(), asked);
    const size_t after = circuit ? circuit->GetComponentCount() : 0;
    // Placing nothing is a result and not a failure: a script may well cancel the dialog.
    if (after <= before) {
        std::printf("no N-port component placed\n");
        return true;
    }
    for (size_t i = before; i < after; ++i) {
        const IComponent* c = circuit->GetComponent(i);
        const IComponentDef* def = c->GetDefinition();
        std::printf("placed N-port component %s;%s with %d pins\n", def ? def->GetDefName().UTF8().c_str() : "",
                    c->GetInstanceName().UTF8().c_str(), c->GetPinCount());
    }
    return true;
}

// nport-template D COMPONENT: the component's netlist template.
bool PrintTemplate(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    const ICircuit* circuit = design->GetICircuit();
    const IComponent* c = circuit ? circuit->FindComponent(AString(w[2])) : nullptr;
    if (!c) {
        error = "no component named '" + w[2] + "'";
        return false;
    }
    // A missing property prints "none", while one with empty text prints a pair of quotes with
    // nothing between them.
    const Property* p = c->GetProps().Find(AString(L"TarvicNetlist"));
    if (p)
        std::printf("template of %s: '%s'\n", w[2].c_str(), p->GetText().UTF8().c_str());
    else
        std::printf("template of %s: none\n", w[2].c_str());
    return true;
}

// nport-netlist D: the design's netlist as the session has it (to compare with the
// netlist of the project reopened).
bool PrintNetlist(DesignBase* design, std::string& error)
{
    IHierarchyDesignInstance* instance =
        design->GetDesignInstances().empty() ? nullptr : AsHierarchyInstance(design->GetDesignInstances().front().get());
    if (!instance) {
        error = "the design has no instance with a netlist";
        return false;
    }
    // Printed with no heading or added line end, so the output can be compared with another
    // netlist as it stands.
    std::printf("%s", instance->GetInstanceNetlistText(0).UTF8().c_str());
    return true;
}

}  // namespace

bool RunNportServerStep(const std::vector<std::string>& w, bool& handled, std::string& error)
{
    if (w.empty() || w[0] != "install-server") return false;
    handled = true;
    // The ProgID becomes one key name under the classes root; a backslash in it would split it
    // into nested keys.
    if (w.size() != 2 || w[1].empty() || w[1].find('\\') != std::string::npos) {
        error = "install-server: expected a ProgID";
        return false;
    }
    // The server is only looked up, never started: a class id of its own is enough.
    win::Registry::Instance().SetString(win::RootKey::ClassesRoot, AString(w[1]) + L"\\CLSID", L"",
                                        L"{6A0C3F1E-2B7D-4E55-9C11-0D5E7A3B9F21}");
    std::printf("server %s installed\n", w[1].c_str());
    return true;
}

// Needs at least one word, since w[0] is read at once. A false result with `handled` untouched
// means another step; after `handled` is set, false means failure.
bool RunNportStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op != "insert-nport" && op != "nport-template" && op != "nport-netlist") return false;
    handled = true;
    if (op == "nport-netlist") {
        if (w.size() != 2) {
            error = "nport-netlist: expected a design";
            return false;
        }
        return PrintNetlist(design, error);
    }
    if (op == "insert-nport") {
        // Four words at least: step, design, command and one UI script, as InsertNport reads the
        // command from w[2] and the scripts from w[3] on.
        if (w.size() < 4) {
            error = "insert-nport: expected a command and UI scripts";
            return false;
        }
        return InsertNport(design, w, error);
    }
    if (w.size() != 3) {
        error = "nport-template: expected a component";
        return false;
    }
    return PrintTemplate(design, w, error);
}


}  // namespace host
