/*
 * Gathers the curves of a solution by two routes into one list of self-contained records, to which
 * both routes only append. LoadByPointSets drives the extractor itself: it makes the records of a
 * point set with empty y columns, then walks the points and fills them. LoadByInstances leaves the
 * walking to the solution instances and gives them a CurveRecordSink, whose AddCurve copies the
 * columns it is handed. Records own their columns, so comparing and cloning them goes through the
 * column helpers here.
 */
#include "platform/host/report/ReportCurves.h"

#include <algorithm>
#include <tuple>

#include "platform/host/report/PointSet.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

namespace {

// Two absent columns count as the same and one absent column as a difference, so IsEqual only runs
// with both present.
bool SameColumns(const std::unique_ptr<Column>& a, const std::unique_ptr<Column>& b)
{
    if (!a || !b) return !a && !b;
    return a->IsEqual(*b);
}

// A copy of a column in one reservation.
std::unique_ptr<Column> CopyColumn(const Column& column)
{
    std::unique_ptr<Column> copy(column.CreateEmpty());
    copy->Reserve(static_cast<size_t>(column.GetCount()));
    copy->AppendValuesOf(column, 0, static_cast<size_t>(column.GetCount()));
    return copy;
}

// The pointer has to be an ISimDataExtractor pointer turned into void, because it is cast back to
// just that type before the dynamic_cast; a pointer to a derived class passed directly could land
// on the wrong address. Null or another kind of extractor gives an empty name.
AString QuantityOfExtractor(const void* extractor, long id)
{
    auto* base = dynamic_cast<const BaseSimDataExtractor*>(static_cast<const ISimDataExtractor*>(extractor));
    return base ? base->GetQuantity(id) : AString();
}

}  // namespace

bool CurveRecord::operator==(const CurveRecord& o) const
{
    return quantity == o.quantity && running == o.running && SameColumns(x, o.x) && SameColumns(y, o.y);
}

// Columns take no part in the order, so two records that differ only in their y values are unequal
// yet neither is less. Running values compare pair by pair, name before value.
bool CurveRecord::operator<(const CurveRecord& o) const
{
    return std::tie(quantity, running) < std::tie(o.quantity, o.running);
}

// The unique_ptr columns make a record movable but not copyable, so a duplicate has to be built by
// hand; an absent column stays absent.
CurveRecord CurveRecord::Clone() const
{
    CurveRecord copy;
    copy.quantity = quantity;
    copy.running = running;
    if (x) copy.x = CopyColumn(*x);
    if (y) copy.y = CopyColumn(*y);
    return copy;
}

void CurveRecordSink::AddCurve(const VariableValues& key, const std::map<TraceKey, Column*>& yColumns,
                               const std::map<TraceKey, std::vector<bool>>& /*validity*/, const Column* xColumn,
                               void* /*extra*/)
{
    // Built once per call, since all y columns handed over together share the key; a variable
    // without a value is recorded as 0.
    std::vector<std::pair<AString, double>> running;
    running.reserve(key.GetCount());
    for (size_t i = 0; i < key.GetCount(); ++i) {
        const Variable* v = key.GetVariable(i);
        const Value* value = key.GetVariableValue(v);
        running.emplace_back(v->GetName(), value ? value->GetValue() : 0.0);
    }
    for (const auto& [traceKey, column] : yColumns) {
        if (!column) continue;
        CurveRecord record;
        record.quantity = namer_ ? namer_(namerContext_, IdOfKey(traceKey)) : AString();
        record.running = running;
        // Each record gets an x column of its own: three y columns make three copies of the same
        // x.
        if (xColumn) record.x = CopyColumn(*xColumn);
        record.y = CopyColumn(*column);
        records_.push_back(std::move(record));
    }
}

// A null set or one that cannot be activated turns the result false, but the loop goes on with the
// next set.
bool ReportCurveDriver::LoadByPointSets(const std::vector<SolutionPointSet*>& pointSets,
                                        std::vector<CurveRecord>& records)
{
    IValueParser* parser = extractor_ ? extractor_->GetIValueParser() : nullptr;
    if (!parser) return false;
    bool ok = true;
    for (SolutionPointSet* set : pointSets) {
        // Comes before each activation, so that the advances made for the previous set do not
        // count for this one.
        extractor_->ResetPointIteration();
        if (!set || !extractor_->ActivatePointSet(set)) {
            ok = false;
            continue;
        }
        const auto& traces = set->GetTraces();
        // Every trace is filled before any point is read, because one advance of the index below
        // serves all traces of the set.
        for (const auto& t : traces) extractor_->FillPointSetData(set, t->GetSimValue());

        // One record per trace and curve, made before the points are read: the y columns
        // are reserved to their curve's length and the point loop allocates nothing.
        const auto& subsweeps = set->GetSubsweeps();
        const int xUnits = !subsweeps.empty() && subsweeps[0]->sweep ? subsweeps[0]->sweep->GetUnits() : Units::kNoUnit;
        const size_t curves = static_cast<size_t>(set->GetCurveCount());
        // The list may already hold records of earlier sets or of the caller, so this set's are
        // found relative to this start.
        const size_t first = records.size();
        for (const auto& t : traces) {
            const SimValue& value = *t->GetSimValue();
            for (size_t c = 0; c < curves; ++c) {
                const std::vector<double>& xs = set->GetCurveXValues(static_cast<int>(c));
                CurveRecord record;
                record.quantity = value.GetQuantityName();
                // Starts at 1 because sub-sweep 0 supplies the x axis: three sub-sweeps give a
                // curve at most two running values.
                for (unsigned k = 1; k < set->GetRunningVariableCount() && k < subsweeps.size(); ++k) {
                    const std::vector<double>& r = set->GetRunningVariable(k);
                    if (c < r.size()) record.running.emplace_back(subsweeps[k]->name, r[c]);
                }
                auto x = std::make_unique<DoubleColumn>(xUnits);
                x->Reserve(xs.size());
                x->AppendValues(xs.data(), xs.size());
                record.x = std::move(x);
                record.y.reset(Column::CreateColumn(value.GetParameterType(), value.GetUnits()));
                // Falls back to a real column when CreateColumn makes none, so the point loop can
                // dereference y without a check.
                if (!record.y) record.y = std::make_unique<DoubleColumn>(value.GetUnits());
                record.y->Reserve(xs.size());
                records.push_back(std::move(record));
            }
        }

        // The points: the data of a filled value start after its leading placeholder, so the
        // index moves on before each point is read.
        struct Target {
            const SimValue* value;
            ComplexColumn* complexes;
            DoubleColumn* doubles;
        };
        std::vector<Target> targets(traces.size());
        for (size_t c = 0; c < curves; ++c) {
            for (size_t t = 0; t < traces.size(); ++t) {
                // Records lie trace by trace, curves within a trace. With first = 10 and 3 curves,
                // curve 2 of trace 1 is record 10 + 1 * 3 + 2 = 15.
                Column& y = *records[first + t * curves + c].y;
                targets[t] = {traces[t]->GetSimValue(), y.GetComplexColumn(), y.GetDoubleColumn()};
            }
            const size_t n = set->GetCurveXValues(static_cast<int>(c)).size();
            for (size_t p = 0; p < n; ++p) {
                // Advances once per point, not per trace, and is not reset between curves: after a
                // first curve of 5 points, the sixth advance reaches the first point of the second
                // curve.
                extractor_->AdvancePointIndex();
                for (const Target& target : targets) {
                    if (target.complexes)
                        target.complexes->AppendValue(parser->GetComplexValueAtPoint(target.value));
                    else if (target.doubles)
                        target.doubles->AppendValue(parser->GetRealValueAtPoint(target.value));
                }
            }
        }
    }
    return ok;
}

bool ReportCurveDriver::LoadByInstances(const ReportTypeSolutionDefinition& definition, long version,
                                        const std::set<long>& quantityIds, const SubsweepVector& subsweeps,
                                        std::vector<CurveRecord>& records, const CSolutionDataDensity* density,
                                        IProgressMonitor* progress)
{
    ISimDataExtractor2* contexted = extractor_ ? extractor_->GetExtractorCU() : nullptr;
    if (!contexted) return false;
    std::vector<IContextedSolutionInstance*> instances;
    contexted->GetSolutionInstances(instances, &definition, version);
    // The cast to ISimDataExtractor matches the one QuantityOfExtractor undoes. One sink serves
    // all instances, so their records follow each other in the caller's list.
    CurveRecordSink sink(records, &QuantityOfExtractor, static_cast<const ISimDataExtractor*>(extractor_));
    const CSolutionDataDensity none;
    bool loaded = false;
    for (IContextedSolutionInstance* instance : instances) {
        if (!instance) continue;
        // Each load takes its request's definition over: every instance gets a request of its own.
        PointsetLoadRequest request(std::make_unique<PointsetExtendedLoadInfo>(
            std::unique_ptr<IClonableDefinition>(definition.Clone()), quantityIds, subsweeps));
        bool decimated = false;
        // The load stands left of the || so that it runs for every instance; with the operands
        // swapped, the first success would skip all later loads.
        loaded = instance->LoadPointSetData(&decimated, density ? density : &none, &sink, request, progress) || loaded;
    }
    return loaded;
}
