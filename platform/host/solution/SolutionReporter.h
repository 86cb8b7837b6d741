// Stands for the host's solution-reporter face of a design's solution manager: the report types
// the solutions offer, their display types, and the data extractors that serve a report type.
// The defaults are the host base's answers.
#pragma once

#include <bitset>
#include <vector>

#include "platform/host/core/AString.h"

class IDesignDataExtractor;
class ISimDataExtractor;

class ISolutionReporter {
public:
    virtual ~ISolutionReporter() = default;
    // Appends the names of the report types offered; answers the number of names in `out`.
    virtual unsigned GetReportTypeNames(std::vector<AString>& out) = 0;
    // The code of a report type's name.
    virtual unsigned GetReportTypeID(const AString& name) const = 0;
    // Appends the display types of a report type; answers the size of `out`.
    virtual unsigned GetReportDisplayTypes(std::vector<unsigned>& out, unsigned reportType) const = 0;
    // Appends the extractors serving a report type; answers the size of `out`. The host's own
    // extractors, for the standard report type (0) of the solution manager this reporter is:
    // those of the manager's imported N-port data, in item order.
    virtual unsigned GetISimDataExtractors(std::vector<ISimDataExtractor*>& out, unsigned reportType, bool flag);
    // Appends the design-level extractors: none in the stand-in.
    virtual unsigned GetIDesignDataExtractors(std::vector<IDesignDataExtractor*>& out)
    {
        return static_cast<unsigned>(out.size());
    }
    // The display codes (13 flags) allowed for a report type's display type, and the default code.
    virtual void GetAllowedDisplayTypes(std::bitset<13>& allowed, int& defaultType, unsigned reportType,
                                        int displayType) const = 0;
};
