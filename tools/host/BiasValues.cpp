/*
 * Walks a design instance and the instances below it, depth first, and prints the bias labels
 * found for them. The instance supplies groups of label ids and the label editor of its design's
 * circuit turns those ids into labels. One set of visited instances is shared by the whole walk.
 */
#include "tools/host/BiasValues.h"

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/schematic/SchematicLabels.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace host {

namespace {

IHierarchyDesignInstance* HierarchyOf(IDesignInstance* instance)
{
    return instance ? static_cast<IHierarchyDesignInstance*>(instance->GetInterface(kIHierarchyDesignInstanceId))
                    : nullptr;
}

// One label as a line of the display: what it shows and where.
std::string LabelLine(const CSchematicLabel& label)
{
    const std::string text = label.text.UTF8();
    const std::string component = label.component ? label.component->GetInstanceName().UTF8() : std::string("?");
    switch (label.kind) {
    case CSchematicLabel::kNodeVoltage: return "node voltage " + label.net.UTF8() + ": " + text;
    case CSchematicLabel::kBranchCurrent: return "branch current I," + component + ",: " + text;
    case CSchematicLabel::kTerminalCurrent:
        // Terminals are stored from 0 but shown from 1: terminal 0 of R1 gives "I,R1,1,".
        return "branch current I," + component + "," + std::to_string(label.terminal + 1) + ",: " + text;
    }
    return text;
}

void PrintInstance(IDesignInstance* instance, const std::string& path, std::set<IDesignInstance*>& seen)
{
    // An instance reached a second time is skipped, which also ends the walk if instances refer
    // back to each other.
    if (!instance || !seen.insert(instance).second) return;
    IHierarchyDesignInstance* hierarchy = HierarchyOf(instance);
    if (!hierarchy) return;
    auto* design = dynamic_cast<DesignBase*>(instance->GetIDesign());
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    const CSchematicLabelEditor* editor = circuit ? circuit->GetLabelEditor() : nullptr;
    std::vector<std::vector<int>> groups;
    hierarchy->GetBiasLabelGroups(groups);
    // These pointers belong to the editor and are used only during this call. Ids the editor does
    // not know are dropped, and without an editor the list stays empty.
    std::vector<const CSchematicLabel*> labels;
    for (const std::vector<int>& group : groups)
        for (int id : group)
            if (const CSchematicLabel* label = editor ? editor->FindLabel(id) : nullptr) labels.push_back(label);
    // The voltages first, then the currents, each kind in the order the display placed them.
    if (!labels.empty()) {
        std::printf("bias values of %s:\n", path.c_str());
        // Two passes over the same list keep the label order within each kind.
        for (bool voltages : {true, false})
            for (const CSchematicLabel* label : labels)
                if ((label->kind == CSchematicLabel::kNodeVoltage) == voltages)
                    std::printf("  %s\n", LabelLine(*label).c_str());
    }
    // Sub-designs are visited even when this instance printed nothing. Their path grows by one
    // name, so "S1" under "Top" is headed "Top/S1".
    std::vector<IDesignInstance*> subs;
    hierarchy->GetSubDesignInstances(subs);
    for (IDesignInstance* sub : subs)
        if (sub) PrintInstance(sub, path + "/" + sub->GetInstanceName().UTF8(), seen);
}

}  // namespace

void PrintBiasValues(IDesignInstance* instance)
{
    std::set<IDesignInstance*> seen;
    if (instance) PrintInstance(instance, instance->GetInstanceName().UTF8(), seen);
}

}  // namespace host
