// The walk over a design's hierarchy that collects the output quantities of a setup: node
// and probe voltages of the nets, currents, sources and device properties of the
// components, push-excitation variables of nets on N-port pins (linear network analyses)
// and the output variables of linked field-solver components. Sub-designs are entered
// through the components that place them; names inside carry the instance path.
#include <unordered_map>
#include <unordered_set>

#include "engine/OrvelBaseSimulationSetup.h"
#include "module/IOrvelDesign.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Units.h"

namespace {

constexpr int kPushExcitationCategory = 55810;
constexpr int kDynLinkOutputCategory = 55813;

struct NetPin {
    IComponent* component;
    int pin;
};
using NetPins = std::unordered_map<AString, std::vector<NetPin>>;

// Unconnected pins (empty net name) are left out, so a net without pins has no entry here and
// callers must handle a failed find. A component with two pins on one net is listed twice, once
// for each pin.
NetPins IndexNetPins(const ICircuit& circuit)
{
    NetPins pins;
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
        IComponent* component = circuit.GetComponent(i);
        if (!component) continue;
        for (int p = 0; p < component->GetPinCount(); ++p) {
            const AString& net = component->GetPinNet(p);
            if (!net.IsEmpty()) pins[net].push_back({component, p});
        }
    }
    return pins;
}

// Answers null for a null instance or a design of another type, so the helpers below can be
// chained without a test at each step.
DesignBase* DesignOf(IDesignInstance* instance)
{
    return instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
}

IDesignInstance* ParentOf(IDesignInstance* instance)
{
    IHierarchyDesignInstance* hierarchy = AsHierarchyInstance(instance);
    return hierarchy ? hierarchy->GetParentDesignInstance() : nullptr;
}

ICircuit* CircuitOf(IDesignInstance* instance)
{
    DesignBase* design = DesignOf(instance);
    return design ? design->GetICircuit() : nullptr;
}

// The component of the parent's circuit that places the instance (the first of its name).
IComponent* PlacingComponent(IDesignInstance* instance)
{
    ICircuit* parent = CircuitOf(ParentOf(instance));
    return parent ? parent->FindComponent(instance->GetInstanceName()) : nullptr;
}

// Empty without a definition; a report name built from it then begins with the underscore, as in
// "_12" for component 12.
AString DefinitionName(const IComponent& component)
{
    const IComponentDef* def = component.GetDefinition();
    return def ? def->GetTypeText() : AString();
}

AString NameProperty(const IComponent& component)
{
    const Property* name = component.GetProps().Find(AString(L"Name"));
    return name ? name->GetText() : AString();
}

// The cast is unchecked, so the interface id asked for and the type cast to must stay a pair.
INportEngineData* EngineData(const IComponent& component)
{
    return static_cast<INportEngineData*>(component.GetInterface(INportEngineData::kInterfaceId));
}

// One walk over a hierarchy, depth first: the nets of a level come before its components, and a
// sub-design is entered when its placing component is reached. Results go into the caller's
// ProbeQuantities by emplace, so the first entry of a name stays and later ones are dropped.
class ProbeWalk {
public:
    ProbeWalk(IOrvelDesign* design, int analysisKind, ProbeQuantities& found, int mode, bool topLevelOnly)
        : m_design(design), m_lna(analysisKind == kAnalysisLNA), m_found(found), m_mode(mode), m_topLevelOnly(topLevelOnly)
    {
    }

    // One level: the circuit of the instance, placed by `placing` of `parent` (both null at
    // the top), its names prefixed with the paths.
    bool Walk(IDesignInstance* instance, ICircuit* circuit, ICircuit* parent, IComponent* placing,
              const AString& reportPath, const AString& resultPath)
    {
        // The insert stands last, so an instance is marked visited only when it has a circuit to
        // walk. The mark also ends the recursion when a hierarchy leads back to an instance
        // already entered.
        if (!circuit || !instance || !m_visited.insert(instance).second) return false;
        const Level level{instance, circuit, parent, placing, reportPath, resultPath};
        if (CatalogMode::WalksNets(m_mode)) NetPass(level);
        if (CatalogMode::WalksComponents(m_mode)) ComponentPass(level);
        return true;
    }

    // The circuit of a nested instance: its design's, when the design is of the product of
    // its parent's design.
    static ICircuit* NestedCircuit(IDesignInstance* instance)
    {
        // A null answer makes Walk return false, so a sub-design of another product adds nothing
        // from its inside. Type names are compared without regard to case.
        DesignBase* design = DesignOf(instance);
        DesignBase* parent = DesignOf(ParentOf(instance));
        if (!design || !parent || !design->GetDesignTypeName().EqualsNoCase(parent->GetDesignTypeName())) return nullptr;
        return design->GetICircuit();
    }

    // The paths of a nested instance from its ancestors, innermost first: design name + "/"
    // + placing id, and "x" + placing id, each outer level in front with ".". An ancestor
    // met twice (a damaged project) ends the path.
    static void MakePaths(IDesignInstance* instance, AString& report, AString& result)
    {
        // For instance 3 of design Amp, placed in instance 7 of design Rx under the top, the first
        // round gives "Amp/3" and "x3", the second "Rx/7.Amp/3" and "x7.x3".
        std::unordered_set<IDesignInstance*> seen;
        for (IDesignInstance* level = instance; level && seen.insert(level).second; level = ParentOf(level)) {
            // The top instance has no parent and adds no level, so names at the top carry no path.
            if (!ParentOf(level)) break;
            const IComponent* placing = PlacingComponent(level);
            Prefix(DesignOf(level), placing ? placing->GetInstanceName() : level->GetInstanceName(), report, result);
        }
    }

private:
    struct Level {
        IDesignInstance* instance;
        ICircuit* circuit;
        ICircuit* parent;     // null at the top
        IComponent* placing;  // null at the top
        AString reportPath;
        AString resultPath;
    };

    // Puts one level (a design placed as component `id`) in front of the paths.
    static void Prefix(DesignBase* design, const AString& id, AString& report, AString& result)
    {
        // The report path names the design and the component for the reader, while the result path
        // has only the component's id. Both must gain a level together, as the two names of a
        // quantity are built from them in parallel.
        const AString reportText = (design ? design->GetName() : AString()) + L"/" + id;
        const AString resultText = L"x" + id;
        report = report.IsEmpty() ? reportText : reportText + L"." + report;
        result = result.IsEmpty() ? resultText : resultText + L"." + result;
    }

    // Indexes a circuit at its first use and keeps the index for the rest of the walk. The
    // returned reference stays valid while other circuits are added, because an unordered_map does
    // not move its elements; NetPass relies on this when LeadsNowhere indexes the parent.
    const NetPins& PinsOf(const ICircuit* circuit)
    {
        auto it = m_pins.find(circuit);
        if (it == m_pins.end()) it = m_pins.emplace(circuit, IndexNetPins(*circuit)).first;
        return it->second;
    }

    // Whether a net of a sub-design leads nowhere in its parent: the net at the placing
    // component's pin of the net's name is ground, or only the placing component is on it.
    bool LeadsNowhere(const Level& level, const AString& net, const AString& merged)
    {
        // Used without a null test, so this may be called only for a nested level; NetPass sees to
        // that with hasPorts.
        IComponent* placing = level.placing;
        // The pin is looked up by the net's own name first, then by the name of the net it is
        // shorted to. When neither names a pin, or the pin is unconnected outside, the net is
        // kept.
        int pin = placing->FindPinByName(net, AString(L"A"));
        if (pin < 0 && merged != net) pin = placing->FindPinByName(merged, AString(L"A"));
        if (pin < 0) return false;
        const AString& outer = placing->GetPinNet(pin);
        if (outer.IsEmpty()) return false;
        if (outer == L"0") return true;
        if (!level.parent) return false;
        const NetPins& pins = PinsOf(level.parent);
        auto it = pins.find(outer);
        if (it == pins.end()) return true;
        // Several pins of the placing component on the outer net still count as nowhere; one pin
        // of another component is enough to keep the net.
        for (const NetPin& entry : it->second)
            if (entry.component != placing) return false;
        return true;
    }

    // A global net keeps its bare name at each level, so NetPass puts no instance path in front of
    // it.
    bool IsGlobal(const ICircuit& circuit, const AString& net) const
    {
        const CNetInfo* info = circuit.FindNetInfo(net);
        return info && !info->globalNames.empty();
    }

    // Works in two steps: the first picks the nets to report and notes their probe or N-port, the
    // second builds the report and result names from those records.
    void NetPass(const Level& level)
    {
        ICircuit& circuit = *level.circuit;
        ShortedNetMap shorted;
        if (m_design) m_design->CollectShortedNets(&circuit, shorted);
        const bool nested = level.placing != nullptr;
        const bool hasPorts = nested && !circuit.GetPortSet().empty();
        const NetPins& pins = PinsOf(&circuit);

        // The records are filled by position in the push_back below, so a change to the order of
        // these fields must be made there too.
        struct Recorded {
            AString name;
            AString merged;
            bool global;
            AString probe;         // the probe's name when probed
            AString pushPin;       // the N-port pin of a push-excitation link
            IComponent* pushComponent = nullptr;
            bool probed = false;
        };
        std::vector<Recorded> recorded;
        std::vector<IComponent*> nports;
        for (const AString& net : circuit.GetNetNames()) {
            // Ground is no output, and neither is a net shorted to it, which the test on the
            // merged name drops.
            if (net == L"0") continue;
            auto found = shorted.find(net);
            const AString merged = found == shorted.end() ? net : found->second;
            if (merged != net && merged == L"0") continue;
            // Applies to nets that reach a hierarchical port of the sub-design; a purely internal
            // net is not tested against the parent.
            if (hasPorts && !circuit.GetNetHierarchicalPorts(merged).empty() && LeadsNowhere(level, net, merged))
                continue;
            auto entries = pins.find(net);
            if (entries == pins.end()) continue;
            Recorded* record = nullptr;
            for (const NetPin& entry : entries->second) {
                if (!entry.component || circuit.IsComponentExcluded(entry.component)) continue;
                // The record is made at the first component that is not excluded, so a net touched
                // only by excluded ones is not reported. The pointer into the vector holds until
                // the next push_back, which comes no earlier than the next net.
                if (!record) {
                    recorded.push_back({net, merged, IsGlobal(circuit, net), {}, {}, nullptr, false});
                    record = &recorded.back();
                }
                // The first voltage probe on the net decides its report name; a probe without a
                // Name property leaves the net's own name.
                if (DefinitionName(*entry.component).EqualsNoCase(L"VPROBE")) {
                    const AString name = NameProperty(*entry.component);
                    record->probe = name.IsEmpty() ? net : name;
                    record->probed = true;
                    break;
                }
            }
            // In a linear network analysis the first N-port component with a data object makes the
            // net count as probed, so it is reported even when only probe nets are wanted. The
            // net's name then replaces the name of a voltage probe on the same net.
            if (!record || !m_lna) continue;
            for (const NetPin& entry : entries->second) {
                if (!entry.component || circuit.IsComponentExcluded(entry.component)) continue;
                INportEngineData* data = EngineData(*entry.component);
                if (!data || !data->GetDataObject()) continue;
                record->probe = net;
                record->probed = true;
                record->pushPin = entry.component->GetPinName(entry.pin);
                record->pushComponent = entry.component;
                // A component is added once for each net that picks it, so it can occur
                // repeatedly; AddDynLinkOutputs skips names it already has.
                nports.push_back(entry.component);
                break;
            }
        }

        const bool onlyProbes = CatalogMode::OnlyProbeNets(m_mode);
        for (const Recorded& net : recorded) {
            // The report name uses the probe's or the net's own name, the result name the net it
            // is shorted to. Net "out" shorted to "n1" under paths "Amp/3" and "x3" gives
            // V(Amp/3.out) and V(x3.n1). The result also stays without a path when just the merged
            // net is global.
            AString reportBase = net.probed ? net.probe : net.name;
            AString resultBase = net.merged;
            if (!level.reportPath.IsEmpty()) {
                if (!net.global) reportBase = level.reportPath + L"." + reportBase;
                if (!net.global && !IsGlobal(circuit, net.merged)) resultBase = level.resultPath + L"." + resultBase;
            }
            const AString report = L"V(" + reportBase + L")";
            const AString result = L"V(" + resultBase + L")";
            if (net.pushComponent) AddPushExcitation(*net.pushComponent, net.pushPin, result);
            if (net.probed)
                m_found.probeVoltages.emplace(report, result);
            else if (!onlyProbes)
                m_found.nodeVoltages.emplace(report, result);
        }
        if (!nports.empty() && m_design && m_design->GetDynLinkOutputVars()) AddDynLinkOutputs(nports);
    }

    // The voltage is the result name, not the report name. Pin "P:1" of component 5 with
    // definition NP and voltage V(n1) gives the variable "PinP_1(NP_5)" with the expression
    // "mag(V(n1))*(V(n1)/ZoP_1(NP_5))". Colons become underscores in both, while sourceName keeps
    // the pin's name as it is.
    void AddPushExcitation(const IComponent& component, const AString& pin, const AString& voltage)
    {
        AString d = pin;
        d.Replace(L':', L'_');
        const AString a = DefinitionName(component) + L"_" + component.GetInstanceName();
        const AString name = L"Pin" + d + L"(" + a + L")";
        if (m_found.outputVariables.count(name)) return;
        CannedOutputVarDef def;
        def.expression = L"mag(" + voltage + L")*(" + voltage + L"/Zo" + d + L"(" + a + L"))";
        def.sourceName = pin;
        def.kind = 2;
        def.flag = 1;
        def.unitClass = Units::kUnitless;
        def.units = Units::GetDefaultUnits(Units::kUnitless);
        def.categoryId = kPushExcitationCategory;
        m_found.outputVariables.emplace(name, def);
    }

    // N-ports whose data object is not a linked one are passed over. Output "Gain" of component 4
    // with definition HF becomes "Gain(HF_4)" with the expression "dynlnk_Gain(HF_4)".
    void AddDynLinkOutputs(const std::vector<IComponent*>& nports)
    {
        for (IComponent* component : nports) {
            INportEngineData* data = EngineData(*component);
            auto* linked = data ? dynamic_cast<CKreltNportDataObject*>(data->GetDataObject()) : nullptr;
            if (!linked) continue;
            const AString suffix = L"(" + DefinitionName(*component) + L"_" + component->GetInstanceName() + L")";
            for (const AString& output : linked->GetOutputVariableNames()) {
                const AString name = output + suffix;
                if (m_found.outputVariables.count(name)) continue;
                CannedOutputVarDef def;
                def.expression = L"dynlnk_" + name;
                def.kind = 1;
                def.flag = 1;
                def.owner = component;
                def.unitClass = Units::kUnitless;
                def.units = Units::GetDefaultUnits(Units::kUnitless);
                def.categoryId = kDynLinkOutputCategory;
                m_found.outputVariables.emplace(name, def);
            }
        }
    }

    // The sub-design instances the level places, by their placing component (the first
    // component of the instance's name, an ordinary one).
    std::unordered_map<const IComponent*, IDesignInstance*> PlacedInstances(const Level& level)
    {
        // Stays empty when the instance is not a hierarchy one; ComponentPass then enters no
        // sub-design. Should two instances resolve to the same component, the first is kept.
        std::unordered_map<const IComponent*, IDesignInstance*> placed;
        IHierarchyDesignInstance* hierarchy = AsHierarchyInstance(level.instance);
        if (!hierarchy) return placed;
        std::vector<IDesignInstance*> subs;
        hierarchy->GetSubDesignInstances(subs);
        for (IDesignInstance* sub : subs) {
            const IComponent* placing = sub ? level.circuit->FindComponent(sub->GetInstanceName()) : nullptr;
            if (placing && placing->GetComponentKind() == 0) placed.emplace(placing, sub);
        }
        return placed;
    }

    void ComponentPass(const Level& level)
    {
        ICircuit& circuit = *level.circuit;
        const auto placed = PlacedInstances(level);
        const bool onlyProbes = CatalogMode::OnlyProbeComponents(m_mode);
        const bool deviceProperties = CatalogMode::HasDeviceProperties(m_mode);
        for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
            IComponent* component = circuit.GetComponent(i);
            if (!component || circuit.IsComponentExcluded(component) || component->GetPinCount() <= 0) continue;
            auto sub = placed.find(component);
            // A component that stands for a sub-design gets no current, source or device property
            // of its own, even when the walk does not enter it because of m_topLevelOnly or
            // because no instance was found.
            if (sub != placed.end() || component->GetDefinitionDesign()) {
                if (!m_topLevelOnly && sub != placed.end()) {
                    // The paths start empty, so Prefix yields just the new level, and the current
                    // level's paths are then put in front. This must give the same text as
                    // MakePaths, so that a walk begun at the nested instance finds the same names.
                    AString report, result;
                    Prefix(DesignOf(sub->second), component->GetInstanceName(), report, result);
                    if (!level.reportPath.IsEmpty()) {
                        report = level.reportPath + L"." + report;
                        result = level.resultPath + L"." + result;
                    }
                    // The answer is ignored on purpose of the walk: a sub-design that cannot be
                    // entered or was already visited does not stop the remaining components.
                    Walk(sub->second, NestedCircuit(sub->second), level.circuit, component, report, result);
                }
                continue;
            }
            const IComponentDef* def = component->GetDefinition();
            const AString defName = DefinitionName(*component);
            const AString& id = component->GetInstanceName();
            AString reportBase = defName + L"_" + id;
            AString letter = def ? def->GetInstancePrefix() : AString();
            const bool currentProbe = defName.EqualsNoCase(L"IPROBE");
            // A current probe takes the letter V whatever its definition's prefix is. Probe 12
            // named "Iin" is reported as I(Iin) with the result base "V12", and through that
            // letter it also lands among the sources below.
            if (currentProbe) {
                letter = L"V";
                const AString name = NameProperty(*component);
                if (!name.IsEmpty()) reportBase = name;
            }
            AString resultBase = letter + id;
            if (!level.reportPath.IsEmpty()) {
                reportBase = level.reportPath + L"." + reportBase;
                resultBase = level.resultPath + L"." + resultBase;
            }
            if (letter.EqualsNoCase(L"V") || letter.EqualsNoCase(L"I")) m_found.sources.emplace(reportBase, resultBase);
            // Only the report name is wrapped in "I(...)"; the entry holds the bare result base
            // together with the component.
            const AString current = L"I(" + reportBase + L")";
            if (currentProbe)
                m_found.currentProbes.emplace(current, ProbeQuantities::Current{resultBase, component});
            else if (!defName.EqualsNoCase(L"VPROBE") && !onlyProbes)
                m_found.componentCurrents.emplace(current, ProbeQuantities::Current{resultBase, component});
            if (!deviceProperties) continue;
            if (const PropList* props = component->GetDevicePropList())
                for (const auto& prop : *props) {
                    const AString& name = prop->PropertyName();
                    // The property name is lowered in the result name only: "Gm" of component 4
                    // with definition FET and prefix M gives "Gm(FET_4)" and "gm(M4)".
                    m_found.deviceProperties.emplace(name + L"(" + reportBase + L")",
                                                     name.Lower() + L"(" + resultBase + L")");
                }
        }
    }

    // May be null: NetPass then merges no shorted nets and adds no linked outputs.
    IOrvelDesign* m_design;
    bool m_lna;
    ProbeQuantities& m_found;
    int m_mode;
    bool m_topLevelOnly;
    std::unordered_set<IDesignInstance*> m_visited;
    // Keyed by circuit address and never refreshed, so the circuits must not change during a walk.
    std::unordered_map<const ICircuit*, NetPins> m_pins;
};

}  // namespace

// Without an instance the walk starts at the design's first instance with empty paths; with one it
// starts there, under the paths of its ancestors. Found quantities are added to what the caller
// passes in, and false means that there was no circuit or instance to walk.
bool OrvelBaseSimulationSetup::CollectProbeQuantities(ProbeQuantities& found, IDesignInstance* instance, int mode,
                                                      bool topLevelOnly)
{
    ProbeWalk walk(m_design, GetAnalysisKind(), found, mode, topLevelOnly);
    if (!instance) {
        auto* design = dynamic_cast<DesignBase*>(m_design);
        ICircuit* circuit = design ? design->GetICircuit() : nullptr;
        instance = design && !design->GetDesignInstances().empty() ? design->GetDesignInstances().front().get() : nullptr;
        if (!circuit || !instance) return false;
        // Cleared only once there is something to walk, so a call that fails earlier leaves
        // m_canned as it was.
        m_canned.clear();
        return walk.Walk(instance, circuit, nullptr, nullptr, AString(), AString());
    }
    ICircuit* circuit = ProbeWalk::NestedCircuit(instance);
    if (!circuit) return false;
    m_canned.clear();
    AString report, result;
    ProbeWalk::MakePaths(instance, report, result);
    // The parent circuit and placing component are passed here as well, so that the starting level
    // gets the same test for ports that lead nowhere as the levels entered from above.
    return walk.Walk(instance, circuit, CircuitOf(ParentOf(instance)), PlacingComponent(instance), report, result);
}
