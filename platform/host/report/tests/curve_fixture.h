// A solution extractor for the curve roads' tests and benchmark: its data are made up from
// the point set's sub-sweeps (the first the x axis, the others the family), filled as a
// solution's extractor fills them, and served on both roads; it can record the calls the
// report system makes.
#pragma once

#include <complex>
#include <set>
#include <string>
#include <vector>

#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

namespace curvetest {

// The made-up value of a quantity at x on a curve: real for "V(...)", complex for "S(...)".
inline std::complex<double> MadeUp(const AString& quantity, size_t curve, double x)
{
    // Counted from 1, so that no curve's values are all scaled to zero. At x = 2 on curve 1 the
    // scale is 2: "S(...)" gives (4, -2) and "V(...)" gives 5.
    const double scale = static_cast<double>(curve + 1);
    return quantity.StartsWith(L"S(") ? std::complex<double>(x * scale, -scale) : std::complex<double>(x * scale + 1, 0);
}

// The family of a point set's sub-sweeps: curve i takes, for each later sub-sweep j (first
// fastest), its value (i / stride) mod n_j.
inline size_t CurveCount(const std::vector<const Subsweep*>& subsweeps)
{
    // Starts at 1, so a point set with nothing but the x axis has one curve. Families of 2 and 3
    // values give 6 curves; a family without values gives none.
    size_t count = 1;
    for (size_t j = 1; j < subsweeps.size(); ++j) count *= subsweeps[j]->values.size();
    return count;
}

// Needs j of at least 1 and a sub-sweep j that has values, since the index is taken modulo their
// number.
inline double FamilyValue(const std::vector<const Subsweep*>& subsweeps, size_t curve, size_t j)
{
    // The stride is the number of curves over which value j stays the same. With families of 2 and
    // 3 values, curve 5 takes index (5 / 1) mod 2 = 1 of the first and (5 / 2) mod 3 = 2 of the
    // second.
    size_t stride = 1;
    for (size_t k = 1; k < j; ++k) stride *= subsweeps[k]->values.size();
    const auto& v = subsweeps[j]->values;
    return v[(curve / stride) % v.size()];
}

// Declared ahead because the next two classes point back to the extractor while the extractor
// holds them by value; their methods that use it are defined further down, once it is complete.
class MadeUpExtractor;

// One solved variation: loads every requested quantity over the request's sub-sweeps.
class MadeUpInstance : public IContextedSolutionInstance {
public:
    explicit MadeUpInstance(MadeUpExtractor* owner) : owner_(owner) {}
    long GetVersion() const override { return 1; }
    void GetDefinition(IDerivedDataDefinition*& definition) const override { definition = nullptr; }
    void GetVariableValues(VariableValues&) const override {}
    bool HasSolutionData(int, int) override { return true; }
    void ReleaseMemory() override {}
    bool LoadPointSetData(bool* decimated, const CSolutionDataDensity* density, IPointSetReceiver* sink,
                          PointsetLoadRequest& request, IProgressMonitor* progress) override;

private:
    MadeUpExtractor* owner_;
};

class MadeUpContexted : public ISimDataExtractor2 {
public:
    explicit MadeUpContexted(MadeUpExtractor* owner) : instance_(owner), owner_(owner) {}
    void MakeDefinitions(IClonableDefinition*&, IClonableDefinition*&, const ReportTypeSolutionDefinition&) override {}
    long GetVersionWithData(int) override { return 1; }
    long GetCurrentVersion(int) override { return 1; }
    void GetAvailableVersions(std::vector<long>& versions, int) override { versions.push_back(1); }
    void GetVariationVariables(std::vector<Variable*>&, int, int) override {}
    void GetSolutionInstances(std::vector<IContextedSolutionInstance*>& instances, const IDerivedDataDefinition*,
                              long) override;
    long GetQuantityID(ValueState&, const AString&, const ReportTypeSolutionDefinition&, int) override
    {
        return id::invalidID;
    }
    void* GetInterface(int id) override { return id == 0 ? this : nullptr; }
    int GetInterfaceID() const override { return 0; }

private:
    MadeUpInstance instance_;
    MadeUpExtractor* owner_;
};

// Both roads take their numbers from MadeUp and FamilyValue, so a test may compare the curves of
// one with those of the other. The point road fills whole columns in FillPointSetData and reads
// them back at index_; the contexted road goes through contexted_ to LoadPointSetData.
class MadeUpExtractor : public HFSimDataExtractor, public IValueParser {
public:
    explicit MadeUpExtractor(BaseSolutionManager* manager = nullptr, ISolution* solution = nullptr)
        : HFSimDataExtractor(manager, solution), contexted_(this)
    {
    }
    // Without the contexted road the report system takes the point road.
    bool offerContexted = true;

    // The calls of the report system, in order, when recording.
    bool recording = false;
    std::vector<std::string> calls;
    void Record(const char* call)
    {
        if (recording) calls.emplace_back(call);
    }

    // The prefix of the name alone decides: "S(" is complex without a unit, "V(" is real in volts.
    // For any other name the answer is false and the state is left as it was.
    bool GetQuantityValueStateInContext(const AString& name, const SimValueContext&, ValueState& state) override
    {
        const bool complex = name.StartsWith(L"S(");
        if (!complex && !name.StartsWith(L"V(")) return false;
        state = ValueState(complex ? Units::kNoUnit : Units::kVolt, 15, val::kDB20,
                           complex ? val::kComplexParam : val::kDoubleParam);
        return true;
    }

    void ResetPointIteration() override
    {
        Record("ResetPointIteration");
        HFSimDataExtractor::ResetPointIteration();
        index_ = 0;
    }
    bool ActivatePointSet(SolutionPointSet* set) override
    {
        Record("ActivatePointSet");
        // Each point set is read from its first point, so an index left over from the set before
        // must not carry on.
        index_ = 0;
        return HFSimDataExtractor::ActivatePointSet(set);
    }
    void AdvancePointIndex() override
    {
        Record("AdvancePointIndex");
        ++index_;
    }
    // As a solution's extractor fills: a leading placeholder, then every curve's values;
    // the x values and running variables only on a point set that has none yet.
    void FillPointSetData(SolutionPointSet* set, SimValue* value) override
    {
        Record("FillPointSetData");
        const std::vector<const Subsweep*> subsweeps = set->GetSubsweepList();
        if (subsweeps.empty()) return;
        const std::vector<double>& xs = subsweeps[0]->values;
        const size_t curves = CurveCount(subsweeps);
        // Asked before the loop adds curves, so that one answer holds for the whole fill.
        const bool hadX = set->HasXValues();
        Column& column = value->GetColumn();
        // One place for the placeholder and one for each point of each curve: 2 curves of 3 points
        // reserve 7. Reserving once keeps the appends below from growing the column again and
        // again.
        column.Reserve(1 + curves * xs.size());
        ComplexColumn* z = column.GetComplexColumn();
        DoubleColumn* d = column.GetDoubleColumn();
        // Only an empty column gets the placeholder; filling a column that already has values
        // appends behind them.
        if (z && z->GetCount() == 0) z->AddValue({0, 0}, true);
        if (d && d->GetCount() == 0) d->AddValue(0, true);
        for (size_t c = 0; c < curves; ++c) {
            for (double x : xs) {
                const std::complex<double> y = MadeUp(value->GetQuantityName(), c, x);
                if (z) z->AppendValue(y);
                // A real column takes the real part, which for a "V(...)" quantity is the whole
                // value.
                if (d) d->AppendValue(y.real());
            }
            if (!hadX) set->AddCurve(xs);
        }
        // The x values and running variables belong to the point set, not to the quantity, so the
        // first quantity filled writes them and the later ones stop here.
        if (hadX) return;
        for (size_t j = 1; j < subsweeps.size(); ++j) {
            // One entry per curve, in curve order: families {1, 2} and {5, 6} give {1, 2, 1, 2}
            // for j = 1 and {5, 5, 6, 6} for j = 2.
            std::vector<double> running(curves);
            for (size_t c = 0; c < curves; ++c) running[c] = FamilyValue(subsweeps, c, j);
            set->SetRunningVariable(static_cast<unsigned>(j), running);
        }
    }
    double GetRealValueAtPoint(const ValueBase* value) override
    {
        Record("GetRealValueAtPoint");
        // A value that is no SimValue has no column to read, so it answers zero.
        auto* s = dynamic_cast<const SimValue*>(value);
        return s ? s->GetRealValueAt(index_) : 0.0;
    }
    std::complex<double> GetComplexValueAtPoint(const ValueBase* value) override
    {
        Record("GetComplexValueAtPoint");
        auto* s = dynamic_cast<const SimValue*>(value);
        return s ? s->GetComplexValueAt(index_) : std::complex<double>();
    }
    ISimDataExtractor2* GetExtractorCU() override
    {
        Record("GetExtractorCU");
        return offerContexted ? &contexted_ : nullptr;
    }

private:
    size_t index_ = 0;
    // Built with this extractor's address before the extractor is complete, which is fine because
    // the constructors only store the pointer.
    MadeUpContexted contexted_;
};

inline void MadeUpContexted::GetSolutionInstances(std::vector<IContextedSolutionInstance*>& instances,
                                                  const IDerivedDataDefinition*, long)
{
    owner_->Record("GetSolutionInstances");
    // The instance is a member of this object: the list gets its address, not its ownership.
    instances.push_back(&instance_);
}

inline bool MadeUpInstance::LoadPointSetData(bool* decimated, const CSolutionDataDensity*, IPointSetReceiver* sink,
                                             PointsetLoadRequest& request, IProgressMonitor*)
{
    owner_->Record("LoadPointSetData");
    if (decimated) *decimated = false;
    PointsetExtendedLoadInfo* info = request.GetExtendedLoadInfo();
    if (!info || !sink) return false;
    // Held only so that the definition is freed on every way out.
    std::unique_ptr<IClonableDefinition> definition(info->GetQuantityDefinition());
    const SubsweepVector& v = info->GetSubsweepVector();
    std::vector<const Subsweep*> subsweeps;
    // The sub-sweeps are pointed to, not copied, so the request's vector has to stay as it is
    // during the load.
    for (int i = 0; i < v.GetCount(); ++i) subsweeps.push_back(v.Get(i));
    if (subsweeps.empty()) return false;
    const std::vector<double>& xs = subsweeps[0]->values;
    const int xUnits = subsweeps[0]->sweep ? subsweeps[0]->sweep->GetUnits() : Units::kNoUnit;
    const size_t curves = CurveCount(subsweeps);
    for (size_t c = 0; c < curves; ++c) {
        // The key tells the curves of a family apart by their variables' values; a sub-sweep
        // without a variable adds nothing to it.
        VariableValues key;
        for (size_t j = 1; j < subsweeps.size(); ++j)
            if (Variable* var = v.GetVariable(static_cast<int>(j)))
                key.AddVariableValue(var, FloatValue(FamilyValue(subsweeps, c, j)));
        // One x column per curve, handed to the sink again for each quantity.
        DoubleColumn x(xUnits);
        x.AppendValues(xs);
        for (long id : info->GetQuantityIDs()) {
            const AString name = owner_->GetQuantity(id);
            ValueState state;
            // An unknown quantity is left out without failing the load, so the sink may get fewer
            // curves than quantities were asked for.
            if (!owner_->GetQuantityValueStateInContext(name, SimValueContext(), state)) continue;
            // The state's parameter type picks the kind of column, which is why the append below
            // can count on a double column when there is no complex one.
            std::unique_ptr<Column> y(Column::CreateColumn(state.GetParameterType(), state.GetUnits()));
            y->Reserve(xs.size());
            for (double xv : xs) {
                const std::complex<double> value = MadeUp(name, c, xv);
                if (ComplexColumn* z = y->GetComplexColumn()) z->AppendValue(value);
                else y->GetDoubleColumn()->AppendValue(value.real());
            }
            // The sink gets bare pointers: y is freed at the end of this pass and x at the end of
            // the curve, so whatever the sink keeps it must take during the call.
            sink->AddCurve(key, {{CurveRecordSink::KeyOfId(id), y.get()}}, {}, &x, nullptr);
        }
    }
    return true;
}

// The sub-sweeps of a family: x values 0..points-1 of the primary variable, then the
// families' values; the sweeps and variables live as long as the fixture.
class Family {
public:
    // The point count gives the x axis; each inner vector becomes one family. Family(3, {{10,
    // 20}}) has x values 0, 1, 2 of "F" and values 10, 20 of "v1", hence two curves of three
    // points.
    Family(size_t points, const std::vector<std::vector<double>>& families)
    {
        std::vector<std::vector<double>> all{std::vector<double>(points)};
        for (size_t i = 0; i < points; ++i) all[0][i] = static_cast<double>(i);
        all.insert(all.end(), families.begin(), families.end());
        for (size_t j = 0; j < all.size(); ++j) {
            variables_.push_back(std::make_unique<Variable>(j == 0 ? AString(L"F") : AString::Format(L"v%d", int(j)), 0.0));
            // The sweep points to its variable. Both are held through unique_ptr, so their
            // addresses stay put while the vectors grow.
            sweeps_.push_back(std::make_unique<Sweep>(variables_.back().get(), Units::kNoUnit));
            subsweeps.push_back(Subsweep{variables_.back()->GetName(), all[j], sweeps_.back().get()});
            vector.Add(subsweeps.back());
        }
    }
    std::vector<Subsweep> subsweeps;
    SubsweepVector vector;

private:
    // Declared before the sweeps, so that the sweeps, which point to these variables, are
    // destroyed first.
    std::vector<std::unique_ptr<Variable>> variables_;
    std::vector<std::unique_ptr<Sweep>> sweeps_;
};

}  // namespace curvetest
