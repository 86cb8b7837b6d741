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
#include <map>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ContextedExtraction.h"

class Column;
class IComponent;
class IVariableServer;
class OrvelBaseSolution;
class OrvelSimDataExtractor;
class OrvelSimDataExtractorCU;
class OrvelSolutionData;
class OrvelSolutionVariation;
class SubsweepHandler;
class VariableValues;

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
    // handler's current combination, by the column's parameter type (in memory of the
    // handler's column pool when it has one), and makes its x column: null when the x column
    // the handler registered last holds the very x values (the curve filed takes that one).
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
    // The one circle (region) of a design-circle quantity for the combination; nothing with
    // circle kind 0 or when the circle cannot be computed.
    void FillCircleValues(SubsweepHandler& handler, const AString& name, std::vector<CircleData>& values,
                          std::vector<double>& xValues, int circleKind);
    void FillRegionValues(SubsweepHandler& handler, const AString& name, std::vector<RegionData>& values,
                          std::vector<double>& xValues, int circleKind);
    // The design circle of the quantity for the combination from the variation's network
    // solution: centre, radius and whether the region lies inside. The x values are the
    // combination's values that are no design variables. False, with message 24003, without
    // a network solution or when the circle cannot be computed.
    bool ComputeCircleValue(SubsweepHandler& handler, const AString& name, std::vector<double>& xValues,
                            std::complex<double>& centre, double& radius, bool& region);
    // A network quantity renormalised to the ports' reference impedances, along the
    // handler's x list. False, with message 24003, without a network solution or when the
    // quantity cannot be evaluated.
    bool FillRenormalizedValues(SubsweepHandler& handler, const AString& name, std::vector<double>& xValues,
                                std::vector<std::complex<double>>& values);
    // A characteristic impedance ("Zo...") of a linked N-port's pin per frequency of the
    // handler's x list, from the catalogue entry of that name. False without such an entry.
    bool FillPortReferenceValues(SubsweepHandler& handler, const AString& name, std::vector<double>& xValues,
                                 std::vector<std::complex<double>>& values, IProgressMonitor* progress);
    // An output variable of a component linked to a field-solver design ("dynlnk_..."), per
    // frequency of the handler's x list. False when the name, its catalogue entry or the
    // linked data object is missing, and on a cancel (message 20025); a frequency without
    // excitation or value is skipped (message 20026 for a missing value).
    bool FillDynamicLinkValues(SubsweepHandler& handler, const AString& name, std::vector<double>& yValues,
                               std::vector<double>& xValues, IProgressMonitor* progress);
    // The variation's values with the combination's values of design variables set (through
    // `server`, made from the variation's key), the combination's map reduced to those
    // variables, and the handler's x list.
    void ApplyCombinationToVariation(SubsweepHandler& handler, IVariableServer* server, std::vector<double>& xValues,
                                     std::map<AString, double, AStringLessNoCase>& values,
                                     VariableValues& variableValues);
    // A terminal of a linked component: its pin and the node whose voltage excites it.
    struct LinkTerminal {
        AString pin;
        AString node;
    };
    // The complex voltages of the terminals at one frequency ("V(node)" in the sweep data);
    // false when there is no terminal or a terminal has no voltage.
    bool GetPortVoltages(SubsweepHandler& handler, const std::vector<LinkTerminal>& terminals, double frequency,
                         std::vector<std::complex<double>>& voltages);
    // The terminals of the component's ports as its definition declares them; false when a
    // port's pin is on no node.
    static bool CollectLinkTerminals(const IComponent& component, std::vector<LinkTerminal>& terminals);
    // The options of a dynamic-link value in its point key: " Theta='..'" and " Phi='..'"
    // for those given, each angle as the host writes it. False for a text that is no angle.
    static bool BuildDynamicLinkParameters(const AString& theta, const AString& phi, AString& parameters);
    // Appends " name='value'" to a key text, quoted by the key grammar (a quote in the value
    // written twice), so that no value can add or change an entry.
    static void AppendKeyEntry(AString& key, const AString& name, const AString& value);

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
    // Values read for the column being filled, kept from column to column of a load; their
    // memory goes to the owner's column pool when the load ends.
    struct FillBuffers {
        std::vector<double> x;
    };
    FillBuffers m_buffers;
};
