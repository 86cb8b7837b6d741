// Stand-in for the host report system's request types (SimValueContext,
// ReportTypeSolutionDefinition, the point-set receiver) and its domain names.
#pragma once

#include <map>
#include <vector>

#include "platform/host/core/AString.h"

class Column;
class VariableValues;

namespace rep {

// The host's own report domains.
inline constexpr int kDomainTime = 1;
inline constexpr int kDomainSpectral = 2;
inline constexpr int kDomainSweep = 3;
inline constexpr int kDomainIndex = 9;

// The name of a domain id: the host's domains 1 "Time", 2 "Spectral", 3 "Sweep" and 9
// "Index", else the name a module registered with AddCustomDomain; empty when unknown.
AString GetDomainName(int id);

}  // namespace rep

// What a report asks of a solution: its domain and calculation type.
class SimValueContext {
public:
    SimValueContext() = default;
    explicit SimValueContext(int domainId, int calculationType = 0)
        : domain_(domainId), calculation_(calculationType) {}

    int GetDomainID() const { return domain_; }
    void SetDomainID(int id) { domain_ = id; }
    int GetCalculationType() const { return calculation_; }
    void SetCalculationType(int type) { calculation_ = type; }

private:
    int domain_ = 0;
    int calculation_ = 0;
};

// The solution part of a report's definition.
class ReportTypeSolutionDefinition {
public:
    ReportTypeSolutionDefinition() = default;
    explicit ReportTypeSolutionDefinition(const SimValueContext& context) : context_(context) {}

    const SimValueContext& GetSimValueContext() const { return context_; }
    void SetSimValueContext(const SimValueContext& context) { context_ = context; }
    // The report type the definition belongs to (the host's report-type code).
    int GetReportType() const { return reportType_; }
    void SetReportType(int type) { reportType_ = type; }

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
