// The fixed solutions the quantity names are fuzzed and timed on: every name their lists offer
// is classified, in every domain they offer.
#include <gtest/gtest.h>

#include <algorithm>

#include "extract/tests/quantity_solution_fixture.h"
#include "platform/host/design/ReportCategories.h"

namespace {

TEST(QuantitySolutions, EveryListedNameIsClassified)
{
    quantity_fixture::QuantitySolutions solutions(3);
    ASSERT_NE(solutions.Lna(), nullptr);
    ASSERT_NE(solutions.HB(), nullptr);
    for (OrvelSimDataExtractor* x : {solutions.Lna(), solutions.HB()}) {
        std::vector<AString> domains;
        x->GetDomainNames(domains, 0);
        ASSERT_FALSE(domains.empty()) << x->GetAnalysisName().UTF8();
        size_t total = 0;
        for (const AString& domainName : domains) {
            const int domain = OrvelSimDataExtractor::GetDomainIdOfName(domainName);
            std::vector<AString> names;
            x->GetQuantityNamesOfAllCategories(names, domain, 0);
            total += names.size();
            for (const AString& name : names) {
                int type = 0, unit = 0, db = 0;
                EXPECT_TRUE(x->ClassifyQuantityName(name, type, unit, db, domain))
                    << name.UTF8() << " in " << domainName.UTF8();
            }
        }
        EXPECT_GT(total, 0u) << x->GetAnalysisName().UTF8();
    }
    // A three-port linear network solution: no two-port categories.
    std::vector<AString> categories;
    solutions.Lna()->GetCategoryNames(categories, 0, 3);
    EXPECT_EQ(std::count(categories.begin(), categories.end(), rep::GetCategoryName(28)), 0);
    EXPECT_EQ(std::count(categories.begin(), categories.end(), rep::GetCategoryName(6)), 1);
}

}  // namespace
