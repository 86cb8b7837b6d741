// Stands for the host report system's contexted extraction (ISimDataExtractor2,
// IContextedSolutionInstance, PointsetExtendedLoadInfo, CSolutionDataDensity, IProgressMonitor
// and the point-set load request): a solution hands out one instance per solved variation and
// report definition, and each instance loads the curves of a request into a point-set sink.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/solution/Definitions.h"
#include "platform/host/ui/ProgressMonitor.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/ValueState.h"

class IContextedSolutionInstance;
class Variable;
class VariableValues;

// The point density a transient report asks for: x limits, density (points per span),
// span and a no-decimation flag.
class CSolutionDataDensity {
public:
    // The request that asks for nothing: lower limit 1.0 above upper limit 0.0.
    CSolutionDataDensity() = default;
    CSolutionDataDensity(double lower, double upper, double density, double span, bool noDecimation)
        : lower_(lower), upper_(upper), density_(density), span_(span), noDecimation_(noDecimation) {}

    double GetLowerLimit() const { return lower_; }
    double GetUpperLimit() const { return upper_; }
    double GetDensity() const { return density_; }
    double GetSpan() const { return span_; }
    bool IsNoDecimation() const { return noDecimation_; }
    // The x step asked for: the span (else the width between the limits) divided by the
    // density; 0 when the density, the span and the width give none.
    double GetStep() const;
    // Drops the request (back to the one that asks for nothing).
    void Reset() { *this = CSolutionDataDensity(); }

private:
    double lower_ = 1.0;
    double upper_ = 0.0;
    double density_ = 0.0;
    double span_ = 0.0;
    bool noDecimation_ = false;
};

// The interface object of a load request: asked for the interfaces it offers by id.
class IPointsetLoadInfo {
public:
    virtual ~IPointsetLoadInfo() = default;
    virtual void* GetInterface(int /*id*/) { return nullptr; }
};

// What a point-set request loads: the quantity definition (in practice a report's
// ReportTypeSolutionDefinition), the requested quantity ids and the report's sub-sweeps.
class PointsetExtendedLoadInfo : public IPointsetLoadInfo {
public:
    static constexpr int kInterfaceID = 55738;

    PointsetExtendedLoadInfo(std::unique_ptr<IClonableDefinition> definition, std::set<long> quantityIds,
                             SubsweepVector subsweeps)
        : definition_(std::move(definition)), ids_(std::move(quantityIds)), subsweeps_(std::move(subsweeps)) {}

    void* GetInterface(int id) override { return id == kInterfaceID ? this : nullptr; }
    // Hands the quantity definition over: the caller owns it, and a second call answers null.
    IClonableDefinition* GetQuantityDefinition() { return definition_.release(); }
    const std::set<long>& GetQuantityIDs() const { return ids_; }
    const SubsweepVector& GetSubsweepVector() const { return subsweeps_; }

private:
    std::unique_ptr<IClonableDefinition> definition_;
    std::set<long> ids_;
    SubsweepVector subsweeps_;
};

// A point-set load request: its interface object.
class PointsetLoadRequest {
public:
    explicit PointsetLoadRequest(std::unique_ptr<IPointsetLoadInfo> info) : info_(std::move(info)) {}
    IPointsetLoadInfo* GetLoadInfo() const { return info_.get(); }
    // The request's extended load information: the interface object itself when it is
    // one, else what its interface query gives; null when neither.
    PointsetExtendedLoadInfo* GetExtendedLoadInfo() const;

private:
    std::unique_ptr<IPointsetLoadInfo> info_;
};

// The contexted extractor of one solution.
class ISimDataExtractor2 {
public:
    virtual ~ISimDataExtractor2() = default;
    virtual void MakeDefinitions(IClonableDefinition*& quantityDefinition, IClonableDefinition*& contextDefinition,
                                 const ReportTypeSolutionDefinition& reportDefinition) = 0;
    virtual long GetVersionWithData(int argument) = 0;
    virtual long GetCurrentVersion(int argument) = 0;
    virtual void GetAvailableVersions(std::vector<long>& versions, int argument) = 0;
    virtual void GetVariationVariables(std::vector<Variable*>& variables, int first, int second) = 0;
    virtual void GetSolutionInstances(std::vector<IContextedSolutionInstance*>& instances,
                                      const IDerivedDataDefinition* definition, long version) = 0;
    virtual long GetQuantityID(ValueState& state, const AString& quantity,
                               const ReportTypeSolutionDefinition& definition, int argument) = 0;
    virtual void* GetInterface(int id) = 0;
    virtual int GetInterfaceID() const = 0;
};

// One solved variation of a solution for one report definition.
class IContextedSolutionInstance {
public:
    virtual ~IContextedSolutionInstance() = default;
    virtual long GetVersion() const = 0;
    // A new copy of the definition (the caller owns it).
    virtual void GetDefinition(IDerivedDataDefinition*& definition) const = 0;
    virtual void GetVariableValues(VariableValues& values) const = 0;
    virtual bool HasSolutionData(int first, int second) = 0;
    virtual void ReleaseMemory() = 0;
    virtual void NotifyDataChange(int /*first*/, int /*second*/) {}
    // Loads the request's curves into the sink; the plain instance loads nothing.
    virtual bool LoadPointSet(IPointSetReceiver* /*sink*/, PointsetLoadRequest& /*request*/,
                              IProgressMonitor* /*progress*/)
    {
        return false;
    }
    // The same with a point density; tells through `decimated` whether points were left out.
    virtual bool LoadPointSetData(bool* decimated, const CSolutionDataDensity* /*density*/, IPointSetReceiver* sink,
                                  PointsetLoadRequest& request, IProgressMonitor* progress)
    {
        if (decimated) *decimated = false;
        return LoadPointSet(sink, request, progress);
    }
};
