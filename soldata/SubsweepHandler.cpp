/*
 * Turns the sub-sweeps of a request into one primary sweep, kept at position 0, and secondary
 * sweeps that are read as the digits of a combination number, then files extracted columns as
 * curves keyed by variable values. The constructor does the split; a caller then sets a
 * combination, applies it, sets column values, files columns with AddCurve and finally hands the
 * curves out with EmitCurves. Applying must come before setting column values, because it empties
 * the value map and the x values. primaryPosition_ keeps the place the primary had in the request,
 * and AddCurve chooses its way of filing by it.
 */
#include "soldata/SubsweepHandler.h"

#include <algorithm>
#include <climits>

#include "extract/OrvelSimDataExtractor.h"
#include "soldata/ColumnBufferPool.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/Column.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Variable.h"
#include "setups/AnalysisKind.h"

namespace {

constexpr const char* kSource = "SubsweepHandler";
// The module's "Noise" report domain, and the domains of transient data over time.
constexpr int kNoiseDomain = 55803;
constexpr int kTimeFrequencyDomain = 55808;
constexpr int kTransientTimeDomain = 55809;

Value PlainValue(double value)
{
    return Value(value, Units::kNoUnit);
}

}  // namespace

bool IsMonteCarloSweepName(const AString& name)
{
    return name.EqualsNoCase(AString(L"MonteCarlo"));
}

// "$w" becomes "_$w" and "w" stays as it is. The test for an empty name comes first, so name[0] is
// read only when there is a character.
AString SweepValueKeyName(const AString& name)
{
    if (!name.empty() && name[0] == L'$') return AString(L"_") + name;
    return name;
}

// Converts in place, so a second call on the same map would convert again: 300 K becomes 26.85,
// which would then be taken for kelvin.
void ConvertTemperatureEntriesFromSI(std::map<AString, double>& values)
{
    static const AString temp(val::kIntrinsicTemp);
    for (auto& [name, value] : values)
        if (name.EqualsNoCase(temp)) value = Units::ConvertFromSI(value, Units::kCelsius);
}

SubsweepHandler::SubsweepHandler(OrvelSimDataExtractor* extractor, const SubsweepVector& subsweeps,
                                 const ReportTypeSolutionDefinition* definition)
    : extractor_(extractor), definition_(definition)
{
    SplitSweeps(subsweeps);
}

SubsweepHandler::~SubsweepHandler()
{
    DeleteCurves();
    for (Column* c : xColumns_) delete c;
}

Variable* SubsweepHandler::GetSweepVariable(int position) const
{
    if (position < 0 || position >= GetSweepCount()) return nullptr;
    return sweepVariables_[static_cast<size_t>(position)];
}

const std::vector<double>* SubsweepHandler::GetSweepValues(int position) const
{
    if (position < 0 || position >= GetSweepCount()) return nullptr;
    return &sweepValues_[static_cast<size_t>(position)];
}

// Fills the parallel lists of sweep variables and values, counts the secondary combinations, moves
// the primary to position 0 and derives the x axis name and unit from the report domain.
void SubsweepHandler::SplitSweeps(const SubsweepVector& subsweeps)
{
    domainId_ = definition_ ? definition_->GetSimValueContext().GetDomainID() : 0;
    domainName_ = rep::GetDomainName(domainId_);

    // Counted in a wide type and capped at INT_MAX after each factor, so the product fits the int
    // it ends in. Sweeps of 101, 3 and 2 values with the 101 as primary give 606, then 606 / 101 =
    // 6 combinations. An empty sweep leaves the count alone, just as ApplyCurrentCombination skips
    // it.
    long long count = 1;
    for (int i = 0; i < subsweeps.GetCount(); ++i) {
        const Subsweep* s = subsweeps.Get(i);
        Variable* v = subsweeps.GetVariable(i);
        if (!v) {
            // A sweep without a variable still takes part under its own name.
            ownVariables_.push_back(std::make_unique<Variable>(s->name, 0.0, Units::kNoUnit));
            v = ownVariables_.back().get();
        }
        sweepVariables_.push_back(v);
        sweepValues_.push_back(s->values);
        // The last match wins when several sweeps qualify; with no match the position stays 0 and
        // the first sweep serves as the primary.
        if (IsPrimaryVariable(v)) primaryPosition_ = i;
        if (!s->values.empty()) count = std::min<long long>(count * static_cast<long long>(s->values.size()), INT_MAX);
        if (IsMonteCarloSweepName(s->name) && extractor_) {
            OrvelSimDataExtractor::TrialTable table;
            extractor_->GetMonteCarloValues(table);
            for (auto& [name, trials] : table)
                if (Variable* tv = extractor_->ResolveVariable(name)) {
                    // Both lists grow together, so index j means the same trial variable in each;
                    // a name that does not resolve is left out of both.
                    trialValues_.push_back(trials);
                    trialVariables_.push_back(tv);
                }
        }
    }
    if (const std::vector<double>* primary = GetSweepValues(primaryPosition_); primary && !primary->empty())
        count /= static_cast<long long>(primary->size());
    combinationCount_ = static_cast<int>(count);

    // From here on position 0 is the primary, and the sweep that was first in the request sits at
    // primaryPosition_, where SpreadOverPrimary looks for it. A request without sweeps has
    // position 0 and so never touches the empty lists.
    if (primaryPosition_ != 0) {
        std::swap(sweepVariables_[0], sweepVariables_[static_cast<size_t>(primaryPosition_)]);
        std::swap(sweepValues_[0], sweepValues_[static_cast<size_t>(primaryPosition_)]);
    }

    // An unknown domain has an empty name and matches none of these.
    auto isDomain = [this](int id) {
        AString name = rep::GetDomainName(id);
        return !name.empty() && name == domainName_;
    };
    // Read after the swap, so this is the primary sweep; null when the request has no sweeps, and
    // then a domain matching none of the cases leaves the x name empty.
    Variable* first = GetSweepVariable(0);
    if (isDomain(rep::kDomainTime) || isDomain(kTimeFrequencyDomain) || isDomain(kTransientTimeDomain)) {
        xName_ = val::kIntrinsicTime;
        xUnits_ = Units::kNanoSec;
    } else if (isDomain(rep::kDomainSpectral)) {
        xName_ = val::kIntrinsicSpectrum;
        xUnits_ = 0;
    } else if (isDomain(rep::kDomainIndex)) {
        xName_ = AString(L"Index");
        xUnits_ = Units::kNoUnit;
        indexDomain_ = true;
    } else if (isDomain(rep::kDomainSweep)) {
        sweepDomain_ = true;
        const bool isF = first && first->GetName().EqualsNoCase(AString(val::kIntrinsicF));
        xName_ = isF ? AString(val::kIntrinsicF) : AString(L"Sweep");
        // The sweep domain's x axis is the first sweep's: its unit, as in the other domains.
        xUnits_ = first ? first->GetUnits() : Units::kNoUnit;
    } else if (first) {
        xName_ = first->GetName();
        xUnits_ = first->GetUnits();
    }
}

bool SubsweepHandler::IsPrimaryVariable(const Variable* variable) const
{
    if (!variable) return false;
    // Without an extractor the kind is unknown and neither exception below applies.
    const int kind = extractor_ ? extractor_->GetAnalysisKind() : kAnalysisUnknown;
    const AString& n = variable->GetName();
    if (kind == kAnalysisOSC && domainId_ == kNoiseDomain && n.EqualsNoCase(AString(L"Fnoi"))) return false;
    // Must precede the general test, which would accept this name: in these two analyses it is an
    // ordinary swept variable.
    if ((kind == kAnalysisTVNoise || kind == kAnalysisPXF) && n.EqualsNoCase(AString(val::kIntrinsicF))) return false;
    return n.EqualsNoCase(AString(val::kIntrinsicTime)) || n.EqualsNoCase(AString(val::kIntrinsicSpectrum)) ||
           n.EqualsNoCase(AString(val::kIntrinsicF)) || n.EqualsNoCase(AString(L"Index"));
}

// Only records the number; the values change with ApplyCurrentCombination. Stay below
// GetCombinationCount(), since the digits wrap: with 6 combinations, number 6 would select the
// same values as 0.
bool SubsweepHandler::SetCurrentCombination(int combination)
{
    if (combination < -1) return false;
    current_ = combination;
    return true;
}

// Returns the entry's iterator so that SetColumnValueChecked can keep it; map iterators stay valid
// while other names are inserted.
std::map<AString, double>::iterator SubsweepHandler::StoreValue(const AString& name, double value)
{
    return valueMap_.insert_or_assign(SweepValueKeyName(name), value).first;
}

// Const because GetValues calls it on reading; the members it changes are mutable. Clearing the
// pending variable makes a repeated call do nothing.
void SubsweepHandler::FlushPrimaryValue() const
{
    if (!pendingVariable_) return;
    values_.AddVariableValue(pendingVariable_, PlainValue(pendingValue_));
    pendingVariable_ = nullptr;
}

bool SubsweepHandler::ApplyCurrentCombination()
{
    if (current_ < 0) return false;
    FlushPrimaryValue();
    valueMap_.clear();
    // Clearing the map has invalidated cachedEntry_, so the cache must be dropped with it or the
    // quick path of SetColumnValue would write through a dead iterator.
    cachedVariable_ = nullptr;
    xValues_.clear();
    size_t c = static_cast<size_t>(current_);
    for (size_t i = 1; i < sweepValues_.size(); ++i) {
        const std::vector<double>& values = sweepValues_[i];
        const size_t n = values.size();
        if (n == 0) continue;
        // Takes the combination apart digit by digit. With secondary sweeps of 3 and 2 values,
        // combination 4 gives 4 % 3 = 1 for the first, then 4 / 3 = 1 and 1 % 2 = 1 for the
        // second.
        const size_t at = c % n;
        Variable* var = sweepVariables_[i];
        if (!IsMonteCarloSweepName(var->GetName())) {
            StoreValue(var->GetName(), values[at]);
            values_.AddVariableValue(var, PlainValue(values[at]));
            valuesWithTrials_.AddVariableValue(var, PlainValue(values[at]));
        } else {
            // The trial number picks one value from each trial variable's list. Those values go to
            // the value map and valuesWithTrials_, while values_ receives the trial number itself.
            for (size_t j = 0; j < trialVariables_.size(); ++j) {
                // A trial list shorter than the sweep has no value for this trial.
                if (at >= trialValues_[j].size()) continue;
                StoreValue(trialVariables_[j]->GetName(), trialValues_[j][at]);
                valuesWithTrials_.AddVariableValue(trialVariables_[j], PlainValue(trialValues_[j][at]));
            }
            values_.AddVariableValue(var, PlainValue(values[at]));
        }
        c /= n;
    }
    return true;
}

void SubsweepHandler::SetColumnValueChecked(Variable* variable, int column, bool clearXColumn)
{
    // Done before the check, so a refused column still leaves the x values empty when clearing was
    // asked for.
    if (clearXColumn) xValues_.clear();
    const size_t at = static_cast<size_t>(column);
    if (!BRV_ASSERT_SRC(kSource, variable && !sweepValues_.empty() && column >= 0 && at < sweepValues_[0].size()))
        return;
    const double value = sweepValues_[0][at];
    if (variable == cachedVariable_) {
        // The same variable again (one call per primary column): its entry is known.
        cachedEntry_->second = value;
        xValues_.push_back(value);
    } else if (!IsMonteCarloSweepName(variable->GetName())) {
        // Remembering entry and variable together is what lets later columns skip the map lookup.
        // The Monte Carlo branch does not set them, as it may write several entries.
        cachedEntry_ = StoreValue(variable->GetName(), value);
        cachedVariable_ = variable;
        xValues_.push_back(value);
    } else {
        for (size_t j = 0; j < trialVariables_.size(); ++j)
            if (at < trialValues_[j].size()) StoreValue(trialVariables_[j]->GetName(), trialValues_[j][at]);
        // Without a trial value the x axis shows the trial number itself.
        const bool hasTrial = !trialValues_.empty() && at < trialValues_[0].size();
        xValues_.push_back(hasTrial ? trialValues_[0][at] : value);
    }
    // A different variable's waiting value has to reach values_ before it is overwritten, or it
    // would be lost.
    if (pendingVariable_ && pendingVariable_ != variable) FlushPrimaryValue();
    pendingVariable_ = variable;
    pendingValue_ = value;
}

void SubsweepHandler::SetAllColumnValues(Variable* variable)
{
    const size_t n = sweepValues_.empty() ? 0 : sweepValues_.front().size();
    if (n == 0) return;
    // Goes through the full path once to prepare the cache. For values 1, 2, 3 this files 1; the
    // block below then appends 2 and 3 and leaves 3 as the current value, the same end state as
    // the loop.
    SetColumnValue(variable, 0, false);
    // Past the first column each call takes the quick road when the first made it ready:
    // the values go in at once.
    if (variable && variable == cachedVariable_ && variable == pendingVariable_) {
        const std::vector<double>& values = sweepValues_.front();
        xValues_.insert(xValues_.end(), values.begin() + 1, values.end());
        cachedEntry_->second = pendingValue_ = values.back();
        return;
    }
    for (size_t i = 1; i < n; ++i) SetColumnValue(variable, static_cast<int>(i), false);
}

// Changes the value map alone; values_ keeps the SI number. ApplyCurrentCombination refills the
// map, so convert at most once after each application.
void SubsweepHandler::ConvertTemperaturesFromSI()
{
    ConvertTemperatureEntriesFromSI(valueMap_);
}

// Takes ownership. Only the last column is compared, so a column equal to an earlier one gets an
// index of its own. Null reuses the last index.
int SubsweepHandler::RegisterXColumn(Column* column)
{
    if (column) {
        if (!xColumns_.empty() && xColumns_.back()->IsEqual(*column))
            delete column;
        else
            xColumns_.push_back(column);
    }
    return static_cast<int>(xColumns_.size()) - 1;
}

bool SubsweepHandler::LastXColumnHoldsPrimaryValues(int units) const
{
    if (xColumns_.empty() || sweepValues_.empty()) return false;
    // Columns are only ever added at the end, so an unchanged count means the same last column.
    // The stored count starts at 0 and the list is not empty here, so the first call computes the
    // answer.
    if (checkedXCount_ != xColumns_.size() || checkedXUnits_ != units) {
        const DoubleColumn* last = xColumns_.back()->GetDoubleColumn();
        checkedXCount_ = xColumns_.size();
        checkedXUnits_ = units;
        checkedXHolds_ = last && last->GetUnits() == units && last->GetValues() == sweepValues_.front();
    }
    return checkedXHolds_;
}

SubsweepHandler::CurveEntry& SubsweepHandler::FindEntry(const VariableValues& key, int xIndex)
{
    // The key is copied only for a new curve. The lookup by x index then makes an empty entry if
    // this curve has none for that x column.
    auto [it, inserted] = curves_.try_emplace(key.GetVariationKey());
    if (inserted) it->second.key = key;
    return it->second.entries[xIndex];
}

void SubsweepHandler::AddCurve(bool removePrimaryFromKey, TraceKey traceKey, Column* xColumn, Column* yColumn)
{
    // Ownership is taken before the check, so the x column is freed even when the y column is
    // missing.
    std::unique_ptr<Column> x(xColumn);
    std::unique_ptr<Column> y(yColumn);
    if (!BRV_ASSERT_SRC(kSource, yColumn)) return;
    // A copy, because removing the primary must not alter the handler's own values; GetValues
    // first brings in the pending primary value.
    VariableValues key(GetValues());
    if (removePrimaryFromKey)
        if (Variable* p = GetSweepVariable(0)) key.RemoveVariableValue(p);
    if (primaryPosition_ == 0) {
        AddAtPrimaryFirst(key, traceKey, x.release(), y.release());
    } else {
        SpreadOverPrimary(key, traceKey, x.get(), y.get(), removePrimaryFromKey);
        Discard(y.release());
    }
}

void SubsweepHandler::AddAtPrimaryFirst(const VariableValues& key, TraceKey traceKey, Column* xColumn,
                                        Column* yColumn)
{
    std::unique_ptr<Column> y(yColumn);
    // Filing the same key, x index and trace again continues the existing curve. The first y
    // column becomes the curve's storage; later ones are appended to it and discarded, with one
    // valid flag added per point.
    CurveEntry& entry = FindEntry(key, RegisterXColumn(xColumn));
    const size_t count = static_cast<size_t>(y->GetCount());
    auto it = entry.y.find(traceKey);
    if (it == entry.y.end()) {
        entry.y.emplace(traceKey, y.release());
        entry.valid[traceKey].assign(count, true);
        return;
    }
    // A column of another kind cannot continue the curve; it is dropped.
    if (BRV_ASSERT_SRC(kSource, it->second->AppendValuesOf(*y, 0, count)))
        entry.valid[traceKey].insert(entry.valid[traceKey].end(), count, true);
    Discard(y.release());
}

// Used when the primary was not first in the request: the sweep that was first becomes the x axis,
// and each primary value gets its own curve. With x values 1, 2, 3 and two frequencies, three
// calls of two points each build two curves of three points. The points land in filing order, so
// combinations must be filed in ascending order to match the x column.
void SubsweepHandler::SpreadOverPrimary(VariableValues& key, TraceKey traceKey, Column* xColumn, Column* yColumn,
                                        bool ownX)
{
    const size_t p = static_cast<size_t>(primaryPosition_);
    Variable* across = sweepVariables_[p];
    Column* x = Column::CreateColumn(across->GetParameterType(), across->GetUnits());
    // SetValues needs a column of doubles, so any other kind is replaced by one in the same unit.
    if (!dynamic_cast<DoubleColumn*>(x)) {
        delete x;
        x = new DoubleColumn(across->GetUnits());
    }
    static_cast<DoubleColumn*>(x)->SetValues(sweepValues_[p]);
    const int xIndex = RegisterXColumn(x);

    BRV_ASSERT_TEXT(kSource, xColumn && xColumn->GetCount() == yColumn->GetCount(),
                    "xData->GetCount() == yData->GetCount()");
    // This variable is now the x axis; left in the key, it would split every curve into single
    // points.
    key.RemoveVariableValue(across);

    // One point for each primary value: the y values' own (the x column that pairs with them
    // when it holds them), else the primary values in order, a short y column giving points
    // only for the values it has.
    Variable* primary = sweepVariables_[0];
    const DoubleColumn* ownColumn = ownX && xColumn ? xColumn->GetDoubleColumn() : nullptr;
    const std::vector<double>& primaryValues =
        ownColumn && ownColumn->GetCount() == yColumn->GetCount() ? ownColumn->GetValues() : sweepValues_[0];
    const size_t n = std::min(primaryValues.size(), static_cast<size_t>(yColumn->GetCount()));
    for (size_t d = 0; d < n; ++d) {
        VariableValues pointKey(key);
        pointKey.AddVariableValue(primary, Value(primaryValues[d], primary->GetUnits()));
        CurveEntry& entry = FindEntry(pointKey, xIndex);
        Column*& y = entry.y[traceKey];
        // The empty column has the kind of the incoming one. The flag is added only when the
        // append succeeds, which keeps flags and points equal in number.
        if (!y) y = yColumn->CreateEmpty();
        if (y && y->AppendValuesOf(*yColumn, d, 1)) entry.valid[traceKey].push_back(true);
    }
}

// With emptyData the receiver still gets each key and x column, but no y columns or flags. Columns
// are lent for the call: the y columns are deleted right after the loop, so a receiver must copy
// what it keeps. Without a receiver the curves stay filed.
void SubsweepHandler::EmitCurves(bool emptyData, IPointSetReceiver* receiver, void* extra)
{
    if (curves_.empty() || !receiver) return;
    const std::map<TraceKey, Column*> noColumns;
    const std::map<TraceKey, std::vector<bool>> noFlags;
    for (const auto& [text, curve] : curves_)
        for (const auto& [xIndex, entry] : curve.entries) {
            const Column* x = xIndex >= 0 && xIndex < GetXColumnCount() ? xColumns_[static_cast<size_t>(xIndex)] : nullptr;
            receiver->AddCurve(curve.key, emptyData ? noColumns : entry.y, emptyData ? noFlags : entry.valid, x,
                               extra);
        }
    DeleteCurves();
}

void SubsweepHandler::DeleteCurves()
{
    for (auto& [text, curve] : curves_)
        for (auto& [xIndex, entry] : curve.entries)
            for (auto& [traceKey, column] : entry.y) Discard(column);
    curves_.clear();
}

void SubsweepHandler::Discard(Column* column)
{
    if (pool_)
        pool_->Recycle(column);
    else
        delete column;
}
