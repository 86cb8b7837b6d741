/*
 * Works on the first instance of a design: gives it a set of variable values, sends it the menu
 * command of an editor, or reads back what its schematic view shows. One entry function claims the
 * word and makes sure that an instance exists before it hands over, which lets the helpers take
 * the front of the instance list untested. The view step opens nothing itself, so a view must be
 * open before it can succeed. Results go to the standard output and failures into `error`.
 */
#include "tools/host/InstanceHookSteps.h"

#include <cstdio>
#include <memory>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignParameters.h"
#include "platform/host/design/SchematicEditor.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/mfc/CmdTarget.h"

namespace host {

namespace {

// editor D schematic|layout: the design menu's command (55503, 55504) on the instance.
bool OpenEditorStep(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    if (w.size() != 3 || (w[2] != "schematic" && w[2] != "layout")) {
        error = "editor: expected 'schematic' or 'layout'";
        return false;
    }
    IDesignInstance* instance = design->GetDesignInstances().front().get();
    CCmdTarget* target = instance->GetInstanceCmdTarget();
    // The command and the editor's name are chosen from the same word and must stay paired:
    // "schematic" gives 55503 and SchematicEditor, "layout" gives 55504 and LayoutEditor.
    const UINT command = w[2] == "schematic" ? 55503 : 55504;
    const AString name(w[2] == "schematic" ? L"SchematicEditor" : L"LayoutEditor");
    if (!target || !target->DoCommand(command)) {
        error = "editor: the instance takes no command " + std::to_string(command);
        return false;
    }
    // The command's own answer is not enough. The editor must exist under its name, be the
    // design's current one and hold this very instance, compared by pointer.
    IDesignEditor* editor = design->GetEditorByName(name);
    if (!editor || design->GetCurrentEditor() != editor || editor->GetCurrentInstance() != instance) {
        error = "editor: the design has no " + name.UTF8() + "; nothing opened";
        return false;
    }
    std::printf("current editor: %s\nopened for: %s\n", editor->GetEditorName().UTF8().c_str(),
                instance->GetInstanceName().UTF8().c_str());
    return true;
}

// editor-view D: the schematic editor's view of the instance (open, e.g. by `editor D
// schematic`), as it was drawn last.
bool EditorViewStep(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    if (w.size() != 2) {
        error = "editor-view: expected a design only";
        return false;
    }
    IDesignInstance* instance = design->GetDesignInstances().front().get();
    // The lookup gives the general editor type. The cast yields null for a missing editor as well
    // as for one of another class, and both end in the same error.
    auto* editor = dynamic_cast<CSchematicEditor*>(design->GetEditorByName(AString(CSchematicEditor::kName)));
    if (!editor || !editor->HasView(instance)) {
        error = "editor-view: the schematic editor has no view of " + instance->GetInstanceName().UTF8() + " open";
        return false;
    }
    std::printf("schematic view of %s: draw count %d; variables", instance->GetInstanceName().UTF8().c_str(),
                editor->GetDrawCount(instance));
    for (const AString& variable : editor->GetShownVariables(instance)) std::printf(" %s", variable.UTF8().c_str());
    std::printf("\n");
    return true;
}

}  // namespace

bool RunInstanceHookStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    if (w.empty() || (w[0] != "apply-variation" && w[0] != "editor" && w[0] != "editor-view")) return false;
    handled = true;
    // Tested after `handled` is set, so that a missing design counts as this step's failure. The
    // calls of front() here and in the helpers depend on it.
    if (!design || design->GetDesignInstances().empty()) {
        error = w[0] + ": the design has no instance";
        return false;
    }
    if (w[0] == "editor") return OpenEditorStep(design, w, error);
    if (w[0] == "editor-view") return EditorViewStep(design, w, error);
    if (w.size() < 3) {
        error = "apply-variation: expected VAR=VALUE assignments";
        return false;
    }
    // The optimiser's variables, each as its variable property.
    std::vector<std::unique_ptr<Property>> variables;
    for (size_t i = 2; i < w.size(); ++i) {
        // The first '=' splits the word: "W=a=b" gives the name W with the value a=b, and "W="
        // gives an empty value. "=5" and "W" are refused, before any assignment has been applied.
        const size_t eq = w[i].find('=');
        if (eq == 0 || eq == std::string::npos) {
            error = "apply-variation: '" + w[i] + "' is no VAR=VALUE assignment";
            return false;
        }
        variables.push_back(std::make_unique<ValueProp>(AString(w[i].substr(0, eq)), AString(w[i].substr(eq + 1)),
                                                        Units::kNoUnit, Property::kVariable));
    }
    // The same variables in two forms: `list` borrows pointers, so `variables` must outlive the
    // call that uses them, while `properties` owns clones from which the key is built.
    std::vector<const Property*> list;
    PropList properties;
    for (const auto& v : variables) {
        list.push_back(v.get());
        properties.Add(std::unique_ptr<Property>(v->Clone()));
    }
    std::printf("variation key: %s\n", CDesignParameters::BuildVariationKeyUsingPropertyNames(properties).UTF8().c_str());
    const bool applied = design->GetDesignInstances().front()->ApplyDesignVariation(list);
    std::printf("applied: %s\n", applied ? "true" : "false");
    // The setups are printed after a refused variation too, so the output shows the state in both
    // cases. The error is set only afterwards.
    if (BaseSolutionManager* solutions = design->GetISolutionMgr())
        for (const auto& [id, entry] : solutions->GetSetupTable()) {
            const AString* current = solutions->GetCurrentVariation(id);
            if (current)
                std::printf("setup %s: current variation \"%s\"\n", entry.name.UTF8().c_str(), current->UTF8().c_str());
            else
                std::printf("setup %s: current variation none\n", entry.name.UTF8().c_str());
        }
    if (!applied) error = "apply-variation: the variation was not applied (an unknown variable or a value that does not read)";
    return applied;
}

}  // namespace host
