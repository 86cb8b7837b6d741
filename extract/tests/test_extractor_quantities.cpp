// The host's context-named face of the extractor's quantity lists: contexts are the domains'
// display names, and quantity ids are handed out only for names the lists hold.
#include <gtest/gtest.h>

#include "extract/OrvelSimDataExtractor.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/report/ReportDefinition.h"
#include "setups/AnalysisKind.h"

namespace {

// A detached extractor of a given analysis kind (no setup, so no sweeps and no catalogue).
struct DetachedKindExtractor : OrvelSimDataExtractor {
    explicit DetachedKindExtractor(int k) : OrvelSimDataExtractor(nullptr), kind(k) {}
    int GetAnalysisKind() const override { return kind; }
    int kind;
};

ReportTypeSolutionDefinition OfType(int type, int domain)
{
    ReportTypeSolutionDefinition def{SimValueContext(domain)};
    def.SetReportType(type);
    return def;
}

TEST(ExtractorQuantities, ContextsAreTheDomainsOfTheReportType)
{
    const struct {
        int kind;
        int reportType;
        std::vector<AString> contexts;
    } cases[] = {
        {kAnalysisHB, 0, {L"Spectral", L"Time"}},
        {kAnalysisHB, 0x70000001, {L"Time"}},
        {kAnalysisTRAN, 0, {L"Time", L"Spectral"}},
        {kAnalysisDC, 0, {L"Index"}},
        {kAnalysisLNA, 0, {}},
        {kAnalysisAC, 0, {}},
        {kAnalysisHB, 0x70000003, {L"Loadpull Contour"}},
    };
    for (const auto& c : cases) {
        DetachedKindExtractor x(c.kind);
        std::vector<AString> names{AString(L"stale")};
        x.GetContexts(c.reportType, names);
        EXPECT_EQ(names, c.contexts) << c.kind << " " << c.reportType;
    }
    EXPECT_EQ(OrvelSimDataExtractor::GetDomainIdOfName(L"index"), 9);
    EXPECT_EQ(OrvelSimDataExtractor::GetDomainIdOfName(L"Loadpull Contour"), 6);
    EXPECT_EQ(OrvelSimDataExtractor::GetDomainIdOfName(L"Other"), 0);
    EXPECT_EQ(OrvelSimDataExtractor::GetDomainIdOfName(L""), 0);
}

TEST(ExtractorQuantities, CategoriesOfAContextAndIdsOfListedNamesOnly)
{
    DetachedKindExtractor x(kAnalysisDC);
    std::vector<AString> names{AString(L"stale")};
    // A DC solution offers voltages, currents, powers and device properties, then "All".
    x.GetCategoryNames(0, AString(L"Index"), names);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], AString(L"Voltage"));
    EXPECT_EQ(names[1], AString(L"Current"));
    EXPECT_EQ(names.back(), AString(L"All"));
    // Without a setup the catalogue holds nothing: no names, no ids.
    x.GetQuantityNames(0, AString(L"Index"), AString(L"Voltage"), names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(x.GetQuantityId(AString(L"V(a)"), OfType(0, 9), 0), BaseSimDataExtractor::GetInvalidId());
    EXPECT_EQ(FindFirstValidQuantityId(x, OfType(0, 9), 0), BaseSimDataExtractor::GetInvalidId());
    EXPECT_EQ(FindFirstValidQuantityId(x, OfType(5, 9), 0), BaseSimDataExtractor::GetInvalidId());
}

}  // namespace
