// The quantity catalogue of a data extractor: contexts, categories and quantity names by
// report type, and the quantity ids.
#include "extract/OrvelSimDataExtractor.h"

#include "platform/host/report/ReportDefinition.h"

// Contexts are keyed by report type and name together. Replacing the categories in place keeps the
// context's position in catalog_, but GetQuantityId counts names through the whole catalogue, so a
// longer or shorter list shifts the ids of later contexts of the same report type.
void OrvelSimDataExtractor::SetQuantityCatalog(int reportType, const AString& context,
                                               std::vector<QuantityCategory> categories)
{
    for (QuantityContext& c : catalog_)
        if (c.reportType == reportType && c.name == context) {
            c.categories = std::move(categories);
            return;
        }
    // A new context goes to the end, so ids already given out for its report type stay as they
    // are.
    catalog_.push_back({reportType, context, std::move(categories)});
}

const OrvelSimDataExtractor::QuantityContext* OrvelSimDataExtractor::FindQuantityContext(int reportType,
                                                                                        const AString& context) const
{
    for (const QuantityContext& c : catalog_)
        if (c.reportType == reportType && c.name == context) return &c;
    return nullptr;
}

void OrvelSimDataExtractor::GetContexts(int reportType, std::vector<AString>& names) const
{
    names.clear();
    for (const QuantityContext& c : catalog_)
        if (c.reportType == reportType) names.push_back(c.name);
}

void OrvelSimDataExtractor::GetCategoryNames(int reportType, const AString& context, std::vector<AString>& names) const
{
    // The version check runs before the catalogue is read; the cast is there because this getter
    // is const.
    const_cast<OrvelSimDataExtractor*>(this)->CheckSolutionVersion();
    names.clear();
    if (const QuantityContext* c = FindQuantityContext(reportType, context))
        for (const QuantityCategory& category : c->categories) names.push_back(category.name);
}

void OrvelSimDataExtractor::GetQuantityNames(int reportType, const AString& context, const AString& category,
                                             std::vector<AString>& names) const
{
    const_cast<OrvelSimDataExtractor*>(this)->CheckSolutionVersion();
    names.clear();
    if (const QuantityContext* c = FindQuantityContext(reportType, context))
        for (const QuantityCategory& q : c->categories)
            if (q.name == category) {
                // The first category of that name supplies the whole list. An unknown context or
                // category leaves the list empty, as it was cleared above.
                names = q.quantities;
                return;
            }
}

long OrvelSimDataExtractor::GetQuantityId(const AString& quantity, const ReportTypeSolutionDefinition& definition,
                                          int) const
{
    // The id is the running position of the name among the names of one report type, across
    // contexts and categories. With categories {a, b} and {c}, c gets 2. Contexts of other report
    // types are skipped without counting. A name listed twice takes up two positions but answers
    // with the first.
    long id = 0;
    for (const QuantityContext& c : catalog_) {
        if (c.reportType != definition.GetReportType()) continue;
        for (const QuantityCategory& category : c.categories)
            for (const AString& name : category.quantities) {
                if (name == quantity) return id;
                ++id;
            }
    }
    return GetInvalidId();
}

bool OrvelSimDataExtractor::GetQuantityValueStateInContext(const AString& quantity, const SimValueContext& context,
                                                           ValueState& state)
{
    CheckSolutionVersion();
    return HFSimDataExtractor::GetQuantityValueStateInContext(quantity, context, state);
}

int OrvelSimDataExtractor::GetQuantityCategoryID(const AString& quantity)
{
    CheckSolutionVersion();
    return HFSimDataExtractor::GetQuantityCategoryID(quantity);
}
