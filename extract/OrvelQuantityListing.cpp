// The extractor's quantity lists as text, for listings: report types, their domains, the
// categories of each domain and their quantities with parameter type, unit type and decibel kind.
#include "extract/OrvelQuantityNames.h"
#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/design/ReportCategories.h"

namespace {

// The numbers are the parameterType values that ClassifyQuantityName hands back. 4 has no name
// here and reads as unknown, like every other value outside the four cases.
const wchar_t* ParameterTypeName(int type)
{
    switch (type) {
    case 1: return L"real";
    case 2: return L"complex";
    case 3: return L"circle";
    case 5: return L"region";
    default: return L"unknown";
    }
}

}  // namespace

// Each level of the text is indented by two more spaces than the one above it, and every level
// asks the extractor again with the ids found so far, so a quantity is classified in the same
// domain it was listed for.
AString OrvelSimDataExtractor::DescribeQuantityLists()
{
    AString text;
    for (const auto& [typeName, reportType] : GetReportTypes()) {
        text += AString::Format(L"report type %s\n", typeName);
        std::vector<AString> domains;
        GetDomainNames(domains, reportType);
        if (domains.empty()) text += AString(L"  no domains\n");
        for (const AString& domainName : domains) {
            // A domain name that GetDomainIdOfName does not know gives 0, and the category and
            // quantity lists below are then built for domain 0.
            const int domain = GetDomainIdOfName(domainName);
            text += AString::Format(L"  domain %s (%d)\n", domainName, domain);
            std::vector<AString> categories;
            GetCategoryNames(categories, reportType, domain);
            const AString all = rep::GetCategoryName(quantity_names::kAllQuantitiesCategory);
            for (const AString& category : categories) {
                std::vector<AString> names;
                GetQuantityNames(names, category, SimValueContext(domain), reportType);
                // The count is written before the category of all quantities is skipped, so that
                // category still shows its total.
                text += AString::Format(L"    category %s: %d\n", category, static_cast<int>(names.size()));
                // The category of all quantities repeats the others' names.
                if (category == all) continue;
                for (const AString& name : names) {
                    int parameterType = 0, unitType = 0, dbType = 0;
                    const bool known = ClassifyQuantityName(name, parameterType, unitType, dbType, domain);
                    // A dbType of 0 is shown as dB10 and any other value as dB20: a name from set
                    // 4 gets unit type 8 and dbType 0, so its line ends in "unit 8 dB10".
                    text += known ? AString::Format(L"      %s %s unit %d dB%d\n", name, ParameterTypeName(parameterType),
                                                    unitType, dbType == 0 ? 10 : 20)
                                  : AString::Format(L"      %s unclassified\n", name);
                }
            }
        }
    }
    return text;
}
