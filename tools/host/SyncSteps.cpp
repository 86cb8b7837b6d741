/*
 * Renames designs, pastes components from one design into another, places transmission lines and
 * makes substrates and layout layers for them. RunSyncStep tries the rename first, then the line
 * steps, then the pastes. Each step sets `handled` before it checks its words, so a malformed step
 * is reported as its own failure and is not taken for an unknown one.
 */
#include "tools/host/SyncSteps.h"

#include "platform/host/core/ControlCharacter.h"

#include <cstdio>
#include <memory>

#include "platform/host/core/Command.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignSync.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Layout.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/schematic/Schematic.h"
#include "tools/host/LineDefinition.h"
#include "tools/host/SetupSteps.h"

namespace host {

namespace {

// The placement of a transmission line: one undoable edit of the schematic.
class PlaceLineCommand : public BrevixCommand {
public:
    // The command is tied to the design's first instance, or to null when the design has none or
    // that instance is no editor instance. `def` is kept as a plain pointer and not deleted here,
    // so the definition must outlive every DoIt.
    PlaceLineCommand(HierarchyDesignBase& design, const AString& id, const IComponentDef* def)
        : BrevixCommand(design.GetIProject(), design.GetDesignInstances().empty()
                                                  ? nullptr
                                                  : dynamic_cast<IDesignEditorInstance*>(
                                                        design.GetDesignInstances().front().get())),
          m_design(design), m_id(id), m_def(def)
    {
    }
    // The class has no undo code of its own; it hands itself to the insertion, and a null
    // component makes the command fail.
    bool DoIt() override { return m_design.GetSchematic().InsertComponent(m_id, m_def, this) != nullptr; }
    AString GetUndoString() override { return AString(L"Place Line"); }

private:
    HierarchyDesignBase& m_design;
    AString m_id;
    const IComponentDef* m_def;
};

// A transmission-line definition of the name ("trl" and "sub" among its properties).
const IComponentDef* LineDefinitionNamed(const std::string& name, std::string& error)
{
    // RunLineStep looks up "sub" on the placed component, so the property name must stay the same
    // in both places.
    return DefineLine(name, {{L"trl", L""}, {L"sub", L""}, {L"W", L"1mm"}, {L"L", L"10mm"}}, error);
}

// "layer_0: type 2, kind 1, material 'pec', thickness 0mm, elevation 0mm, pattern 4,
// colour (63, 63, 63), owner 'L1'"
void PrintLayers(const CLayoutLayers& layers)
{
    for (int i = 0; i < layers.GetCount(); ++i) {
        const CLayoutLayer* l = layers.GetAt(i);
        const SLayerColor& c = l->GetColor();
        // Lengths are multiplied by 1e3 to go from metres to millimetres: a stored 0.0016 prints
        // as 1.6mm.
        std::printf("%s: type %d, kind %d, material '%s', thickness %gmm, elevation %gmm, pattern %d, colour (%d, %d, "
                    "%d), owner '%s'\n",
                    l->GetName().UTF8().c_str(), l->GetLayerType(), l->GetKind(), l->GetMaterial().UTF8().c_str(),
                    l->GetThickness().GetValue() * 1e3, l->GetElevation().GetValue() * 1e3, l->GetPattern(), c.red,
                    c.green, c.blue, l->GetOwnerId().UTF8().c_str());
    }
}

// Transmission lines placed with the substrate they take, substrates of a dielectric kind
// and the layout layers made from a substrate.
bool RunLineStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    // Assigned outright, not only when true, because RunSyncStep reads it straight after the call
    // to decide whether to go on to the pastes.
    handled = op == "place-line" || op == "add-line-substrate" || op == "layout-layers";
    if (!handled) return false;
    if (op == "add-line-substrate") {
        // IsCount allows at most nine digits, so the std::stoi below cannot overflow: 999999999
        // still fits a 32-bit int.
        if (w.size() != 4 || !IsCount(w[3])) {
            error = op + ": expected a name and a dielectric kind";
            return false;
        }
        io::CBlock block(L"SubstrateData");
        block << io::CBlock_named_value(L"Name", io::CBlock_value(AString(w[2])));
        block << io::CBlock_named_value(L"Type", io::CBlock_value(std::stoi(w[3])));
        return RunScriptStep(design, L"AddSubstrateDataBlock", {ScriptArgInfo(block)}, error);
    }
    if (op == "place-line") {
        // The cast precedes the check so that the message can tell the two failures apart; a
        // design without a schematic is reported first, even if the word count is wrong too.
        auto* hierarchy = dynamic_cast<HierarchyDesignBase*>(design);
        if (w.size() != 4 || !hierarchy) {
            error = hierarchy ? op + ": expected a component and a line definition" : "the design has no schematic";
            return false;
        }
        const IComponentDef* def = LineDefinitionNamed(w[3], error);
        if (!def) return false;
        // The command is not deleted here on either outcome; it is ExecCommand's from the call on.
        if (!design->ExecCommand(new PlaceLineCommand(*hierarchy, AString(w[2]), def))) {
            error = "'" + w[2] + "' could not be placed";
            return false;
        }
        // ExecCommand tells only success, so the component is looked up again by its id. Any
        // missing link, be it the component, a "sub" property of the button type or its client,
        // leaves the text empty and prints as unbound.
        IComponent* placed = hierarchy->GetSchematic().FindComponent(AString(w[2]));
        const auto* sub = placed ? dynamic_cast<const ButtonProp*>(placed->GetProps().Find(AString(L"sub"))) : nullptr;
        const IButtonPropClient* client = sub ? sub->GetButtonClient() : nullptr;
        const AString shown = client ? client->GetButtonText(sub) : AString();
        if (shown.IsEmpty())
            std::printf("%s: sub unbound\n", w[2].c_str());
        else
            std::printf("%s: sub '%s'\n", w[2].c_str(), shown.UTF8().c_str());
        return true;
    }
    // layout-layers D SUBSTRATE OWNER
    if (w.size() != 4 || design->GetDesignInstances().empty()) {
        error = op + ": expected a substrate and an owner id, and a design with an instance";
        return false;
    }
    IDesignInstance* instance = design->GetDesignInstances().front().get();
    if (!CreateLayersFromSubstrate(instance, AString(w[2]), AString(w[3]))) {
        error = op + ": no layers made from '" + w[2] + "'";
        return false;
    }
    // Without an editor layout nothing is printed, yet the step succeeds, since the creation
    // itself did.
    if (ILayout* layout = FindEditorLayout(instance)) PrintLayers(*layout->GetLayers());
    return true;
}

}  // namespace

bool RunSyncStep(DesignBase* design, DesignBase* (*find)(void* context, const std::string& name), void* context,
                 const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op == "rename-design") {
        handled = true;
        if (w.size() != 3) {
            error = "rename-design: expected the design and its new name";
            return false;
        }
        // Copied before the rename, since afterwards the design answers with its new name.
        const std::string old = EscapeControlCharacters(design->GetName()).UTF8();
        // A name another design has is taken: two designs of one name could not be told apart.
        if (DesignBase* other = find(context, w[2]); other && other != design) {
            error = "rename of design '" + old + "' refused: a design named '" + w[2] + "' exists";
            return false;
        }
        // The message count before the rename marks where its own messages begin. A design without
        // a desktop has no handler, and a refusal is then reported without details.
        MessageWindow* messages = design->GetDesktop() ? design->GetDesktop()->GetMessageHandler() : nullptr;
        const size_t first = messages ? messages->GetMessages().size() : 0;
        if (RenameDesign(*design, AString(w[2]))) {
            std::printf("design '%s' renamed to '%s'\n", old.c_str(), w[2].c_str());
            return true;
        }
        // Refused, as the other renames are: the step fails with what the design told.
        error = "rename of design '" + old + "' to '" + EscapeControlCharacters(AString(w[2])).UTF8() + "' refused";
        // With 5 messages before and 7 after, those at 5 and 6 are added. One with index 12 and
        // the arguments a and b reads "message 12: a: b".
        for (size_t i = first; messages && i < messages->GetMessages().size(); ++i) {
            const BrevixMessage& m = messages->GetMessages()[i].GetMessage();
            error += "\n  message " + std::to_string(m.GetIndex());
            for (const AString& a : m.GetArguments()) error += ": " + EscapeControlCharacters(a).UTF8();
        }
        return false;
    }
    // The result alone is ambiguous: false means a failed line step when `handled` is set, and no
    // line step at all otherwise.
    const bool lineOk = RunLineStep(design, w, handled, error);
    if (handled) return lineOk;
    if (op != "paste" && op != "paste-keep") return false;
    handled = true;
    if (w.size() < 4) {
        error = op + ": expected the design copied from, the receiving design and the components";
        return false;
    }
    auto* from = dynamic_cast<HierarchyDesignBase*>(design);
    // A cast of null gives null, so an unknown receiving design and one without a schematic end in
    // the same message below.
    auto* to = dynamic_cast<HierarchyDesignBase*>(find(context, w[2]));
    if (!from || !to) {
        error = "no schematic design named '" + (from ? w[2] : w[1]) + "'";
        return false;
    }
    std::vector<AString> names;
    for (size_t i = 3; i < w.size(); ++i) names.emplace_back(w[i]);
    const size_t before = to->GetSchematic().GetComponentCount();
    AString failure;
    // The two paste steps differ only in the flag passed here.
    if (!PasteComponents(*from, *to, names, op == "paste-keep", failure)) {
        error = op + ": " + failure.UTF8();
        return false;
    }
    std::printf("pasted into %s:", to->GetName().UTF8().c_str());
    // New components are recognised by position, which relies on pasting to append them: with 3
    // before and 5 after, those at 3 and 4 are listed.
    for (size_t i = before; i < to->GetSchematic().GetComponentCount(); ++i)
        std::printf(" %s", to->GetSchematic().GetComponent(i)->GetInstanceName().UTF8().c_str());
    std::printf("\n");
    return true;
}


}  // namespace host
