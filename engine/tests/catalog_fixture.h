// A small design for output-quantity catalogue tests: product designs with schematics and
// instances (sub-designs placed by components), ports with or without sources, and a setup
// whose answers about its analysis the test sets.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"

namespace catalog_testing {

// A design whose ports the test names.
class PortedDesign : public COrvelSimDesign {
public:
    PortedDesign(IProject* project, const AString& name) : COrvelSimDesign(nullptr, project, name, false) {}
    void GetPortNamesAndImpedances(std::vector<AString>& names, std::vector<AComplex>& impedances) override
    {
        for (const AString& port : ports) {
            names.push_back(port);
            impedances.emplace_back(50.0, 0.0);
        }
    }
    bool PortHasSources(const AString& name) const override { return excited.count(name) > 0; }

    std::vector<AString> ports;
    std::set<AString> excited;
};

// What the setup answers about its analysis.
struct Answers {
    int kind = 10;
    AString filters[3];
    AString harmonics;
    std::vector<int> maxHarmonics;
    std::vector<AString> sidebands;
    bool inputNoiseProbe = false;
    AString inputProbe, inputProbeNetlist;
    bool inputProbeIsPort = false;
    AString outputProbe, outputProbeNetlist;
};

class ScriptedSetup : public OrvelBaseSimulationSetup {
public:
    ScriptedSetup(BaseSolutionManager* manager, Answers answers)
        : OrvelBaseSimulationSetup(manager, AString(L"S")), a(std::move(answers))
    {
    }
    int GetAnalysisKind() override { return a.kind; }
    AString GetOutputFilterText(int filter) override { return filter >= 0 && filter < 3 ? a.filters[filter] : AString(); }
    AString GetHarmonicsText() override { return a.harmonics; }
    void GetMaxHarmonics(std::vector<int>& h) override { h = a.maxHarmonics; }
    void GetSidebandList(std::vector<AString>& s) override { s = a.sidebands; }
    bool HasInputNoiseProbe() override { return a.inputNoiseProbe; }
    void GetInputProbeNames(AString& name, AString& netlist, bool& port) override
    {
        name = a.inputProbe;
        netlist = a.inputProbeNetlist;
        port = a.inputProbeIsPort;
    }
    void GetOutputProbeNames(AString& name, AString& netlist) override
    {
        name = a.outputProbe;
        netlist = a.outputProbeNetlist;
    }
    // The version the catalogue is kept under.
    void SetVersion(long version) { SetVersionID(version); }

    Answers a;
};

// A project of product designs; the first one made is the top design.
class CatalogProject {
public:
    CatalogProject() : project(L"P") {}

    PortedDesign& Design(const AString& name)
    {
        designs.push_back(std::make_unique<PortedDesign>(&project, name));
        return *designs.back();
    }
    // A new instance of the design; placed into `parent` under `name` when given.
    HierarchyDesignInstanceBase* Instance(PortedDesign& design, const AString& name,
                                          HierarchyDesignInstanceBase* parent = nullptr)
    {
        auto* instance = dynamic_cast<HierarchyDesignInstanceBase*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
        instance->SetInstanceName(name);
        if (parent) parent->InsertSubDesignInstance(instance);
        return instance;
    }
    // A definition of a netlist letter and a library kind ("IPROBE", "VPROBE" ...).
    CComponentDef* Def(const AString& kind, const AString& letter, std::vector<AString> pins = {L"1", L"2"})
    {
        defs.push_back(std::make_unique<CComponentDef>(kind.Lower(), std::move(pins)));
        defs.back()->SetTypeText(kind);
        defs.back()->SetInstancePrefix(letter);
        return defs.back().get();
    }
    // A component of a definition with its pins on the nets, in order.
    static CComponent* Place(PortedDesign& design, const AString& id, const IComponentDef* def,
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
    // A net-joining component on the nets (the first net stands for the group).
    static void Short(PortedDesign& design, const AString& id, const std::vector<AString>& nets)
    {
        CComponent* w = design.GetSchematic().AddComponent(id);
        w->SetComponentKind(2);
        for (const AString& net : nets) w->AddPin(L"p", net);
    }
    std::unique_ptr<ScriptedSetup> Setup(PortedDesign& top, Answers answers)
    {
        managers.push_back(std::make_unique<OrvelSimSolutionMgr>(&top));
        return std::make_unique<ScriptedSetup>(managers.back().get(), std::move(answers));
    }

    CProject project;
    std::vector<std::unique_ptr<CComponentDef>> defs;
    // Destroyed in reverse: the managers, then the designs, then the definitions.
    std::vector<std::unique_ptr<PortedDesign>> designs;
    std::vector<std::unique_ptr<OrvelSimSolutionMgr>> managers;
};

// The top design "Top" with its instance, and the resistor and probe definitions cases place.
struct TopBench {
    CatalogProject p;
    PortedDesign& top = p.Design(L"Top");
    HierarchyDesignInstanceBase* topInstance = p.Instance(top, L"Top");
    const CComponentDef* res = p.Def(L"RES", L"R");
    const CComponentDef* vprobe = p.Def(L"VPROBE", L"", {L"1"});
    const CComponentDef* iprobe = p.Def(L"IPROBE", L"I");
};

}  // namespace catalog_testing
