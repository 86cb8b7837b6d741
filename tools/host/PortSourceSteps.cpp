/*
 * Turns a word list into an operation on a design's ports and sources: the first word picks the
 * step, the second is the design's word, and the rest are the step's own. RunPortSourceStep tries
 * the tree-item table first, then replay, then the table of script commands. Tree-item steps call
 * the handlers of a project tree item directly, while the other two go through a script module of
 * the design. Results are printed to standard output, and failures come back as false with a text
 * in `error`.
 */
#include "tools/host/PortSourceSteps.h"

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/PropertyEditor.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/SetupSteps.h"

#include <cstdio>

namespace host {

namespace {

// One row ties a step's word to a script module and command, so a step that only passes its words
// on needs a row and no code.
struct StepForm {
    const char* step;
    const wchar_t* module;
    const wchar_t* command;
    size_t minWords;  // the step's word included
    size_t maxWords;  // 0: no limit
};

// The limits count the step and the design too: port-noise with 4 to 5 words takes two or three
// arguments after the design, and port-tuner with 5 and 0 takes three or more.
const StepForm kSteps[] = {
    {"port-source", L"Port", L"AddSource", 4, 4},
    {"port-remove-source", L"Port", L"RemoveSource", 4, 4},
    {"port-noise", L"Port", L"SetNoise", 4, 5},
    {"port-noise-table", L"Port", L"NoiseTable", 4, 5},
    {"port-tuner", L"Port", L"AddTuner", 5, 0},
    {"port-template", L"Port", L"Template", 3, 3},
    {"sources", L"Source", L"List", 2, 2},
    {"value-kinds", L"Source", L"ValueKinds", 2, 2},
    {"place-source", L"Source", L"PlaceSource", 6, 6},
    {"port-add-source", L"Source", L"AddPortSource", 4, 5},
    {"source-set", L"Source", L"SetProperty", 5, 5},
    {"source-delete", L"Source", L"DeleteProperty", 4, 4},
    {"source-rename", L"Source", L"Rename", 4, 4},
    {"source-remove", L"Source", L"Remove", 3, 3},
    {"import-spice", L"Port", L"ImportSpiceData", 4, 4},
    {"spice-definitions", L"Port", L"SpiceDefinitions", 2, 2},
};

// The tree-item steps on a port or source: "<kind>-item-<action> <design> <name> ...".
struct ItemForm {
    const char* step;
    const wchar_t* folder;  // the instance's folder holding the item
    size_t minWords;
    size_t maxWords;
};

// The text after the last '-' of a step selects the branch in RunItemStep, and a word it does not
// test for falls through to select. port-item-delete alone may carry a fourth word, the answer to
// the question.
const ItemForm kItemSteps[] = {
    {"port-item-rename", L"Ports", 4, 4},          {"port-item-delete", L"Ports", 3, 4},
    {"port-item-edit", L"Ports", 4, 0},            {"port-item-select", L"Ports", 3, 3},
    {"source-item-rename", L"Excitations", 4, 4},  {"source-item-delete", L"Excitations", 3, 3},
    {"source-item-edit", L"Excitations", 4, 0},    {"source-item-select", L"Excitations", 3, 3},
    {"source-item-menu", L"Excitations", 3, 3},    {"block-item-edit", L"Data", 4, 0},
};

// Looks at the direct children only and ignores case; the first match wins, and null means there
// is none.
IItem* ChildWithText(CProjectTree& tree, IItem* parent, const AString& text)
{
    for (IItem* child : tree.GetChildren(parent))
        if (child->GetItemText().EqualsNoCase(text)) return child;
    return nullptr;
}

// The message boxes the desktop asked since `first`, one a line.
void PrintAskedBoxes(const CDesktop& desktop, size_t first)
{
    const auto& boxes = desktop.GetAskedBoxes();
    for (size_t i = first; i < boxes.size(); ++i) {
        AString text = boxes[i].text;
        // A box text may span lines; joining them keeps each box on one output line.
        text.Replace(AString(L"\n"), AString(L" "));
        std::printf("  asked: %s\n", text.UTF8().c_str());
    }
}

bool RunItemStep(DesignBase* design, const ItemForm& form, const std::vector<std::string>& w, std::string& error)
{
    // The limits include the step's word, so the message takes one off: a form of 4 and 4 reports
    // "expected 3 arguments".
    if (w.size() < form.minWords || (form.maxWords && w.size() > form.maxWords)) {
        error = w[0] + ": expected " + std::to_string(form.minWords - 1) + (form.maxWords == form.minWords ? "" : " or more") +
                " arguments";
        return false;
    }
    auto* desktop = dynamic_cast<CDesktop*>(design->GetDesktop());
    // Only the design's first instance is searched, and the emptiness test must come before
    // front().
    IItem* instance = design->GetDesignInstances().empty()
                          ? nullptr
                          : static_cast<IItem*>(design->GetDesignInstances().front()->GetInterface(kIDesignInstanceItemId));
    if (!desktop || !instance) {
        error = "the design has no instance on the desktop";
        return false;
    }
    CProjectTree& tree = *desktop->GetProjectTree();
    // The path is fixed: instance, then the form's folder, then the item whose text is the third
    // word. A missing folder and a missing item end in the same error.
    IItem* folder = ChildWithText(tree, instance, AString(form.folder));
    IItem* item = folder ? ChildWithText(tree, folder, AString(w[2])) : nullptr;
    if (!item) {
        error = "no item '" + w[2] + "' in " + AString(form.folder).UTF8();
        return false;
    }
    // For "source-item-rename" the last '-' stands before "rename", which becomes the action.
    const std::string action = w[0].substr(w[0].rfind('-') + 1);
    // Counted before the item is touched, so that only boxes asked by this step are printed, not
    // those of earlier steps.
    const size_t asked = desktop->GetAskedBoxes().size();
    if (action == "rename") {
        const bool ok = item->OnRenameItem(AString(w[3]), true);
        PrintAskedBoxes(*desktop, asked);
        if (!ok) {
            error = "the rename is refused";
            return false;
        }
        // The name is read back from the item, so the line shows what the rename left there rather
        // than what was requested.
        std::printf("item '%s' renamed: %s\n", w[2].c_str(), item->GetItemText().UTF8().c_str());
        return true;
    }
    if (action == "delete") {
        const bool yes = w.size() == 4 && w[3] == "yes";
        if (w.size() == 4 && !yes && w[3] != "no") {
            error = "answer yes or no";
            return false;
        }
        // The answer has to be queued before the delete, because the question comes up inside
        // OnDeleteItem. With three words nothing is queued.
        if (w.size() == 4) desktop->QueueMessageBoxAnswer(yes ? IDYES : IDNO);
        item->OnDeleteItem();  // the item may be gone now
        PrintAskedBoxes(*desktop, asked);
        // The outcome is found by searching the folder again by name; `item` must not be used
        // after the delete.
        std::printf("item '%s' %s\n", w[2].c_str(), ChildWithText(tree, folder, AString(w[2])) ? "kept" : "deleted");
        return true;
    }
    if (action == "edit") {
        CScriptedUiDriver driver;
        // UI scripts start at the fourth word, after step, design and item. One that cannot be
        // added ends the step before a dialog opens.
        if (!AddUiScripts(driver, w, 3, error)) return false;
        {
            // The scripted driver is in force only within this block, so it is released before its
            // records are printed.
            CScopedUiDriver scope(&driver);
            item->OnDoubleClickItem();
        }
        PrintDialogRecords(driver);
        PrintAskedBoxes(*desktop, asked);
        return true;
    }
    if (action == "menu") {
        CMenu menu;
        menu.CreatePopupMenu();
        std::vector<CCmdTarget*> targets;
        // The item fills both the menu and the list of targets; the menu is only dumped, and no
        // command in it is run.
        item->InsertRightClickMenuItems(menu, targets);
        std::printf("%s", menu.Dump().UTF8().c_str());
        std::printf("served by %zu command target%s\n", targets.size(), targets.size() == 1 ? "" : "s");
        return true;
    }
    // select: what the property editor shows.
    item->OnSelectItem();
    // The editor is read between OnSelectItem and OnDeselectItem, while it still shows this item.
    const CPropertyEditor* editor = desktop->GetPropertyEditor();
    std::printf("properties of '%s':", w[2].c_str());
    for (const auto& tab : editor->GetTabs()) std::printf(" tab %d", tab->GetKind());
    std::printf("\n");
    for (const auto& p : editor->GetProperties())
        if (p->GetKind() != Property::kButton)
            std::printf("  %s = %s\n", p->PropertyName().UTF8().c_str(), p->GetText().UTF8().c_str());
    item->OnDeselectItem();
    return true;
}

// "replay <design> <n>": the design's n-th recorded script command (from 1) run again
// through its script module.
bool RunReplayStep(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    const auto& record = design->GetCommandProcessor().GetScriptRecord();
    size_t n = 0;
    // The digit and length tests come before std::stoul, so it cannot throw: at most six digits
    // reach it. With three recorded commands, "3" is accepted and reads record[2], while "0" and
    // "4" are refused.
    if (w.size() != 3 || w[2].empty() || w[2].size() > 6 || w[2].find_first_not_of("0123456789") != std::string::npos ||
        (n = std::stoul(w[2])) == 0 || n > record.size()) {
        error = "replay: expected the number of a recorded command, 1 to " + std::to_string(record.size());
        return false;
    }
    const ScriptCommandRecord r = record[n - 1];  // the record grows while it is replayed
    IScriptModule* script = design->GetScriptModule(r.module);
    if (!script) {
        error = "the design has no script module " + r.module.UTF8();
        return false;
    }
    AString out, err;
    if (!script->RunScriptCommand(r.command, r.arguments, out, err)) {
        error = r.command.UTF8() + ": " + err.UTF8();
        return false;
    }
    std::printf("replayed %s.%s\n%s", r.module.UTF8().c_str(), r.command.UTF8().c_str(), out.UTF8().c_str());
    return true;
}

}  // namespace

// `w` must hold at least one word, since w[0] is read unchecked. For an unknown step the result is
// false with `handled` and `error` untouched, so the caller sets `handled` to false beforehand and
// tests it before treating false as a failure.
bool RunPortSourceStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    for (const ItemForm& f : kItemSteps) {
        if (w[0] != f.step) continue;
        handled = true;
        return RunItemStep(design, f, w, error);
    }
    if (w[0] == "replay") {
        handled = true;
        return RunReplayStep(design, w, error);
    }
    const StepForm* form = nullptr;
    for (const StepForm& f : kSteps)
        if (w[0] == f.step) form = &f;
    if (!form) return false;
    handled = true;
    if (w.size() < form->minWords || (form->maxWords && w.size() > form->maxWords)) {
        error = w[0] + ": expected " + std::to_string(form->minWords - 1) +
                (form->maxWords == form->minWords ? "" : " or more") + " arguments";
        return false;
    }
    IScriptModule* script = design->GetScriptModule(form->module);
    if (!script) {
        error = "the design has no script module " + AString(form->module).UTF8();
        return false;
    }
    // The design name is not an argument of the script command.
    std::vector<ScriptArgInfo> args;
    // Words 0 and 1 are the step and the design. A five-word source-set therefore passes three
    // arguments, each with an empty name and in the order typed.
    for (size_t i = 2; i < w.size(); ++i) args.emplace_back(AString(), AString(w[i]));
    AString out, err;
    if (!script->RunScriptCommand(AString(form->command), args, out, err)) {
        error = err.UTF8();
        return false;
    }
    std::printf("%s", out.UTF8().c_str());
    return true;
}

}  // namespace host
