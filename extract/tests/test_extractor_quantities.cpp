#include <gtest/gtest.h>

#include "extract/OrvelSimDataExtractor.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/report/ReportDefinition.h"

namespace {

ReportTypeSolutionDefinition OfType(int type)
{
    ReportTypeSolutionDefinition def;
    def.SetReportType(type);
    return def;
}

// An extractor of the test's own: it takes no quantity of a refused category.
struct RefusingExtractor : OrvelSimDataExtractor {
    RefusingExtractor() : OrvelSimDataExtractor(nullptr) {}
    AString refused;
    long GetQuantityId(const AString& quantity, const ReportTypeSolutionDefinition& definition,
                       int argument) const override
    {
        if (!refused.IsEmpty() && quantity.find(refused.c_str()) == 0) return GetInvalidId();
        return OrvelSimDataExtractor::GetQuantityId(quantity, definition, argument);
    }
};

TEST(ExtractorQuantities, CatalogueByReportTypeAndContext)
{
    OrvelSimDataExtractor x(nullptr);
    std::vector<AString> names{AString(L"stale")};
    x.GetContexts(3, names);
    EXPECT_TRUE(names.empty());
    x.SetQuantityCatalog(3, AString(L"Sweep"), {{AString(L"S Parameter"), {AString(L"S(1,1)"), AString(L"S(2,1)")}},
                                               {AString(L"Y Parameter"), {AString(L"Y(1,1)")}}});
    x.SetQuantityCatalog(3, AString(L"Other"), {{AString(L"Z Parameter"), {AString(L"Z(1,1)")}}});
    x.SetQuantityCatalog(5, AString(L"Sweep"), {{AString(L"Voltage"), {AString(L"V(n1)")}}});
    x.GetContexts(3, names);
    EXPECT_EQ(names, (std::vector<AString>{L"Sweep", L"Other"}));
    x.GetCategoryNames(3, AString(L"Sweep"), names);
    EXPECT_EQ(names, (std::vector<AString>{L"S Parameter", L"Y Parameter"}));
    x.GetCategoryNames(3, AString(L"None"), names);
    EXPECT_TRUE(names.empty());
    x.GetQuantityNames(3, AString(L"Sweep"), AString(L"Y Parameter"), names);
    EXPECT_EQ(names, (std::vector<AString>{L"Y(1,1)"}));
    x.GetQuantityNames(5, AString(L"Sweep"), AString(L"Y Parameter"), names);
    EXPECT_TRUE(names.empty());
    // Ids count through the report type's catalogue.
    EXPECT_EQ(x.GetQuantityId(AString(L"S(2,1)"), OfType(3), 0), 1);
    EXPECT_EQ(x.GetQuantityId(AString(L"Z(1,1)"), OfType(3), 0), 3);
    EXPECT_EQ(x.GetQuantityId(AString(L"V(n1)"), OfType(5), 0), 0);
    EXPECT_EQ(x.GetQuantityId(AString(L"V(n1)"), OfType(3), 0), BaseSimDataExtractor::GetInvalidId());
    // A context set again is replaced.
    x.SetQuantityCatalog(3, AString(L"Sweep"), {{AString(L"Y Parameter"), {AString(L"Y(2,2)")}}});
    EXPECT_EQ(x.GetQuantityId(AString(L"Y(2,2)"), OfType(3), 0), 0);
    EXPECT_EQ(x.GetQuantityId(AString(L"S(1,1)"), OfType(3), 0), BaseSimDataExtractor::GetInvalidId());
}

TEST(ExtractorQuantities, FirstValidQuantityId)
{
    RefusingExtractor x;
    x.SetQuantityCatalog(3, AString(L"Sweep"), {{AString(L"S Parameter"), {AString(L"S(1,1)"), AString(L"S(2,1)")}},
                                               {AString(L"Y Parameter"), {AString(L"Y(1,1)")}}});
    x.SetQuantityCatalog(3, AString(L"Other"), {{AString(L"Z Parameter"), {AString(L"Z(1,1)")}}});
    EXPECT_EQ(FindFirstValidQuantityId(x, OfType(3), 0), 0);
    x.refused = AString(L"S(");
    EXPECT_EQ(FindFirstValidQuantityId(x, OfType(3), 0), 2);
    // Only the first context is asked.
    x.refused = AString(L"Y(");
    x.SetQuantityCatalog(3, AString(L"Sweep"), {{AString(L"Y Parameter"), {AString(L"Y(1,1)")}}});
    EXPECT_EQ(FindFirstValidQuantityId(x, OfType(3), 0), BaseSimDataExtractor::GetInvalidId());
    EXPECT_EQ(FindFirstValidQuantityId(x, OfType(4), 0), BaseSimDataExtractor::GetInvalidId());
}

}  // namespace
