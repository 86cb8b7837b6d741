// The DC bias computation of the product's design instance: the bias runs (a temporary DC
// setup or the DC setup the display options name), the outputs they ask for, and the
// distribution of the node voltages and branch currents over the instance and its
// sub-instances.
#include "module/OrvelSimDesignInstance.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/BiasOutputNames.h"
#include "module/DataBlockItem.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/CommandContext.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/DCSetup.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/DCDisplayOption.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

const wchar_t* const kBiasSetupName = L"_bias_";

// Output catalogue types of the bias outputs.
enum : int { kCatalogVoltages = 0, kCatalogCurrents = 1, kCatalogBoth = 2, kCatalogProbeOffset = 3, kCatalogNone = 8 };
// Name sets of the catalogue the bias reads.
enum : int { kVoltageSet = 0, kCurrentSet = 1 };

void PostBiasWarning(IDesktop* desktop, int index, int id, const AString* argument = nullptr)
{
    MessageWindow* window = desktop ? desktop->GetMessageHandler() : nullptr;
    if (!window) return;
    BrevixMessage m(BrevixMessage::kWarning, 24000, index, id, 6);
    if (argument) m.AddArgument(*argument);
    window->Post(m);
}

// Sets a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// The bias-run flag of a DC setup for the length of a scope.
class DCBiasRunScope {
public:
    explicit DCBiasRunScope(CDCSetup& setup) : m_setup(setup) { m_setup.SetDCBiasRun(true); }
    ~DCBiasRunScope() { m_setup.SetDCBiasRun(false); }
    DCBiasRunScope(const DCBiasRunScope&) = delete;
    DCBiasRunScope& operator=(const DCBiasRunScope&) = delete;

private:
    CDCSetup& m_setup;
};

// What one distribution needs of the designs and instances it meets, looked up once: the
// nets and components of each design's schematic, the children of each instance by name,
// and the product instances below the top one.
class BiasDistribution {
public:
    using Aliases = std::map<AString, AString>;

    explicit BiasDistribution(COrvelSimDesignInstance& top) : m_top(top)
    {
        std::unordered_set<IDesignInstance*> seen{&top};
        std::vector<IDesignInstance*> pending{&top};
        while (!pending.empty()) {
            IDesignInstance* at = pending.back();
            pending.pop_back();
            auto* item = dynamic_cast<CCSCircuitItem*>(at);
            if (!item) continue;
            std::vector<IDesignInstance*> subs;
            item->GetSubDesignInstances(subs);
            for (IDesignInstance* sub : subs) {
                if (!sub || !seen.insert(sub).second) continue;
                pending.push_back(sub);
                if (auto* product = dynamic_cast<COrvelSimDesignInstance*>(sub)) m_subs.push_back(product);
            }
        }
    }

    const std::vector<COrvelSimDesignInstance*>& SubInstances() const { return m_subs; }

    // The global-net names of the top design and of every sub-instance's design.
    std::unordered_set<AString> GlobalNets()
    {
        std::unordered_set<AString> names;
        auto add = [&](COrvelSimDesignInstance* instance) {
            CCSCircuit* design = instance->GetCircuit();
            const ICircuit* circuit = design ? design->GetICircuit() : nullptr;
            if (!circuit) return;
            for (AString& name : circuit->GetGlobalNetNames()) names.insert(std::move(name));
        };
        add(&m_top);
        for (COrvelSimDesignInstance* sub : m_subs) add(sub);
        return names;
    }

    bool HasNet(COrvelSimDesignInstance* instance, const AString& net) { return Index(instance).nets.count(net) != 0; }

    // The known-net rule: the net is known when the instance's design has it; otherwise the
    // alias of the output names the net (which then replaces `net`).
    bool KnownNet(COrvelSimDesignInstance* instance, AString& net, const AString& output, const Aliases& aliases)
    {
        if (HasNet(instance, net)) return true;
        const auto alias = aliases.find(output);
        AString aliasNet;
        if (alias == aliases.end() || !NetNameFromAlias(alias->second, aliasNet)) return false;
        net = std::move(aliasNet);
        return HasNet(instance, net);
    }

    // Follows the instance-path parts at the front of `parts` from the top instance: the
    // product instance reached and the position of the first part that is no path part.
    // Null when a part names no child, when the instance reached is of another product,
    // or when every part is a path part.
    COrvelSimDesignInstance* Descend(const std::vector<AString>& parts, size_t& at)
    {
        IDesignInstance* instance = &m_top;
        AString child;
        for (at = 0; at < parts.size() && InstancePathChild(parts[at], child); ++at) {
            instance = Child(instance, child);
            if (!instance) return nullptr;
        }
        if (at == parts.size()) return nullptr;
        return dynamic_cast<COrvelSimDesignInstance*>(instance);
    }

    // The component name of a current's element text: the text after the last "_" of its
    // own name (after the instance path: an instance name's "_" names no component), or the
    // voltage source the output's alias names. False when neither gives one.
    static bool ComponentName(const AString& element, const AString& output, const Aliases& aliases,
                              AString& component)
    {
        const int underscore = element.ReverseFind(L'_');
        if (underscore > element.ReverseFind(L'.')) {
            component = element.Mid(underscore + 1);
            return true;
        }
        const auto alias = aliases.find(output);
        return alias != aliases.end() && VoltageSourceFromAlias(alias->second, component);
    }

    // "I," component "," pin number "," with the pin number (from 1) that the instance's
    // design gives the pin text on a component of that name; empty without such a component.
    AString BranchKey(COrvelSimDesignInstance* instance, const AString& component, const AString& pin)
    {
        AString key = L"I,";
        key += component;
        key += L',';
        const auto& components = Index(instance).components;
        const auto found = components.find(component);
        if (found != components.end()) key += AString::Format(L"%d", found->second->FindPinByName(pin, L"A") + 1);
        key += L',';
        return key;
    }

private:
    struct DesignIndex {
        std::unordered_set<AString> nets;
        std::unordered_map<AString, IComponent*, AStringHashNoCase, AStringEqualNoCase> components;
    };

    DesignIndex& Index(COrvelSimDesignInstance* instance)
    {
        CCSCircuit* design = instance->GetCircuit();
        auto found = m_designs.find(design);
        if (found != m_designs.end()) return found->second;
        DesignIndex& index = m_designs[design];
        if (const ICircuit* circuit = design ? design->GetICircuit() : nullptr) {
            for (AString& net : circuit->GetNetNames()) index.nets.insert(std::move(net));
            // The first component of a name is the one the schematic finds.
            for (size_t i = 0; i < circuit->GetComponentCount(); ++i)
                if (IComponent* component = circuit->GetComponent(i))
                    index.components.emplace(component->GetInstanceName(), component);
        }
        return index;
    }

    IDesignInstance* Child(IDesignInstance* parent, const AString& name)
    {
        auto found = m_children.find(parent);
        if (found == m_children.end()) {
            auto& children = m_children[parent];
            if (auto* item = dynamic_cast<CCSCircuitItem*>(parent)) {
                std::vector<IDesignInstance*> subs;
                item->GetSubDesignInstances(subs);
                // The first sub-instance of a name is the one the host finds.
                for (IDesignInstance* sub : subs)
                    if (sub) children.emplace(sub->GetInstanceName(), sub);
            }
            found = m_children.find(parent);
        }
        const auto child = found->second.find(name);
        return child == found->second.end() ? nullptr : child->second;
    }

    COrvelSimDesignInstance& m_top;
    std::vector<COrvelSimDesignInstance*> m_subs;
    std::unordered_map<const CCSCircuit*, DesignIndex> m_designs;
    std::unordered_map<IDesignInstance*,
                       std::unordered_map<AString, IDesignInstance*, AStringHashNoCase, AStringEqualNoCase>>
        m_children;
};

}  // namespace

// Distribution ------------------------------------------------------------------------------

void COrvelSimDesignInstance::DistributeNodeVoltages(const std::map<AString, double>& values,
                                                     const std::map<AString, AString>& aliases)
{
    BiasDistribution distribution(*this);
    GetNodeVoltages().clear();
    for (COrvelSimDesignInstance* sub : distribution.SubInstances()) sub->GetNodeVoltages().clear();
    const std::unordered_set<AString> globals = distribution.GlobalNets();
    std::map<AString, double> globalValues;
    std::vector<AString> parts;
    for (const auto& [output, value] : values) {
        if (!SplitVoltageOutputName(output, parts)) continue;
        if (parts.size() == 1) {
            AString net = std::move(parts[0]);
            if (distribution.KnownNet(this, net, output, aliases)) GetNodeVoltages()[net] = value;
            if (globals.count(net)) globalValues[net] = value;
            continue;
        }
        size_t at = 0;
        COrvelSimDesignInstance* reached = distribution.Descend(parts, at);
        if (!reached) continue;
        AString net = std::move(parts[at]);
        if (!distribution.KnownNet(reached, net, output, aliases)) continue;
        reached->GetNodeVoltages()[net] = value;
        reached->SetBiasValuesLoaded(true);
    }
    for (const auto& [net, value] : globalValues)
        for (COrvelSimDesignInstance* sub : distribution.SubInstances())
            if (distribution.HasNet(sub, net)) {
                sub->GetNodeVoltages()[net] = value;
                sub->SetBiasValuesLoaded(true);
            }
    SetBiasValuesLoaded(true);
}

void COrvelSimDesignInstance::DistributeBranchCurrents(const std::map<AString, double>& values,
                                                       const std::map<AString, AString>& aliases)
{
    BiasDistribution distribution(*this);
    GetBranchCurrents().clear();
    for (COrvelSimDesignInstance* sub : distribution.SubInstances()) sub->GetBranchCurrents().clear();
    AString pin, element, component;
    for (const auto& [output, value] : values) {
        if (!SplitCurrentOutputName(output, pin, element)) continue;
        const std::vector<AString> parts = element.Split(AString(L"."));
        if (parts.size() == 1) {
            if (element.Find(L'_') < 0 && pin.IsEmpty()) {
                GetBranchCurrents()[AString(L"I,") + element + L","] = value;
                continue;
            }
            if (!BiasDistribution::ComponentName(element, output, aliases, component)) continue;
            GetBranchCurrents()[distribution.BranchKey(this, component, pin)] = value;
            continue;
        }
        size_t at = 0;
        COrvelSimDesignInstance* reached = distribution.Descend(parts, at);
        if (!reached || !BiasDistribution::ComponentName(element, output, aliases, component)) continue;
        reached->GetBranchCurrents()[distribution.BranchKey(reached, component, pin)] = value;
        reached->SetBiasValuesLoaded(true);
    }
    SetBiasValuesLoaded(true);
}

// Bias runs ---------------------------------------------------------------------------------

bool COrvelSimDesignInstance::PrepareBiasOutputs(COrvelSimSetup& setup, OrvelSimulationSetup& host,
                                                 const COrvelDCDisplayOption& options)
{
    const bool voltages = options.m_showVoltages;
    const bool currents = options.m_showCurrents;
    AString filter;
    int type = kCatalogNone;
    if (voltages && currents) {
        filter = L"\"V(*)\" \"I(*)\" ";
        type = kCatalogBoth;
    } else if (voltages) {
        filter = L"\"V(*)\" ";
        type = kCatalogVoltages;
    } else if (currents) {
        filter = L"\"I(*)\" ";
        type = kCatalogCurrents;
    }
    if (options.m_showProbesOnly && type != kCatalogNone) type += kCatalogProbeOffset;
    setup.SetFilterText(filter);
    host.BuildQuantityCatalog(type, options.m_showTopLevelResults);
    if (!options.m_showProbesOnly) return true;
    const QuantitySet& currentSet = host.GetQuantitySet(kCurrentSet);
    const QuantitySet& voltageSet = host.GetQuantitySet(kVoltageSet);
    if (currentSet.empty() && voltageSet.empty()) {
        PostBiasWarning(GetInstanceDesktop(), 11, 24010);
        return false;
    }
    filter.Empty();
    for (const auto& [name, result] : voltageSet) {
        filter += name;
        filter += L' ';
    }
    std::set<AString> probes;
    std::vector<AString> pieces;
    for (const auto& [entry, result] : currentSet) {
        pieces.clear();
        if (entry.TokenizeString(AString(L"()"), pieces, AString::kSkipEmptyTokens) < 2) continue;
        if (!probes.insert(pieces[0]).second) continue;
        filter += L"I(";
        filter += pieces[0];
        filter += L") ";
    }
    setup.SetFilterText(filter);
    return true;
}

void COrvelSimDesignInstance::RunBiasSetup(COrvelSimSetup* setup)
{
    auto* dc = dynamic_cast<CDCSetup*>(setup);
    auto* options = dynamic_cast<COrvelDCDisplayOption*>(GetDCDisplayOptions());
    if (!dc || !options) return;
    DCBiasRunScope biasRun(*dc);
    OrvelSimulationSetup* host = dc->GetSimulationSetup();
    if (!host || !PrepareBiasOutputs(*dc, *host, *options)) return;
    AString netlist;
    host->BuildSetupNetlistText(this, netlist);
    OrvelBaseSolution* solution = host->GetISolution(dc->GetName(), false);
    if (!solution || !solution->HasVariationForInstance(this, id::invalidID)) {
        int status = 0;
        const bool ran = host->RunForInstance(this, status, netlist, 0, 0, AString());
        // A failed run leaves the values of the last one.
        if (!ran || status != 0) return;
        // A first run makes the solution it fills.
        solution = host->GetISolution(dc->GetName(), false);
    }
    OrvelSimDataExtractor* extractor = solution ? solution->GetDataExtractor() : nullptr;
    if (!extractor) return;
    OrvelSimDataExtractor::DCValues values;
    OrvelSimDataExtractor::DCAliases aliases;
    extractor->GetDCNodeVoltages(options->GetSweepValues(), values, aliases, this);
    DistributeNodeVoltages(values, aliases);
    extractor->GetDCBranchCurrents(options->GetSweepValues(), values, aliases, this);
    DistributeBranchCurrents(values, aliases);
}

bool COrvelSimDesignInstance::RunDCBiasAnalysis()
{
    COrvelSimDesign* design = GetOrvelSimDesign();
    COrvelSimSetupMgr* setups = design ? design->GetSetupMgr() : nullptr;
    if (!setups) return false;
    std::unique_ptr<CDataBlock> block(design->CreateDataBlock(CDCSetup::kType));
    auto* dc = dynamic_cast<CDCSetup*>(block.get());
    if (!dc) return false;
    FlagScope inRun(m_inBiasRun);
    dc->SetName(AString(kBiasSetupName));
    dc->SetOwnerDesign(design);
    dc->EnsureSimulationSetup();
    setups->AttachDataBlock(dc);
    RunBiasSetup(dc);
    // The temporary setup goes whatever the run's outcome.
    dc->RemoveSimulationSetup();
    RemoveSetupRows(dc);
    setups->DetachDataBlock(dc);
    return true;
}

void COrvelSimDesignInstance::RemoveSetupRows(const CDataBlock* block)
{
    AFolder* folder = GetAnalysisFolder();
    CProjectTree* tree = folder ? folder->GetTree() : nullptr;
    for (auto it = m_setupItems.begin(); it != m_setupItems.end();) {
        auto* row = dynamic_cast<CDataBlockItem*>(it->get());
        if (!row || row->GetBlock() != block) {
            ++it;
            continue;
        }
        if (tree) tree->RemoveItem(it->get());
        it = m_setupItems.erase(it);
    }
}

void COrvelSimDesignInstance::ComputeBias(const COrvelDCDisplayOption& options)
{
    COrvelSimDesign* design = GetOrvelSimDesign();
    COrvelSimSetupMgr* setups = design ? design->GetSetupMgr() : nullptr;
    if (!setups || !options.m_useExistingDCSetup || options.m_dcSetupName.IsEmpty()) {
        RunDCBiasAnalysis();
        return;
    }
    auto* dc = dynamic_cast<CDCSetup*>(setups->GetByName(options.m_dcSetupName));
    OrvelSolutionMgr* solutions = design->GetSolutionMgr();
    if (dc && solutions && solutions->FindSimulationSetup(dc->GetSimSetupID())) {
        // The setup's own outputs and sweeps are back after the run.
        const AString filter = dc->GetOutputFilterText(0);
        std::vector<SweepDefinition*> held;
        dc->GetSweepDefinitions(held);
        std::vector<SweepDefinition> saved;
        saved.reserve(held.size());
        for (const SweepDefinition* sweep : held) saved.push_back(*sweep);
        {
            FlagScope inRun(m_inBiasRun);
            RunBiasSetup(dc);
        }
        std::vector<SweepDefinition*> restore;
        restore.reserve(saved.size());
        for (SweepDefinition& sweep : saved) restore.push_back(&sweep);
        dc->SetSweepDefinitions(restore);
        dc->SetFilterText(filter);
        return;
    }
    // A named setup that is missing, or is no DC setup, leaves the temporary one to run.
    if (!dc) PostBiasWarning(GetInstanceDesktop(), 13, 24012, &options.m_dcSetupName);
    RunDCBiasAnalysis();
}

void COrvelSimDesignInstance::UpdateBiasDisplay(bool recompute)
{
    auto* options = dynamic_cast<COrvelDCDisplayOption*>(GetDCDisplayOptions());
    if (!IsTopLevelInstance()) {
        auto* parent = dynamic_cast<COrvelSimDesignInstance*>(GetParentDesignInstance());
        auto* theirs = parent ? dynamic_cast<COrvelDCDisplayOption*>(parent->GetDCDisplayOptions()) : nullptr;
        if (options && theirs) *options = *theirs;
    }
    if (!options) return;
    const int mask = GetBiasShown() ? options->GetDisplayMask() : 0;
    const bool compute = (GetBiasShown() && mask != 0) || recompute;
    if (m_inBiasRun) return;
    if (IsTopLevelInstance() && compute) {
        ComputeBias(*options);
        IDesktop* desktop = GetInstanceDesktop();
        if (MessageWindow* window = desktop ? desktop->GetMessageHandler() : nullptr)
            window->SetCurrentContext(BrevixCommandContext(GetIProject(), nullptr, GetIDesignEditorInstance(), AString()));
    }
    ShowBiasPointInfo();
}
