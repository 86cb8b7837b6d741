// One solved variation of a solution as the report system sees it for one report definition:
// the version and variable values of the variation, whether its result data is there, and the
// loading of a point-set request. For every requested quantity and every combination of the
// report's secondary sweep values it fills one column from the variation's result data and
// hands the curves to the request's point-set sink.
//
// The variation keeps the instance (keyed by the definition) and deletes it with itself. The
// instance keeps a copy of its definition: the caller's definition may go first.
#pragma once

#include <complex>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/ContextedExtraction.h"

class Column;
class OrvelBaseSolution;
class OrvelSimDataExtractor;
class OrvelSimDataExtractorCU;
class OrvelSolutionData;
class OrvelSolutionVariation;
class SubsweepHandler;

class OrvelSolutionInstance : public IContextedSolutionInstance {
public:
    // None of the pointers is owned; the definition is copied (null: no definition).
    OrvelSolutionInstance(OrvelSimDataExtractorCU* owner, OrvelSolutionVariation* variation,
                          OrvelBaseSolution* solution, const IDerivedDataDefinition* definition);
    // Deletes its copy of the definition, nothing else.
    ~OrvelSolutionInstance() override;
    OrvelSolutionInstance(const OrvelSolutionInstance&) = delete;
    OrvelSolutionInstance& operator=(const OrvelSolutionInstance&) = delete;

    // The solution's alias version while the variation is valid (its version id without an
    // alias), else the solution's version id.
    long GetVersion() const override;
    // A new copy of the definition (the caller owns it); null without one.
    void GetDefinition(IDerivedDataDefinition*& definition) const override;
    // The design-variable values of the variation's key.
    void GetVariableValues(VariableValues& values) const override;
    // Whether the variation's result data is there (loaded on first use).
    bool HasSolutionData(int first, int second) override;
    // The variation drops its network solutions, then its result data.
    void ReleaseMemory() override;
    void NotifyDataChange(int /*first*/, int /*second*/) override {}
    // LoadPointSetData with the request that asks for no particular density.
    bool LoadPointSet(IPointSetReceiver* sink, PointsetLoadRequest& request, IProgressMonitor* progress) override;
    // Loads the request's quantities over its sub-sweeps into the sink. False, with the sink
    // untouched, without load information, without a usable quantity id or without
    // sub-sweeps; a quantity that cannot be resolved is skipped.
    bool LoadPointSetData(bool* decimated, const CSolutionDataDensity* density, IPointSetReceiver* sink,
                          PointsetLoadRequest& request, IProgressMonitor* progress) override;
    // The host's own slots, with their plain answers.
    virtual void SetLoadOptions(int /*first*/, int /*second*/, int /*third*/) {}
    virtual bool LoadExtendedData(int, int, int, int, int, int) { return false; }
    virtual void NotifyRelease(int /*argument*/) {}

    OrvelSimDataExtractorCU* GetOwner() const { return m_owner; }
    OrvelSolutionVariation* GetVariation() const { return m_variation; }
    OrvelBaseSolution* GetSolution() const { return m_solution; }
    const IDerivedDataDefinition* GetDefinitionObject() const { return m_definition.get(); }

    // ---- Column filling ----
    // Fills `column` with the values of the quantity `name` (its result-data name) for the
    // handler's current combination, by the column's parameter type, and makes its x column.
    // An empty column is reported ("Extracted no data"), deleted, and the answer is false.
    bool FillQuantityColumn(SubsweepHandler& handler, const AString& name, const CSolutionDataDensity* density,
                            int circleKind, bool xFromSweep, Column* column, Column*& xColumn, bool* decimated,
                            IProgressMonitor* progress);
    // The real values of the quantity for the combination, with their x values.
    void FillRealValues(SubsweepHandler& handler, const AString& name, const CSolutionDataDensity* density,
                        std::vector<double>& yValues, std::vector<double>& xValues, bool* decimated,
                        IProgressMonitor* progress);
    // The complex values of the quantity for the combination, with their x values.
    void FillComplexValues(SubsweepHandler& handler, const AString& name, std::vector<std::complex<double>>& values,
                           std::vector<double>& xValues, int circleKind, IProgressMonitor* progress);

    // A quantity of the request resolved for the data: its result-data name, circle kind,
    // parameter type and unit type.
    struct ResolvedQuantity {
        AString name;
        int circleKind = 0;
        int parameterType = 0;
        int unitType = 0;
    };
    // Resolves a report quantity name for the analysis in the handler's domain; false (with
    // the consistency check "Quantity not present!" or "Quantity not valid!") when the data
    // cannot serve it.
    bool ResolveQuantity(OrvelSolutionData* data, const AString& analysis, const SubsweepHandler& handler,
                         const AString& name, ResolvedQuantity& resolved) const;

private:
    // The setup's variation-key caches for every combination of the handler: the oscillator
    // probe frequency and the Monte Carlo trial-value key of each combination key.
    void FillVariationKeyCaches(SubsweepHandler& handler, OrvelSolutionData* data, const AString& analysis);

    OrvelSimDataExtractorCU* m_owner;
    OrvelSolutionVariation* m_variation;
    OrvelBaseSolution* m_solution;
    std::unique_ptr<IDerivedDataDefinition> m_definition;
};
