#include "tools/host/SetupSteps.h"

#include "platform/host/core/Block.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/values/Sweep.h"
#include "platform/mfc/UiDriver.h"

#include <cstdio>

namespace host {

namespace {

ScriptArgInfo TextArg(const std::string& text) { return ScriptArgInfo(AString(), AString(text)); }

// The block argument of a one-tone harmonic-balance setup: its name, the harmonic number,
// the tone and, when given, the method and the refinement request.
bool HB1ToneArg(const std::string& name, const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg,
                std::string& error)
{
    const size_t count = w.size() - first;
    if (count < 2 || count > 4) {
        error = w[0] + ": expected MAXK TONE [METHOD [REFINE]]";
        return false;
    }
    const std::string& maxk = w[first];
    if (maxk.empty() || maxk.size() > 9 || maxk.find_first_not_of("0123456789") != std::string::npos) {
        error = "bad harmonic number '" + maxk + "'";
        return false;
    }
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func data(L"HB1ToneData");
    data << io::CBlock_value(std::stoi(maxk));
    for (size_t i = first + 1; i < w.size(); ++i) data << io::CBlock_value(AString(w[i]));
    b << data;
    arg = ScriptArgInfo(b);
    return true;
}

// The block argument of a DC setup: its name and its sweeps, each given as VARIABLE=SWEEP.
bool DCArg(const std::string& name, const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg,
           std::string& error)
{
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    for (size_t i = first; i < w.size(); ++i) {
        const size_t equals = w[i].find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == w[i].size()) {
            error = "bad sweep '" + w[i] + "' (expected VARIABLE=SWEEP)";
            return false;
        }
        SweepDefinition sweep(AString(w[i].substr(0, equals)), AString(w[i].substr(equals + 1)));
        io::CBlock item(SweepDefinition::GetDataKeyword());
        sweep.Write(item);
        b << item;
    }
    arg = ScriptArgInfo(b);
    return true;
}

// The block argument of a transient setup: its name and its step and stop pairs.
bool TransientArg(const std::string& name, const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg,
                  std::string& error)
{
    if ((w.size() - first) % 2 != 0) {
        error = w[0] + ": expected pairs of STEP STOP";
        return false;
    }
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func data(L"TransientData");
    for (size_t i = first; i < w.size(); ++i) data << io::CBlock_value(AString(w[i]));
    b << data;
    arg = ScriptArgInfo(b);
    return true;
}

// The setup wizard played by the UI scripts; prints how each dialog ended and the message
// boxes the desktop showed meanwhile.
bool RunWizard(DesignBase* d, CDesktop& desktop, const std::vector<std::string>& w, bool edit, std::string& error)
{
    const size_t firstScript = edit ? 3 : 2;
    if (w.size() <= firstScript) {
        error = w[0] + ": expected " + (edit ? "a setup name and " : "") + "UI scripts";
        return false;
    }
    CScriptedUiDriver driver;
    if (!AddUiScripts(driver, w, firstScript, error)) return false;
    const size_t asked = desktop.GetAskedBoxes().size();
    bool ok = false;
    {
        CScopedUiDriver scope(&driver);
        ok = edit ? RunScriptStep(d, L"WizardEdit", {TextArg(w[2])}, error, L"SimSetup")
                  : RunScriptStep(d, L"Wizard", {}, error, L"SimSetup");
    }
    PrintDialogRecords(driver);
    for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i)
        std::printf("    box: %s\n", desktop.GetAskedBoxes()[i].text.UTF8().c_str());
    return ok;
}

}  // namespace

bool AddUiScripts(CScriptedUiDriver& driver, const std::vector<std::string>& w, size_t first, std::string& error)
{
    for (size_t i = first; i < w.size(); ++i) {
        AString uiError;
        if (!driver.AddScript(AString(w[i]), &uiError)) {
            error = "bad UI script: " + uiError.UTF8();
            return false;
        }
    }
    return true;
}

void PrintDialogRecords(const CScriptedUiDriver& driver)
{
    for (const UiDialogRecord& r : driver.Records()) {
        // 12325: the setup wizard's Finish.
        const char* end = r.result == 12325 ? "Finish" : r.result == IDOK ? "OK" : "Cancel";
        std::printf("  dialog %u %s\n", r.templateId, end);
        for (const AString& e : r.errors) std::printf("    problem: %s\n", e.UTF8().c_str());
        for (const AString& b : r.messageBoxes) std::printf("    box: %s\n", b.UTF8().c_str());
    }
}

bool RunSetupStep(DesignBase* d, CDesktop& desktop, CProjectTree& tree, const std::vector<std::string>& w,
                  bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op == "analysis-folder") {
        handled = true;
        if (w.size() != 2) {
            error = op + ": expected 1 argument";
            return false;
        }
        // The "Analysis" folder of the design's first instance, with what it holds.
        IItem* instance = d->GetDesignInstances().empty()
                              ? nullptr
                              : static_cast<IItem*>(d->GetDesignInstances().front()->GetInterface(kIDesignInstanceItemId));
        IItem* folder = nullptr;
        if (instance)
            for (IItem* child : tree.GetChildren(instance))
                if (child->GetItemText().EqualsNoCase(AString(L"Analysis"))) folder = child;
        if (!folder) {
            error = "the design's instance has no Analysis folder";
            return false;
        }
        std::printf("%s", tree.Dump(folder).UTF8().c_str());
        return true;
    }
    if (op == "setup-wizard" || op == "setup-wizard-edit") {
        handled = true;
        return RunWizard(d, desktop, w, op == "setup-wizard-edit", error);
    }
    if (op == "add-hb1tone" || op == "edit-hb1tone") {
        handled = true;
        const bool edit = op == "edit-hb1tone";
        const size_t nameAt = edit ? 3 : 2;
        if (w.size() <= nameAt) {
            error = op + ": expected " + (edit ? "NAME NEWNAME" : "NAME") + " MAXK TONE [METHOD [REFINE]]";
            return false;
        }
        std::vector<ScriptArgInfo> args;
        if (edit) args.push_back(TextArg(w[2]));
        ScriptArgInfo block;
        if (!HB1ToneArg(w[nameAt], w, nameAt + 1, block, error)) return false;
        args.push_back(block);
        return RunScriptStep(d, edit ? L"EditHB1Tone" : L"AddHB1Tone", args, error, L"SimSetup");
    }
    if (op == "add-dc" || op == "edit-dc" || op == "add-transient" || op == "edit-transient") {
        handled = true;
        const bool edit = op.compare(0, 5, "edit-") == 0;
        const bool dc = op.ends_with("-dc");
        const size_t nameAt = edit ? 3 : 2;
        if (w.size() <= nameAt) {
            error = op + ": expected " + (edit ? "NAME NEWNAME" : "NAME") + (dc ? " [VARIABLE=SWEEP...]" : " [STEP STOP...]");
            return false;
        }
        std::vector<ScriptArgInfo> args;
        if (edit) args.push_back(TextArg(w[2]));
        ScriptArgInfo block;
        if (!(dc ? DCArg(w[nameAt], w, nameAt + 1, block, error) : TransientArg(w[nameAt], w, nameAt + 1, block, error)))
            return false;
        args.push_back(block);
        const wchar_t* command = dc ? (edit ? L"EditDCAnalysis" : L"AddDCAnalysis")
                                    : (edit ? L"EditTransient" : L"AddTransient");
        return RunScriptStep(d, command, args, error, L"SimSetup");
    }
    if (op == "setup-netlist") {
        handled = true;
        if (w.size() != 3) {
            error = op + ": expected 2 arguments";
            return false;
        }
        return RunScriptStep(d, L"Netlist", {TextArg(w[2])}, error, L"SimSetup");
    }
    return false;
}

const char* SetupStepsUsage()
{
    return "                            setup-wizard D UISCRIPT... (a new analysis setup) |\n"
           "                            analysis-folder D (the Analysis folder and its setups) |\n"
           "                            setup-wizard-edit D NAME UISCRIPT... |\n"
           "                            add-hb1tone D NAME MAXK TONE [METHOD [REFINE]] |\n"
           "                            edit-hb1tone D NAME NEWNAME MAXK TONE [METHOD [REFINE]] |\n"
           "                            add-dc D NAME [VARIABLE=SWEEP...] | edit-dc D NAME NEWNAME [VARIABLE=SWEEP...] |\n"
           "                            add-transient D NAME [STEP STOP...] |\n"
           "                            edit-transient D NAME NEWNAME [STEP STOP...] |\n"
           "                            setup-netlist D NAME (the netlist of that setup)\n";
}

}  // namespace host
