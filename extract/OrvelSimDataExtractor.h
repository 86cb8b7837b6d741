// The report system's access to the results of one solution: the analysis kind, the
// solution's sweeps, the Monte Carlo trial table, the variables reports sweep ("LocalVariables"),
// and a network solution of the design's ports (rebuilt when the solution's version changes)
// through which the network-data post-processor understands network quantity names.
#pragma once

#include <complex>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "extract/TransientTimeSpan.h"
#include "platform/host/core/AString.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

class Report2D;

class CNetworkModalSolution;
class OrvelBaseSimulationSetup;
class COrvelSimSetup;
class OrvelBaseSolution;
class OrvelSolutionVariation;
class DesignInstanceBase;
class IItem;
class IReport;
class OrvelSimDataExtractorCU;
class SimValueContext;
class IReporter;
class ReporterItemSet;
class Trace;


class OrvelSimDataExtractor : public HFSimDataExtractor, public IValueParser, public IVariableServer {
public:
    // Trial values of the variables of a Monte Carlo sweep, by variable name.
    using TrialTable = std::vector<std::pair<AString, std::vector<double>>>;

    // The extractor of a solution, made by the solution (which owns it) with its manager.
    // A null manager or solution is reported; the object is still built. Names the extractor's
    // own variables do not know resolve among the variables of the manager's design.
    OrvelSimDataExtractor(BaseSolutionManager* mgr, OrvelBaseSolution* the_solution);
    // An extractor detached from any solution, over an analysis setup alone (listings, tools):
    // `setup` is not owned and may be null; `hostVariables` answers names the extractor's own
    // variables do not know (not owned, may be null).
    explicit OrvelSimDataExtractor(COrvelSimSetup* setup, const IVariableServer* hostVariables = nullptr);
    ~OrvelSimDataExtractor() override;
    OrvelSimDataExtractor(const OrvelSimDataExtractor&) = delete;
    OrvelSimDataExtractor& operator=(const OrvelSimDataExtractor&) = delete;

    // The served solution (null for a detached extractor), without assertion.
    OrvelBaseSolution* GetSolution() const { return m_TheSolution; }
    // The solution as the host's; a detached extractor reports "m_TheSolution" and answers null.
    ISolution* GetISolution() const override;
    // The solution's display name: the setup's name for its default solution, else the
    // host's global solution name (a detached extractor: its setup's name).
    AString GetSolutionDisplayName() const override;
    // Kind 1: a TRAN analysis; kind 7: an LNA analysis; any other kind: false.
    bool IsSolutionOfKind(int kind) const override;
    // The same question asked by analysis type (OrvelSimDataExtractorAnalysisType.cpp): type 7
    // is a linear network analysis (LNA), type 1 a transient one (TRAN); other types: false.
    bool IsOfAnalysisType(int type) const;
    // The solution's analysis name (the kind is not used).
    AString GetAnalysisName(int analysisKind = -1) const;
    // The setup's analysis setup: the served solution's, else the detached one's.
    COrvelSimSetup* GetSimSetup() const;
    // The analysis kind of the solution's setup; UNKNOWN without a setup.
    virtual int GetAnalysisKind() const;
    // True for HB, TV_NOISE, OSC, PXF and ENVELOPE.
    virtual bool IsHarmonicAnalysis() const;
    // Would fill `table` with the trial values of a Monte Carlo sweep; the solution keeps no
    // trials, so the table stays unchanged.
    virtual void GetMonteCarloValues(TrialTable& table) const;
    // The report system's category query; category 7 (S-parameter data) holds for a linear
    // network analysis. No other category is answered here.
    enum : int { kSParameterCategory = 7 };
    virtual bool IsCategory(int category) const;
    // Whether the solution holds Monte Carlo data: after its sweeps are listed for the default
    // context, whether the trial values of a Monte Carlo sweep are there.
    bool HasMonteCarloData() const;

    // ---- Smith-chart reports of the Smith tool (OrvelSmithReports.cpp) ---------------------
    // A 2-D Smith chart (display type 5, domain 3) of the 2-D report module with one trace of
    // "1" against "F1" over the report sweeps, marked dirty while the solution has no valid
    // data for the instance. Null without a solution manager, instance or solution, or when no
    // trace comes out (the report made for it is then deleted again).
    Report2D* CreateSmithToolReport(DesignInstanceBase* instance);
    // The report of the "S-Parameters" template (the first port's reflection against "F") for
    // a linear network analysis, handed to the design's reports; null when the template gives
    // none. `folder` is the project-tree item the report is shown under.
    Report2D* CreateSParameterSmithReport(DesignInstanceBase* instance, IItem* folder);
    // The template block, and its reflection quantity "S(first port,first port)" ("Port1"
    // when the design has no port).
    io::CBlock BuildSParameterSmithTemplate() const;
    AString GetSmithReflectionName() const;

    // The report sweeps for report type 0 in the default context, discarded; false.
    bool RefreshDefaultSweeps();

    // Point iteration: the point index goes back to 0 (the post-processor is told), and on by one.
    void ResetPointIteration() override;
    void AdvancePointIndex() override { ++m_PointIndex; }
    int GetPointIndex() const { return m_PointIndex; }

    // The solution-version cache: the port network solution is rebuilt (and handed to the
    // post-processor) when the solution's version changed or none is held. The classifying
    // and listing requests run it first.
    void CheckSolutionVersion();
    // The next request rebuilds the port network solution even at the same version (a run
    // registered new results).
    void InvalidateCachedVersion() { m_CachedVersionID = id::invalidID; }
    long GetCachedVersionID() const { return m_CachedVersionID; }
    // A network solution of the design's ports in port-number order, one mode each, with one
    // point at 1 Hz of identity S, Y and Z and unit propagation constants and impedances;
    // none when the design has no port.
    void BuildPortNetworkSolution();
    const CNetworkModalSolution* GetPortNetworkSolution() const { return m_NetworkSolution.get(); }
    // Appends the design's port names in port-number order; answers the number of ports.
    int GetPortNamesByNumber(std::vector<AString>& names) const;

    // The new 2-D traces' extended trace information, and the harmonic traces' periods.
    int GetTraceInfoCount() const { return m_TraceInfoCount; }
    const FloatValue& GetTraceInfoValue() const { return m_TraceInfoValue; }
    int GetHarmonicCycles() const { return m_HarmonicCycles; }
    const TransientTimeSpan* GetTransientSpan() const { return m_TransientSpan.get(); }

    // ---- Traces and trace settings (OrvelTraces.cpp) ------------------------------------------
    // The domains in which a harmonic analysis shows its results over time (1, 55808, 55809),
    // and the spectral domain in which a transient analysis shows spectra (2).
    static bool IsHarmonicTimeDomain(int domain);
    static constexpr int kSpectralDomain = 2;

    // A trace of the point set over copies of the components (null without a point set); with
    // `reuse` the point set's trace over the same components when it has one. A TRAN solution
    // in the spectral domain makes a transient trace (with the last saved span), a harmonic
    // analysis in a harmonic time domain a harmonic trace (with the saved periods), anything
    // else the host's trace. 2-D traces get extended trace information (mode 5 in the
    // spectral domain) with the saved count and value.
    Trace* CreateTrace2D(SolutionPointSet* pointSet, const TraceComponent& x, const TraceComponent& y,
                         bool reuse) override;
    Trace* CreateTrace3D(SolutionPointSet* pointSet, const TraceComponent& x, const TraceComponent& y,
                         const TraceComponent& z, bool reuse) override;
    // The traces of the reporter's report: one point set per Y component over the reporter's
    // sub-sweeps, one trace per Y (and Z) component against the single X component, with the
    // reporter's transient and harmonic settings; eye-diagram and constellation reports take
    // their counts and values from pages 11 and 10. Traces whose point set is not at the
    // solution's current version are marked dirty. Answers the size of `traces`.
    int CreateReportTraces(IReporter* reporter, std::vector<Trace*>& traces) override;
    int CreateConstellationTraces(IReporter* reporter, std::vector<Trace*>& traces);

    // The reporter's settings items: transient spectrum (8 to 12 and 23), harmonic cycles (4),
    // and the eye-diagram and constellation pages (11 and 10).
    void PrepareReporter(IReporter* reporter) override;
    void RestrictReporterPage(ReporterItemSet* page, int kind) override;
    void SaveTraceSettings(IReporter* reporter, Trace* trace) override;
    // Shows the transient trace's span (the page defaults without a trace).
    virtual void FillTransientSettingsPage(IReporter* reporter, Trace* trace);
    // The span the reporter's items give, starting from `previous`: unreadable items keep the
    // previous values, negative times become 0, start and end are put in order, counts
    // are kept within 1 and their limits.
    TransientTimeSpan ReadTransientSettings(IReporter* reporter, const TransientTimeSpan& previous) const;
    void ApplyReporterTransientSettings(IReporter* reporter, Trace* trace);
    void ApplyReporterHarmonicCycles(IReporter* reporter, Trace* trace);
    void WriteHarmonicCyclesToPage(IReporter* reporter, Trace* trace);
    // "TS", "TE", "MH" and "NS" from the first item's settings (nothing for no items).
    void SetTransientContextKeys(SimValueContext& context, const std::vector<const ReporterItemSet*>& items) override;
    // Hands a transient or harmonic trace's settings to the result data of its point set's
    // variation (loaded on demand); nothing without data.
    void ApplyTraceSettings(Trace* trace);
    // Appends each point set with traces that is not yet in the list, when the solution has
    // solved variations at its current version; with `onlyUsingInstance`, only a point set
    // whose design instance shows one of them and whose context that variation's solution
    // instance serves (as cached by the contexted extractor). Answers the size of the list.
    virtual int CollectInstancePointSets(std::vector<SolutionPointSet*>& pointSets, bool onlyUsingInstance);
    // ---- end of traces and trace settings -------------------------------------------------------

    // Persistence: "LocalVariables", then the host base's part. A block without
    // "LocalVariables" still reads the base part; a malformed local list is left as it was.
    bool DesignFileRead(const io::CBlock& block) override;
    bool DesignFileWrite(io::CBlock& block) const override;

    // Value parser: a text naming a variable is that variable, else the standard parse.
    ValueBase* ParseText(const AString& text, int defaultUnits, AString& error) override;
    Variable* ResolveUnknownName(const AString& name) override { return ResolveVariable(name); }

    // Variable server: the extractor's own variables first, then the design's (a detached
    // extractor: the host's).
    Variable* ResolveVariable(const AString& name) const override;
    // Of the variable-server flags only bit 7 is set.
    static constexpr unsigned kVariableServerFlags = 1u << 7;
    unsigned GetVariableServerFlags() const { return kVariableServerFlags; }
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
    // value text) for the instance's current variation (OrvelDCBiasValues.cpp): node
    // voltages by voltage output name ("V(...)") and branch currents by current output name
    // ("I...(...)"). `aliases` (report name -> result name) becomes a copy of the setup's
    // catalogue set that was read; `values` is emptied first and gets the first value of
    // each quantity the result holds. Without result data for the instance's key and the
    // solution's version nothing is filled and `aliases` stays as it was.
    using DCValues = std::map<AString, double>;
    using DCAliases = std::map<AString, AString>;
    virtual void GetDCNodeVoltages(const std::map<AString, AString>& sweepValues, DCValues& values,
                                   DCAliases& aliases, DesignInstanceBase* instance);
    virtual void GetDCBranchCurrents(const std::map<AString, AString>& sweepValues, DCValues& values,
                                     DCAliases& aliases, DesignInstanceBase* instance);
    // Both: the catalogue set of `setKind` (0 voltages, 1 currents). Without variables the
    // values are read by index (domain 9, primary sweep "Index"); the first variable is
    // the primary sweep "Sweep" of domain 3 at its value.
    void GetDCBiasValues(const std::map<AString, AString>& sweepValues, DCValues& values, DCAliases& aliases,
                         DesignInstanceBase* instance, int setKind);

    // ---- Quantity classification, name lists and value states ----------------------------
    // (OrvelQuantityClassification.cpp, OrvelQuantityLists.cpp)
    //
    // A quantity name is classified into a parameter type (1 real, 2 complex; 3 and 5 for
    // circle quantities), a unit type (15 when nothing else applies) and a decibel kind (0 for
    // powers and gains, else 1). Lists are appended to; counts are the list's size afterwards.

    // The catalogue set that serves a (category, domain) pair: harmonic analyses use the
    // swept sets in domains 3, 6 and 55808 (ENVELOPE also in 2). An empty set without a setup.
    const std::map<AString, AString>& GetQuantitySetForContext(int category, int domain) const;
    // Whether the name is in that set; when it is, whether it is real (1) or complex (2).
    bool IsCatalogQuantity(int category, const AString& name, int& parameterType, int domain) const;
    // Whether the name is in the analysis's default output set (HB complex, TRAN and DC real).
    bool IsDefaultSetQuantity(const AString& name, int& parameterType, int domain) const;
    // 9, 10, 8, 2 or 1 for the names of categories 12, 13, 14, 4 and 5; 15 for any other.
    static void GetUnitTypeForCategoryName(const AString& categoryName, int& unitType);
    // 0 for power and gain names (NO(x) only for OSC), else 1.
    void GetQuantityDBType(const AString& name, int& dbType) const;
    // Whether prefix + rest is a network quantity of the post-processor when read as
    // "S" + rest (S form) or "VSWR" + rest.
    bool IsNetworkQuantityWithPrefix(const AString& name, const AString& prefix, bool sParameterForm) const;
    // The radio-frequency, noise and design-circle names no catalogue lists.
    bool ClassifyNamedRFQuantity(const AString& name, int& parameterType, int& unitType, int& dbType) const;
    // "Zo*": complex, unit type 1.
    static bool IsCharacteristicImpedanceName(const AString& name, int& parameterType, int& unitType, int& dbType);
    // A dynamic-link output ("dynlnk_*", options "geom", "theta", "phi" removed): real.
    static bool IsDynamicLinkOutputName(const AString& name, int& parameterType, int& unitType, int& dbType);

    // Domain names by analysis kind and report type.
    int GetDomainNames(std::vector<AString>& names, int reportType) const override;
    // Eye-diagram and constellation reports have their own function lists; a load-pull
    // Smith chart lists what a rectangular plot lists.
    int GetFunctionNames(std::vector<AString>& names, const ValueState& state, int reportType,
                         int displayType) const override;
    // Appends the setup's cached variation-key texts of `text` (OSC: both caches).
    void AppendCachedQuantityText(AString& text) const;
    // A named output variable's expression and value state; false without a post-processor.
    bool GetOutputVariableDefinition(AString& expression, ValueState& state, const AString& name) const;
    // A new value of a classified name in the context (the caller owns it); null when unknown.
    SimValue* CreateSimValueForQuantity(const AString& quantity, const SimValueContext& context) override;
    // Complex "P(" and "TG(" values of the base's list become real ones.
    void ConvertPowerSimValues();
    // A sim value's data at the current point index; 0 past its end.
    double GetRealValueAtPoint(const ValueBase* value) override;
    std::complex<double> GetComplexValueAtPoint(const ValueBase* value) override;

    // Report categories of the analysis kind for a report type and domain (category 25 last).
    int GetCategoryNames(std::vector<AString>& names, int reportType, int domain);
    // The names of one category, or of every category for the host's category 25.
    int GetQuantityNames(std::vector<AString>& names, const AString& category, const SimValueContext& context,
                         int reportType);
    int GetQuantityNamesOfAllCategories(std::vector<AString>& names, int domain, int reportType);
    // The names of one category (no version check).
    int GetCategoryQuantityNames(std::vector<AString>& names, const AString& category, int domain,
                                 int reportType) const;
    // The report category of a sim value's name in its context; 0 when none.
    int GetQuantityCategoryID(const SimValue& value);
    // Parameter type, unit type and decibel kind of a name in a domain; false when unknown.
    bool ClassifyQuantityName(const AString& name, int& parameterType, int& unitType, int& dbType, int domain);
    // The value state of a name in a domain; unknown names: units and class 15, decibel
    // kind 1, parameter type 0.
    ValueState GetQuantityValueStateInContext(const AString& quantity, int domain);
    // The value state for the solution manager: the first report type that lists the name
    // gets the context it was found in appended to `contexts`.
    using ReportContexts = std::map<int, std::vector<SimValueContext>>;
    // The report types the solution manager offers, by name and id, in its order; "Standard"
    // alone without a manager.
    std::vector<std::pair<AString, int>> GetReportTypes() const;
    ValueState GetQuantityValueState(const AString& quantity, ReportContexts& contexts);
    // The result-file name of a report name (catalogue sets, else the indexed network form).
    bool GetResultQuantityName(AString& name, int domain) const;
    // S(Port1,Port2) -> S12 (S(10,2) past 9 ports), Z(Port3) -> Z3; other names unchanged.
    void MakeIndexedQuantityName(AString& name) const;
    // The setup's host-side setup (the quantity sets), or null.
    OrvelBaseSimulationSetup* GetBaseSimulationSetup() const;
    // What the lists take of the setup: noise and group delay enabled, a frequency-sweep
    // initial guess, and whether it has sweep definitions. All false without a setup.
    struct QuantityListSettings {
        bool noise = false;
        bool groupDelay = false;
        bool frequencySweepGuess = false;
        bool sweeps = false;
    };
    QuantityListSettings GetQuantityListSettings() const;

    // The host's interfaces over the lists: a context is a domain's display name.
    void GetContexts(int reportType, std::vector<AString>& names) const override;
    void GetCategoryNames(int reportType, const AString& context, std::vector<AString>& names) const override;
    void GetQuantityNames(int reportType, const AString& context, const AString& category,
                          std::vector<AString>& names) const override;
    // False (state unchanged) for a name no test knows.
    bool GetQuantityValueStateInContext(const AString& quantity, const SimValueContext& context,
                                        ValueState& state) override;
    // In the base's report context.
    int GetQuantityCategoryID(const AString& quantity) override;
    // The base's id of a name the definition's report type lists in its domain; else invalid.
    long GetQuantityId(const AString& quantity, const ReportTypeSolutionDefinition& definition,
                       int argument) const override;
    // The domain id of a domain display name (ignoring case); 0 when none.
    static int GetDomainIdOfName(const AString& name);
    // The lists as text: for each report type the solution offers, its domains, each with its
    // categories and their quantities with their classification (OrvelQuantityListing.cpp).
    AString DescribeQuantityLists();
    // ---- end of quantity classification ---------------------------------------------------

    // ---- Contexted extraction ----
    // The solution's contexted extractor, made on the first request on the served solution
    // and owned by this extractor (the solution instances it hands out live in the
    // variations). A detached extractor answers null.
    ISimDataExtractor2* GetExtractorCU() override;
    OrvelSimDataExtractorCU* GetContextedExtractor();

    // ---- Report sweeps, sweep variables and point sets ---------------------------------------
    // The sweeps of a report context (null: the default context): the special sweep of its
    // domain (time, spectrum, budget index, index; time for an eye-diagram context), then one
    // sweep per sweep definition of the setup that the domain allows, each made once and
    // reused by name. Report type, display type and flag are not used. Answers the list size.
    int GetReportSweeps(std::vector<SweepBase*>& sweeps, int reportType, const SimValueContext* context,
                        int displayType, bool flag) override;
    // The variables of the report sweeps, then the setup's and the extractor's own variables
    // that use one of them; answers the list size.
    int GetSweepVariables(std::vector<Variable*>& variables, int reportType, const SimValueContext* context) override;
    // Appends the sweeps of the setup's definitions that the context's domain allows: the
    // extractor's sweep of the name when it has one (with `reparse` its values are parsed
    // again and handed to the point sets), else a new one.
    virtual void RebuildSweepsFromDefinitions(std::vector<SweepBase*>& sweeps, const SimValueContext& context,
                                              bool reparse);
    // Removes from the point set the sub-sweeps of the extractor's variable sweeps that no
    // sweep definition allowed in the point set's domain names any more.
    virtual void RemoveStaleSubsweeps(SolutionPointSet* pointSet);
    // After a run: every point set's sweeps are parsed again for its context, then its stale
    // sub-sweeps go.
    void RebuildPointSetSweeps();
    // Appends the special sweep of the context's domain (if it has one); answers the list size.
    int AddSpecialSweep(std::vector<SweepBase*>& sweeps, const SimValueContext& context);
    // False only for a noise frequency "Fnoi" of an oscillator outside the noise domain
    // (55803), and a frequency "F" of a time-varying noise analysis outside 55803 or of a
    // transfer-function analysis outside 55807 (names ignore case).
    bool IsSweepAllowedInDomain(const AString& name, int domain) const;
    // The same rule for a setup of the analysis kind.
    static bool IsSweepAllowedInDomain(int analysisKind, const AString& name, int domain);
    // The name of the special sweep of a domain (its x: time, spectrum, budget index or
    // index); null for a domain without one.
    static const wchar_t* GetSpecialSweepName(int domain);
    // Appends a new sweep for every definition the context's domain allows.
    void BuildSweepsFromDefinitions(std::vector<SweepBase*>& sweeps, const SimValueContext& context);
    // The sweep of a definition, added to the extractor's sweeps: on the design's or the
    // project's variable of the name, else on a local variable made for it (value 0, no unit).
    // Null when the definition's text gives no points.
    SweepBase* CreateSweepForDefinition(const SweepDefinition& definition);
    // Every point set with a sub-sweep of the sweep's name takes the sweep; a point set
    // without one gets a sub-sweep of it when its domain allows the name.
    void AttachSweepToPointSets(SweepBase* sweep);

    // Point sets. Activation makes the point set current and answers whether its variation
    // has result data; a fill appends the curves of one report value to the point set (x
    // values and running variables only while it has none) and its values to the value's
    // column.
    bool ActivatePointSet(SolutionPointSet* pointSet) override;
    void FillPointSetData(SolutionPointSet* pointSet, SimValue* value) override;
    // The variation whose results a point set shows: the run's active one, else the one of
    // the point set's design-variation key and version; null when there is none.
    OrvelSolutionVariation* FindPointSetVariation(const SolutionPointSet* pointSet) const;
    // The sweep definitions reports use: those set on the extractor, else the setup's.
    std::vector<const SweepDefinition*> GetReportSweepDefinitions() const;
    // The complex values of a curve from its parts, in order (`out` emptied first): an
    // imaginary part the data lack is not known, so it is NaN rather than 0.
    static void CombineComplexParts(const std::vector<double>& re, const std::vector<double>& im,
                                    std::vector<std::complex<double>>& out);

private:
    PropList m_LocalVariables;
    OrvelBaseSolution* m_TheSolution = nullptr;
    int m_PointIndex = 0;
    std::unique_ptr<CNetworkModalSolution> m_NetworkSolution;
    std::unique_ptr<TransientTimeSpan> m_TransientSpan;
    int m_HarmonicCycles = 1;
    // A new 2-D trace gets no extended trace information until a trace's settings are saved.
    int m_TraceInfoCount = 0;
    FloatValue m_TraceInfoValue{0.0, Units::kNoUnit};
    long m_CachedVersionID = id::invalidID;

    COrvelSimSetup* setup_ = nullptr;
    const IVariableServer* hostVariables_ = nullptr;
    std::vector<SweepDefinition> definitions_;
    std::vector<SweepDefinition> solutionDefinitions_;

    // Contexted extraction (declared last: it goes first).
    std::unique_ptr<ISimDataExtractor2> m_ExtractorCU;
};
