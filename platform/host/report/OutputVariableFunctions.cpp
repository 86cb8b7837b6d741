/*
 * Output variables are added, edited and deleted through short checks on the solution manager,
 * which turn a missing name, a name clash or a failed call into a refusal. Taking a value is the
 * long road: the installed reader parses the stored expression, the setup leads to a solution and
 * its extractor, and the variation text is split into sweep values and a filter on the solved
 * variations. A temporary point set is then loaded into curves, and one sample per quantity goes
 * to the expression. The instance's current variation and the point set are borrowed for that
 * time; scope objects give them back on every return.
 */
#include "platform/host/report/OutputVariableFunctions.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/Solution.h"
#include "platform/host/values/Value.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace {

long Refuse(AString& error, const AString& text)
{
    error = text;
    return kOutputVariableRefused;
}

}  // namespace

long DispAddOutputVariable(IDesignInstance*, BaseSolutionManager* manager, const AString& name,
                           const AString& expression, AString& error)
{
    if (!manager) return Refuse(error, AString(L"The design keeps no output variables"));
    // Looked up first so that a duplicate gets its own text; a false from the addition after this
    // is reported as an invalid name.
    if (manager->FindOutputVariable(name))
        return Refuse(error, AString(L"An output variable named ") + name + AString(L" exists already"));
    if (!manager->AddOutputVariable(name, expression))
        return Refuse(error, AString(L"Invalid output variable name: ") + name);
    return 0;
}

long DispEditOutputVariable(IDesignInstance*, BaseSolutionManager* manager, const AString& name,
                            const AString& newName, const AString& expression, AString& error)
{
    if (!manager || !manager->FindOutputVariable(name))
        return Refuse(error, AString(L"No output variable named ") + name);
    // A variable found under the new name is a clash only when it is not the edited one, so
    // changing just the expression, or "Gain" to "gain", passes this check.
    if (const OutputVariable* taken = manager->FindOutputVariable(newName); taken && !taken->name.EqualsNoCase(name))
        return Refuse(error, AString(L"An output variable named ") + newName + AString(L" exists already"));
    if (!manager->EditOutputVariable(name, newName, expression))
        return Refuse(error, AString(L"Invalid output variable name: ") + newName);
    return 0;
}

long DispDeleteOutputVariable(IDesignInstance*, BaseSolutionManager* manager, const AString& name, AString& error)
{
    // The deletion's own answer serves as the lookup, and a null manager gives the same text as an
    // unknown name.
    if (!manager || !manager->DeleteOutputVariable(name))
        return Refuse(error, AString(L"No output variable named ") + name);
    return 0;
}

// ---- the value of an output variable ----

namespace {

// Shared by all callers and null until SetOutputExpressionReader installs one; while it is null no
// value can be taken.
OutputExpressionReader g_reader = nullptr;

// The instance's current variation is the chosen one while the value is taken.
class VariationScope {
public:
    VariationScope(DesignInstanceBase* instance, const AString& key) : m_instance(instance)
    {
        if (!m_instance) return;
        // The old key must be read before the new one is set, as the destructor puts it back. With
        // a null instance both ends do nothing.
        m_saved = m_instance->GetCurrentVariationKey();
        m_instance->SetCurrentVariationKey(key);
    }
    ~VariationScope()
    {
        if (m_instance) m_instance->SetCurrentVariationKey(m_saved);
    }
    // A copy would restore the saved key a second time, perhaps after another variation has been
    // chosen.
    VariationScope(const VariationScope&) = delete;
    VariationScope& operator=(const VariationScope&) = delete;

private:
    DesignInstanceBase* m_instance;
    AString m_saved;
};

// The point set lives while the value is taken.
class PointSetScope {
public:
    PointSetScope(ISimDataExtractor* extractor, SolutionPointSet* set) : m_extractor(extractor), m_set(set) {}
    ~PointSetScope()
    {
        // The set may be null when its creation failed, and then nothing is removed. The extractor
        // is not owned and must outlive this scope.
        if (m_set) m_extractor->RemoveSolutionPointSet(m_set);
    }
    PointSetScope(const PointSetScope&) = delete;
    PointSetScope& operator=(const PointSetScope&) = delete;

private:
    ISimDataExtractor* m_extractor;
    SolutionPointSet* m_set;
};

struct VariationAssignment {
    AString name;
    AString text;
};

// name='value' entries, separated by blanks or commas; false for an entry without "=".
bool ReadAssignments(const AString& text, std::vector<VariationAssignment>& out)
{
    // For example F='2GHz', W=3mm gives {F, 2GHz} and {W, 3mm}. Entries are appended as they are
    // read, so `out` may hold the earlier ones when a later one fails.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == L' ' || text[i] == L',' || text[i] == L'\t')) ++i;
        if (i >= text.size()) break;
        // The name is all the text up to the next "=", then trimmed, so "F = 1" names F and a name
        // may hold blanks inside.
        const size_t eq = text.find(L'=', i);
        if (eq == AString::npos) return false;
        VariationAssignment a{AString(text.substr(i, eq - i)).Trimmed(), AString()};
        i = eq + 1;
        while (i < text.size() && text[i] == L' ') ++i;
        if (i < text.size() && (text[i] == L'\'' || text[i] == L'"')) {
            const wchar_t quote = text[i];
            // The closing mark must be the same as the opening one; blanks, commas and the other
            // kind of quote in between belong to the value.
            const size_t end = text.find(quote, i + 1);
            if (end == AString::npos) return false;
            a.text = AString(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // A bare value ends at the first blank, comma or tab, so one with a blank inside needs
            // quotes. It may be empty: "F=" gives F with an empty text.
            const size_t start = i;
            while (i < text.size() && text[i] != L' ' && text[i] != L',' && text[i] != L'\t') ++i;
            a.text = AString(text.substr(start, i - start));
        }
        if (a.name.IsEmpty()) return false;
        out.push_back(std::move(a));
    }
    return true;
}

// The tolerance is relative: 2000000000 and 2000000001 are the same, while zero matches only zero.
// The plain equality also lets equal infinities match, whose difference is NaN.
bool SameValue(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

// The domain a context text names; false for an unknown one.
bool DomainOf(const AString& context, int& domain)
{
    const AString name = context.Trimmed();
    if (name.IsEmpty()) {
        domain = rep::kDomainSweep;
        return true;
    }
    // Ids 1 to 63 are tried in rising order, ignoring case, and the first of that name wins.
    for (int id = 1; id < 64; ++id)
        if (rep::GetDomainName(id).EqualsNoCase(name)) {
            domain = id;
            return true;
        }
    return false;
}

std::complex<double> ValueAt(const Column& column, size_t index)
{
    // A real column is widened with a zero imaginary part. A column of neither kind gives NaN,
    // which the finite check on the result refuses if the expression carries it through.
    if (const ComplexColumn* c = column.GetComplexColumn()) return c->GetValue(index);
    if (const DoubleColumn* d = column.GetDoubleColumn()) return d->GetValue(index);
    return std::complex<double>(std::nan(""), 0.0);
}

}  // namespace

OutputExpressionReader SetOutputExpressionReader(OutputExpressionReader reader)
{
    // Handing back the old reader lets a caller install one for a while and then restore it.
    const OutputExpressionReader previous = g_reader;
    g_reader = reader;
    return previous;
}

long DispGetOutputVariableValue(double& value, const AString& name, const AString& solutionText,
                                const AString& context, const AString& variation, BaseSolutionManager* manager,
                                IDesignInstance* instance, AString& error)
{
    const OutputVariable* variable = manager ? manager->FindOutputVariable(name) : nullptr;
    if (!variable) return Refuse(error, AString(L"No output variable named ") + name);
    if (!g_reader) return Refuse(error, AString(L"The report system reads no output-variable expressions"));
    AString readError;
    const std::unique_ptr<IOutputExpression> expression = g_reader(variable->expression, readError);
    if (!expression)
        return Refuse(error, AString(L"The expression of output variable ") + variable->name +
                                 AString(L" does not read: ") + readError);

    // "Setup1 : Sweep1" and "Setup1" both give "Setup1": without a colon, find answers npos and
    // the whole text is kept. What follows the colon has no effect, since the setup's default
    // solution is taken.
    const AString setupName = AString(solutionText.substr(0, solutionText.find(L':'))).Trimmed();
    ISimulationSetup* setup = setupName.IsEmpty() ? nullptr : manager->GetISimulationSetup(setupName, true, true);
    ISolution* solution = setup ? setup->GetDefaultISolution() : nullptr;
    // Each step passes null on, so a missing setup, solution or extractor, or an instance of
    // another class, ends in the one refusal below.
    auto* extractor = dynamic_cast<BaseSimDataExtractor*>(solution ? solution->GetISimDataExtractor() : nullptr);
    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    if (!extractor || !base) return Refuse(error, AString(L"No solution named ") + solutionText);
    int domain = 0;
    if (!DomainOf(context, domain)) return Refuse(error, AString(L"No report context named ") + context);
    std::vector<VariationAssignment> assignments;
    if (!ReadAssignments(variation, assignments))
        return Refuse(error, AString(L"The variation is read as name='value' entries, not ") + variation);

    // The sweeps of the domain; the other entries choose the solved variation.
    const SimValueContext valueContext(domain);
    // The order of these sweeps matters from here on: number 0 is matched against a curve's x
    // values, the later ones against its running values.
    std::vector<SweepBase*> sweeps;
    extractor->GetReportSweeps(sweeps, 0, &valueContext, 0, true);
    std::vector<Subsweep> subsweeps;
    for (SweepBase* s : sweeps)
        if (s) subsweeps.push_back(Subsweep{s->GetName(), s->GetValues(), s});
    if (subsweeps.empty())
        return Refuse(error, solutionText + AString(L" has no sweeps in the report context ") + context);
    std::vector<double> point(subsweeps.size(), std::nan(""));  // the chosen value of each sweep (NaN: its first)
    AString filter;
    // With F the only sweep, F='2GHz' W='3mm' sets point[0] from "2GHz" and leaves the filter
    // "W=3mm". A sweep named twice keeps the last value.
    for (const VariationAssignment& a : assignments) {
        size_t k = 0;
        while (k < subsweeps.size() && !subsweeps[k].name.EqualsNoCase(a.name)) ++k;
        if (k == subsweeps.size()) {
            filter += (filter.IsEmpty() ? AString() : AString(L",")) + a.name + AString(L"=") + a.text;
            continue;
        }
        Value parsed(subsweeps[k].sweep ? subsweeps[k].sweep->GetUnits() : Units::kNoUnit);
        if (!parsed.SetValueText(a.text))
            return Refuse(error, AString(L"The value ") + a.text + AString(L" of ") + a.name + AString(L" does not read"));
        point[k] = parsed.GetValue();
    }
    // Without a filter the current variation stays. A filter naming only some variables takes the
    // first listed key that holds them, though others may hold them too.
    AString key = base->GetCurrentVariationKey();
    if (!filter.IsEmpty()) {
        std::list<AString> keys;
        solution->GetAvailableVariations(keys, solution->GetVersionID());
        const auto found = std::find_if(keys.begin(), keys.end(), [&](const AString& k) {
            return DesignReports::VariationMatchesFilter(k, filter);
        });
        if (found == keys.end()) return Refuse(error, solutionText + AString(L" has no solved variation ") + filter);
        key = *found;
    }
    // The calls below get the instance but no key, so the variation has to be set on it first.
    // Being declared before the point set's scope, this one ends after it: the set is removed
    // before the old key returns.
    const VariationScope chosen(base, key);
    if (!solution->HasValidSolutionData(instance, solution->GetVersionID()))
        return Refuse(error, solutionText + AString(L" has no results for the variation"));

    SolutionPointSet* set = extractor->CreateSolutionPointSet(instance, solution->GetVersionID(), valueContext, subsweeps);
    const PointSetScope keep(extractor, set);
    const std::vector<AString>& quantities = expression->GetQuantities();
    // Each quantity must be entered in the set before loading. An expression without quantities
    // skips this loop and the loading, and is evaluated on an empty list.
    for (const AString& q : quantities)
        if (!set || !extractor->CreateTraceComponent(set, q))
            return Refuse(error, AString(L"Quantity ") + q + AString(L" is not offered by ") + solutionText);
    std::vector<CurveRecord> records;
    if (!quantities.empty() && !ReportCurveDriver(extractor).LoadByPointSets({set}, records))
        return Refuse(error, solutionText + AString(L" has no results for the variation"));
    // Records lie quantity by quantity, with equally many curves for each. Six records of two
    // quantities make three curves, and curve 2 of quantity 1 is record 1 * 3 + 2 = 5.
    const size_t curves = quantities.empty() ? 0 : records.size() / quantities.size();
    // The curve of the chosen family values, and the point of the chosen x value on it.
    std::vector<std::complex<double>> values;
    for (size_t c = 0; c < curves && values.empty(); ++c) {
        // The first quantity's records alone decide which curve matches; the others are then read
        // at the same curve and index.
        const CurveRecord& curve = records[c];
        bool match = true;
        // An unnamed sweep accepts any value, so the first curve that fits wins. A named one must
        // be among the curve's running values, else the curve is passed over.
        for (size_t k = 1; k < subsweeps.size() && match; ++k) {
            if (std::isnan(point[k])) continue;
            match = false;
            for (const auto& [running, v] : curve.running)
                if (running.EqualsNoCase(subsweeps[k].name)) match = SameValue(v, point[k]);
        }
        const DoubleColumn* x = curve.x ? curve.x->GetDoubleColumn() : nullptr;
        if (!match || !x) continue;
        // Values are not interpolated: with samples at 1, 2 and 3, a chosen 2.5 runs the index to
        // the count and the curve is skipped. With no x chosen, index 0 is used.
        size_t index = 0;
        if (!std::isnan(point[0]))
            while (index < static_cast<size_t>(x->GetCount()) && !SameValue(x->GetValue(index), point[0])) ++index;
        if (index >= static_cast<size_t>(x->GetCount())) continue;
        for (size_t q = 0; q < quantities.size(); ++q) {
            const CurveRecord& record = records[q * curves + c];
            if (!record.y || index >= static_cast<size_t>(record.y->GetCount()))
                return Refuse(error, AString(L"Quantity ") + quantities[q] + AString(L" has no value at the point"));
            values.push_back(ValueAt(*record.y, index));
        }
    }
    if (!quantities.empty() && values.empty())
        return Refuse(error, solutionText + AString(L" has no point ") + variation);
    const std::complex<double> result = expression->Evaluate(values);
    // Both parts are tested because a NaN or infinite imaginary part would pass the comparison
    // below and be dropped as if it were rounding.
    if (!std::isfinite(result.real()) || !std::isfinite(result.imag()))
        return Refuse(error, AString(L"Output variable ") + variable->name + AString(L" has no value at the point"));
    // Rounding of complex arithmetic (a power of a real value) leaves a trace of an
    // imaginary part: what is not larger than that is real.
    if (std::fabs(result.imag()) > 1e-9 * std::abs(result))
        return Refuse(error, AString(L"The value of output variable ") + variable->name +
                                 AString(L" is complex: take mag(), re() or im() of it"));
    // Written only here, so a refusal leaves the caller's value as it was.
    value = result.real();
    return 0;
}
