#include "tools/host/SetupSteps.h"

#include "platform/host/core/ControlCharacter.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/ValueKind.h"
#include "platform/mfc/UiDriver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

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

}  // namespace

bool SplitSweeps(const std::vector<std::string>& w, size_t first, io::CBlock& sweeps, std::vector<std::string>& rest,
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
        sweeps << sweep;
    }
    return true;
}

void AppendItems(io::CBlock& to, const io::CBlock& from)
{
    for (const auto& item : from) to.Append(item);
}

namespace {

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
    if (flag < 0 || rest.size() > 3) {
        error = w[0] + ": expected LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...]";
        return false;
    }
    if (rest.size() > 1 && !ReadDecimalNumber(AString(rest[1]), perturbation)) {
        error = "bad perturbation '" + rest[1] + "'";
        return false;
    }
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func data(L"LinearFrequencyData");
    data << io::CBlock_value((flag & 1) != 0) << io::CBlock_value(perturbation) << io::CBlock_value((flag & 2) != 0)
         << io::CBlock_value(AString(rest.size() > 2 ? rest[2] : std::string()));
    b << data;
    AppendItems(b, sweeps);
    arg = ScriptArgInfo(b);
    return true;
}

// The block argument of a DC setup: its name and its sweeps ("VAR=DATA" words).
bool DCArg(const std::string& name, const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg,
           std::string& error)
{
    io::CBlock sweeps(L"Sweeps");
    std::vector<std::string> rest;
    if (!SplitSweeps(w, first, sweeps, rest, error)) return false;
    if (!rest.empty()) {
        error = "bad sweep '" + rest[0] + "' (expected VAR=DATA)";
        return false;
    }
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    AppendItems(b, sweeps);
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

}  // namespace

bool SplitList(const std::string& text, std::vector<std::string>& items)
{
    items.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (items.back().empty()) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool IsCount(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

namespace {

// The tone set of a multi-tone setup as the script gives it: the tones and the highest
// harmonic of each, and the words after them.
struct ToneSetWords {
    std::vector<std::string> tones;
    std::vector<std::string> maxks;
    std::vector<std::string> rest;
    AString Word(size_t i, const wchar_t* absent = L"") const { return i < rest.size() ? AString(rest[i]) : AString(absent); }
};

io::CBlock_func MaxkItem(const wchar_t* name, const ToneSetWords& set, bool withSolver = false, double trim = 0)
{
    io::CBlock_func item{AString(name)};
    if (withSolver)
        item << io::CBlock_value(static_cast<int>(set.tones.size())) << io::CBlock_value(set.Word(0))
             << io::CBlock_value(set.Word(1)) << io::CBlock_value(trim);
    for (size_t i = 0; i < set.maxks.size(); ++i)
        item << io::CBlock_value(AString::Format(L"F%d", static_cast<int>(i + 1))) << io::CBlock_value(AString(set.maxks[i]));
    return item;
}

io::CBlock_func ListItem(const wchar_t* name, const std::vector<std::string>& entries)
{
    io::CBlock_func item{AString(name)};
    for (const std::string& entry : entries) item << io::CBlock_value(AString(entry));
    return item;
}

// The kinds' items: N-tone harmonic balance ([METHOD [REFINE [TRIMTOL]]]), envelope
// ([STOP [STEP [MODBW [ENVMETHOD]]]]) and periodic transfer function ([SSANALYSIS
// [MAXSIDEBANDS [RELHARMS]]], comma lists; swept over the frequency from 1 to 10 MHz).
bool HBnToneItems(io::CBlock& b, const ToneSetWords& set, std::string& error)
{
    double trim = 0;
    if (set.rest.size() > 2) {
        if (!ReadDecimalNumber(AString(set.rest[2]), trim)) {
            error = "bad trim tolerance '" + set.rest[2] + "'";
            return false;
        }
    }
    b << MaxkItem(L"HBnTone", set, true, trim) << ListItem(L"HBnValues", set.tones);
    return true;
}

bool EnvelopeItems(io::CBlock& b, const ToneSetWords& set, std::string&)
{
    io::CBlock_func data{AString(L"EnvelopeData")};
    data << io::CBlock_value(static_cast<int>(set.tones.size())) << io::CBlock_value(AString(L"0"))
         << io::CBlock_value(set.Word(0, L"1e-8")) << io::CBlock_value(set.Word(1)) << io::CBlock_value(set.Word(2))
         << io::CBlock_value(set.Word(3, L"trap"));
    b << data << MaxkItem(L"EnvelopeMaxkValues", set) << ListItem(L"EnvelopeTonesValues", set.tones);
    return true;
}

// Time-varying noise ([SSANALYSIS [METHOD]]): one reference sideband "1" per tone.
bool TVNoiseItems(io::CBlock& b, const ToneSetWords& set, std::string&)
{
    io::CBlock_func data{AString(L"TVNoiseData")};
    const AString none;
    data << io::CBlock_value(static_cast<int>(set.tones.size())) << io::CBlock_value(none) << io::CBlock_value(none)
         << io::CBlock_value(none) << io::CBlock_value(none) << io::CBlock_value(set.Word(0)) << io::CBlock_value(false)
         << io::CBlock_value(set.Word(1)) << io::CBlock_value(none) << io::CBlock_value(0.0);
    b << data << MaxkItem(L"TVNoiseMaxkValues", set) << ListItem(L"TVNoiseTonesValues", set.tones)
      << ListItem(L"TVNoiseRefSideband", std::vector<std::string>(set.tones.size(), "1"));
    return true;
}

bool PXFItems(io::CBlock& b, const ToneSetWords& set, std::string& error)
{
    std::vector<std::string> maxSidebands, relHarms;
    if (set.rest.size() > 1 && !SplitList(set.rest[1], maxSidebands)) {
        error = "bad sideband list '" + set.rest[1] + "'";
        return false;
    }
    if (set.rest.size() > 2 && !SplitList(set.rest[2], relHarms)) {
        error = "bad harmonic list '" + set.rest[2] + "'";
        return false;
    }
    io::CBlock_func data{AString(L"PXFData")};
    data << io::CBlock_value(static_cast<int>(set.tones.size())) << io::CBlock_value(set.Word(0))
         << io::CBlock_value(false);
    b << data << MaxkItem(L"PXFMaxkValues", set) << ListItem(L"PXFTonesValues", set.tones)
      << ListItem(L"PXFRelHarmNums", relHarms) << ListItem(L"PXFMaxSideband", maxSidebands);
    return true;
}

struct MultiToneStep {
    const char* step;
    const wchar_t* add;
    const wchar_t* edit;
    const char* optional;
    size_t optionalWords;
    bool (*items)(io::CBlock& block, const ToneSetWords& set, std::string& error);
};
const MultiToneStep kMultiToneSteps[] = {
    {"hbntone", L"AddHBnTone", L"EditHBnTone", "[METHOD [REFINE [TRIMTOL]]]", 3, HBnToneItems},
    {"envelope", L"AddEnvelopeSetup", L"EditEnvelopeSetup", "[STOP [STEP [MODBW [ENVMETHOD]]]]", 4, EnvelopeItems},
    {"tvnoise", L"AddTVNoise", L"EditTVNoise", "[SSANALYSIS [METHOD]]", 2, TVNoiseItems},
    {"pxf", L"AddPXFSetup", L"EditPXFSetup", "[SSANALYSIS [MAXSIDEBANDS [RELHARMS]]]", 3, PXFItems},
};

// The block argument of a multi-tone setup: its name, the tones and their highest
// harmonics (two comma-separated lists of one length) and the kind's optional words.
bool MultiToneArg(const MultiToneStep& kind, const std::string& name, const std::vector<std::string>& w, size_t first,
                  ScriptArgInfo& arg, std::string& error)
{
    ToneSetWords set;
    io::CBlock sweeps(L"Sweeps");
    std::vector<std::string> words;
    if (!SplitSweeps(w, first, sweeps, words, error)) return false;
    if (words.size() < 2 || words.size() > 2 + kind.optionalWords) {
        error = w[0] + ": expected TONES MAXKS " + kind.optional + " [VAR=DATA...]";
        return false;
    }
    if (!SplitList(words[0], set.tones) || !SplitList(words[1], set.maxks) || set.tones.size() != set.maxks.size()) {
        error = "tones '" + words[0] + "' and harmonics '" + words[1] + "' are no two lists of one length";
        return false;
    }
    for (const std::string& maxk : set.maxks) {
        if (!IsCount(maxk)) {
            error = "bad harmonic number '" + maxk + "'";
            return false;
        }
    }
    set.rest.assign(words.begin() + 2, words.end());
    io::CBlock b(L"SimSetup");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    if (!kind.items(b, set, error)) return false;
    AppendItems(b, sweeps);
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
    const size_t posted = desktop.GetMessageHandler()->GetMessages().size();
    bool ok = false;
    AString answer;
    {
        CScopedUiDriver scope(&driver);
        ok = edit ? RunScriptStep(d, L"WizardEdit", {TextArg(w[2])}, error, L"SimSetup", &answer)
                  : RunScriptStep(d, L"Wizard", {}, error, L"SimSetup", &answer);
    }
    // The dialogs, the boxes the desktop asked meanwhile, then the messages posted.
    PrintDialogRecords(driver, &desktop, asked);
    PrintDesktopNews(desktop, desktop.GetAskedBoxes().size(), posted);
    // The statement of the setup the wizard added or edited.
    const std::wstring& said = answer;
    const size_t open = said.find(L'\'');
    const size_t close = said.rfind(L'\'');
    IScriptModule* setups = d->GetScriptModule(L"SimSetup");
    AString statement, failure;
    if (ok && setups && open != std::wstring::npos && close > open &&
        setups->RunScriptCommand(AString(L"Statement"), {TextArg(AString(said.substr(open + 1, close - open - 1)).UTF8())},
                                 statement, failure))
        std::printf("  statement: %s", statement.UTF8().c_str());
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

namespace {

void PrintAskedSince(const CDesktop& desktop, size_t asked)
{
    for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i)
        std::printf("    box: %s\n", desktop.GetAskedBoxes()[i].text.UTF8().c_str());
}

}  // namespace

void PrintDesktopNews(CDesktop& desktop, size_t asked, size_t posted)
{
    PrintAskedSince(desktop, asked);
    // The messages posted meanwhile: severity, library, number and arguments.
    const auto& messages = desktop.GetMessageHandler()->GetMessages();
    for (size_t i = posted; i < messages.size(); ++i) {
        const BrevixMessage& m = messages[i].GetMessage();
        const int severity = m.GetSeverity();
        std::string line = (severity == BrevixMessage::kError  ? "error "
                            : severity == BrevixMessage::kInfo ? "info "
                                                               : "warning ") +
                           std::to_string(m.GetLibrary()) + "/" + std::to_string(m.GetId());
        // A message of no table says its text itself.
        if (m.GetLibrary() == 0 && m.GetId() == 0)
            line.append(": ").append(EscapeControlCharacters(m.GetMessageText()).UTF8());
        for (const AString& a : m.GetArguments()) line.append(": ").append(EscapeControlCharacters(a).UTF8());
        std::printf("    message: %s\n", line.c_str());
    }
}

namespace {

std::vector<std::string>& DialogShortfalls()
{
    static std::vector<std::string> reasons;
    return reasons;
}

}  // namespace

void NoteDialogShortfalls(const CScriptedUiDriver& driver, const CDesktop* desktop, size_t asked)
{
    for (const UiDialogRecord& r : driver.Records()) {
        // What the dialog told says why it did not do what was asked.
        std::string told;
        if (!r.messageBoxes.empty())
            told = " (" + EscapeControlCharacters(r.messageBoxes.front()).UTF8() + ")";
        else if (desktop && desktop->GetAskedBoxes().size() > asked)
            told = " (" + EscapeControlCharacters(desktop->GetAskedBoxes()[asked].text).UTF8() + ")";
        const std::string head = "dialog " + std::to_string(r.templateId) + ": ";
        for (const AString& e : r.errors) DialogShortfalls().push_back(head + e.UTF8() + told);
        if (r.errors.empty() && r.endRefused) DialogShortfalls().push_back(head + "its OK or Finish left it open" + told);
    }
    if (const size_t left = driver.PendingScripts())
        DialogShortfalls().push_back(left == 1 ? "no dialog opened for a UI script"
                                               : "no dialog opened for " + std::to_string(left) + " UI scripts");
}

std::vector<std::string> TakeDialogShortfalls()
{
    std::vector<std::string> reasons;
    reasons.swap(DialogShortfalls());
    return reasons;
}

namespace {

void PrintRecords(const CScriptedUiDriver& driver)
{
    for (const UiDialogRecord& r : driver.Records()) {
        // 12325: the setup wizard's Finish.
        const char* end = r.result == 12325 ? "Finish" : r.result == IDOK ? "OK" : "Cancel";
        std::printf("  dialog %u %s\n", r.templateId, end);
        for (const AString& e : r.errors) std::printf("    problem: %s\n", e.UTF8().c_str());
        for (const AString& b : r.messageBoxes) std::printf("    box: %s\n", b.UTF8().c_str());
        for (int i = 0; i < r.beeps; ++i) std::printf("    beep\n");
    }
}

}  // namespace

void PrintDialogRecords(const CScriptedUiDriver& driver)
{
    NoteDialogShortfalls(driver);
    PrintRecords(driver);
}

void PrintDialogRecords(const CScriptedUiDriver& driver, const IDesktop* desktop, size_t asked)
{
    const auto* host = dynamic_cast<const CDesktop*>(desktop);
    NoteDialogShortfalls(driver, host, asked);
    PrintRecords(driver);
    if (host) PrintAskedSince(*host, asked);
}

size_t AskedBoxCount(const IDesktop* desktop)
{
    const auto* host = dynamic_cast<const CDesktop*>(desktop);
    return host ? host->GetAskedBoxes().size() : 0;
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
    // The add step of a kind names the setup, its edit step the setup and its new name;
    // the words after the name make the kind's block argument.
    auto kindStep = [&](bool edit, const wchar_t* add, const wchar_t* editCommand, const std::string& fields,
                        const std::function<bool(const std::string&, size_t, ScriptArgInfo&)>& makeArg) {
        handled = true;
        const size_t nameAt = edit ? 3 : 2;
        if (w.size() <= nameAt) {
            error = op + ": expected " + (edit ? "NAME NEWNAME " : "NAME ") + fields;
            return false;
        }
        std::vector<ScriptArgInfo> args;
        if (edit) args.push_back(TextArg(w[2]));
        ScriptArgInfo block;
        if (!makeArg(w[nameAt], nameAt + 1, block)) return false;
        args.push_back(block);
        return RunScriptStep(d, edit ? editCommand : add, args, error, L"SimSetup");
    };
    if (op == "add-hb1tone" || op == "edit-hb1tone")
        return kindStep(op == "edit-hb1tone", L"AddHB1Tone", L"EditHB1Tone", "MAXK TONE [METHOD [REFINE]]",
                        [&](const std::string& name, size_t first, ScriptArgInfo& arg) {
                            return HB1ToneArg(name, w, first, arg, error);
                        });
    if (op == "add-lna" || op == "edit-lna")
        return kindStep(op == "edit-lna", L"AddLinearNetworkAnalysis", L"EditLinearNetworkAnalysis",
                        "LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...]",
                        [&](const std::string& name, size_t first, ScriptArgInfo& arg) {
                            return LNAArg(name, w, first, arg, error);
                        });
    if (op == "add-dc" || op == "edit-dc")
        return kindStep(op == "edit-dc", L"AddDCAnalysis", L"EditDCAnalysis", "[VAR=DATA...]",
                        [&](const std::string& name, size_t first, ScriptArgInfo& arg) {
                            return DCArg(name, w, first, arg, error);
                        });
    if (op == "add-transient" || op == "edit-transient")
        return kindStep(op == "edit-transient", L"AddTransient", L"EditTransient", "[STEP STOP...]",
                        [&](const std::string& name, size_t first, ScriptArgInfo& arg) {
                            return TransientArg(name, w, first, arg, error);
                        });
    for (const MultiToneStep& kind : kMultiToneSteps) {
        const bool add = op == std::string("add-") + kind.step;
        const bool edit = op == std::string("edit-") + kind.step;
        if (add || edit)
            return kindStep(edit, kind.add, kind.edit, std::string("TONES MAXKS ") + kind.optional,
                            [&](const std::string& name, size_t first, ScriptArgInfo& arg) {
                                return MultiToneArg(kind, name, w, first, arg, error);
                            });
    }
    if (op == "setup-netlist" || op == "setup-sweeps" || op == "setup-outputs") {
        handled = true;
        if (w.size() != 3) {
            error = op + ": expected 2 arguments";
            return false;
        }
        const wchar_t* command = op == "setup-netlist" ? L"Netlist" : op == "setup-sweeps" ? L"Sweeps" : L"Outputs";
        return RunScriptStep(d, command, {TextArg(w[2])}, error, L"SimSetup");
    }
    return false;
}


}  // namespace host
