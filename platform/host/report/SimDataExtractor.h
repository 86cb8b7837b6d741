// Stands for the host's solution data-extractor base (BaseSimDataExtractor): what the report
// system lists of a solution (contexts, categories, quantity names) and the quantity ids.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/IDServer.h"

class ReportTypeSolutionDefinition;

class BaseSimDataExtractor {
public:
    virtual ~BaseSimDataExtractor() = default;
    // The context names offered for a report type, in order (the base offers none).
    virtual void GetContexts(int /*reportType*/, std::vector<AString>& names) const { names.clear(); }
    // The category names of a report type in a context, in order.
    virtual void GetCategoryNames(int /*reportType*/, const AString& /*context*/, std::vector<AString>& names) const
    {
        names.clear();
    }
    // The quantity names of a category, in order.
    virtual void GetQuantityNames(int /*reportType*/, const AString& /*context*/, const AString& /*category*/,
                                  std::vector<AString>& names) const
    {
        names.clear();
    }
    // The id of a quantity for the definition; the invalid id when the extractor has none.
    virtual long GetQuantityId(const AString& /*quantity*/, const ReportTypeSolutionDefinition& /*definition*/,
                               int /*argument*/) const
    {
        return GetInvalidId();
    }
    // The host's invalid id.
    static long GetInvalidId() { return id::invalidID; }
};
