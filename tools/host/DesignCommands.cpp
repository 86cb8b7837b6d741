#include "tools/host/DesignCommands.h"

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/OutputFiles.h"

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/report/DesignReports.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/BindingSteps.h"
#include "tools/host/DataBlockSteps.h"
#include "tools/host/DesignSteps.h"
#include "tools/host/HierarchySteps.h"
#include "tools/host/NoiseViewerSteps.h"
#include "tools/host/NportSteps.h"
#include "tools/host/Outcome.h"
#include "tools/host/LibraryCosimSteps.h"
#include "tools/host/OscillatorSteps.h"
#include "tools/host/PortReferenceSteps.h"
#include "tools/host/PortSourceSteps.h"
#include "tools/host/ProductSteps.h"
#include "tools/host/AutomationSteps.h"
#include "tools/host/ImportDataSteps.h"
#include "tools/host/ListOutputs.h"
#include "tools/host/ReportSteps.h"
#include "tools/host/Project.h"
#include "tools/host/ProjectLock.h"
#include "tools/host/ProjectSession.h"
#include "tools/host/ResonantSearchSteps.h"
#include "tools/host/SetupSteps.h"
#include "tools/host/SubstrateSteps.h"
#include "tools/host/SyncSteps.h"
#include "tools/host/SubstrateDialogSteps.h"
#include "tools/host/SubstrateMetalSteps.h"
#include "tools/host/InstanceHookSteps.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr std::uintmax_t kMaxScriptBytes = 64u << 20;

// Splits a script line into words: blanks separate, single quotes group ('' is a quote).
bool SplitLine(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '\'') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "unterminated quote";
                    return false;
                }
                if (line[i] == '\'') {
                    if (i + 1 < line.size() && line[i + 1] == '\'') {
                        word += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// A data block's own block as a script argument.
ScriptArgInfo BlockArg(const wchar_t* itemName, const std::string& name, const io::CBlock& extra)
{
    io::CBlock b(itemName);
    b << io::CBlock_named_value(L"name", io::CBlock_value(AString(name)));
    for (auto it = extra.begin(); it != extra.end(); ++it) b.Append(*it);
    return ScriptArgInfo(b);
}

io::CBlock TemperatureItems(const std::string& value)
{
    io::CBlock extra;
    io::CBlock_func f(L"temperaturedata");
    f << io::CBlock_value(0) << io::CBlock_value(AString(value));
    extra << f;
    return extra;
}

io::CBlock IncludeItems(const std::string& path)
{
    io::CBlock extra;
    extra << io::CBlock_named_value(L"filename", io::CBlock_value(AString(path)));
    extra << io::CBlock_named_value(L"filelocation", io::CBlock_value(0));
    return extra;
}

// The block argument of an option block ("key=value" words become its overrides) or of an
// alter block ("name=text" words become its alterations, in order). An edit starts from what
// the block holds (`held`): without such words the overrides or alterations held are kept.
bool SetupBlockArg(bool options, const std::string& name, const std::vector<std::string>& words, size_t first,
                   const io::CBlock& held, std::vector<ScriptArgInfo>& args, std::string& error)
{
    io::CBlock b(options ? L"SimSetup" : L"AlterData");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock modified(L"ModifiedOptions");
    for (size_t i = first; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "expected name=value, not '" + words[i] + "'";
            return false;
        }
        const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
        if (options) {
            modified << io::CBlock_named_value(AString(key), TypedScriptValue(value));
        } else {
            io::CBlock_func alter(L"Alter");
            alter << io::CBlock_value(AString(key)) << io::CBlock_named_value(L"V", io::CBlock_value(AString(value)));
            b << alter;
        }
    }
    if (options && (words.size() > first || held.Empty())) b << modified;
    args.emplace_back(OverlayItems(held, b));
    return true;
}

}  // namespace

// An option value typed as written: an integer, a real number, true or false, else a text.
io::CBlock_value TypedScriptValue(const std::string& text)
{
    if (text == "true" || text == "false") return io::CBlock_value(text == "true");
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0' && errno == 0 && n >= INT_MIN && n <= INT_MAX)
        return io::CBlock_value(static_cast<int>(n));
    // A real number is written in decimal: "0x10", "nan" and "inf" stay texts.
    errno = 0;
    const double r = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == '\0' && errno == 0 && text.find_first_not_of("0123456789+-.eE") == std::string::npos)
        return io::CBlock_value(r);
    return io::CBlock_value(AString(text));
}

bool RunScriptStep(DesignBase* design, const wchar_t* command, const std::vector<ScriptArgInfo>& args,
                   std::string& error, const wchar_t* module, AString* output)
{
    IScriptModule* script = design->GetScriptModule(module);
    if (!script) {
        error = "the design has no data blocks";
        return false;
    }
    AString out, err;
    // What the module answers quotes stored and typed texts: none of their control
    // characters ends a line of it (a line feed inside a quoted text is escaped where the
    // text is put in).
    if (!script->RunScriptCommand(command, args, out, err)) {
        error = EscapeControlCharactersInLines(err).UTF8();
        return false;
    }
    std::printf("%s", EscapeControlCharactersInLines(out).UTF8().c_str());
    if (output) *output = out;
    return true;
}

namespace {

// The tree item of a design's first instance, or null.
IItem* InstanceItem(DesignBase* design)
{
    if (design->GetDesignInstances().empty()) return nullptr;
    return static_cast<IItem*>(design->GetDesignInstances().front()->GetInterface(kIDesignInstanceItemId));
}

// The child of a tree item with that text (ignoring case), or null.
IItem* ChildNamed(CProjectTree& tree, IItem* parent, const AString& text)
{
    for (IItem* child : tree.GetChildren(parent))
        if (child->GetItemText().EqualsNoCase(text)) return child;
    return nullptr;
}

// A step's error as it is printed: it may quote typed words or stored texts, whose control
// characters show as escapes.
std::string ShownError(const std::string& error)
{
    return EscapeControlCharactersInLines(AString::FromUTF8(error)).UTF8();
}

// The messages posted since `first`, one a line: severity, number and arguments.
void PrintMessages(CDesktop& desktop, size_t first)
{
    const auto& messages = desktop.GetMessageHandler()->GetMessages();
    for (size_t i = first; i < messages.size(); ++i) {
        const BrevixMessage& m = messages[i].GetMessage();
        std::string line = (m.GetSeverity() == 1 ? "error " : "warning ") + std::to_string(m.GetIndex());
        // An argument quoting a stored text shows its control characters as escapes.
        for (const AString& a : m.GetArguments()) line += ": " + EscapeControlCharacters(a).UTF8();
        std::printf("  %s\n", line.c_str());
    }
}

// The warnings posted while a step ran (a netlist's file name led by a macro of a folder
// that is not known, ...), each on a line of the standard error under the step's line: the
// statement builders post them, so every step that writes a netlist (or anything else) shows
// them, whatever it prints itself.
void PrintStepWarnings(CDesktop& desktop, size_t first, const std::string& script, int lineNo)
{
    const auto& messages = desktop.GetMessageHandler()->GetMessages();
    for (size_t i = first; i < messages.size(); ++i) {
        const BrevixMessage& m = messages[i].GetMessage();
        if (m.GetSeverity() != BrevixMessage::kWarning) continue;
        std::fprintf(stderr, "tarvic-host: %s:%d: warning: %s\n", script.c_str(), lineNo,
                     EscapeControlCharacters(m.GetMessageText()).UTF8().c_str());
    }
}

// Tree steps on the data blocks of a design's first instance: tree, tree-rename, tree-delete,
// tree-cut, tree-copy, tree-paste, check-name and folder-menus. False when `op` is none of
// them; then `handled` stays false.
bool RunTreeStep(ProjectSession& s, DesignBase* d, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    static const char* const kOps[] = {"tree", "tree-rename", "tree-delete", "tree-cut",
                                       "tree-copy", "tree-paste", "check-name", "folder-menus"};
    static const size_t kWords[] = {2, 4, 3, 3, 3, 2, 3, 2};
    size_t k = 0;
    while (k < std::size(kOps) && op != kOps[k]) ++k;
    if (k == std::size(kOps)) return false;
    handled = true;
    if (w.size() != kWords[k]) {
        error = op + ": expected " + std::to_string(kWords[k] - 1) + " arguments";
        return false;
    }
    IItem* instance = InstanceItem(d);
    if (!instance) {
        error = "the design has no instance";
        return false;
    }
    CProjectTree& tree = s.Tree();
    if (op == "tree") {
        std::printf("%s", tree.Dump(instance).UTF8().c_str());
        return true;
    }
    if (op == "folder-menus") {
        for (IItem* folder : tree.GetChildren(instance)) {
            CMenu menu;
            menu.CreatePopupMenu();
            std::vector<CCmdTarget*> targets;
            folder->InsertRightClickMenuItems(menu, targets);
            AString text = menu.Dump();
            text.Replace(AString(L"\n"), AString(L"\n    "));
            std::printf("folder %s:\n%s", EscapeControlCharacters(folder->GetItemText()).UTF8().c_str(),
                        text.IsEmpty() ? "" : ("    " + text.TrimRight().UTF8() + "\n").c_str());
        }
        return true;
    }
    if (op == "check-name") {
        const size_t first = s.Desktop().GetMessageHandler()->GetCount();
        auto* design = dynamic_cast<IDesignInstance*>(instance);
        const bool ok = design && design->IsInstanceNameValid(AString(w[2]));
        std::printf("instance name '%s' %s\n", w[2].c_str(), ok ? "valid" : "refused");
        PrintMessages(s.Desktop(), first);
        // A question: the error that refuses the name is its answer, printed above.
        TakePostedErrors();
        return true;
    }
    IItem* data = ChildNamed(tree, instance, AString(L"Data"));
    if (!data) {
        error = "the instance has no Data folder";
        return false;
    }
    ClipboardInfo& clipboard = *s.Desktop().GetClipboard();
    if (op == "tree-paste") {
        if (clipboard.IsEmpty() || !data->CanPasteItem(clipboard.GetObject())) {
            error = "nothing to paste into Data";
            return false;
        }
        data->PasteItem(clipboard.GetObject());
        std::printf("pasted into Data\n");
        return true;
    }
    IItem* item = ChildNamed(tree, data, AString(w[2]));
    if (!item) {
        error = "no item '" + w[2] + "' in Data";
        return false;
    }
    auto toClipboard = [&]() {
        MUndoableObject* object = item->GetClipboardObject();
        if (object) clipboard.Set(s.Factory()->GetProductName(), std::unique_ptr<MUndoableObject>(object->Clone()));
    };
    if (op == "tree-rename") {
        if (!item->CanRenameItem() || !item->OnRenameItem(AString(w[3]), true)) {
            error = "the rename is refused";
            return false;
        }
        // An item that kept its own name changed nothing of what the step named.
        if (!AString(w[2]).EqualsNoCase(AString(w[3])) && ChildNamed(tree, data, AString(w[2]))) {
            error = "the item '" + w[2] + "' keeps its name: the rename to '" + w[3] + "' did not take";
            return false;
        }
        std::printf("tree rename '%s' to '%s'\n", w[2].c_str(), w[3].c_str());
    } else if (op == "tree-delete") {
        if (!item->CanDeleteItem()) {
            error = "the item cannot be deleted";
            return false;
        }
        item->OnDeleteItem();
        std::printf("tree delete '%s'\n", w[2].c_str());
    } else if (op == "tree-cut" || op == "tree-copy") {
        if (!item->CanCopyItem() || (op == "tree-cut" && !item->CanDeleteItem())) {
            error = "the item cannot be " + std::string(op == "tree-cut" ? "cut" : "copied");
            return false;
        }
        toClipboard();
        if (op == "tree-cut")
            item->OnCutItem();
        else
            item->OnCopyItem();
        std::printf("%s '%s'\n", op.c_str(), w[2].c_str());
    }
    return true;
}

// A menu as lines: "item ID TEXT", "-" for a separator, popups indented under their text.
void PrintMenu(const CMenu& menu, const std::string& indent)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenu::Item* item = menu.GetItem(i);
        if (item->popup) {
            std::printf("%spopup %s\n", indent.c_str(), item->text.UTF8().c_str());
            PrintMenu(*item->popup, indent + "  ");
        } else if (item->id == 0) {
            std::printf("%s-\n", indent.c_str());
        } else {
            std::printf("%sitem %u %s\n", indent.c_str(), item->id, item->text.UTF8().c_str());
        }
    }
}

// Steps on a design's first instance as the user works with it: design-menu (its main
// menu), options (the circuit options dialog on it as the active instance, played by a UI
// script) and script (the script commands its design recorded). False when `op` is none.
bool RunInstanceStep(ProjectSession& s, DesignBase* d, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op != "design-menu" && op != "options" && op != "script") return false;
    handled = true;
    const size_t words = op == "options" ? 3 : 2;
    if (w.size() != words) {
        error = op + ": expected " + std::to_string(words - 1) + " arguments";
        return false;
    }
    IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
    if (!instance) {
        error = "the design has no instance";
        return false;
    }
    if (op == "script") {
        for (const ScriptCommandRecord& r : d->GetCommandProcessor().GetScriptRecord()) {
            std::string line = "script " + (r.module.IsEmpty() ? std::string() : r.module.UTF8() + ".") + r.command.UTF8();
            for (size_t i = 0; i < r.arguments.size(); ++i)
                line += (i ? ", " : " ") + r.arguments[i].ToScriptText().UTF8();
            std::printf("%s\n", line.c_str());
        }
        return true;
    }
    if (op == "design-menu") {
        CMenu menu;
        std::vector<CCmdTarget*> targets;
        if (!instance->GetMenu(6, menu, targets)) {
            error = "the instance offers no design menu";
            return false;
        }
        PrintMenu(menu, "");
        std::printf("served by %zu command target%s\n", targets.size(), targets.size() == 1 ? "" : "s");
        return true;
    }
    CScriptedUiDriver driver;
    AString uiError;
    if (!driver.AddScript(AString(w[2]), &uiError)) {
        error = "bad UI script: " + uiError.UTF8();
        return false;
    }
    auto* editor = dynamic_cast<IDesignEditorInstance*>(instance);
    s.ProjectObject().SetActiveDesignInstance(editor);
    {
        CScopedUiDriver scope(&driver);
        s.Factory()->ShowCircuitOptions();
    }
    s.ProjectObject().SetActiveDesignInstance(nullptr);
    for (const UiDialogRecord& r : driver.Records()) {
        auto check = [&](int id) {
            auto it = r.checks.find(id);
            return it == r.checks.end() ? -1 : it->second;
        };
        auto text = [&](int id) {
            auto it = r.texts.find(id);
            return it == r.texts.end() ? std::string() : it->second.UTF8();
        };
        std::printf("  dialog %u \"%s\" %s, opened with sparam=%d method='%s' erc=%d dynlink=%d\n", r.templateId,
                    r.title.UTF8().c_str(), r.result == IDOK ? "OK" : "Cancel", check(1176), text(1179).c_str(),
                    check(1180), check(1313));
        for (const AString& e : r.errors) std::printf("    problem: %s\n", e.UTF8().c_str());
    }
    NoteDialogShortfalls(driver);
    return true;
}

bool RunStep(ProjectSession& s, const std::vector<std::string>& w, std::string& error);
bool RunStepBody(ProjectSession& s, const std::vector<std::string>& w, std::string& error);

// One step of the script; false with `error` set when it fails. A step that plays dialogs
// fails when a UI script found no dialog opening for it or a control did not take one of
// its actions. The answers a step hands the desktop for its message boxes are its boxes'
// alone: what no box took by the step's end is dropped, never kept for a later step's box.
// A step given an answer no box asked for goes on (the box is asked only in some states, as
// a port's delete asks only when the port has sources), and says the answer went unused.
bool RunStepPlayed(ProjectSession& s, const std::vector<std::string>& w, std::string& error)
{
    TakeDialogShortfalls();
    s.Desktop().DropQueuedAnswers();
    const bool ok = RunStepBody(s, w, error);
    if (const size_t unused = s.Desktop().DropQueuedAnswers())
        std::printf("  unasked: %zu answer%s dropped, no box asked for %s\n", unused, unused == 1 ? "" : "s",
                    unused == 1 ? "it" : "them");
    const std::vector<std::string> shortfalls = TakeDialogShortfalls();
    if (!ok || shortfalls.empty()) return ok;
    error = w[0] + ": " + shortfalls.front();
    return false;
}

bool RunStepBody(ProjectSession& s, const std::vector<std::string>& w, std::string& error)
{
    const std::string& op = w[0];
    auto need = [&](size_t n) {
        if (w.size() == n) return true;
        error = op + ": expected " + std::to_string(n - 1) + " arguments";
        return false;
    };
    // Only the steps of the table run, so that every step has its help.
    if (!IsDesignStep(op)) {
        error = "unknown step '" + op + "'" + DesignStepSuggestion(op) + "; 'tarvic-host help design' lists the steps";
        return false;
    }
    if (op == "new-design") {
        if (!need(2)) return false;
        if (s.Find(w[1])) {
            error = "a design named '" + w[1] + "' exists";
            return false;
        }
        // A design's name ends up on lines of the netlist and the tree: it cannot end one.
        if (HasControlCharacter(AString(w[1]))) {
            error = "the design name '" + ShownText(AString(w[1])).UTF8() +
                    "' holds a line break or another control character";
            return false;
        }
        if (!s.Make(AString(w[1]), 0)) {
            error = "the module makes no design";
            return false;
        }
        std::printf("design '%s' created\n", w[1].c_str());
        return true;
    }
    if (op == "save") {
        if (w.size() > 2) return need(2);
        return s.Save(w.size() == 2 ? w[1] : std::string(), error);
    }
    // A step that must fail (a test of what the routes refuse): its error is the output.
    if (op == "refused") {
        if (w.size() < 2 || w[1] == "refused") {
            error = "refused: expected a step";
            return false;
        }
        const std::vector<std::string> step(w.begin() + 1, w.end());
        std::string why;
        if (RunStep(s, step, why)) {
            error = "refused: the step '" + step[0] + "' was taken";
            return false;
        }
        // What the refused step posted was the answer expected of it.
        TakePostedErrors();
        std::printf("refused: %s\n", ShownError(why).c_str());
        return true;
    }
    bool libraryHandled = false;
    const bool libraryOk = RunLibraryCosimStep(s.Desktop(), [&](const std::string& name) { return s.Find(name); }, w,
                                               libraryHandled, error);
    if (libraryHandled) return libraryOk;
    const bool serverOk = RunNportServerStep(w, libraryHandled, error);
    if (libraryHandled) return serverOk;
    const bool substrateOk = RunSubstrateStep(
        s.ProjectObject(), [](void* session, const std::string& name) { return static_cast<ProjectSession*>(session)->Find(name); },
        &s, w, libraryHandled, error);
    if (libraryHandled) return substrateOk;
    if (w.size() < 2) {
        error = op + ": no design named";
        return false;
    }
    DesignBase* d = s.Find(w[1]);
    if (!d) {
        error = "no design named '" + w[1] + "'";
        return false;
    }
    if (op == "undo" || op == "redo") {
        if (!need(2)) return false;
        const AString text = op == "undo" ? d->GetCommandProcessor().GetUndoText() : d->GetCommandProcessor().GetRedoText();
        if (!(op == "undo" ? d->Undo() : d->Redo())) {
            error = "nothing to " + op;
            return false;
        }
        std::printf("%s %s\n", op.c_str(), text.UTF8().c_str());
        return true;
    }
    bool handled = false;
    const bool ok = RunTreeStep(s, d, w, handled, error);
    if (handled) return ok;
    const bool instanceOk = RunInstanceStep(s, d, w, handled, error);
    if (handled) return instanceOk;
    const bool setupOk = RunSetupStep(d, s.Desktop(), s.Tree(), w, handled, error);
    if (handled) return setupOk;
    const bool oscillatorOk = RunOscillatorStep(d, w, handled, error);
    if (handled) return oscillatorOk;
    const bool searchOk = RunResonantSearchStep(d, s.Desktop(), w, handled, error);
    if (handled) return searchOk;
    const bool reportOk = RunReportStep(d, w, handled, error);
    if (handled) return reportOk;
    const bool blockOk = RunDataBlockStep(d, w, handled, error);
    if (handled) return blockOk;
    if (op == "list") return need(2) && RunScriptStep(d, L"List", {}, error);
    if (op == "add-temperature")
        return need(4) && RunScriptStep(d, L"AddTemperatureDataBlock",
                                        {BlockArg(L"temperatureblock", w[2], TemperatureItems(w[3]))}, error);
    if (op == "add-include")
        return need(4) &&
               RunScriptStep(d, L"AddNetlistDataBlock", {BlockArg(L"includeblock", w[2], IncludeItems(w[3]))}, error);
    if (op == "edit-temperature")
        return need(5) && RunScriptStep(d, L"EditTemperatureDataBlock",
                                        {ScriptArgInfo(AString(), AString(w[2])),
                                         BlockArg(L"temperatureblock", w[3], TemperatureItems(w[4]))},
                                        error);
    if (op == "rename")
        return need(4) && RunScriptStep(d, L"Rename",
                                        {ScriptArgInfo(AString(), AString(w[2])), ScriptArgInfo(AString(), AString(w[3]))},
                                        error);
    if (op == "remove") return need(3) && RunScriptStep(d, L"Remove", {ScriptArgInfo(AString(), AString(w[2]))}, error);
    // The setup manager's option blocks and alter blocks.
    auto text = [&](size_t i) { return ScriptArgInfo(AString(), AString(w[i])); };
    if (op == "setup-list") return need(2) && RunScriptStep(d, L"List", {}, error, L"SimSetup");
    if (op == "setup-rename") return need(4) && RunScriptStep(d, L"Rename", {text(2), text(3)}, error, L"SimSetup");
    if (op == "setup-remove") return need(3) && RunScriptStep(d, L"Remove", {text(2)}, error, L"SimSetup");
    if (op == "options-text") return need(4) && RunScriptStep(d, L"OptionsText", {text(2), text(3)}, error, L"SimSetup");
    if (op == "alter-text") return need(3) && RunScriptStep(d, L"AlterText", {text(2)}, error, L"SimSetup");
    // A setup's output-quantity catalogue: each set with its report and result names.
    if (op == "catalog") return need(3) && RunScriptStep(d, L"Catalog", {text(2)}, error, L"SimSetup");
    // The report lists of a setup's solution: domains, categories and quantities by report type.
    if (op == "quantities") return need(3) && RunScriptStep(d, L"Quantities", {text(2)}, error, L"SimSetup");
    // The design's ports, through the "Port" script module.
    const bool substrateDialogOk = RunSubstrateDialogStep(d, s.Desktop(), w, handled, error);
    if (handled) return substrateDialogOk;
    const bool substrateMetalOk = RunSubstrateMetalStep(d, s.Desktop(), w, handled, error);
    if (handled) return substrateMetalOk;
    const bool portOk = RunPortSourceStep(d, w, handled, error);
    if (handled) return portOk;
    const bool referenceOk = RunPortReferenceStep(d, w, handled, error);
    if (handled) return referenceOk;
    const bool bindingOk = RunBindingStep(
        d, [](void* session, const std::string& name) { return static_cast<ProjectSession*>(session)->Find(name); }, &s, w,
        handled, error);
    if (handled) return bindingOk;
    const bool nportOk = RunNportStep(d, w, handled, error);
    if (handled) return nportOk;
    const bool productOk = RunProductStep(d, w, handled, error);
    if (handled) return productOk;
    const bool automationOk = RunAutomationStep(d, w, handled, error);
    if (handled) return automationOk;
    const bool noiseOk = RunNoiseViewerStep(d, s.Desktop(), s.Tree(), w, handled, error);
    if (handled) return noiseOk;
    const bool importOk = RunImportDataStep(d, w, handled, error);
    if (handled) return importOk;
    const bool variationOk = RunInstanceHookStep(d, w, handled, error);
    if (handled) return variationOk;
    const bool hierarchyOk = RunHierarchyStep(
        d, [](void* session, const std::string& name) { return static_cast<ProjectSession*>(session)->Find(name); }, &s, w,
        handled, error);
    if (handled) return hierarchyOk;
    const bool syncOk = RunSyncStep(
        d, [](void* session, const std::string& name) { return static_cast<ProjectSession*>(session)->Find(name); }, &s, w,
        handled, error);
    if (handled) return syncOk;
    if (op == "ports") return need(2) && RunScriptStep(d, L"List", {}, error, L"Port");
    if (op == "place-port") return need(4) && RunScriptStep(d, L"PlacePort", {text(2), text(3)}, error, L"Port");
    if (op == "remove-port") return need(3) && RunScriptStep(d, L"RemovePort", {text(2)}, error, L"Port");
    if (op == "port-impedance")
        return need(5) && RunScriptStep(d, L"SetImpedance", {text(2), text(3), text(4)}, error, L"Port");
    if (op == "port-refnode") return need(4) && RunScriptStep(d, L"SetRefNode", {text(2), text(3)}, error, L"Port");
    if (op == "port-symbol") return need(4) && RunScriptStep(d, L"SetSymbol", {text(2), text(3)}, error, L"Port");
    // The edit dialogs, each played by UI scripts ("text 1532=Fast; click 1"), one for the
    // dialog and one for each dialog it opens ("dialog 502: text 2068=4; click 1").
    // dialog-options then prints the ".OPTIONS" lines of a setup of the group.
    if (op == "dialog-add-options" || op == "dialog-add-alter" || op == "dialog-edit" || op == "dialog-options" ||
        op == "dialog-edit-port") {
        const bool add = op.starts_with("dialog-add"), options = op == "dialog-options";
        const size_t firstScript = options ? 4 : 3;
        if (w.size() <= firstScript) {
            error = op + ": expected " + (options ? "a block name, an option group" : "a name") + " and UI scripts";
            return false;
        }
        if (options && (w[3].empty() || w[3].size() > 2 || w[3].find_first_not_of("0123456789") != std::string::npos)) {
            error = "bad option group '" + w[3] + "'";
            return false;
        }
        CScriptedUiDriver driver;
        if (!AddUiScripts(driver, w, firstScript, error)) return false;
        const size_t asked = s.Desktop().GetAskedBoxes().size();
        AString out;
        bool ok = false;
        {
            CScopedUiDriver scope(&driver);
            ok = op == "dialog-edit-port" ? RunScriptStep(d, L"EditPort", {text(2)}, error, L"Port")
                 : add ? RunScriptStep(d, L"DialogAdd",
                                     {ScriptArgInfo(AString(), AString(op == "dialog-add-options" ? L"AddAnalysisOptions"
                                                                                                : L"AddAlterBlock")),
                                      text(2)},
                                     error, L"SimSetup")
                     : RunScriptStep(d, L"DialogEdit", {text(2)}, error, L"SimSetup", &out);
        }
        PrintDialogRecords(driver, &s.Desktop(), asked);
        if (!ok || !options) return ok;
        // The block's name after the edit: the dialog may have renamed it.
        AString name = AString(w[2]);
        const AString edited = L"edited '";
        if (out.compare(0, edited.size(), edited) == 0) {
            const size_t end = out.rfind(L'\'');
            if (end != AString::npos && end > edited.size()) name = AString(out.substr(edited.size(), end - edited.size()));
        }
        return RunScriptStep(d, L"OptionsText", {ScriptArgInfo(AString(), name), text(3)}, error, L"SimSetup");
    }
    if (op == "add-options" || op == "add-alter" || op == "edit-options" || op == "edit-alter") {
        const bool options = op.ends_with("options"), edit = op.starts_with("edit");
        if (w.size() < (edit ? 4u : 3u)) {
            error = op + ": expected a block name" + (edit ? " and its new name" : "");
            return false;
        }
        std::vector<ScriptArgInfo> args;
        io::CBlock held;
        if (edit && !LoadHeldBlock(d, L"SimSetup", w[2], held, error)) return false;
        if (edit) args.push_back(text(2));
        if (!SetupBlockArg(options, w[edit ? 3 : 2], w, edit ? 4 : 3, held, args, error)) return false;
        const wchar_t* command = options ? (edit ? L"EditAnalysisOptions" : L"AddAnalysisOptions")
                                         : (edit ? L"EditAlterBlock" : L"AddAlterBlock");
        return RunScriptStep(d, command, args, error, L"SimSetup");
    }
    error = "the step '" + op + "' is not served here";
    return false;
}

// One step, by the rule every step keeps whatever it does: it fails when it failed itself,
// when an error was posted or a member refused while it ran, or when it is a step that changes
// what it names (the step table tells) and the project is as it was before it; and a step that
// fails leaves the project as it was before it (inside `refused` too, where the script goes on).
bool RunStep(ProjectSession& s, const std::vector<std::string>& w, std::string& error)
{
    const ErrorMark mark;
    const StepEffect effect = DesignStepEffect(w[0]);
    // `refused` runs its step through here, which keeps the rule for it; a save changes no design.
    const bool watched = w[0] != "refused" && w[0] != "save";
    // The state the step before left is this one's before (nothing but steps and saves, which
    // forget it, changes the project between steps).
    std::string before;
    if (watched) before = s.KeptState() ? *s.KeptState() : s.StateText();
    // The designs the step names, with how often their histories had moved.
    std::vector<std::pair<std::string, size_t>> named;
    for (size_t i = 1; watched && i < w.size(); ++i)
        if (DesignBase* d = s.Find(w[i])) named.emplace_back(w[i], d->GetCommandProcessor().GetMoves());
    const bool ok = EndOf(mark, RunStepPlayed(s, w, error), error);
    // (`refused` kept the state of the step it ran; a save forgets it.)
    if (!watched) return ok;
    std::string after = s.StateText();
    const bool unchanged = after == before;
    if (ok && !unchanged) {
        // What the step changed without moving a design's history (no command done, undone or
        // redone there) is a change outside it: nothing undone there is redone over it.
        for (const auto& [name, moves] : named)
            if (DesignBase* d = s.Find(name); d && d->GetCommandProcessor().GetMoves() == moves)
                d->NoteChangeOutsideHistory();
    }
    if (ok || unchanged) {
        s.KeepState(std::move(after));
        if (ok && unchanged && effect == StepEffect::kChanges) {
            error = w[0] + ": nothing of what the step names changed; the project is as it was";
            return false;
        }
        return ok;
    }
    std::string why;
    if (!s.RestoreState(before, why)) error += "; and the project could not be put back as it was: " + why;
    return false;
}

}  // namespace

bool IsDesignCommand(const std::string& command) { return command == "design" || command == "netlist"; }

const char* DesignCommandsUsage()
{
    return "  design <project> <script>  run a design script on a project (created when missing), one\n"
           "                            step a line; 'tarvic-host help design' lists the steps\n"
           "  netlist <project> <design> [<setup>]  print the design's netlist (with that\n"
           "                            analysis setup's statements)\n"
           "  netlist --each <list>     the same for each line 'OUT ERR PROJECT DESIGN [SETUP]' of the\n"
           "                            list, in one process: its output in OUT, its errors in ERR, and\n"
           "                            'OUT: exit N' here; fails when one of them does\n";
}

namespace {

// "cannot open project P: REASON" of an error that may start with the project's path.
std::string CannotOpenProject(const std::string& path, const std::string& error)
{
    const std::string prefix = path + ": ";
    const std::string reason = error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
    return "cannot open project " + path + ": " + reason;
}

// tarvic-host netlist <project> <design> [<setup>]; a job of a list opens its `outputs` once it
// has its project open and makes the netlist.
int RunNetlistCommand(IFactory* factory, const std::vector<std::string>& args, JobOutputs* outputs = nullptr)
{
    CDesktop desktop;
    factory->InitializeFactory(&desktop);
    int rc = 0;
    {
        ProjectSession session(factory, desktop, args[1]);
        std::string error;
        struct stat st;
        if (::stat(args[1].c_str(), &st) != 0) error = args[1] + ": " + tabfile::SystemCause(errno);
        // A netlist only reads the project: never while another process works on it.
        if (error.empty() && !session.LockToRead(error)) {
            std::fprintf(stderr, "tarvic-host: %s\n", error.c_str());
            rc = 1;
        } else if (!error.empty() || !session.Open(error)) {
            std::fprintf(stderr, "tarvic-host: %s\n", CannotOpenProject(args[1], error).c_str());
            rc = 1;
        } else if (DesignBase* design = session.Find(args[2]); !design || design->GetDesignInstances().empty()) {
            std::fprintf(stderr, "tarvic-host: no design named '%s'\n", args[2].c_str());
            rc = 1;
        } else {
            // A job of a list makes its netlist while its output is kept aside: its OUT is
            // opened (and emptied) only after the design has read the files it names.
            const outputfiles::DesignFileNotes named;
            AString cause;
            if (const DesignBase* unread = design_io::FindUnreadDesign(session.ProjectObject(), cause)) {
                // A netlist without what did not read would pass for the design's.
                std::fprintf(stderr, "tarvic-host: design '%s' was not read whole (%s); no netlist is printed\n",
                             unread->GetName().UTF8().c_str(), cause.UTF8().c_str());
                rc = 1;
            } else if (args.size() == 4) {
                // The setup's netlist, printed by the module's answer.
                std::string cause;
                if (!RunScriptStep(design, L"Netlist", {ScriptArgInfo(AString(), AString(args[3]))}, cause, L"SimSetup")) {
                    std::fprintf(stderr, "tarvic-host: %s\n", cause.c_str());
                    rc = 1;
                }
            } else {
                IHierarchyDesignInstance* instance = AsHierarchyInstance(design->GetDesignInstances().front().get());
                const AString text = instance ? instance->GetInstanceNetlistText(0) : AString();
                std::printf("%s", text.UTF8().c_str());
                // A netlist that was not built fails; the messages below tell why.
                if (text.IsEmpty()) {
                    std::fprintf(stderr, "tarvic-host: no netlist for design '%s'\n", args[2].c_str());
                    rc = 1;
                }
            }
            const size_t count = desktop.GetMessageHandler()->GetCount();
            if (count) std::printf("messages:\n");
            PrintMessages(desktop, 0);
            if (outputs) {
                // Neither is a file the design names (the netlist has just read those), nor any
                // other the check of every output refuses.
                const std::string outRefusal = outputfiles::Refusal(outputs->Out(), outputfiles::OutputKind::kNetlist);
                const std::string errRefusal = outputfiles::Refusal(outputs->Err(), outputfiles::OutputKind::kNetlist);
                std::string why;
                if (!outRefusal.empty() || !errRefusal.empty()) {
                    std::fprintf(stderr, "tarvic-host: %s %s; the netlist is not written\n",
                                 outRefusal.empty() ? "ERR" : "OUT", (outRefusal.empty() ? errRefusal : outRefusal).c_str());
                    if (!errRefusal.empty()) outputs->Withhold();
                    rc = 1;
                } else if (!outputs->Open(why)) {
                    rc = 1;  // the list tells why
                }
            }
        }
    }
    factory->UninitializeFactory();
    return rc;
}

// The whole of a script or list file (WHAT names it in the error told when it cannot be read).
bool ReadCommandFile(const std::string& path, const char* what, std::string& text)
{
    std::string cause;
    switch (tabfile::ReadWhole(path, kMaxScriptBytes, text, &cause)) {
    case tabfile::ReadStatus::kRead: break;
    case tabfile::ReadStatus::kMissing: cause = tabfile::SystemCause(ENOENT); break;
    case tabfile::ReadStatus::kTooLarge: cause = std::string("too large for a ") + what; break;
    case tabfile::ReadStatus::kUnreadable: break;
    }
    if (cause.empty()) return true;
    std::fprintf(stderr, "tarvic-host: cannot read %s %s: %s\n", what, path.c_str(), cause.c_str());
    return false;
}

// tarvic-host netlist --each <list>: one netlist command per line of the list, each on its own
// desktop and project session, its standard output and error sent to the files the line names.
// The whole list is read and every line's files are checked before a job runs: a line whose OUT
// or ERR would write over what a job of the list reads (or over each other, or over a project)
// is refused and nothing is written for it; the other lines run.
int RunNetlistList(IFactory* factory, const std::string& list)
{
    std::string text;
    if (!ReadCommandFile(list, "list", text)) return 1;
    const outputfiles::KeptFile listFile(list, "the list being run (" + list + ")");
    std::istringstream in(text);
    std::string line, error;
    std::vector<std::pair<int, std::vector<std::string>>> jobs;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        std::vector<std::string> words;
        if (!SplitLine(line, words, error) || (!words.empty() && words.size() != 4 && words.size() != 5)) {
            std::fprintf(stderr, "tarvic-host: %s:%d: %s; no line of the list was run\n", list.c_str(), lineNo,
                         error.empty() ? "expected OUT ERR PROJECT DESIGN [SETUP]" : error.c_str());
            return 1;
        }
        if (!words.empty()) jobs.emplace_back(lineNo, std::move(words));
    }
    ListOutputCheck check(list);
    for (const auto& [lineNo, words] : jobs) check.AddProject(lineNo, words[2]);
    int rc = 0;
    for (const auto& [lineNo, words] : jobs) {
        std::fflush(stdout);
        std::fflush(stderr);
        if (const std::string clash = check.Clash(lineNo, words[0], words[1]); !clash.empty()) {
            std::fprintf(stderr, "tarvic-host: %s:%d: %s; the line is refused, nothing is written for it\n",
                         list.c_str(), lineNo, clash.c_str());
            std::printf("%s: exit 1\n", words[0].c_str());
            rc = 1;
            continue;
        }
        JobOutputs outputs(words[0], words[1]);
        if (!outputs.Begin(error)) {
            std::fprintf(stderr, "tarvic-host: %s:%d: %s\n", list.c_str(), lineNo, error.c_str());
            return 1;
        }
        std::vector<std::string> one{"netlist"};
        one.insert(one.end(), words.begin() + 2, words.end());
        // A job ends by the rule of every command: an error its netlist posted fails it.
        const ErrorMark mark;
        int status = RunNetlistCommand(factory, one, &outputs);
        std::string why;
        if (!EndOf(mark, status == 0, why) && status == 0) {
            std::fprintf(stderr, "tarvic-host: netlist: %s\n", why.c_str());
            status = 1;
        }
        if (!outputs.End(error)) {
            std::fprintf(stderr, "tarvic-host: %s:%d: %s\n", list.c_str(), lineNo, error.c_str());
            status = 1;
        }
        std::printf("%s: exit %d\n", words[0].c_str(), status);
        if (status != 0) rc = 1;
    }
    return rc;
}

}  // namespace

bool NoteProjectDesignFiles(const ModuleLoader& module, const std::string& path, std::string& error)
{
    IFactory* factory = module.GetProductFactory();
    if (!factory) {
        error = "the module gives no factory";
        return false;
    }
    CDesktop desktop;
    factory->InitializeFactory(&desktop);
    bool read = false;
    {
        // Read as a netlist reads it: never while another process works on it.
        ProjectSession session(factory, desktop, path);
        if (session.LockToRead(error)) {
            read = session.Open(error);
            AString cause;
            if (!read) {
                error = CannotOpenProject(path, error);
            } else if (const DesignBase* unread = design_io::FindUnreadDesign(session.ProjectObject(), cause)) {
                // The files it names are not all known: none of them could be kept from being written over.
                error = "design '" + unread->GetName().UTF8() + "' was not read whole (" + cause.UTF8() + ")";
                read = false;
            } else {
                session.NoteDesignFiles();
            }
        }
    }
    factory->Release();
    return read;
}

int RunDesignCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    if (!args.empty() && args[0] == "netlist") {
        const bool list = args.size() == 3 && args[1] == "--each";
        if (!list && args.size() != 3 && args.size() != 4) {
            std::fprintf(stderr, "usage:\n%s", DesignCommandsUsage());
            return 2;
        }
        IFactory* factory = module.GetProductFactory();
        if (!factory) return 1;
        const int rc = list ? RunNetlistList(factory, args[2]) : RunNetlistCommand(factory, args);
        factory->Release();
        return rc;
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage:\n%s", DesignCommandsUsage());
        return 2;
    }
    std::string script, cause;
    if (!ReadCommandFile(args[2], "script", script)) return 1;
    // The script is read whole first, and still never written over by a step.
    const outputfiles::KeptFile scriptFile(args[2], "the design script being run (" + args[2] + ")");
    std::istringstream in(script);
    ProjectLock lock;
    if (!lock.Acquire(args[1], cause)) {
        std::fprintf(stderr, "tarvic-host: %s\n", cause.c_str());
        return 1;
    }
    IFactory* factory = module.GetProductFactory();
    if (!factory) return 1;
    CDesktop desktop;
    factory->InitializeFactory(&desktop);
    int rc = 0;
    {
        ProjectSession session(factory, desktop, args[1]);
        std::string error;
        // A missing project is made new, in a folder that is there: in none it could never be saved.
        struct stat st;
        if (::stat(args[1].c_str(), &st) != 0 && errno == ENOENT) {
            std::error_code ec;
            const std::filesystem::path folder = std::filesystem::absolute(args[1], ec).parent_path();
            if (!ec && ::stat(folder.c_str(), &st) != 0) error = args[1] + ": " + tabfile::SystemCause(errno);
        }
        if (!error.empty() || !session.Open(error)) {
            std::fprintf(stderr, "tarvic-host: %s\n", CannotOpenProject(args[1], error).c_str());
            rc = 1;
        }
        // A design that did not read whole is told; the script still runs (to look at what
        // was read), but nothing is saved and the command fails.
        AString cause;
        const DesignBase* unread = rc == 0 ? design_io::FindUnreadDesign(session.ProjectObject(), cause) : nullptr;
        if (unread)
            std::fprintf(stderr, "tarvic-host: design '%s' was not read whole (%s)\n", unread->GetName().UTF8().c_str(),
                         cause.UTF8().c_str());
        std::string line;
        int lineNo = 0;
        while (rc == 0 && std::getline(in, line)) {
            ++lineNo;
            std::vector<std::string> words;
            if (!SplitLine(line, words, error) || (!words.empty() && words[0] == "save" && words.size() == 1 &&
                                                   !session.Save(args[1], error))) {
                std::fprintf(stderr, "tarvic-host: %s:%d: %s\n", args[2].c_str(), lineNo, error.c_str());
                rc = 1;
                break;
            }
            if (words.empty() || (words[0] == "save" && words.size() == 1)) {
                if (!words.empty()) std::printf("project saved: %s\n", args[1].c_str());
                continue;
            }
            const size_t posted = desktop.GetMessageHandler()->GetCount();
            const bool ok = RunStep(session, words, error);
            PrintStepWarnings(desktop, posted, args[2], lineNo);
            if (!ok) {
                std::fprintf(stderr, "tarvic-host: %s:%d: %s\n", args[2].c_str(), lineNo, ShownError(error).c_str());
                rc = 1;
            } else if (words[0] == "save") {
                std::printf("project saved: %s\n", words[1].c_str());
            }
        }
        if (unread) rc = 1;
    }
    factory->UninitializeFactory();
    factory->Release();
    return rc;
}

}  // namespace host
