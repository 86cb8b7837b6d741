/*
 * Turns script words into calls on a design. Options and library references are packed into blocks
 * and passed as arguments to a named script method, while a menu command goes to the instance's
 * command targets with scripted play for its dialogs. The dispatcher serves the library folders
 * first, as they are desktop settings and need no design, and looks up the design for the other
 * steps. The argument builders run before the script method is called, so a malformed word ends
 * the step without that call.
 */
#include "tools/host/LibraryCosimSteps.h"

#include "platform/host/design/Desktop.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/SetupSteps.h"

#include <cstdio>

namespace host {

namespace {

ScriptArgInfo TextArg(const std::string& text) { return ScriptArgInfo(AString(), AString(text)); }

// The block "CosimulationOptions" of the overrides given as "option=value" words.
bool CosimulationArg(const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg, std::string& error)
{
    // The overrides sit one level down, in ModifiedOptions inside CosimulationOptions. With no
    // words to add, the inner block stays empty and is still passed on.
    io::CBlock block(L"CosimulationOptions");
    io::CBlock modified(L"ModifiedOptions");
    for (size_t i = first; i < w.size(); ++i) {
        // Only the first '=' splits, so "a=b=c" sets a to b=c. An empty value is accepted, an
        // empty name is not.
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "expected option=value, not '" + w[i] + "'";
            return false;
        }
        modified << io::CBlock_named_value(AString(w[i].substr(0, eq)), TypedScriptValue(w[i].substr(eq + 1)));
    }
    block << modified;
    arg = ScriptArgInfo(block);
    return true;
}

// The block of a library reference: name, file name, location kind (0-4) and section.
// An edit without SECTION keeps the section held ('' gives none: an .inc line).
bool LibraryArg(const std::vector<std::string>& w, size_t first, ScriptArgInfo& arg, std::string& error,
                bool edit = false)
{
    // The callers make sure that `w` has at least `first` words, which keeps this unsigned
    // difference from wrapping.
    const size_t count = w.size() - first;
    if (count < 3 || count > 4) {
        error = w[0] + ": expected NAME FILE LOCATION [SECTION]";
        return false;
    }
    const std::string& location = w[first + 2];
    // Exactly one digit: "3" passes, "03" and "5" do not. The subtraction of '0' below therefore
    // gives 0 to 4.
    if (location.size() != 1 || location[0] < '0' || location[0] > '4') {
        error = "bad location '" + location + "' (0 path, 1 personal, 2 user, 3 system library, 4 project folder)";
        return false;
    }
    io::CBlock block(L"DataBlock");
    block << io::CBlock_named_value(L"name", io::CBlock_value(AString(w[first])));
    block << io::CBlock_named_value(L"filename", io::CBlock_value(AString(w[first + 1])));
    block << io::CBlock_named_value(L"filelocation", io::CBlock_value(location[0] - '0'));
    // A fourth word is written as the section even when it is empty. Without one, a new reference
    // gets an empty section, while an edit leaves the key out of the block.
    if (count == 4 || !edit)
        block << io::CBlock_named_value(L"section", io::CBlock_value(AString(count == 4 ? w[first + 3] : std::string())));
    arg = ScriptArgInfo(block);
    return true;
}

// Runs a command of the design's main menu through the command targets that serve it,
// the dialogs it opens played by the UI scripts w[3..].
bool RunDesignCommand(CDesktop& desktop, DesignBase* d, const std::vector<std::string>& w, std::string& error)
{
    // At most five digits are let through, so std::stoul below cannot throw and its result, 99999
    // at most, fits a UINT.
    if (w.size() < 3 || w[2].empty() || w[2].size() > 5 || w[2].find_first_not_of("0123456789") != std::string::npos) {
        error = w[0] + ": expected a command id and UI scripts";
        return false;
    }
    IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
    CMenu menu;
    std::vector<CCmdTarget*> targets;
    // GetMenu also fills `targets`, the candidates to which the command is offered below.
    if (!instance || !instance->GetMenu(6, menu, targets)) {
        error = "the design offers no menu";
        return false;
    }
    CScriptedUiDriver driver;
    if (!AddUiScripts(driver, w, 3, error)) return false;
    // Has to be read before the command runs: it is the number of boxes asked up to then, which
    // PrintDialogRecords gets afterwards.
    const size_t asked = desktop.GetAskedBoxes().size();
    const auto id = static_cast<UINT>(std::stoul(w[2]));
    bool done = false;
    {
        // The driver is installed for this block only. The targets are asked in order, and the
        // first that takes the command ends the loop, so no later target runs it again.
        CScopedUiDriver scope(&driver);
        for (CCmdTarget* target : targets)
            if (target && (done = target->DoCommand(id))) break;
    }
    if (!done) {
        error = "no command " + w[2] + " in the design's menu";
        return false;
    }
    std::printf("command %s\n", w[2].c_str());
    PrintDialogRecords(driver, &desktop, asked);
    return true;
}

}  // namespace

bool RunLibraryCosimStep(CDesktop& desktop, const std::function<DesignBase*(const std::string&)>& find,
                         const std::vector<std::string>& w, bool& handled, std::string& error)
{
    // `w` must hold at least one word, as the step's name is read without a test.
    const std::string& op = w[0];
    if (op == "library-folders") {
        handled = true;
        if (w.size() != 4) {
            error = op + ": expected PERSONAL USER SYSTEM";
            return false;
        }
        // The keys stand in the order of the words: keys[0] takes w[1] and keys[2] takes w[3].
        const wchar_t* const keys[] = {CDesignMgr::kPersonalLibKey, CDesignMgr::kUserLibKey, CDesignMgr::kSysLibKey};
        for (size_t i = 0; i < 3; ++i)
            desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, keys[i], AString(w[i + 1]));
        std::printf("library folders set\n");
        // The folder macros a file name may begin with, from the file selector's one table.
        for (const CFileSelect::FolderMacro& m : CFileSelect::GetFolderMacros())
            std::printf("folder macro %s: %s\n", m.name.UTF8().c_str(), m.what.UTF8().c_str());
        return true;
    }
    if (op != "cosim-options" && op != "cosim-text" && op != "add-library" && op != "edit-library" &&
        op != "design-command")
        return false;
    handled = true;
    // Without a second word `find` is not called, and the message says that no design was named
    // instead of quoting an unknown name.
    DesignBase* d = w.size() > 1 ? find(w[1]) : nullptr;
    if (!d) {
        error = w.size() > 1 ? "no design named '" + w[1] + "'" : op + ": no design named";
        return false;
    }
    if (op == "design-command") return RunDesignCommand(desktop, d, w, error);
    if (op == "cosim-text") {
        if (w.size() == 2) return RunScriptStep(d, L"CosimulationText", {}, error);
        error = op + ": expected 1 argument";
        return false;
    }
    ScriptArgInfo arg;
    if (op == "cosim-options")
        return CosimulationArg(w, 2, arg, error) && RunScriptStep(d, L"EditCosimulationOptions", {arg}, error);
    if (op == "add-library") return LibraryArg(w, 2, arg, error) && RunScriptStep(d, L"AddLibRefDataBlock", {arg}, error);
    // The current name must be there before LibraryArg counts the words from w[3] on.
    if (w.size() < 3) {
        error = op + ": expected NAME NEWNAME FILE LOCATION [SECTION]";
        return false;
    }
    // "edit-library D a b f 0" passes the text a, the name to look for, and a block with the name
    // b, the file f and the location 0. No section was given, so the block has no section key.
    return LibraryArg(w, 3, arg, error, true) && RunScriptStep(d, L"EditLibRefDataBlock", {TextArg(w[2]), arg}, error);
}


}  // namespace host
