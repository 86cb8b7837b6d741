/*
 * Works out the reference impedance of each port over frequency and swept variables, and writes it
 * into solved network data. Port settings are gathered into inputs, from which one reference
 * solution is built for each combination of swept values and stored under its variation key; the
 * apply step finds it again by that key, so both sides must form keys alike. A port can also take
 * its reference from a pin of a field-solver N-port, named by a text of definition, instance and
 * pin that is made, split and matched to components here. A separate search at the end picks the
 * first usable report quantity.
 */
#include "network/PortRenormalizationTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkAssert.h"
#include "network/NetworkQuantityKind.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignParameters.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "platform/host/values/VariableValues.h"

namespace PortRenormalization {

namespace {

const char* const kSource = "PortRenormalizationTools";
// Fallback of 50 ohms for a port with no setting of its own, and for one that the inputs or a
// reference solution do not cover.
const AComplex kDefaultReference(50.0, 0.0);

// The engine data of a component that is a linked 3-D field-solver N-port, else null.
INportEngineData* FieldSolverNport(const IComponent* component)
{
    auto* data = component ? static_cast<INportEngineData*>(component->GetInterface(INportEngineData::kInterfaceId))
                           : nullptr;
    // Other components may offer the same interface, so the type of the data object decides. A
    // null data object fails the cast as well and gives null.
    return data && dynamic_cast<CKreltNportDataObject*>(data->GetDataObject()) ? data : nullptr;
}

// The component must not be null. One without a definition gives an empty name, so its pin
// references begin with ";".
AString DefinitionName(const IComponent* component)
{
    return component->GetDefinition() ? component->GetDefinition()->GetDefName() : AString();
}


}  // namespace

// Resistance and reactance win over conductance and susceptance; the second pair counts only when
// the first is all zero. The admittance is inverted as (g - jb) / (g^2 + b^2): g = 0.01 and b =
// 0.01 give d = 0.0002 and so 50 - j50 ohms.
AComplex OwnReferenceImpedance(const PortReferenceSetting& port)
{
    if (port.r != 0.0 || port.x != 0.0)
        return AComplex(port.r, port.x);
    if (port.g != 0.0 || port.b != 0.0) {
        const double d = port.g * port.g + port.b * port.b;
        // The squares can underflow to zero although g or b is not zero, as with g = 1e-200. The
        // impedance is then given as infinite instead of dividing by zero.
        if (d == 0.0) {
            const double inf = std::numeric_limits<double>::infinity();
            return AComplex(inf, inf);
        }
        return AComplex(port.g / d, -port.b / d);
    }
    return kDefaultReference;
}

bool AnyPortHasComplexReference(const std::vector<PortReferenceSetting>& ports)
{
    // A reference text counts as complex whatever it names, since its value is not known at this
    // point. Plain r or g values do not count.
    for (const PortReferenceSetting& p : ports)
        if (p.x != 0.0 || p.b != 0.0 || !p.refImpedanceText.IsEmpty())
            return true;
    return false;
}

// Takes apart a text such as "Def;1(P1)", with or without quotes around it, into the key "Def;1"
// and the pin "P1". Both outputs are emptied first, so they stay empty on failure.
bool SplitPinReference(const AString& text, AString& componentKey, AString& pinName)
{
    componentKey = AString();
    pinName = AString();
    std::wstring t(text.c_str());
    if (!t.empty() && t.front() == L'"')
        t.erase(0, 1);
    if (!t.empty() && t.back() == L'"')
        t.pop_back();
    // Exactly one "(" and one ")", in that order, the ")" closing the text.
    const size_t open = t.find(L'(');
    const size_t close = t.find(L')');
    // The test for a missing "(" has to come first: for an empty text, size() - 1 wraps round to
    // npos and would equal the result of the failed search for ")".
    if (open == std::wstring::npos || close != t.size() - 1 || close < open
        || t.find(L'(', open + 1) != std::wstring::npos || t.find(L')') != close)
        return false;
    std::vector<AString> tokens;
    // The three tokens are the key, the pin and the empty rest after the closing bracket. The
    // tests for empty tokens turn down "(P1)" and "Def;1()".
    if (AString(t).TokenizeString(AString(L"()"), tokens) != 3 || tokens[0].IsEmpty() || tokens[1].IsEmpty())
        return false;
    componentKey = tokens[0];
    pinName = tokens[1];
    return true;
}

// Counterpart of SplitPinReference, without quotes. The names must hold no brackets, or the split
// will refuse the result.
AString MakePinReference(const AString& definition, const AString& instance, const AString& pin)
{
    return AString(std::wstring(definition.c_str()) + L";" + instance.c_str() + L"(" + pin.c_str() + L")");
}

// Names and own impedances get one entry per port, so their index is the port index. The pin and
// termination maps hold only the ports that have such a source, and a port lands in at most one of
// them, the pin reference going first.
PortReferenceInputs GatherPortReferenceInputs(const std::vector<PortReferenceSetting>& ports,
                                              const std::map<AString, CNetworkDataSolution*>& onePortSolutions,
                                              const std::function<bool(const AString&)>& resolves)
{
    PortReferenceInputs in;
    for (size_t k = 0; k < ports.size(); ++k) {
        const PortReferenceSetting& p = ports[k];
        const int i = static_cast<int>(k);
        in.names.push_back(p.name);
        in.impedances.push_back(OwnReferenceImpedance(p));
        // An empty function object would throw when called, so it is tested before use. A text
        // that does not resolve falls through to the port's termination.
        if (!p.refImpedanceText.IsEmpty() && resolves && resolves(p.refImpedanceText)) {
            in.pinReferences[i] = p.refImpedanceText;
        } else if (!p.term.IsEmpty()) {
            const auto term = onePortSolutions.find(p.term);
            // The solution is only borrowed, so it must outlive the inputs. A term that is not in
            // the map leaves the port at its own impedance.
            if (term != onePortSolutions.end() && term->second != nullptr)
                in.terminations[i] = term->second;
        }
    }
    return in;
}

// Counts through the value lists like an odometer, the first variable turning fastest. With a =
// {1, 2} and b = {10, 20} the order is (1, 10), (2, 10), (1, 20), (2, 20).
std::vector<Combination> SweepCombinations(const SweptValues& swept)
{
    // Points into the caller's map to avoid copying the lists. Variables without values are left
    // out, because index 0 would already be past their end.
    std::vector<const std::pair<const AString, std::vector<double>>*> vars;
    for (const auto& entry : swept)
        if (!entry.second.empty())
            vars.push_back(&entry);
    std::vector<Combination> out;
    std::vector<size_t> index(vars.size(), 0);
    for (;;) {
        Combination c;
        c.reserve(vars.size());
        for (size_t v = 0; v < vars.size(); ++v)
            c.emplace_back(vars[v]->first, vars[v]->second[index[v]]);
        // Stored before the counters move, so even with no variables there is one empty
        // combination, which gives the caller its single unswept case.
        out.push_back(std::move(c));
        size_t v = 0;
        for (; v < vars.size(); ++v) {
            if (++index[v] < vars[v]->second.size())
                break;
            // This variable has run through its values: it starts again and the carry goes to the
            // next one.
            index[v] = 0;
        }
        // The carry ran past the last variable, so every combination has been stored.
        if (v == vars.size())
            return out;
    }
}

// Fills the diagonal of the port impedance matrix, port by port, at each frequency. A termination
// with data at the frequency goes before pin data, and pin data before the port's own impedance.
std::unique_ptr<CNetworkModalSolution> BuildReferenceSolution(const PortReferenceInputs& inputs,
                                                              const std::vector<double>& frequencies,
                                                              const PinReferenceValues& pinValues)
{
    const int n = static_cast<int>(inputs.names.size());
    auto solution = std::make_unique<CNetworkModalSolution>(inputs.names, std::vector<int>(static_cast<size_t>(n), 1));
    for (int i = 0; i < n; ++i) {
        const AComplex own = i < static_cast<int>(inputs.impedances.size()) ? inputs.impedances[static_cast<size_t>(i)]
                                                                             : kDefaultReference;
        const auto pin = pinValues.find(i);
        // A pin reference whose data could not be had (not one value per frequency) leaves
        // the port at its own impedance.
        const std::vector<AComplex>* pinData =
            (pin != pinValues.end() && pin->second.size() == frequencies.size()) ? &pin->second : nullptr;
        const auto term = inputs.terminations.find(i);
        CNetworkDataSolution* termination = term != inputs.terminations.end() ? term->second : nullptr;
        for (size_t k = 0; k < frequencies.size(); ++k) {
            const double f = frequencies[k];
            // The first port creates the points and later ports find them again, so one point
            // collects the diagonal entries of all ports. The zero tolerance keeps close but
            // different frequencies apart.
            CNetworkData* point = solution->FindDataPoint(f, 0.0, false);
            if (point == nullptr)
                point = solution->GetOrCreateDataPoint(f);
            if (point == nullptr)
                continue;
            AComplex value = pinData != nullptr ? (*pinData)[k] : own;
            if (termination != nullptr) {
                // Terminations are one-port solutions, hence element (0, 0). Where no point is
                // found the value chosen above stands.
                if (CNetworkData* t = termination->FindDataPoint(f, 1e-5, true))
                    value = t->GetQuantityValue(kNQ_PortImpedance, 0, 0);
            }
            point->SetMatrixValue(kNQ_PortImpedance, value, i, i);
        }
    }
    return solution;
}

bool BuildReferenceSolutions(const PortReferenceInputs& inputs, const std::vector<double>& frequencies,
                             const SweptValues& swept,
                             const std::function<AString(const Combination&)>& keyOf,
                             const PinValuesFn& pinValuesOf,
                             ReferenceMap& refs)
{
    // Having nothing to build counts as success and leaves refs as it was.
    if (inputs.names.empty() || frequencies.empty() || !keyOf)
        return true;
    for (const Combination& c : SweepCombinations(swept)) {
        const AString key = keyOf(c);
        const PinReferenceValues pins = pinValuesOf ? pinValuesOf(key, frequencies) : PinReferenceValues();
        // Combinations that give the same key share one entry, and the later one replaces the
        // earlier.
        refs[key] = BuildReferenceSolution(inputs, frequencies, pins);
    }
    return true;
}

// Turns sweep definitions into frequencies and variable values, then hands them to the overload
// above with a function that forms the keys. The frequency definition is taken out of the caller's
// list, so that list is changed on return.
bool BuildReferenceSolutions(const PortReferenceInputs& inputs, const IVariableServer* design,
                             const AString& variationKey, std::vector<SweepDefinition*>& definitions,
                             const PinValuesFn& pinValuesOf,
                             ReferenceMap& refs)
{
    if (inputs.names.empty())
        return true;
    auto isFrequency = [](const SweepDefinition* d) {
        return d != nullptr && (d->GetVariableName().EqualsNoCase(AString(val::kIntrinsicF))
                                || d->GetVariableName().EqualsNoCase(AString(val::kIntrinsicFreq)));
    };
    // Frequency goes by either of two names, compared ignoring case. Without such a definition
    // there is nothing to build, and the call still succeeds.
    const auto freqDef = std::find_if(definitions.begin(), definitions.end(), isFrequency);
    if (freqDef == definitions.end())
        return true;
    std::unique_ptr<Sweep> freqSweep((*freqDef)->CreateSweep(design, true));
    // The sweep must be created first, since erasing invalidates the iterator. Once it is gone,
    // frequency is not treated as a swept variable in the loop below.
    definitions.erase(freqDef);
    if (freqSweep == nullptr || freqSweep->GetCount() == 0)
        return true;

    SweptValues swept;
    // A definition that yields no sweep is left out, and one whose sweep has no values is skipped
    // later by SweepCombinations.
    for (const SweepDefinition* d : definitions) {
        if (d == nullptr)
            continue;
        std::unique_ptr<Sweep> sweep(d->CreateSweep(design, true));
        if (sweep != nullptr)
            swept[d->GetVariableName()] = sweep->GetValues();
    }

    // The variables come from the variation key itself, and base holds the values it names. Each
    // combination is laid over these to form its own key.
    VariationKeyVariableServer keyServer(variationKey, 1);
    VariableValues base;
    VariableValues::ResolveVariationKey(variationKey, &keyServer, base, nullptr, true);
    // Swept variables the key does not name get variables of their own.
    VariableServer added;
    auto keyOf = [&](const Combination& c) {
        // Starts from a fresh copy of base, so values of one combination do not carry over into
        // the next.
        VariableValues values(base);
        for (const auto& [name, value] : c) {
            Variable* var = keyServer.ResolveVariable(name);
            // Looks among the key's variables first, then among those added earlier. As the added
            // server outlives the single calls, a missing variable is created once and found again
            // for later combinations.
            if (var == nullptr)
                var = added.ResolveVariable(name);
            if (var == nullptr)
                var = added.AddVariable(std::make_unique<Variable>(name, 0.0));
            if (var != nullptr)
                values.AddVariableValue(var, FloatValue(value));
        }
        return values.GetVariationKey(true);
    };
    return BuildReferenceSolutions(inputs, freqSweep->GetValues(), swept, keyOf, pinValuesOf, refs);
}

// Reads the reference impedance of one pin at each frequency, from a ready solution or, when there
// is none, from its packed text. On success there is one value per frequency; on failure the list
// is empty.
bool NportReferenceValues(CNetworkDataSolution* solution, const AString& packed, int pinIndex,
                          const std::vector<double>& frequencies, std::vector<AComplex>& values)
{
    values.clear();
    if (solution == nullptr && packed.IsEmpty()) {
        NetworkReportAssert(kSource, __LINE__, "!\"No data\"");
        return false;
    }
    // Owns the solution when it had to be unpacked, so it has to live until the last value is
    // read. A solution passed in stays with the caller.
    std::unique_ptr<CNetworkDataSolution> unpacked;
    if (solution == nullptr) {
        // The length is given explicitly, so a null character inside the packed text does not cut
        // it short.
        BSTR text = SysAllocStringLen(packed.data(), static_cast<unsigned int>(packed.size()));
        unpacked.reset(UnpackNetworkSolution(text));
        SysFreeString(text);
        if (unpacked == nullptr)
            NetworkReportAssert(kSource, __LINE__, "pNDS");
        else
            PrepareUnpackedSolution(unpacked.get());
        solution = unpacked.get();
    }
    if (solution == nullptr) {
        NetworkReportAssert(kSource, __LINE__, "ndsol");
        return false;
    }
    // An unknown pin (index -1) or one past the data's ports has no reference there.
    if (pinIndex < 0 || pinIndex >= solution->GetNumPorts()) {
        NetworkReportAssert(kSource, __LINE__, "data");
        return false;
    }
    values.reserve(frequencies.size());
    for (double f : frequencies) {
        CNetworkData* point = solution->FindDataPoint(f, 1e-5, true);
        // One missing frequency voids the whole list, so that values never pair up with the wrong
        // frequencies. BuildReferenceSolution checks for equal sizes before it uses such a list.
        if (point == nullptr) {
            NetworkReportAssert(kSource, __LINE__, "data");
            values.clear();
            return false;
        }
        values.push_back(point->GetQuantityValue(kNQ_PortImpedance, pinIndex, pinIndex));
    }
    return true;
}

namespace {

// The reference point at a data point's frequency, as FindDataPoint(f, 1e-5, true) finds it:
// the stored points are walked once alongside the data points, which come in ascending
// frequency (cursor keeps the place); a frequency without a stored point within the
// tolerance is looked up (interpolated) in the usual way.
CNetworkData* FindReferencePoint(CNetworkModalSolution& reference, CNetworkDataSolution::PointMap::const_iterator& cursor,
                                 double f)
{
    // Every comparison with NaN is false, so the walk could neither match nor stop early.
    if (std::isnan(f))
        return nullptr;
    // The tolerance is 1e-5 up to f = 1e4 and grows with f beyond that: at 1e9 it is 1.
    const double t = std::max(1e-5, f * 1e-9);
    // Lies a hair below f - t, so that rounding cannot make the walk pass over a point that the
    // exact test below would still accept.
    const double from = f - t - std::fabs(f - t) * 1e-15;
    const auto end = reference.DataPointsEnd();
    // The cursor only moves forward. This holds because the next frequency is not lower, so points
    // dropped here are too low for it as well. Frequencies out of order could miss stored points.
    while (cursor != end && cursor->first < from)
        ++cursor;
    // Searches with a copy of the cursor, since the point found may also be the match for the next
    // data point.
    for (auto it = cursor; it != end; ++it) {
        if (std::fabs(it->first - f) <= t)
            return it->second;
        // This point is above f and out of tolerance, and those after it are farther still.
        if (it->first > f)
            break;
    }
    return reference.FindDataPoint(f, 1e-5, true);
}

}  // namespace

// Sets the port impedance of every data point from the reference solution stored under the same
// key. A missing reference or point is reported but does not stop the work; its ports get the
// default. A null solution or data point ends the call with false, and whatever was set before
// that stays changed.
bool ApplyReferenceImpedances(SolutionMap& solutions, const ReferenceMap& refs)
{
    if (solutions.empty())
        return true;
    // The port count of the first solution is used for all of them, so the solutions of one map
    // must have the same number of ports.
    const CNetworkModalSolution* first = solutions.begin()->second;
    const int numPorts = first != nullptr ? first->GetNumPorts() : 0;
    for (auto& [key, solution] : solutions) {
        if (solution == nullptr) {
            NetworkReportAssert(kSource, __LINE__, "!\"Corrupted map\"");
            return false;
        }
        const auto ref = refs.find(key);
        CNetworkModalSolution* reference = ref != refs.end() ? ref->second.get() : nullptr;
        if (reference == nullptr)
            NetworkReportAssert(kSource, __LINE__, "!\"Should be there\"");
        // Each solution starts with a new cursor, because its frequencies begin again from the
        // lowest. Without a reference the iterator is just a placeholder and is not used.
        auto cursor = reference != nullptr ? reference->DataPointsBegin() : CNetworkDataSolution::PointMap::const_iterator();
        for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it) {
            CNetworkData* point = it->second;
            if (point == nullptr) {
                NetworkReportAssert(kSource, __LINE__, "!\"Corrupted map\"");
                return false;
            }
            CNetworkModalData* refPoint = nullptr;
            if (reference != nullptr) {
                // The impedance vector is read through the modal type, hence the cast; a null
                // point stays null and is reported below.
                refPoint = dynamic_cast<CNetworkModalData*>(FindReferencePoint(*reference, cursor, point->GetFrequency()));
                if (refPoint == nullptr)
                    NetworkReportAssert(kSource, __LINE__, "!\"No data found\"");
            }
            const ComplexVector* z = refPoint != nullptr ? refPoint->GetPortImpedance() : nullptr;
            for (int i = 0; i < numPorts; ++i) {
                // Never past the reference vector: a port it does not cover gets 50 ohms.
                const AComplex value = (z != nullptr && i < z->Size()) ? (*z)[i] : kDefaultReference;
                point->SetMatrixValue(kNQ_PortImpedance, value, i, i);
            }
        }
    }
    return true;
}

// Finds the component named by a pin reference, comparing definition and instance ignoring case.
// The pin name is passed back as written, without a check that the component has such a pin. On
// failure the component is null and the pin name empty.
bool FindNportComponentByReference(const AString& reference, const std::vector<IComponent*>& components,
                                   IComponent*& component, AString& pinName)
{
    component = nullptr;
    AString key, pin;
    pinName = AString();
    if (!SplitPinReference(reference, key, pin))
        return false;
    for (IComponent* c : components) {
        if (c == nullptr)
            continue;
        const AString name(std::wstring(DefinitionName(c).c_str()) + L";" + c->GetInstanceName().c_str());
        if (!name.EqualsNoCase(key))
            continue;
        // The first component with the right name decides: if it is no field-solver N-port the
        // search ends here.
        if (FieldSolverNport(c) == nullptr)
            return false;
        component = c;
        pinName = pin;
        return true;
    }
    return false;
}

// Lists the components in circuit order, without testing the entries for null; the callers here do
// that themselves. A null circuit gives an empty list.
std::vector<IComponent*> GetCircuitComponents(const ICircuit* circuit)
{
    std::vector<IComponent*> components;
    if (circuit == nullptr)
        return components;
    components.reserve(circuit->GetComponentCount());
    for (size_t i = 0; i < circuit->GetComponentCount(); ++i)
        components.push_back(circuit->GetComponent(i));
    return components;
}

// Appends a reference for every pin of every field-solver N-port in the circuit. What the list
// already holds is kept.
void CollectNportPortReferences(const ICircuit* circuit, std::vector<AString>& references)
{
    for (const IComponent* c : GetCircuitComponents(circuit)) {
        if (FieldSolverNport(c) == nullptr)
            continue;
        for (int pin = 0; pin < c->GetPinCount(); ++pin)
            references.push_back(MakePinReference(DefinitionName(c), c->GetInstanceName(), c->GetPinName(pin)));
    }
}

// Like CollectNportPortReferences, but limited to pins connected to the given port component. Each
// connection adds its own entry, and links to other kinds of component are passed over.
void CollectNportPortReferencesForPort(const ICircuit* circuit, const IComponent* portComponent,
                                       std::vector<AString>& references)
{
    if (circuit == nullptr || portComponent == nullptr)
        return;
    for (const PinConnection& link : circuit->GetConnections(portComponent))
        if (FieldSolverNport(link.other) != nullptr)
            references.push_back(MakePinReference(DefinitionName(link.other), link.other->GetInstanceName(),
                                                  link.other->GetPinName(link.otherPin)));
}

// Evaluates the component's parameters to a variation key, fetches its engine data for that key
// and reads the pin's impedances from it. The second argument is not used.
bool GetNportReferenceData(DesignBase* design, const AString&, const AString& pinName,
                           const std::vector<double>& frequencies, IComponent* component,
                           std::vector<AComplex>& values)
{
    values.clear();
    if (component == nullptr) {
        NetworkReportAssert(kSource, __LINE__, "!\"No data\"");
        return false;
    }
    // Declared outside the block below, so the fetched data outlives the parameter and variable
    // scopes, which end with that block.
    EngineData_T<CNetworkDataSolution> data;
    {
        PassedParameters passed(component->GetProps());
        // Names are set up from the component's own variables, then the project's when the design
        // has them, then the circuit's. This comes before the key is built from the component's
        // properties.
        VariableNameSpace scope(component->GetVariableServer(), 1, 1);
        if (auto* valueDesign = dynamic_cast<IValueDesign*>(design))
            scope.AddVariableServer(valueDesign->GetProjectVariableServer());
        if (design != nullptr && design->GetICircuit() != nullptr)
            scope.AddVariableServer(design->GetICircuit()->GetVariableScope());
        const AString key = CDesignParameters::BuildVariationKey(component->GetProps());
        if (auto* engine = static_cast<INportEngineData*>(component->GetInterface(INportEngineData::kInterfaceId)))
            engine->GetEngineData(key, data);
    }
    const int pinIndex = component->FindPinByName(pinName, AString(L"A"));
    // The data may hold a ready solution or only packed text; NportReferenceValues takes the
    // solution when it is there.
    return NportReferenceValues(data.object.get(), data.packedText, pinIndex, frequencies, values);
}

}  // namespace PortRenormalization

// Tries the quantities category by category, in the extractor's order, and returns the first valid
// id. Only the first context is searched. When there is no context, or no quantity fits the
// definition, the result is the invalid id, which callers must test for.
long FindFirstValidQuantityId(const BaseSimDataExtractor& extractor, const ReportTypeSolutionDefinition& definition,
                              int argument)
{
    const int reportType = definition.GetReportType();
    std::vector<AString> contexts;
    extractor.GetContexts(reportType, contexts);
    // The calls below take the first context, and front() must not be called on an empty list.
    if (contexts.empty())
        return BaseSimDataExtractor::GetInvalidId();
    std::vector<AString> categories;
    extractor.GetCategoryNames(reportType, contexts.front(), categories);
    for (const AString& category : categories) {
        std::vector<AString> quantities;
        extractor.GetQuantityNames(reportType, contexts.front(), category, quantities);
        for (const AString& quantity : quantities) {
            const long id = extractor.GetQuantityId(quantity, definition, argument);
            if (id != BaseSimDataExtractor::GetInvalidId())
                return id;
        }
    }
    return BaseSimDataExtractor::GetInvalidId();
}
