/*
 * Checks the solution-level extractor without a solution behind it, so its answers come from the
 * analysis kind, its own variables and sweep definitions, and an optional host variable server. A
 * small subclass fixes the analysis kind, which lets the tests run through every kind without
 * building setups. Variables are resolved among the extractor's own first and then in the host,
 * and sweeps are bound to the variables found that way. Where a solution or design would be
 * needed, the expected answer is empty, false or null.
 */
#include "extract/OrvelSimDataExtractor.h"

#include <gtest/gtest.h>

#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/ReportDefinition.h"
#include "setups/AnalysisKind.h"

namespace {

struct KindExtractor : OrvelSimDataExtractor {
    // The host pointer is only passed on to the base class; the variable server stays the test's
    // own.
    KindExtractor(int k, const IVariableServer* host = nullptr) : OrvelSimDataExtractor(nullptr, host), kind(k) {}
    int GetAnalysisKind() const override { return kind; }
    int kind;
};

TEST(OrvelSimDataExtractor, KindHarmonicAndTrials)
{
    OrvelSimDataExtractor none(nullptr);
    EXPECT_EQ(none.GetAnalysisKind(), kAnalysisUnknown);
    // Runs over the whole range of kinds, so a kind added later is expected to be non-harmonic
    // until it is listed here.
    for (int k = 0; k < kAnalysisKindCount; ++k) {
        const bool harmonic = k == kAnalysisHB || k == kAnalysisTVNoise || k == kAnalysisOSC || k == kAnalysisPXF ||
                              k == kAnalysisEnvelope;
        EXPECT_EQ(KindExtractor(k).IsHarmonicAnalysis(), harmonic) << k;
    }
    OrvelSimDataExtractor::TrialTable table;
    none.GetMonteCarloValues(table);
    EXPECT_TRUE(table.empty());
}

TEST(OrvelSimDataExtractor, ResolvesOwnVariablesThenHost)
{
    VariableServer host;
    Variable* hostW = host.AddVariable(AString(L"w"), 2.0);
    Variable* hostL = host.AddVariable(AString(L"l"), 3.0);
    OrvelSimDataExtractor e(nullptr, &host);
    Variable* w = e.AddLocalVariable(L"w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(e.AddLocalVariable(L"w"), w);
    // The local variable starts at 0 without a unit; it doesn't take over the 2.0 of the host's
    // "w", which it now hides.
    EXPECT_EQ(w->GetValue(), 0.0);
    EXPECT_EQ(w->GetUnits(), Units::kNoUnit);
    EXPECT_EQ(e.ResolveVariable(L"w"), w);
    EXPECT_NE(e.ResolveVariable(L"w"), hostW);
    EXPECT_EQ(e.ResolveVariable(L"l"), hostL);
    EXPECT_EQ(e.ResolveVariable(L"none"), nullptr);
    std::vector<Variable*> vars;
    e.GetVariables(vars);
    // Lists the extractor's own variables only: the host's "l" can be resolved but doesn't appear
    // here.
    EXPECT_EQ(vars, std::vector<Variable*>{w});
    EXPECT_EQ(OrvelSimDataExtractor(nullptr).ResolveVariable(L"l"), nullptr);
}

TEST(OrvelSimDataExtractor, SweepsFromOwnDefinitionsElseSolutions)
{
    OrvelSimDataExtractor e(nullptr);
    e.AddLocalVariable(L"Pin");
    e.AddLocalVariable(L"Vdd");
    std::vector<std::unique_ptr<Sweep>> sweeps;
    // A leftover entry shows that GetSweeps empties the list even when it has no sweep to give.
    sweeps.emplace_back(new Sweep(AString(L"old"), Units::kNoUnit));
    e.GetSweeps(sweeps, 0, SimValueContext(3), 0, 1);
    EXPECT_TRUE(sweeps.empty());

    e.SetSolutionSweepDefinitions({SweepDefinition(L"Pin", L"LIN 0 2 1"), SweepDefinition(L"Vdd", L"LIN 1 0")});
    e.GetSweeps(sweeps, 0, SimValueContext(3), 0, 1);
    ASSERT_EQ(sweeps.size(), 1u);  // the broken text gives no sweep
    EXPECT_EQ(sweeps[0]->GetName(), AString(L"Pin"));
    // "LIN 0 2 1" runs from 0 to 2 in steps of 1, both ends included.
    EXPECT_EQ(sweeps[0]->GetValues(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(sweeps[0]->GetVariable(), e.ResolveVariable(L"Pin"));

    // Own definitions replace the solution's as a whole and aren't merged with them, so "Pin" is
    // gone. A text without LIN is a plain list of values.
    e.SetSweepDefinitions({SweepDefinition(L"Vdd", L"1 2")});
    e.GetSweeps(sweeps, 0, SimValueContext(3), 0, 1);
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0]->GetName(), AString(L"Vdd"));
    EXPECT_EQ(sweeps[0]->CreateSubsweep().values, (std::vector<double>{1, 2}));
}

TEST(OrvelSimDataExtractor, SParameterCategoryMonteCarloAndSmithReports)
{
    for (int k = 0; k < kAnalysisKindCount; ++k) {
        EXPECT_EQ(KindExtractor(k).IsCategory(OrvelSimDataExtractor::kSParameterCategory), k == kAnalysisLNA) << k;
        EXPECT_FALSE(KindExtractor(k).IsCategory(3)) << k;
    }
    EXPECT_FALSE(OrvelSimDataExtractor(nullptr).HasMonteCarloData());

    // Without a solution manager, solution or design there is no Smith report.
    HierarchyDesignInstanceBase instance(nullptr, L"Amp");
    KindExtractor lna(kAnalysisLNA);
    EXPECT_EQ(lna.CreateSmithToolReport(nullptr), nullptr);
    EXPECT_EQ(lna.CreateSmithToolReport(&instance), nullptr);
    EXPECT_EQ(lna.CreateSParameterSmithReport(&instance, nullptr), nullptr);
    // The refused requests must not leave an empty report behind in the design instance.
    EXPECT_TRUE(instance.GetReports().empty());
}

}  // namespace
