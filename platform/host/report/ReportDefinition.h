// Stand-in for the host report system's request types (SimValueContext,
// ReportTypeSolutionDefinition, the point-set receiver) and its names of domains, categories,
// functions and display types.
#pragma once

#include <map>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/solution/Definitions.h"

class Column;
class VariableValues;
struct Subsweep;

namespace rep {

// The host's own report domains.
inline constexpr int kDomainTime = 1;
inline constexpr int kDomainSpectral = 2;
inline constexpr int kDomainSweep = 3;
inline constexpr int kDomainLoadPullContour = 6;
inline constexpr int kDomainIndex = 9;

// The category of all quantities.
inline constexpr int kAllCategories = 25;

// How a report shows its traces.
enum DisplayType : int {
    kRectangularPlot = 1,
    kPolarPlot = 2,
    kRectangularStackedPlot = 3,
    kDataTable = 4,
    kSmithChart = 5,
    kRectangular3DPlot = 6,
    kRectangularContourPlot = 7,
};

// The name of a domain id: the host's domains 1 "Time", 2 "Spectral", 3 "Sweep", 6
// "Loadpull Contour" and 9 "Index", else the name a module registered with AddCustomDomain; empty when unknown.
AString GetDomainName(int id);
// The host's function names by id (0 is the no-function name "<none>"); empty when unknown.
AString GetFunctionName(int id);

// The name of one curve of a family: the values the later sub-sweeps (from `firstSubsweep`
// on) take for curve `index`, the first of them varying fastest, as name='value' entries
// (values with their units when `withUnits`). Empty when a sub-sweep has no values or the
// index lies past the last curve.
AString GetGenericRegionNameForGivenIndex(int index, int firstSubsweep, const std::vector<const Subsweep*>& subsweeps,
                                          bool withUnits);

}  // namespace rep

// What a report asks of a solution: its domain, calculation type, four further values the
// report framework keeps and compares, and named key values (a transient trace's "TS", "TE",
// "MH" and "NS").
class SimValueContext {
public:
    SimValueContext() = default;
    explicit SimValueContext(int domainId, int calculationType = 0, int options = 2, int variant = 0,
                             double scaleA = 1.0, double scaleB = 1.0)
        : domain_(domainId), calculation_(calculationType), options_(options), variant_(variant), scaleA_(scaleA),
          scaleB_(scaleB)
    {
    }
    // A copy of `context`; the default context when it is null.
    explicit SimValueContext(const SimValueContext* context) : SimValueContext(context ? *context : SimValueContext()) {}

    int GetDomainID() const { return domain_; }
    void SetDomainID(int id) { domain_ = id; }
    int GetCalculationType() const { return calculation_; }
    void SetCalculationType(int type) { calculation_ = type; }
    int GetOptions() const { return options_; }
    int GetVariant() const { return variant_; }
    double GetScaleA() const { return scaleA_; }
    double GetScaleB() const { return scaleB_; }

    // Named key values (names ignore case); setting a name again replaces its value.
    void SetKeyValue(const AString& name, double value)
    {
        keys_[name] = value;
        keyUnits_.erase(name);
    }
    bool GetKeyValue(const AString& name, double& value) const;
    bool RemoveKeyValue(const AString& name)
    {
        keyUnits_.erase(name);
        return keys_.erase(name) > 0;
    }
    const std::map<AString, double, AStringLessNoCase>& GetKeyValues() const { return keys_; }
    // A key value with the full unit type it is shown in (the value in SI units); a value
    // set without one reads back with Units::kNoUnit.
    void SetKeyValue(const AString& name, double siValue, int units);
    bool GetKeyValue(const AString& name, double& siValue, int& units) const;

    // As the "SimValueContext" block of a point set or trace: Context(domain, calculation,
    // options, variant, scaleA, scaleB) and one Key(name, value) per key value, with the
    // unit as a third argument when it has one.
    void Write(io::CBlock& block) const;
    // False, with the context unchanged, for a block without a well-formed Context item or
    // with a malformed Key item.
    bool Read(const io::CBlock& block);

    bool operator==(const SimValueContext& o) const;
    bool operator!=(const SimValueContext& o) const { return !(*this == o); }

private:
    int domain_ = 0;
    int calculation_ = 0;
    int options_ = 2;
    int variant_ = 0;
    double scaleA_ = 1.0;
    double scaleB_ = 1.0;
    std::map<AString, double, AStringLessNoCase> keys_;
    std::map<AString, int, AStringLessNoCase> keyUnits_;  // only the keys that have a unit
};

// The solution part of a report's definition: a report type and a context. As derived-data
// definition it keys the solution instances a variation keeps for a report.
class ReportTypeSolutionDefinition : public IDerivedDataDefinition {
public:
    ReportTypeSolutionDefinition() = default;
    explicit ReportTypeSolutionDefinition(const SimValueContext& context, int reportType = 0)
        : context_(context), reportType_(reportType) {}

    ReportTypeSolutionDefinition* Clone() const override { return new ReportTypeSolutionDefinition(*this); }
    AString GetDefinitionTypeName() const override { return AString(L"ReportType"); }
    // By kind, then report type, domain, calculation type and the other context values.
    bool IsLess(const IDerivedDataDefinition& other) const override;

    const SimValueContext& GetSimValueContext() const { return context_; }
    void SetSimValueContext(const SimValueContext& context) { context_ = context; }
    // The report type the definition belongs to (the host's report-type code).
    int GetReportType() const { return reportType_; }
    void SetReportType(int type) { reportType_ = type; }

    bool operator==(const ReportTypeSolutionDefinition& o) const
    {
        return reportType_ == o.reportType_ && context_ == o.context_;
    }

private:
    SimValueContext context_;
    int reportType_ = 0;
};

// Receives the curves of a point set. The columns and flags stay the sender's; a
// receiver copies what it keeps.
class IPointSetReceiver {
public:
    using TraceKey = const void*;
    virtual ~IPointSetReceiver() = default;
    virtual void AddCurve(const VariableValues& key, const std::map<TraceKey, Column*>& yColumns,
                          const std::map<TraceKey, std::vector<bool>>& validity, const Column* xColumn,
                          void* extra) = 0;
};
