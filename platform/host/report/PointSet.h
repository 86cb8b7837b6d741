// Stands for the host report system's point sets (SolutionPointSet) and special sweeps
// (SpecialSweep): what one report asks of a solution — a design instance, a solution version,
// a context, its sub-sweeps (the first is the x axis), its traces — and the curves the
// extractor hands back (x values per curve and the running variables of the family).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/values/Sweep.h"

class BaseSimDataExtractor;
class IDesignInstance;
class SolutionPointSet;

// The sweep a report domain brings (time, spectrum, index): no variable; its values are set
// by whoever knows them.
class SpecialSweep : public SweepBase {
public:
    SpecialSweep(const AString& name, int parameterType, int units)
        : name_(name), parameterType_(parameterType), units_(units) {}

    const AString& GetName() const override { return name_; }
    Variable* GetVariable() const override { return nullptr; }
    const std::vector<double>& GetValues() const override { return values_; }
    int GetUnits() const override { return units_; }
    int GetParameterType() const override { return parameterType_; }
    bool IsSpecialSweep() const override { return true; }
    void SetValues(std::vector<double> values) { values_ = std::move(values); }

private:
    AString name_;
    int parameterType_;
    int units_;
    std::vector<double> values_;
};

// One quantity a trace draws. Held by a point set over a value (its context is the point
// set's own, so a key value set on the point set is seen by every trace of it), or free over
// a quantity name as reports and reporters hand them out: the integer the report page gives
// new components, a function id, a flag and a unit type.
class TraceComponent {
public:
    TraceComponent(SolutionPointSet* owner, std::unique_ptr<SimValue> value);
    TraceComponent(const AString& name, int page, int functionId, bool flag, int unitType);
    // A copy with a copy of the value, bound to the same point set.
    TraceComponent(const TraceComponent& other);
    TraceComponent& operator=(const TraceComponent&) = delete;
    std::unique_ptr<TraceComponent> Clone() const { return std::make_unique<TraceComponent>(*this); }

    SolutionPointSet* GetPointSet() const { return owner_; }
    void SetPointSet(SolutionPointSet* owner) { owner_ = owner; }
    SimValue* GetSimValue() const { return value_.get(); }
    // The value's quantity name, else the component's own name.
    const AString& GetQuantityName() const;
    void SetQuantityName(const AString& name);
    int GetPage() const { return page_; }
    int GetFunctionID() const { return function_; }
    bool GetFlag() const { return flag_; }
    int GetUnitType() const { return unitType_; }
    // The point set's context, else the value's, else the default context.
    const SimValueContext& GetSimValueContext() const;
    // The same quantity (ignoring case), page, function, flag and unit type.
    bool IsSameAs(const TraceComponent& other) const;

    // As the items of a "TraceComponent" block: Name, Page, FuncID, Flag and UnitType.
    void Write(io::CBlock& block) const;
    // A free component from such a block; null, with `error` set, without a name or with a
    // value of the wrong kind.
    static std::unique_ptr<TraceComponent> Read(const io::CBlock& block, AString& error);

private:
    SolutionPointSet* owner_ = nullptr;
    std::unique_ptr<SimValue> value_;
    AString name_;
    int page_ = 0;
    int function_ = 0;
    bool flag_ = false;
    int unitType_ = Units::kNoUnit;
};

class Trace;

class SolutionPointSet {
public:
    // Finds a sweep by name when a stored point set is read (null: the sub-sweep keeps none).
    using SweepFinder = std::function<const SweepBase*(const AString& name)>;

    SolutionPointSet(IDesignInstance* instance, long version, const SimValueContext& context);
    virtual ~SolutionPointSet();
    SolutionPointSet(const SolutionPointSet&) = delete;
    SolutionPointSet& operator=(const SolutionPointSet&) = delete;

    IDesignInstance* GetIDesignInstance() const { return instance_; }
    void SetIDesignInstance(IDesignInstance* instance) { instance_ = instance; }
    virtual long GetSolutionVersionID() const { return version_; }
    void SetSolutionVersionID(long version) { version_ = version; }
    const SimValueContext& GetSimValueContext() const { return context_; }
    SimValueContext& GetSimValueContextForEdit() { return context_; }

    // Sub-sweeps, in order; the first is the x axis.
    const std::vector<Subsweep*>& GetSubsweeps() const { return subsweeps_; }
    std::vector<const Subsweep*> GetSubsweepList() const { return {subsweeps_.begin(), subsweeps_.end()}; }
    void AddSubsweep(const Subsweep& subsweep);
    // Every sub-sweep over a variable of the sweep's name (ignoring case) takes the sweep
    // and its values; answers how many did.
    int ChangeSweep(const SweepBase* sweep);
    // Removes the sub-sweep of the sweep; false when none is of it.
    bool RemoveAssociatedSubsweep(const SweepBase* sweep);

    // Curves: one list of x values per curve, and the values of the family's running
    // variables (index 1 is the first sweep after the x axis).
    bool HasXValues() const { return !curves_.empty(); }
    void AddCurve(const std::vector<double>& xValues) { curves_.push_back(xValues); }
    void AddCurve(std::vector<double>&& xValues) { curves_.push_back(std::move(xValues)); }
    int GetCurveCount() const { return static_cast<int>(curves_.size()); }
    const std::vector<double>& GetCurveXValues(int curve) const { return curves_[static_cast<size_t>(curve)]; }
    void SetRunningVariable(unsigned index, const std::vector<double>& values);
    // The running variable's values; empty when it was never set.
    const std::vector<double>& GetRunningVariable(unsigned index) const;
    unsigned GetRunningVariableCount() const { return static_cast<unsigned>(running_.size()); }
    // Forgets curves and running variables (the traces' columns are emptied too).
    void ClearData();

    // Traces: the point set owns their values.
    TraceComponent* AddTrace(std::unique_ptr<SimValue> value);
    const std::vector<std::unique_ptr<TraceComponent>>& GetTraces() const { return traces_; }

    // The report traces drawn from this point set, in the order they were made (the traces
    // list and unlist themselves).
    void GetAvailableTraces(std::vector<Trace*>& traces) const { traces.insert(traces.end(), hostTraces_.begin(), hostTraces_.end()); }
    bool HasAvailableTraces() const { return !hostTraces_.empty(); }
    // The trace of this point set over the same components (in order); null when none.
    Trace* FindTrace2D(const TraceComponent& x, const TraceComponent& y) const;
    Trace* FindTrace3D(const TraceComponent& x, const TraceComponent& y, const TraceComponent& z) const;
    // `base`, or `base` with the first free suffix "_2", "_3", ... among the names of the
    // point set's traces (ignoring case).
    AString MakeUniqueTraceName(const AString& base) const;
    // Called with this point set when its last trace goes; the handler frees it (its
    // extractor removes it, or a point set the traces own deletes itself). No handler: the
    // point set stays with whoever holds it.
    void SetReleaseHandler(std::function<void(SolutionPointSet*)> release) { release_ = std::move(release); }
    // Hands a point set to its traces: it is deleted with the last of them.
    static SolutionPointSet* OwnedByTraces(std::unique_ptr<SolutionPointSet> set);
    // The extractor that made the point set (null for one read or made elsewhere).
    BaseSimDataExtractor* GetDataExtractor() const { return extractor_; }
    void SetDataExtractor(BaseSimDataExtractor* extractor) { extractor_ = extractor; }
    // The id of the solution whose data the point set shows: its extractor's solution's,
    // else the one set (a point set read with its report); the invalid id when unknown.
    long GetSolutionID() const;
    void SetSolutionID(long id) { solutionID_ = id; }

    // As items of a "SolutionPointSet" block: Version, the context's block, one "Subsweep"
    // block per sub-sweep and one "SimValue" block per trace. Curves are not kept.
    void Write(io::CBlock& block) const;
    // A new point set from such a block; null, with `error` set, for a malformed one.
    static std::unique_ptr<SolutionPointSet> Read(const io::CBlock& block, const SweepFinder& findSweep,
                                                  AString& error);
    // A sub-sweep's block: Name, the sweep's name when it has one (Sweep) and Values(...).
    static void WriteSubsweep(io::CBlock& block, const Subsweep& subsweep);
    // False, with `error` set, for a malformed block or a sub-sweep longer than the most
    // points a sweep takes.
    static bool ReadSubsweep(const io::CBlock& block, const SweepFinder& findSweep, Subsweep& subsweep,
                             AString& error);

private:
    IDesignInstance* instance_;
    long version_;
    SimValueContext context_;
    std::vector<Subsweep*> subsweeps_;  // owned
    std::vector<std::vector<double>> curves_;
    std::vector<std::vector<double>> running_;
    std::vector<std::unique_ptr<TraceComponent>> traces_;
    std::vector<Trace*> hostTraces_;  // not owned
    std::function<void(SolutionPointSet*)> release_;
    BaseSimDataExtractor* extractor_ = nullptr;
    long solutionID_ = id::invalidID;

    friend class Trace;
    void ListTrace(Trace* trace) { hostTraces_.push_back(trace); }
    // Unlists the trace; the last one gone, the release handler runs (last: it may free this).
    void UnlistTrace(Trace* trace);
};
