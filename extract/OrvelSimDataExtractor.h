// The report system's access to the results of one solution: the analysis kind, the
// solution's sweeps, the Monte Carlo trial table and the variables reports sweep.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Variable.h"

class COrvelSimSetup;
class DesignInstanceBase;
class IItem;
class IReport;
class SimValueContext;

class OrvelSimDataExtractor : public BaseSimDataExtractor, public IVariableServer {
public:
    // Trial values of the variables of a Monte Carlo sweep, by variable name.
    using TrialTable = std::vector<std::pair<AString, std::vector<double>>>;

    // `setup` is the setup of the served solution (not owned, may be null); `hostVariables`
    // answers names the extractor's own variables do not know (not owned, may be null).
    explicit OrvelSimDataExtractor(COrvelSimSetup* setup, const IVariableServer* hostVariables = nullptr);
    ~OrvelSimDataExtractor() override;
    OrvelSimDataExtractor(const OrvelSimDataExtractor&) = delete;
    OrvelSimDataExtractor& operator=(const OrvelSimDataExtractor&) = delete;

    // The analysis kind of the solution's setup; UNKNOWN without a setup.
    virtual int GetAnalysisKind() const;
    // True for HB, TV_NOISE, OSC, PXF and ENVELOPE.
    virtual bool IsHarmonicAnalysis() const;
    // Would fill `table` with the trial values of a Monte Carlo sweep; the solution keeps no
    // trials, so the table stays empty.
    virtual void GetMonteCarloTrials(TrialTable& table) const;
    // The report system's category query; category 7 (S-parameter data) holds for a linear
    // network analysis. No other category is answered here.
    enum : int { kSParameterCategory = 7 };
    virtual bool IsCategory(int category) const;
    // Whether the solution holds Monte Carlo data (trials of a Monte Carlo sweep).
    bool HasMonteCarloData() const;
    // The name of the served solution's setup (empty without one).
    AString GetSolutionName() const;

    // The Smith-chart reports the Smith tool works on, made in the instance's "Results"
    // folder and named after the design: of the S-parameters, and a plain one for the other
    // solutions. Null without an instance.
    IReport* CreateSParameterSmithReport(DesignInstanceBase* instance, const AString& designName, IItem* resultsFolder);
    IReport* CreateSmithToolReport(DesignInstanceBase* instance, const AString& designName);

    // Variable server: the extractor's own variables first, then the host's.
    Variable* ResolveVariable(const AString& name) const override;
    void GetVariables(std::vector<Variable*>& variables) const override;
    // A variable reports sweep that nothing else defines: value 0, no unit. Returns the
    // variable of that name when there is one already.
    Variable* AddLocalVariable(const AString& name);

    // The sweep definitions reports use, and the solution's own (used when the first are empty).
    void SetSweepDefinitions(const std::vector<SweepDefinition>& definitions) { definitions_ = definitions; }
    void SetSolutionSweepDefinitions(const std::vector<SweepDefinition>& definitions) { solutionDefinitions_ = definitions; }
    // Empties `sweeps` and fills it with the solution's sweeps for `context`; a
    // definition that gives no points is left out. The integers are not read.
    void GetSweeps(std::vector<std::unique_ptr<Sweep>>& sweeps, int reportType, const SimValueContext& context,
                   int flags, int displayValue) const;

    // The DC operating point of a DC solution at the chosen sweep values (sweep variable to
    // value text): node voltages by voltage output name ("V(...)") and branch currents by
    // current output name ("I...(...)"), each with a map from output name to the name of the
    // output it is an alias of. Both maps are emptied first. The solution reads no DC
    // operating points from its result files yet, so they stay empty.
    using DCValues = std::map<AString, double>;
    using DCAliases = std::map<AString, AString>;
    virtual void GetDCNodeVoltages(const std::map<AString, AString>& sweepValues, DCValues& values,
                                   DCAliases& aliases, DesignInstanceBase* instance);
    virtual void GetDCBranchCurrents(const std::map<AString, AString>& sweepValues, DCValues& values,
                                     DCAliases& aliases, DesignInstanceBase* instance);

    // The quantities reports of a type may ask for: per context, the categories with their
    // quantity names, in order (a context set again is replaced). A quantity's id is its
    // place in the report type's catalogue, contexts, categories and names in order.
    struct QuantityCategory {
        AString name;
        std::vector<AString> quantities;
    };
    void SetQuantityCatalog(int reportType, const AString& context, std::vector<QuantityCategory> categories);
    void GetContexts(int reportType, std::vector<AString>& names) const override;
    void GetCategoryNames(int reportType, const AString& context, std::vector<AString>& names) const override;
    void GetQuantityNames(int reportType, const AString& context, const AString& category,
                          std::vector<AString>& names) const override;
    long GetQuantityId(const AString& quantity, const ReportTypeSolutionDefinition& definition,
                       int argument) const override;

private:
    struct QuantityContext {
        int reportType;
        AString name;
        std::vector<QuantityCategory> categories;
    };
    const QuantityContext* FindQuantityContext(int reportType, const AString& context) const;
    std::vector<QuantityContext> catalog_;

    COrvelSimSetup* setup_;
    const IVariableServer* hostVariables_;
    VariableServer localVariables_;
    std::vector<SweepDefinition> definitions_;
    std::vector<SweepDefinition> solutionDefinitions_;
};
