/*
 * Turns a quantity name into a number: the name is parsed to a kind, row, column and options, the
 * current variable values pick a solution, and the data point at the current frequency supplies
 * the value. Both public getters go through Evaluate, which relies on Parse and CurrentSolution
 * and on the results they keep from the previous call. Solutions are held as plain pointers and
 * not deleted here, so they have to outlive their use by this object. Replacing them goes through
 * SetSolutions, which drops what was remembered about the old ones before rebuilding the parser.
 */
#include "network/NetworkDataPostProcessor.h"

#include <cmath>
#include <limits>

#include "network/NetworkAssert.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/design/SimValue.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

namespace {

// Both parts are NaN, so a failure still shows when a caller takes only the real part.
const AComplex kNaN(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());

}  // namespace

CNetworkDataPostProcessor::CNetworkDataPostProcessor(const std::map<AString, CNetworkDataSolution*>& solutions,
                                                     bool terminalCategories)
{
    // Texts that compare equal as variation keys share one entry, and the later one in the input
    // map's order wins.
    for (const auto& [text, solution] : solutions)
        m_Variations[VariationKeyCompare(text)] = solution;
    RebuildParser(terminalCategories);
    if (m_QuantityParser)
        m_QuantityParser->BuildCategoryList(nullptr);
}

CNetworkDataPostProcessor::~CNetworkDataPostProcessor()
{
    m_QuantityParser.reset();
    m_Variations.clear();
    m_Variables.clear();
}

// Cached solutions are recognised by address alone, so the caches must go whenever the set of
// solutions changes; otherwise a new solution at a reused address could be paired with an old
// setup.
void CNetworkDataPostProcessor::ForgetCaches()
{
    m_Last = ParsedName();
    m_LastValues.clear();
    m_HaveVariation = false;
    m_LastSolution = nullptr;
}

void CNetworkDataPostProcessor::SetSolutions(const std::map<AString, CNetworkDataSolution*>& solutions,
                                             bool terminalCategories)
{
    ForgetCaches();
    m_Variations.clear();
    for (const auto& [text, solution] : solutions)
        m_Variations[VariationKeyCompare(text)] = solution;
    RebuildParser(terminalCategories);
    BuildCategoryList(nullptr);
}

// Uses the first non-null solution in key order. When there is none the parser stays null, and
// Evaluate then answers NaN for every name. The last parse is dropped because it came from the
// parser being replaced.
void CNetworkDataPostProcessor::RebuildParser(bool terminalCategories)
{
    m_QuantityParser.reset();
    m_Last = ParsedName();
    for (const auto& kv : m_Variations)
        if (kv.second != nullptr) {
            m_QuantityParser = std::make_unique<NetworkDataQuantityParser>(kv.second, terminalCategories);
            return;
        }
}

void CNetworkDataPostProcessor::GetCategories(void* a, int selector, std::vector<AString>& out, void* b)
{
    if (!NETWORK_CHECK(m_QuantityParser != nullptr, "m_QuantityParser"))
        return;
    m_QuantityParser->GetCategories(a, selector, out, b);
}

void CNetworkDataPostProcessor::BuildCategoryList(void* unused)
{
    if (m_QuantityParser)
        m_QuantityParser->BuildCategoryList(unused);
}

void CNetworkDataPostProcessor::ListQuantityNames(const AString& category, const AString& text,
                                                  std::vector<AString>& out, bool vswr)
{
    if (m_QuantityParser)
        m_QuantityParser->ListQuantityNames(category, text, out, vswr);
}

bool CNetworkDataPostProcessor::ParseQuantity(const AString& name, int& kind, int& row, int& col,
                                              std::vector<ComplexValue>& impedances,
                                              std::vector<ComplexValue>& distances)
{
    return m_QuantityParser && m_QuantityParser->ParseQuantity(name, kind, row, col, impedances, distances);
}

bool CNetworkDataPostProcessor::GetQuantityCategory(const AString& name, AString& categoryName, int& categoryNumber)
{
    return m_QuantityParser && m_QuantityParser->GetQuantityCategory(name, categoryName, categoryNumber);
}

bool CNetworkDataPostProcessor::IsComplexQuantity(const AString& name)
{
    return NetworkDataQuantityParser::IsComplexQuantity(name);
}

// An empty option list is passed on as a null pointer rather than as an empty vector. Impedances
// keep their imaginary part, while distances keep only the real part.
std::unique_ptr<CNetworkPostprocSetup> CNetworkDataPostProcessor::MakeOptionSetup(
    const CNetworkModalSolution& solution, const std::vector<ComplexValue>& impedances,
    const std::vector<ComplexValue>& distances)
{
    auto setup = std::make_unique<CNetworkPostprocSetup>(solution.PortModes());
    ComplexVector z;
    RealVector d;
    if (!impedances.empty()) {
        z.Resize(static_cast<int>(impedances.size()));
        for (int i = 0; i < z.Size(); ++i) {
            const std::complex<double> c = impedances[static_cast<size_t>(i)].GetComplexValue();
            z[i] = AComplex(c.real(), c.imag());
        }
    }
    if (!distances.empty()) {
        d.Resize(static_cast<int>(distances.size()));
        for (int i = 0; i < d.Size(); ++i)
            d[i] = distances[static_cast<size_t>(i)].GetComplexValue().real();
    }
    setup->SetDefaults(true, z.IsEmpty() ? nullptr : &z, d.IsEmpty() ? nullptr : &d);
    return setup;
}

// A failed parse is remembered too, so repeating a bad name costs only the comparison. The empty
// name is excluded because a fresh ParsedName also has an empty name and would look like a hit.
// The returned reference points into m_Last and is overwritten by the next different name.
const CNetworkDataPostProcessor::ParsedName& CNetworkDataPostProcessor::Parse(const AString& name)
{
    if (m_Last.name == name && !m_Last.name.IsEmpty())
        return m_Last;
    m_Last = ParsedName();
    m_Last.name = name;
    m_Last.ok = m_QuantityParser && m_QuantityParser->ParseQuantity(name, m_Last.kind, m_Last.row, m_Last.col,
                                                                    m_Last.impedances, m_Last.distances);
    return m_Last;
}

CNetworkDataSolution* CNetworkDataPostProcessor::CurrentSolution()
{
    // m_HaveVariation matters when there are no variables: both sizes are then 0 and would match
    // before any lookup had been made.
    bool same = m_HaveVariation && m_LastValues.size() == m_Variables.size();
    // A null variable counts as changed, so with one in the list the lookup runs on each call.
    for (size_t i = 0; same && i < m_Variables.size(); ++i)
        same = m_Variables[i] != nullptr && m_Variables[i]->GetVariableValue() == m_LastValues[i];
    if (same)
        return m_LastSolution;
    const auto it = m_Variations.find(VariationKeyCompare(VariableValues::BuildVariationKey(m_Variables)));
    // A variation without a solution is cached as null, so it is not searched for again until a
    // variable changes.
    m_LastSolution = it != m_Variations.end() ? it->second : nullptr;
    m_LastValues.clear();
    for (const Variable* v : m_Variables)
        m_LastValues.push_back(v != nullptr ? v->GetVariableValue() : Value());
    m_HaveVariation = true;
    return m_LastSolution;
}

AComplex CNetworkDataPostProcessor::Evaluate(const AString& name)
{
    if (!m_QuantityParser)
        return kNaN;
    const ParsedName& parsed = Parse(name);
    if (!parsed.ok)
        return kNaN;
    CNetworkDataSolution* solution = CurrentSolution();
    if (solution == nullptr)
        return kNaN;
    auto* modal = dynamic_cast<CNetworkModalSolution*>(solution);
    // Options take effect only on a modal solution; for another kind the value is evaluated as if
    // the name had none.
    const bool options = !parsed.impedances.empty() || !parsed.distances.empty();
    std::unique_ptr<CNetworkPostprocSetup> previous;
    const bool swapped = options && modal != nullptr;
    if (swapped) {
        // The temporary setup is made once per name and solution, then swapped in and out.
        if (!m_Last.setup || m_Last.setupFor != solution) {
            m_Last.setup = MakeOptionSetup(*modal, parsed.impedances, parsed.distances);
            m_Last.setupFor = solution;
        }
        // The solution now owns the temporary setup and its own one waits in previous, leaving
        // m_Last.setup null until the swap back. Leaving the function between the two exchanges
        // would leave the solution with the temporary options.
        previous = modal->ExchangePostprocessing(std::move(m_Last.setup));
    }
    // Looked up once, on the first evaluation that gets this far, and the pointer is then reused
    // by all instances.
    static Variable* const frequency = Value::GetIntrinsicVariable(AString(L"F"));
    AComplex value = kNaN;
    if (frequency != nullptr) {
        // The post-processed point: tolerance max(1e-9·f, 1), interpolated when the solution can.
        CNetworkData* point = solution->FindDataPoint(frequency->GetValue(), 1.0, true);
        if (point != nullptr)
            value = point->GetQuantityValue(parsed.kind, parsed.row, parsed.col);
    }
    // Restores the solution's own setup and takes the temporary one back for the next call with
    // this name. The value was already copied out of the point, so it does not depend on the setup
    // still being in place.
    if (swapped)
        m_Last.setup = modal->ExchangePostprocessing(std::move(previous));
    return value;
}

// Gives the real part of the complex result, not its magnitude: a value of 3 + 4i yields 3, not 5.
double CNetworkDataPostProcessor::GetRealValue(const SimValue& simValue)
{
    NETWORK_CHECK(simValue.GetColumn().GetDoubleColumn() != nullptr, "simValue.GetColumn().GetDoubleColumn() != 0");
    return Evaluate(simValue.GetQuantityName()).re;
}

AComplex CNetworkDataPostProcessor::GetComplexValue(const SimValue& simValue)
{
    NETWORK_CHECK(simValue.GetColumn().GetComplexColumn() != nullptr, "simValue.GetColumn().GetComplexColumn() != 0");
    return Evaluate(simValue.GetQuantityName());
}
