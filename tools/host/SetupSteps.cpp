#include "tools/host/SetupSteps.h"

#include "platform/host/core/Block.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/values/Sweep.h"
#include "platform/mfc/UiDriver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// Splits the words w[first..] into sweeps ("VAR=DATA", appended to the block as sweep
// definitions, in order) and the other words, in order.
bool SplitSweeps(const std::vector<std::string>& w, size_t first, io::CBlock& b, std::vector<std::string>& rest,
                 std::string& error)
{
    for (size_t i = first; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) {
            rest.push_back(w[i]);
            continue;
        }
        if (eq == 0 || eq + 1 == w[i].size()) {
            error = "bad sweep '" + w[i] + "' (expected VAR=DATA)";
            return false;
        }
        io::CBlock sweep(SweepDefinition::GetDataKeyword());
        SweepDefinition(AString(w[i].substr(0, eq)), AString(w[i].substr(eq + 1))).Write(sweep);
        b << sweep;
    }
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

// The block argument of a linear network setup: its name, the flag (LNA, LNAG, LNAN or
// LNAGN: group delay, noise), the group-delay perturbation in percent, the input noise
// probe, and its sweeps.
bool LNAArg(const std::string& name, const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg,
            std::string& error)
{
    io::CBlock sweeps(L"Sweeps");
    std::vector<std::string> rest;
    if (!SplitSweeps(w, first, sweeps, rest, error)) return false;
    static const char* const kFlags[] = {"LNA", "LNAG", "LNAN", "LNAGN"};
    int flag = -1;
    for (int i = 0; i < 4 && !rest.empty(); ++i)
        if (rest[0] == kFlags[i]) flag = i;
    double perturbation = 0.1;
    if (flag < 0 || rest.size() > 3 || (rest.size() > 1 && !ParseNumber(rest[1], perturbation))) {
        error = w[0] + ": expected LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...]";
        return false;
    }
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func data(L"LinearFrequencyData");
    data << io::CBlock_value((flag & 1) != 0) << io::CBlock_value(perturbation) << io::CBlock_value((flag & 2) != 0)
         << io::CBlock_value(AString(rest.size() > 2 ? rest[2] : std::string()));
    b << data;
    for (const auto& sweep : sweeps) b.Append(sweep);
    arg = ScriptArgInfo(b);
    return true;
}

// The block argument of a time-varying noise setup: its name, its tones (TONE[:MAXK],
// comma-separated; the highest harmonic is 7 unless given), the steady-state analysis and
// the method, and its sweeps. Each tone is its own reference sideband "1".
bool TVNoiseArg(const std::string& name, const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg,
                std::string& error)
{
    io::CBlock sweeps(L"Sweeps");
    std::vector<std::string> rest;
    if (!SplitSweeps(w, first, sweeps, rest, error)) return false;
    const std::string usage = w[0] + ": expected TONE[:MAXK][,TONE[:MAXK]...] [HB|OSC [METHOD]] [VAR=DATA...]";
    if (rest.empty() || rest.size() > 3) {
        error = usage;
        return false;
    }
    io::CBlock_func maxk(L"TVNoiseMaxkValues"), tones(L"TVNoiseTonesValues"), sidebands(L"TVNoiseRefSideband");
    int count = 0;
    for (size_t at = 0; at <= rest[0].size();) {
        size_t end = rest[0].find(',', at);
        if (end == std::string::npos) end = rest[0].size();
        const std::string tone = rest[0].substr(at, end - at);
        const size_t colon = tone.find(':');
        const std::string text = tone.substr(0, colon);
        const std::string harmonic = colon == std::string::npos ? "7" : tone.substr(colon + 1);
        if (text.empty() || harmonic.empty() || harmonic.size() > 9 ||
            harmonic.find_first_not_of("0123456789") != std::string::npos || count >= 99) {
            error = "bad tone '" + tone + "'; " + usage;
            return false;
        }
        ++count;
        maxk << io::CBlock_value(AString::Format(L"F%d", count)) << io::CBlock_value(AString(harmonic));
        tones << io::CBlock_value(AString(text));
        sidebands << io::CBlock_value(AString(L"1"));
        at = end + 1;
    }
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func data(L"TVNoiseData");
    const AString none;
    data << io::CBlock_value(count) << io::CBlock_value(none) << io::CBlock_value(none) << io::CBlock_value(none)
         << io::CBlock_value(none) << io::CBlock_value(AString(rest.size() > 1 ? rest[1] : std::string()))
         << io::CBlock_value(false) << io::CBlock_value(AString(rest.size() > 2 ? rest[2] : std::string()))
         << io::CBlock_value(none) << io::CBlock_value(0.0);
    b << data << maxk << tones << sidebands;
    for (const auto& sweep : sweeps) b.Append(sweep);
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
    // One-tone harmonic balance, linear network and time-varying noise setups: the add
    // step names the setup, the edit step the setup and its new name; the rest is the kind's.
    static const struct {
        const char* add;
        const char* edit;
        const wchar_t* addCommand;
        const wchar_t* editCommand;
        bool (*arg)(const std::string&, const std::vector<std::string>&, size_t, ScriptArgInfo&, std::string&);
    } kKinds[] = {
        {"add-hb1tone", "edit-hb1tone", L"AddHB1Tone", L"EditHB1Tone", HB1ToneArg},
        {"add-lna", "edit-lna", L"AddLinearNetworkAnalysis", L"EditLinearNetworkAnalysis", LNAArg},
        {"add-tvnoise", "edit-tvnoise", L"AddTVNoise", L"EditTVNoise", TVNoiseArg},
    };
    for (const auto& kind : kKinds) {
        if (op != kind.add && op != kind.edit) continue;
        handled = true;
        const bool edit = op == kind.edit;
        const size_t nameAt = edit ? 3 : 2;
        if (w.size() <= nameAt) {
            error = op + ": expected " + (edit ? "NAME NEWNAME" : "NAME") + " and the setup's fields";
            return false;
        }
        std::vector<ScriptArgInfo> args;
        if (edit) args.push_back(TextArg(w[2]));
        ScriptArgInfo block;
        if (!kind.arg(w[nameAt], w, nameAt + 1, block, error)) return false;
        args.push_back(block);
        return RunScriptStep(d, edit ? kind.editCommand : kind.addCommand, args, error, L"SimSetup");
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
           "                            add-lna D NAME LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...] |\n"
           "                            edit-lna D NAME NEWNAME (then as add-lna) |\n"
           "                            add-tvnoise D NAME TONE[:MAXK][,...] [HB|OSC [METHOD]] [VAR=DATA...] |\n"
           "                            edit-tvnoise D NAME NEWNAME (then as add-tvnoise) |\n"
           "                            setup-netlist D NAME (the netlist of that setup)\n";
}

}  // namespace host
