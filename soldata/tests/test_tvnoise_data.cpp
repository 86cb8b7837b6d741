#include "soldata/OrvelSolutionTVNoiseData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/hb_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace hbtest;
using V = std::vector<double>;

struct Loaded {
    explicit Loaded(const TVShape& shape) : file(TVFile(shape)), data(L"tv.sdf")
    {
        data.Load(orvel::open_sdf_reader(file.data(), file.size()));
        tv = dynamic_cast<OrvelSolutionTVNoiseData*>(data.FindAnalysis(AString(shape.type)));
    }
    bytes file;
    OrvelSolutionData data;
    OrvelSolutionTVNoiseData* tv = nullptr;
};

TEST(TVNoiseData, SidebandsMakeATransferFunctionAnalysis)
{
    const struct {
        const char* what;
        TVShape shape;
        int kind;
        std::vector<AString> sidebands, inputs;
    } cases[] = {
        {"two tones' sidebands", {"PXF", {1, -1, 0, 1}, {"in"}, {1e6, 2e6}}, kAnalysisPXF, W({L"1,-1", L"0,1"}),
         W({L"in"})},
        {"rounding of stored values", {"PXF", {0.95, -0.95, 2.05}, {"a", "b"}}, kAnalysisPXF, W({L"1", L"-1", L"2"}),
         W({L"a", L"b"})},
        {"a TV-noise analysis with sidebands is one too", {"TV_NOISE", {1}, {"in"}}, kAnalysisPXF, W({L"1"}), W({L"in"})},
        {"PXF without sidebands stays TV noise", {"PXF", {}, {"in"}}, kAnalysisTVNoise, {}, {}},
        {"no tones: no sidebands", {"PXF", {1, -1}, {"in"}, {}}, kAnalysisTVNoise, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        brv::ScopedAssertCapture asserts;
        const TVShape& shape = c.shape;
        Loaded f(shape);
        ASSERT_NE(f.tv, nullptr);
        EXPECT_EQ(f.tv->GetAnalysisKind(), c.kind);
        EXPECT_EQ(f.tv->GetInputNames(), c.inputs);
        EXPECT_EQ(f.tv->GetSidebandNames(), c.sidebands);
        EXPECT_EQ(asserts.Count("false", "OrvelSolutionTVNoiseData"), shape.tones.empty() ? 1u : 0u);
    }
}

TEST(TVNoiseData, NoiseCatalogueAndFixedNames)
{
    TVShape shape;
    shape.type = "PXF";
    shape.noiseOutputs = {"out"};
    Loaded f(shape);
    ASSERT_NE(f.tv, nullptr);
    std::vector<AString> names;
    f.tv->GetQuantityNames(L"Noise", L"Noise", names);
    EXPECT_EQ(names, W({L"ONoise(out)"}));
    const struct {
        const wchar_t* name;
        bool known, complex;
        const wchar_t* category;
    } cases[] = {
        {L"ONoise(out)", true, true, L"Noise"},
        {L"NF11", true, false, L"Noise"},
        {L"ONoise1", true, true, L"Noise"},
        {L"CG11", true, false, L"Power Conversion Gain"},
        {L"NF12", false, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        bool complex = !c.complex;
        AString category;
        EXPECT_EQ(f.tv->GetQuantityInfo(L"Noise", c.name, complex, category), c.known);
        if (!c.known) continue;
        EXPECT_EQ(complex, c.complex);
        EXPECT_EQ(category, AString(c.category));
    }
}

TEST(TVNoiseData, TransferFunctionNames)
{
    TVShape shape;
    shape.type = "PXF";
    shape.sidebands = {1, 0, -1, 1, 2, 0}; // one tone: 6 sidebands
    shape.inputs = {"in", "lo"};
    Loaded f(shape);
    ASSERT_NE(f.tv, nullptr);
    std::vector<AString> names;
    EXPECT_EQ(f.tv->GetQuantityNames(L"Transfer Function", L"All", names), 12);
    EXPECT_EQ(names[0], AString(L"TF<in,1>"));
    EXPECT_EQ(names[11], AString(L"TF<lo,0>"));
    const struct {
        const wchar_t* name;
        bool ok;
        const wchar_t* rewritten;
    } cases[] = {
        {L"TF<in,-1>", true, L"TF(3,1)"},
        {L"TF<lo,2>", true, L"TF(5,2)"},
        {L"TF<in>", false, L""},
        {L"TF<out,1>", false, L""},
        {L"TF<in,7>", false, L""},
        {L"TF", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        AString base, rewritten;
        EXPECT_EQ(f.tv->ToTransferFunctionName(c.name, base, rewritten), c.ok);
        if (c.ok) {
            EXPECT_EQ(rewritten, AString(c.rewritten));
            EXPECT_EQ(base, AString(L"TF"));
        }
    }
    bool complex = true;
    AString category;
    EXPECT_TRUE(f.tv->GetQuantityInfo(L"Transfer Function", L"TF<in,-1>", complex, category));
    EXPECT_EQ(category, AString(L"Transfer function"));
    EXPECT_FALSE(f.tv->GetQuantityInfo(L"Transfer Function", L"TF<in,9>", complex, category));
    brv::ScopedAssertCapture asserts;
    V x, re, im;
    EXPECT_EQ(f.tv->GetComplexCurve(L"Transfer Function", L"TF<in,9>", {}, L"", {}, x, re, im), 0);
    EXPECT_EQ(asserts.Count("false", "OrvelSolutionTVNoiseData"), 1u);
}

TEST(TVNoiseData, OperatingPointsAnswerOtherDomains)
{
    TVShape shape;
    shape.nested = {true, false}; // the second point has no operating point
    Loaded f(shape);
    ASSERT_NE(f.tv, nullptr);
    ASSERT_NE(f.tv->GetOperatingPoint(0), nullptr);
    EXPECT_EQ(f.tv->GetOperatingPoint(1), nullptr);
    EXPECT_EQ(f.tv->GetOperatingPoint(0)->GetMixingProductNames(), W({L"DC", L"F1", L"2F1"}));

    // Interleaved requests to both analyses of the file: each finds its own data.
    std::vector<AString> names;
    for (int round = 0; round < 2; ++round) {
        f.data.GetQuantityNames(L"TV_NOISE", L"Sweep", L"Voltage", names);
        ASSERT_EQ(names.size(), 6u);
        EXPECT_EQ(names.back(), AString(L"V(out)<2F1>"));
        f.data.GetQuantityNames(L"HB", L"Sweep", L"Voltage", names);
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names.back(), AString(L"V(out)<F1>"));
    }
    // Both points along "Pin": only the first has an operating point.
    V x, re, im;
    EXPECT_EQ(f.data.GetComplexCurve(L"TV_NOISE", L"Sweep", L"V(out)<F1>", {}, L"Pin", {0, 1}, x, re, im), 1);
    EXPECT_EQ(re, V({2}));
    EXPECT_EQ(im, V({1}));
    EXPECT_EQ(f.data.GetComplexCurve(L"TV_NOISE", L"Spectral", L"V(out)", {}, L"Pin", {1}, x, re, im), 0);
    f.data.SetHarmonicCycles(L"TV_NOISE", 3);
    EXPECT_EQ(f.tv->GetOperatingPoint(0)->GetHarmonicCycles(), 3);
    V t, y;
    ASSERT_GT(f.data.GetRealCurve(L"TV_NOISE", L"Time", L"V(out)", {}, L"Pin", {0, 1}, t, y), 0);
    EXPECT_NEAR(t.back(), 3e-6, 1e-8);
    // The reader is back at the outer analysis after every nested call.
    EXPECT_EQ(f.data.GetAnalysisNames().size(), 2u);
    f.data.GetQuantityNames(L"HB", L"Sweep", L"Voltage", names);
    EXPECT_EQ(names.size(), 4u);
}

} // namespace
