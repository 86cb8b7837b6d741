// Product designs with schematics and instances (sub-designs placed by components) for the
// output trees and the output dialog, and a setup page that answers the analysis kind and
// the harmonic orders of the setup it edits.
#pragma once

#include "module/OrvelSimDesign.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/DCSetup.h"
#include "setups/LNASetup.h"
#include "ui/setup/OrvelSimSetupPP.h"
#include "ui/tools/OutputTreeCtrl.h"

#include <memory>
#include <string>
#include <vector>

namespace output_tree_testing {

class FakeSetupPage : public OrvelSimSetupPP {
public:
    FakeSetupPage(COrvelSimSetup* setup, std::vector<int> harmonics)
        : OrvelSimSetupPP(111, nullptr, false), m_setup(setup), m_harmonics(std::move(harmonics))
    {
    }
    COrvelSimSetup* GetSetup() override { return m_setup; }
    void GetMaxHarmonics(std::vector<int>& harmonics) override { harmonics = m_harmonics; }

private:
    COrvelSimSetup* m_setup;
    std::vector<int> m_harmonics;
};

// The top design "Top" with its instance; definitions of resistors, sources and probes.
class TreeBench {
public:
    TreeBench() : project(L"P")
    {
        top = &Design(L"Top");
        top->SetDesktop(&desktop);
        topInstance = Instance(*top, L"Top");
        res = Def(L"RES", L"R");
        vdc = Def(L"VDC", L"V");
        iac = Def(L"IAC", L"I");
        vprobe = Def(L"VPROBE", L"", {L"1"});
        iprobe = Def(L"IPROBE", L"V");
        res->GetDeviceProps().AddText(L"I", L"");
        res->GetDeviceProps().AddText(L"P", L"");
    }

    COrvelSimDesign& Design(const AString& name)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        return *designs.back();
    }
    HierarchyDesignInstanceBase* Instance(COrvelSimDesign& design, const AString& name,
                                          HierarchyDesignInstanceBase* parent = nullptr)
    {
        auto* instance = dynamic_cast<HierarchyDesignInstanceBase*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
        instance->SetInstanceName(name);
        if (parent) parent->InsertSubDesignInstance(instance);
        return instance;
    }
    CComponentDef* Def(const AString& kind, const AString& letter, std::vector<AString> pins = {L"1", L"2"})
    {
        defs.push_back(std::make_unique<CComponentDef>(kind.Lower(), std::move(pins)));
        defs.back()->SetTypeText(kind);
        defs.back()->SetInstancePrefix(letter);
        return defs.back().get();
    }
    static CComponent* Place(COrvelSimDesign& design, const AString& id, const IComponentDef* def,
                             const std::vector<AString>& nets)
    {
        CComponent* c = design.GetSchematic().AddComponent(id, def);
        for (size_t i = 0; i < nets.size(); ++i) {
            if (static_cast<int>(i) < c->GetPinCount())
                c->ConnectPin(static_cast<int>(i), nets[i]);
            else
                c->AddPin(AString::Format(L"%d", static_cast<int>(i + 1)), nets[i]);
        }
        return c;
    }
    // A net-joining component on the nets.
    static void Short(COrvelSimDesign& design, const AString& id, const std::vector<AString>& nets)
    {
        CComponent* w = design.GetSchematic().AddComponent(id);
        w->SetComponentKind(2);
        for (const AString& net : nets) w->AddPin(L"p", net);
    }
    // A sub-design placed in the top design by component `id` on the nets; its instance
    // sits below the top instance.
    COrvelSimDesign& Sub(const AString& name, const AString& id, const std::vector<AString>& nets,
                         HierarchyDesignInstanceBase** instance = nullptr)
    {
        COrvelSimDesign& design = Design(name);
        subDefs.push_back(std::make_unique<CComponentDef>(name, std::vector<AString>{L"in", L"out"}));
        Place(*top, id, subDefs.back().get(), nets);
        HierarchyDesignInstanceBase* placed = Instance(design, id, topInstance);
        if (instance) *instance = placed;
        return design;
    }

    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<CComponentDef>> defs, subDefs;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* top = nullptr;
    HierarchyDesignInstanceBase* topInstance = nullptr;
    CComponentDef *res, *vdc, *iac, *vprobe, *iprobe;
};

// Every leaf of the tree as its path of trimmed labels joined by "|", with " *" when ticked;
// the leaves in tree order, joined by "; ".
inline std::string Leaves(const CTreeCtrl& tree, HTREEITEM first = nullptr, const std::string& path = "")
{
    std::string out;
    for (HTREEITEM item = first ? first : tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        const std::string here = (path.empty() ? "" : path + "|") + tree.GetItemText(item).Trimmed().UTF8();
        std::string part = tree.ItemHasChildren(item) ? Leaves(tree, tree.GetChildItem(item), here)
                                                      : here + (tree.GetCheck(item) ? " *" : "");
        if (part.empty()) continue;
        out.append(out.empty() ? "" : "; ").append(part);
    }
    return out;
}

}  // namespace output_tree_testing
