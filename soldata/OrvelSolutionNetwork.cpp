/*
 * Turns the Y matrices of a circuit analysis into modal network solutions and reads network
 * quantities back out of them. BuildNetworkSolution makes one solution for one sweep point;
 * BuildNetworkSolutionsPerVariation calls it for the combinations of a sweep table and files the
 * results under variation key text. NetworkQuantityEvaluator rebuilds the same key text from a
 * sweep point to find its solution, so both sides must form keys alike, starting from the values
 * of the same variation key. Options carried by a quantity name are installed in the shared
 * solution only while its values are read.
 */
#include "soldata/OrvelSolutionNetwork.h"

#include "network/ComplexMatrix.h"
#include "network/NetworkData.h"
#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkModalSolution.h"
#include "network/NoiseData.h"
#include "platform/host/core/Assert.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/VariableValues.h"
#include "soldata/OrvelSolutionData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const char kSource[] = "OrvelSolutionUtility";

const AComplex kNaN(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());

// How far (in hertz, at least) a frequency may lie from the stored point that stands for it.
constexpr double kFrequencyTolerance = 1e-5;

// The port impedances of the analysis for the ports in order; 50 ohms where it gives none.
ComplexVector PortImpedances(OrvelSolutionData& data, const AString& analysis, const std::vector<AString>& ports)
{
    ComplexVector z(static_cast<int>(ports.size()));
    for (size_t i = 0; i < ports.size(); ++i) {
        double re = 50.0, im = 0.0;
        // Both parts fall back together: a port given as 75 ohms with an infinite imaginary part
        // becomes 50 + j0, not 75 + j0.
        if (!data.GetPortImpedance(analysis, ports[i], re, im) || !std::isfinite(re) || !std::isfinite(im)) {
            re = 50.0;
            im = 0.0;
        }
        z[static_cast<int>(i)] = AComplex(re, im);
    }
    return z;
}

// Reads the noise curves at the solution's frequencies and stores one record per frequency. The
// two-port caller runs it after the data points are made.
void FillNoise(CNetworkModalSolution& solution, const AString& analysis, const AString& domain,
               const Variation& sweepPoint, const std::vector<double>& frequencies, OrvelSolutionData& data)
{
    CNoiseDataSolution* noise = solution.CreateNoiseSolution();
    if (noise == nullptr) return;
    std::vector<double> x, fmin, rn, re, im;
    data.GetRealCurve(analysis, domain, L"FMIN", sweepPoint, L"F", frequencies, x, fmin);
    data.GetRealCurve(analysis, domain, L"RN", sweepPoint, L"F", frequencies, x, rn);
    data.GetComplexCurve(analysis, domain, L"GOPT", sweepPoint, L"F", frequencies, x, re, im);
    const size_t n = frequencies.size();
    // The curves are paired by index below, so one that is shorter or missing would shift values
    // to the wrong frequency or read past its end. Nothing is stored unless the lengths agree.
    if (n == 0 || fmin.size() != n || rn.size() != n || re.size() != n || im.size() != n) return;
    for (size_t i = 0; i < n; ++i) {
        CNoiseData* record = noise->GetNoiseData(frequencies[i]);
        if (record == nullptr) record = noise->GetOrCreateNoiseData(frequencies[i]);
        if (record == nullptr) continue;
        // Fmin arrives as a plain ratio and Gopt as real and imaginary parts: Fmin 2 is stored as
        // about 3.01 dB, and Gopt 0 + j0.5 as magnitude 0.5 at 90 degrees.
        record->SetValues(10.0 * std::log10(fmin[i]), std::hypot(re[i], im[i]),
                          std::atan2(im[i], re[i]) * 57.29577951308232, rn[i]);
    }
}

// The values of a variation key through a server made from that key.
struct KeyValues {
    // The server must exist before the key is resolved against it, hence its place ahead of
    // `values`. Variables later set in copies of these values are looked up through this same
    // server.
    explicit KeyValues(const AString& key) : server(key) { VariableValues::ResolveVariationKey(key, &server, values, nullptr, true); }
    VariationKeyVariableServer server;
    VariableValues values;
};

// A name's options installed in a modal solution for the life of the object.
class ScopedNameOptions {
public:
    ScopedNameOptions(CNetworkModalSolution* solution, const std::vector<ComplexValue>& impedances,
                      const std::vector<ComplexValue>& distances)
    {
        // A name without options installs nothing and leaves m_solution null, which tells the
        // destructor that there is nothing to put back.
        if (solution == nullptr || (impedances.empty() && distances.empty())) return;
        m_solution = solution;
        m_previous = solution->ExchangePostprocessing(
            CNetworkDataPostProcessor::MakeOptionSetup(*solution, impedances, distances));
    }
    ~ScopedNameOptions()
    {
        // The solution is shared by later quantities, so the setup found at construction goes back
        // in. Otherwise the Zo of "S(1,1,Zo=75)" would still apply to a plain "S(1,1)" read next.
        if (m_solution) m_solution->ExchangePostprocessing(std::move(m_previous));
    }
    ScopedNameOptions(const ScopedNameOptions&) = delete;
    ScopedNameOptions& operator=(const ScopedNameOptions&) = delete;

private:
    CNetworkModalSolution* m_solution = nullptr;
    std::unique_ptr<CNetworkPostprocSetup> m_previous;
};

AComplex ValueAt(CNetworkModalSolution& solution, double frequency, int kind, int row, int col)
{
    CNetworkData* point = solution.FindDataPoint(frequency, kFrequencyTolerance, true, false);
    // A missing point still yields a value, so a caller that appends one result per frequency
    // keeps its list aligned with the request.
    if (!BRV_ASSERT_TEXT(kSource, point != nullptr, "data")) return kNaN;
    return point->GetQuantityValue(kind, row, col);
}

// The requested frequencies that a frequency of the analysis's sweep "F" matches (within a
// relative 1e-9), in request order; all of them when the analysis has no such sweep.
std::vector<double> HeldFrequencies(OrvelSolutionData& data, const AString& analysis,
                                    const std::vector<double>& requested)
{
    OrvelSolutionBaseData* a = data.FindAnalysis(analysis);
    std::vector<AString> names;
    if (!a || a->GetVariableNames(AString(), names) == 0 ||
        std::none_of(names.begin(), names.end(), [](const AString& n) { return n.EqualsNoCase(L"F"); }))
        return requested;
    std::vector<double> stored;
    a->GetSweepValues(AString(L"F"), stored);
    // The binary search below needs ascending order.
    std::sort(stored.begin(), stored.end());
    std::vector<double> held;
    held.reserve(requested.size());
    for (double f : requested) {
        double lower = 0, upper = 0;
        OrvelSolutionBaseData::ToleranceBounds(f, lower, upper);
        // Finds the first stored frequency not below the window, which matches only if it is not
        // above the window either. With 1, 2 and 3 stored, a narrow window around 2 lands on 2 and
        // is kept; one around 2.5 lands on 3 and is dropped. The requested value is what goes into
        // the result, not the stored one.
        auto it = std::lower_bound(stored.begin(), stored.end(), lower);
        if (it != stored.end() && *it <= upper) held.push_back(f);
    }
    return held;
}

// Whether a stored frequency of the sorted list lies where a lookup of f finds it.
bool HoldsFrequency(const std::vector<double>& stored, double f)
{
    // Starts from the same minimum tolerance as the lookup in ValueAt, so that this test and that
    // lookup agree on which frequencies are present.
    const double tolerance = CNetworkDataSolution::FrequencyTolerance(f, kFrequencyTolerance);
    auto it = std::lower_bound(stored.begin(), stored.end(), f - tolerance);
    return it != stored.end() && *it <= f + tolerance;
}

} // namespace

// Narrows the request to the held frequencies, reads their Y matrices in one call, then fills one
// point per frequency. The order of `frequencies` and `matrices` must stay the same, since they
// are paired by index.
std::unique_ptr<CNetworkModalSolution> BuildNetworkSolution(const AString& analysis, const AString& domain,
                                                            Variation sweepPoint,
                                                            const std::vector<double>& requested,
                                                            const std::vector<AString>& portNames,
                                                            bool useCircuitDefinition, OrvelSolutionData& data)
{
    const std::vector<int> modes(portNames.size(), 1);
    std::unique_ptr<CNetworkModalSolution> solution;
    if (useCircuitDefinition)
        solution = std::make_unique<CCircuitNetworkModalSolution>(portNames, modes);
    else
        solution = std::make_unique<CNetworkModalSolution>(portNames, modes);

    // Only the frequencies the analysis holds: a solution is never made of fewer matrices than
    // frequencies, and a frequency the run did not solve gets no point.
    const std::vector<double> frequencies = HeldFrequencies(data, analysis, requested);
    std::vector<std::unique_ptr<ComplexMatrix>> matrices;
    data.GetMatrixCurve(analysis, domain, L"Y", sweepPoint, L"F", frequencies, matrices);
    if (!BRV_ASSERT_TEXT(kSource, matrices.size() == frequencies.size(), "!\"Couldn't find Y matrix data in file\""))
        return nullptr;

    // Without reference impedances a point derives no S from its Y.
    const ComplexVector impedances = PortImpedances(data, analysis, portNames);
    for (size_t i = 0; i < frequencies.size(); ++i) {
        // The exact lookup comes first so that a frequency already given a point is filled again
        // instead of getting a second one.
        CNetworkData* point = solution->FindDataPoint(frequencies[i], 0.0, false, false);
        if (point == nullptr) point = solution->GetOrCreateDataPoint(frequencies[i]);
        if (point == nullptr) continue;
        // The vector gives up its matrix here. When no point could be made, the matrix stays in
        // the vector and is freed with it.
        point->SetYMatrix(matrices[i].release(), false);
        // A new copy of the impedances is allocated for each modal point, so points do not share
        // one vector.
        if (auto* modal = dynamic_cast<CNetworkModalData*>(point)) modal->SetPortImpedance(new ComplexVector(impedances), false);
    }
    if (portNames.size() == 2) FillNoise(*solution, analysis, domain, sweepPoint, frequencies, data);
    return solution;
}

// Takes the frequency entry out of the table, treats what remains as axes and steps through their
// combinations. Each one produces a sweep point for reading the file and a variation key for
// filing the solution. The caller's table comes back without its frequency entry.
NetworkSolutionMap BuildNetworkSolutionsPerVariation(const AString& variationKey, const AString& analysis,
                                                     const AString& domain, const NetworkSolutionMap& existing,
                                                     NetworkSweepTable& sweeps, const std::vector<AString>& portNames,
                                                     bool useCircuitDefinition, OrvelSolutionData& data)
{
    NetworkSolutionMap result;
    const KeyValues base(variationKey);
    if (sweeps.empty()) return result;
    auto frequency = sweeps.find(AString(L"F"));
    if (frequency == sweeps.end()) frequency = sweeps.find(AString(L"Freq"));
    if (frequency == sweeps.end()) return result;
    // A copy is needed because the erase below destroys the entry that holds the list.
    const std::vector<double> frequencies = frequency->second;
    sweeps.erase(frequency);

    // Name and values point into the caller's table, which must not change while the loop runs.
    // The variable is null when the variation key has none of that name; the value then enters the
    // sweep point but not the key.
    struct Axis {
        const AString* name;
        const std::vector<double>* values;
        Variable* variable;
        size_t counter;
    };
    std::vector<Axis> axes;
    for (const auto& [name, values] : sweeps) {
        // A variable without values has no combination at all.
        if (values.empty()) return result;
        axes.push_back({&name, &values, base.server.ResolveVariable(name), 0});
    }
    for (;;) {
        // Each combination starts again from the values of the variation key, so variables that
        // are not swept keep their value there.
        VariableValues values(base.values);
        Variation point;
        for (const Axis& a : axes) {
            const double v = (*a.values)[a.counter];
            point[*a.name] = v;
            if (a.variable) values.SetVariableValue(a.variable, FloatValue(v, Units::kNoUnit));
        }
        const AString key = values.GetVariationKey(true);
        // Checked before building, so no matrices are read for a key that already has a solution.
        // Combinations that give the same key text share the first solution built for it.
        if (existing.count(key) == 0 && result.count(key) == 0) {
            auto solution = BuildNetworkSolution(analysis, domain, point, frequencies, portNames, useCircuitDefinition, data);
            if (solution) result.emplace(key, std::move(solution));
        }
        // Odometer: the first variable turns fastest.
        size_t i = 0;
        while (i < axes.size() && axes[i].counter + 1 >= axes[i].values->size()) ++i;
        // With no axis besides the frequency this ends the loop after one pass, which has handled
        // the variation key itself.
        if (i == axes.size()) break;
        ++axes[i].counter;
        for (size_t j = 0; j < i; ++j) axes[j].counter = 0;
    }
    return result;
}

// What can be kept between names: the resolved variation key, the name parser and the last key
// text. The parser is given only the first solution of the map, and an empty map is tested first
// because it has no first entry to read.
struct NetworkQuantityEvaluator::State {
    State(const AString& key, const NetworkSolutionMap& solutions)
        : base(key), parser(solutions.empty() ? std::map<AString, CNetworkDataSolution*>()
                                              : std::map<AString, CNetworkDataSolution*>{{solutions.begin()->first,
                                                                                          solutions.begin()->second.get()}},
                            true)
    {
    }
    KeyValues base;
    CNetworkDataPostProcessor parser;
    // The variation key of the last sweep point whose entries were all variables.
    bool haveKey = false;
    // Valid, together with `key`, only once `haveKey` is set.
    Variation keyPoint;
    AString key;
};

NetworkQuantityEvaluator::NetworkQuantityEvaluator(const AString& variationKey, const NetworkSolutionMap& solutions)
    : m_solutions(solutions), m_state(std::make_unique<State>(variationKey, solutions))
{
}

// Defined here because State is incomplete in the header, and the unique_ptr needs the full type
// to delete it.
NetworkQuantityEvaluator::~NetworkQuantityEvaluator() = default;

// Parses the name, then sorts the entries of the sweep point into variables of the key and a fixed
// frequency. Without a fixed frequency one solution is read along `values`; with one, each value
// picks its own solution, read at that frequency.
bool NetworkQuantityEvaluator::Evaluate(const AString& quantity, const Variation& sweepPoint, const AString& sweepName,
                                        const std::vector<double>& values, std::vector<AComplex>& out,
                                        std::vector<double>* held)
{
    if (m_solutions.empty()) return false;
    int kind = 0, row = 0, col = 0;
    std::vector<ComplexValue> impedances, distances;
    if (!m_state->parser.ParseQuantity(quantity, kind, row, col, impedances, distances)) return false;

    State& st = *m_state;
    const bool sameKey = st.haveKey && st.keyPoint == sweepPoint;
    // For a repeated sweep point the values can stay empty, because the stored key text is used
    // instead. Only points made up wholly of variables are remembered, so a repeated one never
    // reaches the swept-variable branch, which needs the filled values.
    VariableValues key(sameKey ? VariableValues() : st.base.values);
    bool fixed = false;
    double fixedFrequency = 0.0;
    for (const auto& [name, value] : sweepPoint) {
        if (Variable* v = st.base.server.ResolveVariable(name)) {
            if (!sameKey) key.SetVariableValue(v, FloatValue(value, Units::kNoUnit));
        } else {
            // An entry that is not a variable of the key is taken as the frequency, whatever its
            // name.
            fixed = true;
            fixedFrequency = value;
        }
    }
    out.reserve(out.size() + values.size());
    if (!fixed) {
        // The values are frequencies of one variation.
        if (!sameKey) {
            // Making the key text is skipped when the next quantity asks for the same sweep point.
            st.key = key.GetVariationKey(true);
            st.keyPoint = sweepPoint;
            st.haveKey = true;
        }
        auto it = m_solutions.find(st.key);
        if (!BRV_ASSERT_TEXT(kSource, it != m_solutions.end() && it->second, "itmap != the_map.end()")) return false;
        CNetworkModalSolution& solution = *it->second;
        // Must live until the last ValueAt call of this branch; its destructor restores the
        // solution on either return.
        ScopedNameOptions options(&solution, impedances, distances);
        if (!held) {
            for (double f : values) out.push_back(ValueAt(solution, f, kind, row, col));
            return true;
        }
        std::vector<double> stored;
        solution.GetFrequencies(stored, false);
        std::sort(stored.begin(), stored.end());
        for (double f : values) {
            // Skipped before ValueAt so that `out` and `held` grow together: with 1, 2 and 3 GHz
            // stored, a request for 1, 1.5 and 2 GHz appends two values and puts 1 and 2 GHz into
            // `held`.
            if (!HoldsFrequency(stored, f)) continue;
            out.push_back(ValueAt(solution, f, kind, row, col));
            held->push_back(f);
        }
        return true;
    }
    // The values are those of the swept variable, at the fixed frequency.
    Variable* variable = st.base.server.ResolveVariable(sweepName);
    // Only the swept variable changes from pass to pass; the other variables keep what the sweep
    // point set. A frequency of 1 GHz with L = 3 and values 1 and 2 for W reads the solution of L
    // = 3, W = 1 and then that of L = 3, W = 2, both at 1 GHz.
    for (double v : values) {
        if (variable) key.SetVariableValue(variable, FloatValue(v, Units::kNoUnit));
        auto it = m_solutions.find(key.GetVariationKey(true));
        if (!BRV_ASSERT_TEXT(kSource, it != m_solutions.end() && it->second, "itmap != the_map.end()")) return false;
        // Scoped to one pass because the next value may select another solution, which needs its
        // own setup exchanged and restored.
        ScopedNameOptions options(it->second.get(), impedances, distances);
        out.push_back(ValueAt(*it->second, fixedFrequency, kind, row, col));
        if (held) held->push_back(v);
    }
    return true;
}

bool EvaluateNetworkQuantity(const AString& variationKey, const NetworkSolutionMap& solutions, AString quantity,
                             const Variation& sweepPoint, const AString& sweepName, const std::vector<double>& values,
                             std::vector<AComplex>& out, std::vector<double>* held)
{
    if (solutions.empty()) return false;
    // The evaluator only refers to the map and lives for this one call. To read several names on
    // the same key, keep one NetworkQuantityEvaluator, which saves resolving the key and making
    // the parser again.
    return NetworkQuantityEvaluator(variationKey, solutions).Evaluate(quantity, sweepPoint, sweepName, values, out,
                                                                      held);
}
