// Stands for the host report system's extractor interfaces (IDesignDataExtractor,
// ISimDataExtractor) and its solution data-extractor bases (BaseSimDataExtractor,
// HFSimDataExtractor): what a report asks of a solution, with the base's plain answers, its
// point sets, sweeps, report context, sim values and quantity ids.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/values/ValueState.h"

class BaseSolutionManager;
class BrevixCommand;
class IReporter;
class ReporterItemSet;
class CNetworkDataPostProcessor;
class IDesignInstance;
class ISimDataExtractor2;
class ISolution;
class IValueParser;
class Variable;

// What the report system asks of a design before or without results.
class IDesignDataExtractor {
public:
    virtual ~IDesignDataExtractor() = default;
    virtual IValueParser* GetIValueParser() = 0;
    virtual BaseSolutionManager* GetISolutionMgr() const = 0;
    virtual AString GetSolutionDisplayName() const = 0;
    virtual bool IsSupportedReportTypes(const std::vector<int>& reportTypes) const = 0;
    // Fills `sweeps` for the context (null: the extractor's own); answers the list size.
    virtual int GetReportSweeps(std::vector<SweepBase*>& sweeps, int reportType, const SimValueContext* context,
                                int displayType, bool flag) = 0;
    virtual void GetCategoryNames(int reportType, const AString& context, std::vector<AString>& names) const = 0;
    virtual int GetMatrixQuantityNames(std::vector<AString>& names) const = 0;
    virtual void GetQuantityNames(int reportType, const AString& context, const AString& category,
                                  std::vector<AString>& names) const = 0;
    virtual int GetAllQuantityNamesForAllContextsGivenDomain(std::vector<AString>& names, int domain) const = 0;
    virtual int GetFunctionNames(std::vector<AString>& names, const ValueState& state, int reportType,
                                 int displayType) const = 0;
    // False (state unchanged) for a quantity the extractor does not know.
    virtual bool GetQuantityValueStateInContext(const AString& quantity, const SimValueContext& context,
                                                ValueState& state) = 0;
    virtual int GetDomainNames(std::vector<AString>& names, int reportType) const = 0;
    virtual int GetSweepVariables(std::vector<Variable*>& variables, int reportType,
                                  const SimValueContext* context) = 0;
    virtual void SetSimValueContext(const SimValueContext& context) = 0;
    virtual bool HasContexts() const = 0;
    virtual AString GetContextUILabel() const = 0;
    virtual void GetContexts(int reportType, std::vector<AString>& names) const = 0;
    virtual long GetContextID(const AString& name) const = 0;
    virtual AString GetContextName(long id) const = 0;
    virtual bool IsExpressionAffectedByMinorEdits(BrevixCommand* command, const AString& text) const = 0;
    virtual bool IsSimContextDataAffectedByMinorEdits(BrevixCommand* command, const SimValueContext& context,
                                                      int number) const = 0;
};

// What the report system asks of one solution.
class ISimDataExtractor : public IDesignDataExtractor {
public:
    virtual ISolution* GetISolution() const = 0;
    virtual bool IsSolutionOfKind(int kind) const = 0;
    // The special sweep of that name (made once, then reused); the extractor owns it.
    virtual SweepBase* CreateSpecialSweep(const AString& name, int parameterType, int units) = 0;
    virtual void Update() = 0;
    virtual bool ValidateSolutionPointSet(const SolutionPointSet* pointSet) const = 0;
    // A new value of a quantity in a context (null when it is unknown); the caller owns it.
    virtual SimValue* CreateTraceComponent(const AString& quantity, const SimValueContext& context) = 0;
    // A new point set (owned by the extractor) with copies of the sub-sweeps.
    virtual SolutionPointSet* CreateSolutionPointSet(IDesignInstance* instance, long version,
                                                     const SimValueContext& context,
                                                     const std::vector<Subsweep>& subsweeps) = 0;
    virtual bool RemoveSolutionPointSet(SolutionPointSet* pointSet) = 0;
    virtual void FillPointSetData(SolutionPointSet* pointSet, SimValue* value) = 0;
    virtual bool ActivatePointSet(SolutionPointSet* pointSet) = 0;
    virtual void ResetPointIteration() = 0;
    virtual void AdvancePointIndex() = 0;
    virtual SweepBase* GetSweep(const AString& name) const = 0;
    virtual SweepBase* GetSpecialSweep(const AString& name) const = 0;
    virtual ISimDataExtractor2* GetExtractorCU() = 0;
    virtual SimValue* CreateSimValueForQuantity(const AString& quantity, const SimValueContext& context) = 0;
    virtual SimValue* CreateSimValue(const AString& quantity, const ValueState& state,
                                     const SimValueContext& context) = 0;
    virtual int GetQuantityCategoryID(const AString& quantity) = 0;
    virtual bool DesignFileRead(const io::CBlock& block) = 0;
    virtual bool DesignFileWrite(io::CBlock& block) const = 0;
};

class Trace;

class BaseSimDataExtractor : public ISimDataExtractor {
public:
    explicit BaseSimDataExtractor(BaseSolutionManager* manager = nullptr, ISolution* solution = nullptr);
    ~BaseSimDataExtractor() override;
    BaseSimDataExtractor(const BaseSimDataExtractor&) = delete;
    BaseSimDataExtractor& operator=(const BaseSimDataExtractor&) = delete;

    // IDesignDataExtractor, with the base's plain answers.
    IValueParser* GetIValueParser() override;
    BaseSolutionManager* GetISolutionMgr() const override { return manager_; }
    AString GetSolutionDisplayName() const override { return AString(); }
    bool IsSupportedReportTypes(const std::vector<int>& reportTypes) const override { return !reportTypes.empty(); }
    // The base's sweeps, in order.
    int GetReportSweeps(std::vector<SweepBase*>& sweeps, int reportType, const SimValueContext* context,
                        int displayType, bool flag) override;
    void GetCategoryNames(int /*reportType*/, const AString& /*context*/, std::vector<AString>& names) const override
    {
        names.clear();
    }
    int GetMatrixQuantityNames(std::vector<AString>& names) const override { return static_cast<int>(names.size()); }
    void GetQuantityNames(int /*reportType*/, const AString& /*context*/, const AString& /*category*/,
                          std::vector<AString>& names) const override
    {
        names.clear();
    }
    int GetAllQuantityNamesForAllContextsGivenDomain(std::vector<AString>& names, int) const override
    {
        return static_cast<int>(names.size());
    }
    // The no-function name, then the conversions of the state's parameter type.
    int GetFunctionNames(std::vector<AString>& names, const ValueState& state, int reportType,
                         int displayType) const override;
    bool GetQuantityValueStateInContext(const AString&, const SimValueContext&, ValueState&) override { return false; }
    int GetDomainNames(std::vector<AString>& names, int) const override { return static_cast<int>(names.size()); }
    // The variables of the base's sweeps, in order.
    int GetSweepVariables(std::vector<Variable*>& variables, int reportType, const SimValueContext* context) override;
    void SetSimValueContext(const SimValueContext& context) override { context_ = context; }
    bool HasContexts() const override { return false; }
    AString GetContextUILabel() const override { return AString(); }
    void GetContexts(int /*reportType*/, std::vector<AString>& names) const override { names.clear(); }
    long GetContextID(const AString&) const override { return id::invalidID; }
    AString GetContextName(long) const override { return AString(); }
    bool IsExpressionAffectedByMinorEdits(BrevixCommand*, const AString&) const override { return false; }
    bool IsSimContextDataAffectedByMinorEdits(BrevixCommand*, const SimValueContext&, int) const override
    {
        return false;
    }

    // ISimDataExtractor.
    ISolution* GetISolution() const override { return solution_; }
    bool IsSolutionOfKind(int) const override { return false; }
    SweepBase* CreateSpecialSweep(const AString& name, int parameterType, int units) override;
    void Update() override {}
    bool ValidateSolutionPointSet(const SolutionPointSet* pointSet) const override;
    SimValue* CreateTraceComponent(const AString& quantity, const SimValueContext& context) override
    {
        return CreateSimValueForQuantity(quantity, context);
    }
    SolutionPointSet* CreateSolutionPointSet(IDesignInstance* instance, long version, const SimValueContext& context,
                                             const std::vector<Subsweep>& subsweeps) override;
    bool RemoveSolutionPointSet(SolutionPointSet* pointSet) override;
    // Gives a point set the extractor made to its traces (which delete it with the last of
    // them) and forgets it: it keeps what it holds when the extractor goes (its sub-sweeps
    // their names and values, no longer the extractor's sweeps). False for a point set of
    // another.
    bool HandPointSetToTraces(SolutionPointSet* pointSet);
    void FillPointSetData(SolutionPointSet*, SimValue*) override {}
    // Makes the point set current and active.
    bool ActivatePointSet(SolutionPointSet* pointSet) override;
    // Clears the current point set and its active flag.
    void ResetPointIteration() override;
    void AdvancePointIndex() override {}
    SweepBase* GetSweep(const AString& name) const override;
    SweepBase* GetSpecialSweep(const AString& name) const override;
    ISimDataExtractor2* GetExtractorCU() override { return nullptr; }
    // A value of the state GetQuantityValueStateInContext gives, with the name's quantity id.
    SimValue* CreateSimValueForQuantity(const AString& quantity, const SimValueContext& context) override;
    SimValue* CreateSimValue(const AString& quantity, const ValueState& state, const SimValueContext& context) override;
    int GetQuantityCategoryID(const AString&) override { return 0; }
    // The base's part of the extractor's block: a "Sweeps" block and a "PointSets" block.
    // Read answers false, with nothing changed, for a malformed part; a block without the
    // two reads as empty.
    bool DesignFileRead(const io::CBlock& block) override;
    bool DesignFileWrite(io::CBlock& block) const override;

    // Further inherited operations with the base's plain answers.
    // The solution's name (its display name here).
    virtual AString GetSolutionName() const { return GetSolutionDisplayName(); }
    virtual int GetAllQuantityNamesForAllContexts(std::vector<AString>& names) const
    {
        return static_cast<int>(names.size());
    }
    // The quantity names of the traces of every point set, each once, in order.
    virtual void GetAvailableTraces(std::vector<AString>& names) const;
    // Forgets the data of every point set (curves, running variables, trace values).
    virtual void InvalidateSimValueCaches();
    // Fills the point set again: its data forgotten, activated, every trace filled. False
    // when it is not the extractor's or cannot be activated.
    virtual bool ReloadSolutionPointSetData(SolutionPointSet* pointSet);
    // The value state of a text in a context: the quantity's.
    virtual bool GetValueStateFromText(const AString& text, const SimValueContext& context, ValueState& state)
    {
        return GetQuantityValueStateInContext(text, context, state);
    }
    SolutionPointSet* GetFirstSolutionPointSet() const { return pointSets_.empty() ? nullptr : pointSets_.front().get(); }
    SolutionPointSet* GetLastSolutionPointSet() const { return pointSets_.empty() ? nullptr : pointSets_.back().get(); }

    // The trace component of a quantity on a point set, in the point set's context; null
    // when the quantity is unknown.
    TraceComponent* CreateTraceComponent(SolutionPointSet* pointSet, const AString& quantity);

    // The id of a quantity name: the same id whenever the same name is asked for.
    long CreateQuantityID(const AString& quantity);
    // The name of an id; empty for an id never handed out.
    AString GetQuantity(long id) const;
    // The id of a quantity for the definition (the existing report catalogue's query); the
    // invalid id when the extractor has none.
    virtual long GetQuantityId(const AString& /*quantity*/, const ReportTypeSolutionDefinition& /*definition*/,
                               int /*argument*/) const
    {
        return GetInvalidId();
    }
    // The host's invalid id.
    static long GetInvalidId() { return id::invalidID; }

    // Traces: a new trace of the point set over copies of the components, which the caller
    // owns; null without a point set. With `reuse`, the point set's trace over the same
    // components is answered when it has one (it stays its holder's).
    virtual Trace* CreateTrace2D(SolutionPointSet* pointSet, const TraceComponent& x, const TraceComponent& y,
                                 bool reuse);
    virtual Trace* CreateTrace3D(SolutionPointSet* pointSet, const TraceComponent& x, const TraceComponent& y,
                                 const TraceComponent& z, bool reuse);

    // The report dialog's side (null reporters and pages are ignored). Before the dialog
    // shows, the extractor fills the reporter's settings (PrepareReporter) and restricts a
    // page of a kind to what its solution offers; when a trace is chosen or made, its
    // settings go to the reporter and are kept for the next trace (SaveTraceSettings). The
    // base has no settings of its own.
    virtual void PrepareReporter(IReporter* /*reporter*/) {}
    virtual void RestrictReporterPage(ReporterItemSet* /*page*/, int /*kind*/) {}
    virtual void SaveTraceSettings(IReporter* /*reporter*/, Trace* /*trace*/) {}
    // Appends the traces of the reporter's report to `traces` (the caller owns them; the
    // point sets go with their last trace); answers the number of traces in the list. The
    // base makes none.
    virtual int CreateReportTraces(IReporter* /*reporter*/, std::vector<Trace*>& traces)
    {
        return static_cast<int>(traces.size());
    }
    // The key values the settings of report items add to a report context (the first item's
    // settings count); the base adds none.
    virtual void SetTransientContextKeys(SimValueContext& /*context*/,
                                         const std::vector<const ReporterItemSet*>& /*items*/)
    {
    }

    // The living extractors, as the report framework finds them for a solution: the first
    // made for the solution, or for the solution of that id among the manager's (null when
    // none).
    static BaseSimDataExtractor* FindExtractorOf(const ISolution* solution);
    static BaseSimDataExtractor* FindExtractorOf(const BaseSolutionManager* manager, long solutionID);
    // The id of the extractor's solution (a host solution's id); the invalid id when it
    // serves none.
    static long GetSolutionIDOf(const ISimDataExtractor* extractor);

    bool SolutionPointSetIsUsingInstance(const IDesignInstance* instance) const;
    const std::vector<std::unique_ptr<SolutionPointSet>>& GetSolutionPointSets() const { return pointSets_; }
    SolutionPointSet* GetCurrentSolutionPointSet() const { return currentPointSet_; }
    // Makes a point set of the extractor the current one (not active); null clears it.
    void SetCurrentSolutionPointSet(SolutionPointSet* pointSet)
    {
        currentPointSet_ = ValidateSolutionPointSet(pointSet) ? pointSet : nullptr;
        pointSetActive_ = false;
    }
    bool IsPointSetActive() const { return pointSetActive_; }
    // Adds a sweep to the base's list; a sweep of a name already there is not added and
    // the one there is answered.
    SweepBase* AddSweep(std::unique_ptr<SweepBase> sweep);
    const std::vector<std::unique_ptr<SweepBase>>& GetSweeps() const { return sweeps_; }
    const SimValueContext& GetSimValueContext() const { return context_; }
    SimValueContext& GetSimValueContextForEdit() { return context_; }

    // The base's list of sim values (the extractor owns them).
    std::vector<std::unique_ptr<SimValue>>& GetSimValues() { return simValues_; }
    // The network-data post-processor the base holds (shared so that whoever makes it
    // decides how it is deleted).
    CNetworkDataPostProcessor* GetNetworkDataPostProcessor() const { return postProcessor_.get(); }
    void SetNetworkDataPostProcessor(std::shared_ptr<CNetworkDataPostProcessor> processor)
    {
        postProcessor_ = std::move(processor);
    }

protected:
    // Makes the point sets CreateSolutionPointSet hands on (a derived
    // extractor may make its own kind).
    virtual std::unique_ptr<SolutionPointSet> AllocSolutionPointSet(IDesignInstance* instance, long version,
                                                                    const SimValueContext& context)
    {
        return std::make_unique<SolutionPointSet>(instance, version, context);
    }
    // The variable of a stored sweep: through this object's variable server when it is one.
    virtual Variable* FindSweepVariable(const AString& name) const;

private:
    BaseSolutionManager* manager_;
    ISolution* solution_;
    std::vector<std::unique_ptr<SolutionPointSet>> pointSets_;
    std::vector<std::unique_ptr<SweepBase>> sweeps_;
    std::map<AString, SweepBase*, AStringLessNoCase> sweepMap_;
    SimValueContext context_;
    SolutionPointSet* currentPointSet_ = nullptr;
    bool pointSetActive_ = false;
    std::vector<std::unique_ptr<SimValue>> simValues_;
    std::shared_ptr<CNetworkDataPostProcessor> postProcessor_;
    std::vector<AString> quantities_;
    std::map<AString, long> quantityIds_;
};

// The high-frequency solutions' extractor base: the network-data post-processor lives here.
class HFSimDataExtractor : public BaseSimDataExtractor {
public:
    using BaseSimDataExtractor::BaseSimDataExtractor;
    // Whether the extractor holds a post-processor for network quantities (one is handed
    // over with SetNetworkDataPostProcessor by whoever knows the solution's networks).
    virtual bool InitializeNetworkDataPostProcessor() { return GetNetworkDataPostProcessor() != nullptr; }
};
