/*
 * Plays a block definition's edit dialog from UI scripts and prints how it went. The step queues
 * the scripts on a driver, runs "DialogEdit" with that driver in scope, then prints the dialog
 * records even when the command failed. A commit is recognised by growth of the design's script
 * record, so the record and box counts must be taken before the dialog runs.
 */
#include "tools/host/SubstrateDialogSteps.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/CommandProcessor.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/SetupSteps.h"

#include <cstdio>

namespace host {

namespace {

// The line "List" gives for the block of that name (its netlist statement), empty when none.
AString StatementLine(DesignBase* design, const AString& name)
{
    IScriptModule* blocks = design->GetScriptModule(L"DataBlock");
    AString out, error;
    if (!blocks || !blocks->RunScriptCommand(AString(L"List"), {}, out, error)) return AString();
    // Quotes and colon are part of the key, so a search for 'Sub1': passes over a line for
    // 'Sub10':.
    const AString key = L"'" + name + L"':";
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find(L'\n', at);
        if (end == AString::npos) end = out.size();
        const AString line(out.substr(at, end - at));
        if (line.find(key) != AString::npos) return line;
        at = end + 1;
    }
    return AString();
}

}  // namespace

bool RunSubstrateDialogStep(DesignBase* design, CDesktop& desktop, const std::vector<std::string>& w, bool& handled,
                            std::string& error)
{
    // Leaves `handled` untouched, so the caller must have cleared it beforehand.
    if (w[0] != "substrate-dialog") return false;
    handled = true;
    if (w.size() < 4) {
        error = "substrate-dialog: expected a definition and UI scripts";
        return false;
    }
    CScriptedUiDriver driver;
    if (!AddUiScripts(driver, w, 3, error)) return false;
    const size_t recorded = design->GetCommandProcessor().GetScriptRecord().size();
    const size_t asked = desktop.GetAskedBoxes().size();
    AString answer;
    bool ok = false;
    {
        CScopedUiDriver scope(&driver);
        ok = RunScriptStep(design, L"DialogEdit", {ScriptArgInfo(AString(), AString(w[2]))}, error, L"DataBlock",
                           &answer);
    }
    PrintDialogRecords(driver, &desktop, asked);
    if (!ok) return false;
    // The edit command records the edited block as its argument.
    const auto& script = design->GetCommandProcessor().GetScriptRecord();
    // No new record means nothing was committed; the step still succeeds, without a block or
    // statement.
    if (script.size() == recorded) return true;
    const ScriptCommandRecord& edit = script.back();
    std::printf("  command %s\n", edit.command.UTF8().c_str());
    for (const ScriptArgInfo& a : edit.arguments)
        std::printf("%s", a.GetBlock() ? io::WriteBlockText(*a.GetBlock()).c_str() : (a.ToScriptText().UTF8() + "\n").c_str());
    const std::wstring said = answer;
    // The name comes from the answer, not from w[2]. Taking the first and last quote keeps an
    // apostrophe inside the name; a single quote gives open == close and no statement.
    const size_t open = said.find(L'\''), close = said.rfind(L'\'');
    if (open != std::wstring::npos && close > open)
        std::printf("  statement: %s\n",
                    StatementLine(design, AString(said.substr(open + 1, close - open - 1))).UTF8().c_str());
    return true;
}


}  // namespace host
