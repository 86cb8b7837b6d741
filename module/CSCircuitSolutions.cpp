// The circuit design's operations for the solution side: the variations of a stored
// solution with swept design variables expanded, parameter assignments reported by runs,
// design variables made on demand, the S-parameter display item, and the export of sweeps
// down a design hierarchy.
#include "module/CSCircuit.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/VariableValues.h"
#include "setups/OrvelSimSetup.h"

namespace {

constexpr const char* kSource = "CSCircuit";
constexpr int kExportWarning = 57505;
// The host's property-change flag of a property added by the design itself.
constexpr uint32_t kDesignAddedFlag = 1u << 21;

void PostSweepNotExported(const AString& variable)
{
    // With no message window the warning is dropped and the export carries on.
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window) return;
    BrevixMessage m(BrevixMessage::kWarning, 7004, kExportWarning, 0, 0);
    m.AddArgument(variable);
    window->Post(m);
}

void PostVariationsCut(size_t listed, size_t asked)
{
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window) return;
    BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
    // The count goes into the text itself, and the casts give %llu the type it expects whatever
    // the width of size_t.
    m.SetMessageText(AString::Format(L"Only the first %llu of %llu variations are listed.",
                                     static_cast<unsigned long long>(listed), static_cast<unsigned long long>(asked)));
    window->Post(m);
}

// The number of combinations, saturating at the largest size.
size_t CombinationCount(const CCSCircuit::VariableValueTexts& values)
{
    size_t count = 1;
    for (const auto& entry : values) {
        const size_t n = entry.second.size();
        if (n == 0) return 0;
        // Dividing first finds the overflow before the product can wrap. With a 64-bit size_t, a
        // count of 2^48 and n = 65536 give a limit of 2^48 - 1, so the count saturates instead of
        // becoming 0.
        if (count > std::numeric_limits<size_t>::max() / n) return std::numeric_limits<size_t>::max();
        count *= n;
    }
    return count;
}

// A frequency sweep goes to the exporter as "Setup" with its last frequency; other sweeps
// and sweeps that give no points are reported and left out.
void ExportFrequencySweep(ISweepExporter& exporter, const SweepDefinition& definition)
{
    const AString& variable = definition.GetVariableName();
    // Only the intrinsic frequency, in any letter case, passes; a sweep of another variable is
    // reported under its own name.
    if (!variable.EqualsNoCase(val::kIntrinsicF)) {
        PostSweepNotExported(variable);
        return;
    }
    Sweep sweep(Value::GetIntrinsicVariable(val::kIntrinsicF), Units::kFrequencyDefault);
    // At least one point is required because the last one is read below at index GetCount() - 1.
    if (!definition.ParseSweepData(sweep, true) || sweep.GetCount() == 0) {
        BRV_FAIL(kSource, "!\"Failed in parse sweep\"");
        PostSweepNotExported(variable);
        return;
    }
    // The list holds a clone under its own shared pointer, so the definition that belongs to the
    // setup is not tied to how long the exporter keeps the list.
    const std::vector<NamedSweepDefinition> list{
        NamedSweepDefinition{AString(L"Sweep"), std::shared_ptr<SweepDefinition>(definition.Clone()), 1}};
    // The sweep was parsed in the default frequency unit, so the text of its last point is paired
    // with that same unit. For points 1, 2 and 3 the setup frequency is 3.
    exporter.AddFrequencySweeps(AString(L"Setup"),
                                FloatValue(sweep.GetSingleValueText(sweep.GetCount() - 1), Units::kFrequencyDefault),
                                list);
}

}  // namespace

// Variations ------------------------------------------------------------------------------

void CCSCircuit::GetSolutionVariations(BaseSolution* solution, const StoredVariations& stored,
                                       std::vector<AString>& list, long version)
{
    if (stored.empty()) return;
    // A caller without a particular version gets the closest one that has data. With no solution
    // either, the invalid ID stays and is looked up as it is.
    if (version == id::invalidID && solution) version = solution->GetClosestVersionWithData();
    std::optional<AString> previous;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const AString& text = it->first.GetVariation();
        // Only neighbouring entries are compared, so this relies on the entries of one variation
        // standing together. For (A, 1), (A, 2), (B, 1) and version 1, A is handled at its first
        // entry and skipped at its second.
        if (previous && *previous == text) continue;
        previous = text;
        const StoredVariationData* data = nullptr;
        // The first entry of a text may belong to another version. The wanted one is then looked
        // up by its full key, so skipping the later entries of the text loses nothing.
        if (it->first.GetVersionID() == version) {
            data = &it->second;
        } else {
            const auto found = stored.find(VariationIDIndex(text, version));
            if (found != stored.end()) data = &found->second;
        }
        // A variation with no data in the wanted version is not listed at all.
        if (!data) continue;

        VariableValueTexts swept;
        const std::vector<ParameterSweep>& sweeps = data->GetParameterSweeps();
        std::vector<Variable*> variables;
        // The design's variables are gathered only when there are sweeps to match against them.
        if (!sweeps.empty()) GetVariables(variables, true);
        for (const ParameterSweep& sweep : sweeps) {
            if (sweep.IsExcluded() || sweep.GetValueTexts().empty()) continue;
            const auto variable = std::find_if(variables.begin(), variables.end(), [&](const Variable* v) {
                return v && v->GetName().EqualsNoCase(sweep.GetVariableName());
            });
            // A sweep whose variable is not among the design's variables is ignored, and the
            // others still expand.
            if (variable == variables.end()) continue;
            const auto entry = std::find_if(swept.begin(), swept.end(), [&](const auto& e) { return e.first == *variable; });
            // Each variable keeps one entry, and a later sweep of it replaces the earlier values.
            // Sweeps of w over 1, 2 and then over 3 leave only w = 3, so no variable multiplies
            // the combinations twice.
            if (entry != swept.end())
                entry->second = sweep.GetValueTexts();
            else
                swept.emplace_back(*variable, sweep.GetValueTexts());
        }
        // Without a usable sweep the stored text stands for itself; otherwise the expanded keys
        // take its place.
        if (!swept.empty())
            ExpandVariations(swept, variables, list);
        else
            list.push_back(text);
    }
}

// Collects the keys of the other overload into the list, up to kMaxExpandedVariations for each
// call. Keys already in the list stay and do not count towards the limit.
void CCSCircuit::ExpandVariations(const VariableValueTexts& values, const std::vector<Variable*>& designVariables,
                                  std::vector<AString>& list)
{
    const size_t asked = CombinationCount(values);
    size_t listed = 0;
    ExpandVariations(values, designVariables, [&](const AString& key) {
        // Refusing the first key past the limit stops the walk, so a huge product is never run
        // through to its end.
        if (listed == kMaxExpandedVariations) return false;
        list.push_back(key);
        ++listed;
        return true;
    });
    // A product that just reaches the limit is listed whole and gives no message. For a saturated
    // count, the number shown as asked is the largest size.
    if (asked > kMaxExpandedVariations) PostVariationsCut(listed, asked);
}

// Walks the combinations like an odometer with the last variable turning fastest: a over 1, 2 and
// b over 3, 4 give (1,3), (1,4), (2,3), (2,4). Returns how many keys were handed to the sink,
// including one it refused.
size_t CCSCircuit::ExpandVariations(const VariableValueTexts& values, const std::vector<Variable*>& designVariables,
                                    const std::function<bool(const AString&)>& sink)
{
    if (values.empty() || CombinationCount(values) == 0 || !sink) return 0;
    // Each value text is read once; the odometer then only swaps values.
    std::vector<std::vector<Value>> parsed(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        parsed[i].reserve(values[i].second.size());
        for (const AString& text : values[i].second) parsed[i].emplace_back(text, Units::kNoUnit);
    }
    // The set starts from the design's variables and then takes the first value of each swept one,
    // so the first key can be handed out before any counter moves.
    VariableValues current(designVariables);
    for (size_t i = 0; i < values.size(); ++i) current.AddVariableValue(values[i].first, parsed[i][0]);
    std::vector<size_t> counters(values.size(), 0);
    size_t handed = 0;
    for (;;) {
        ++handed;
        if (!sink(current.GetVariationKey(true))) return handed;
        size_t k = values.size();
        for (;;) {
            --k;
            // If this position still has a value, only it changes and the next key is ready.
            // Otherwise it returns to its first value and the carry moves one variable to the
            // left.
            if (++counters[k] < parsed[k].size()) {
                current.SetVariableValue(values[k].first, parsed[k][counters[k]]);
                break;
            }
            // A carry out of the first variable means that every combination has been handed out.
            if (k == 0) return handed;
            counters[k] = 0;
            current.SetVariableValue(values[k].first, parsed[k][0]);
        }
    }
}

// Parameter assignments -------------------------------------------------------------------

AString CCSCircuit::FilterParameterAssignments(const AString& text, const std::vector<AString>& names)
{
    AString result;
    size_t start = 0;
    const std::wstring_view all(text);
    // The bound includes the end of the text, where one empty token is read and matches nothing;
    // start then passes the size and ends the loop.
    while (start <= all.size()) {
        size_t end = all.find(L' ', start);
        if (end == std::wstring_view::npos) end = all.size();
        const std::wstring_view token = all.substr(start, end - start);
        start = end + 1;
        // A run's output may hold anything: an empty name never matches.
        const auto name = std::find_if(names.begin(), names.end(), [&](const AString& n) {
            // The length test comes first so that the character after the name exists. That
            // character must be "=", so the name w takes "w=1" but not "width=1". The comparison
            // keeps letter case, and the first matching name in the list wins.
            return !n.empty() && token.size() > n.size() && token.substr(0, n.size()) == std::wstring_view(n) &&
                   token[n.size()] == L'=';
        });
        if (name == names.end()) continue;
        if (!result.empty()) result += L',';
        // The value follows the matched name's "=" (a name may hold "=" itself).
        std::wstring_view value = token.substr(name->size() + 1);
        // One pair of enclosing quotes is dropped, so '5mm' becomes 5mm. The length test keeps a
        // lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == L'\'' && value.back() == L'\'') value = value.substr(1, value.size() - 2);

        // "//A//B" names B; an A of two pieces "P;Q" adds ":Q".
        AString part = *name;
        const std::wstring_view n(*name);
        // The search starts at 2 to pass over the leading slashes. In "//P;Q//B" it finds position
        // 5, so A is "P;Q" and the assignment of 3 is written as "B:Q=3".
        const size_t second = n.size() >= 2 && n.substr(0, 2) == L"//" ? n.find(L"//", 2) : std::wstring_view::npos;
        if (second != std::wstring_view::npos) {
            const std::wstring_view a = n.substr(2, second - 2);
            part = AString(std::wstring(n.substr(second + 2)));
            const size_t semi = a.find(L';');
            // A second semicolon means more than two pieces, and then only B is used: "//P;Q;R//B"
            // gives "B".
            if (semi != std::wstring_view::npos && a.find(L';', semi + 1) == std::wstring_view::npos)
                part += AString(L":") + AString(std::wstring(a.substr(semi + 1)));
        }
        result += part;
        // An assignment with an empty value leaves the bare name, without "=".
        if (!value.empty()) result += AString(L"=") + AString(std::wstring(value));
    }
    return result;
}

// Design variables ------------------------------------------------------------------------

void CCSCircuit::EnsureDesignVariable(const AString& name, double value, int units, BrevixCommand* command)
{
    ICircuit* circuit = GetICircuit();
    {
        VariableNameSpace names(0, 0, 0);
        names.AddVariableServer(circuit ? circuit->GetVariableScope() : nullptr);
        names.AddVariableServer(valueutils::GetProjectVariableServer(this));
        // A name already known to the circuit or the project keeps its present value; the one
        // passed in is only for a new variable.
        if (names.ResolveVariable(name)) return;
    }
    PropList props;
    const Variable variable(name, value, units);
    // The value text is taken from a temporary Variable, so it is written the way a variable of
    // these units writes it.
    props.Add(std::make_unique<ValueProp>(name, variable.GetValueText(), units, Property::kVariable));
    // The variable is added through the command alone; without one the design stays as it was.
    if (command) AddDesignVariableProperties(circuit, props, kDesignAddedFlag, command);
}

// Display items ---------------------------------------------------------------------------

void CCSCircuit::ValidateSparamDisplayItem()
{
    // The hierarchy instances are synchronized first, so the display item is validated against
    // their current state.
    for (const auto& instance : GetDesignInstances())
        if (auto* hierarchy = dynamic_cast<HierarchyDesignInstanceBase*>(instance.get()))
            hierarchy->SynchronizeInstance(nullptr);
    GetDisplayItemsMgr()->Validate(SparamMatrixDisplayItem::GetItemIndex());
}

void CCSCircuit::UpdateSparamDisplayData(OrvelBaseSolution* solution, const AString& variation)
{
    if (!solution) return;
    const OrvelBaseSimulationSetup* setup = solution->GetSimulationSetup();
    // The key names setup, variation, solution and the closest version with data; a solution
    // without a setup gets the invalid setup ID.
    const SolutionVariationKey key(setup ? static_cast<int>(setup->GetID()) : SolutionVariationKey::kInvalidID,
                                   variation, static_cast<int>(solution->GetID()),
                                   static_cast<int>(solution->GetClosestVersionWithData()));
    for (const auto& instance : GetDesignInstances()) {
        const auto* base = dynamic_cast<const DesignInstanceBase*>(instance.get());
        // The data is refreshed only for instances whose current variation is the one that was
        // solved.
        if (!base || base->GetCurrentVariationKey() != variation) continue;
        GetDisplayItemsMgr()->UpdateData(-1, key, -1);
        UpdateSolutionBrowser();
    }
}

// Export ----------------------------------------------------------------------------------

std::vector<std::pair<IDesignExport*, IDesignInstance*>> GetExportingSubInstances(IDesignInstance* instance)
{
    std::vector<std::pair<IDesignExport*, IDesignInstance*>> out;
    IHierarchyDesignInstance* hierarchy = instance ? AsHierarchyInstance(instance) : nullptr;
    if (!hierarchy) return out;
    std::vector<IDesignInstance*> subs;
    hierarchy->GetSubDesignInstances(subs);
    for (IDesignInstance* sub : subs) {
        IDesign* design = sub ? sub->GetIDesign() : nullptr;
        if (!design) continue;
        // The interface pointer may be null for a design that does not export. The pair is kept
        // all the same, so callers test the design before they use it.
        out.emplace_back(static_cast<IDesignExport*>(design->GetInterface(kIDesignExportId)), sub);
    }
    return out;
}

// Hands the argument one level down; each sub-design carries it further through its own override.
void CCSCircuit::PropagateExport(DesignExportArgument* argument, IDesignInstance* instance, bool)
{
    for (const auto& [design, sub] : GetExportingSubInstances(instance))
        if (design) design->PropagateExport(argument, sub, false);
}

void CCSCircuit::ExportSweeps(ISweepExporter* exporter, IDesignInstance* instance, bool flag)
{
    if (!exporter) return;
    // Only a call with the flag set exports this design's own setups. Sub-designs are called with
    // false, so a nested circuit of this class adds none of its own and just passes the call on.
    if (flag)
        if (const auto* solutions = dynamic_cast<const OrvelSolutionMgr*>(GetISolutionMgr()))
            for (const auto& setup : solutions->GetSimulationSetups()) {
                COrvelSimSetup* block = setup ? setup->GetSimSetup() : nullptr;
                if (!block) continue;
                std::vector<SweepDefinition*> definitions;
                block->GetSweepDefinitions(definitions);
                for (const SweepDefinition* definition : definitions)
                    if (definition) ExportFrequencySweep(*exporter, *definition);
            }
    for (const auto& [design, sub] : GetExportingSubInstances(instance))
        if (design) design->ExportSweeps(exporter, sub, false);
}
