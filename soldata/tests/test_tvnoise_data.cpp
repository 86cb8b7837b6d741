/*
 * Checks time-varying noise analyses on small result files built in memory from a TVShape. Most
 * tests use Loaded, which writes the shape to bytes, opens a reader on them, loads the solution
 * and finds the analysis by its type name. Expected numbers follow from the formulas that filled
 * the file. Requests go through the solution by analysis name or straight to the analysis. Nested
 * operating points are read through the same reader, so several tests also check that it returns
 * to the outer analysis, even after an exception.
 */
#include "soldata/OrvelSolutionTVNoiseData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_core.h"
#include "resultfile/sdf_readerX.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionUtility.h"
#include "soldata/tests/hb_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace hbtest;
using V = std::vector<double>;

// The reader is opened on the address of file's bytes. Members are destroyed in reverse order, so
// file, declared before data, outlives it.
struct Loaded {
    explicit Loaded(const TVShape& shape) : file(TVFile(shape)), data(L"tv.sdf")
    {
        data.Load(orvel::open_sdf_reader(file.data(), file.size()));
        // Stays null when the lookup finds nothing or an analysis of another class, so the tests
        // check tv before using it.
        tv = dynamic_cast<OrvelSolutionTVNoiseData*>(data.FindAnalysis(AString(shape.type)));
    }
    bytes file;
    OrvelSolutionData data;
    OrvelSolutionTVNoiseData* tv = nullptr;
};

// Sidebands are stored as a flat list, cut into groups of one number per tone: {1, -1, 0, 1} with
// two tones gives "1,-1" and "0,1". Having such a group decides the kind, not the stored type
// name, as the PXF shapes without sidebands and the TV_NOISE shape with one show.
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
        // Only an empty tone list may raise an assertion from this source, and then exactly one.
        EXPECT_EQ(asserts.Count("false", "OrvelSolutionTVNoiseData"), shape.tones.empty() ? 1u : 0u);
    }
}

// Listing names and looking one up are separate answers: the Noise list holds only ONoise(out),
// yet NF11 and ONoise1 are recognised in the same category. NF12 shows that not every index pair
// is accepted.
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
        // Starts as the opposite of the expected value, so a call that never writes it fails the
        // check.
        bool complex = !c.complex;
        AString category;
        EXPECT_EQ(f.tv->GetQuantityInfo(L"Noise", c.name, complex, category), c.known);
        if (!c.known) continue;
        EXPECT_EQ(complex, c.complex);
        EXPECT_EQ(category, AString(c.category));
    }
}

// Names pair each input with each sideband, the input outermost: 2 inputs times 6 sidebands make
// 12 names. ToTransferFunctionName rewrites a name to its one-based position TF(sideband,input):
// -1 is the third sideband and "in" the first input, hence TF(3,1).
TEST(TVNoiseData, TransferFunctionNames)
{
    TVShape shape;
    shape.type = "PXF";
    // The values 1 and 0 occur twice, and the count of 12 shows that repeats keep their own
    // entries. Positions therefore count over the full list, which puts 2 fifth.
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
    // Opened only here so that the count covers the curve request alone and not the lookups before
    // it.
    brv::ScopedAssertCapture asserts;
    V x, re, im;
    EXPECT_EQ(f.tv->GetComplexCurve(L"Transfer Function", L"TF<in,9>", {}, L"", {}, x, re, im), 0);
    EXPECT_EQ(asserts.Count("false", "OrvelSolutionTVNoiseData"), 1u);
}

// Domains such as Sweep and Time asked of TV_NOISE are answered by the harmonic-balance analysis
// nested in a sweep point. A point without one adds nothing to the result and does not fail the
// request.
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
    // The operating point has three mixing products and gives six names; the file's own HB
    // analysis has two and gives four. A reader left at the wrong analysis would show in these
    // counts, and the second round asks for TV_NOISE right after HB.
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
    // The setting must reach the nested analysis. Three cycles then end the time axis near 3e-6 s,
    // which is 1e-6 s per cycle.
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

// Each stored value is scale times the frequency in GHz, plus 10 for the second row (R1), plus 100
// for the second point; scale is 0.5 for CG and 2 for NF. CG(R1) at Pin 1 and 3 GHz is therefore
// 1.5 + 10 + 100 = 111.5.
TEST(TVNoiseData, ConversionGainAndNoiseFigureFromKnownMatrices)
{
    Loaded f(TVNoiseShape());
    ASSERT_NE(f.tv, nullptr);
    EXPECT_EQ(f.tv->GetAnalysisKind(), kAnalysisTVNoise);
    EXPECT_TRUE(f.tv->HasNoiseFigure());
    std::vector<AString> names;
    f.tv->GetQuantityNames(L"Noise", L"All", names);
    // Categories in key order: "Noise", then "Power Conversion Gain".
    EXPECT_EQ(names, W({L"NF(out)", L"NF(R1)", L"ONoise(out)", L"ONoise(R1)", L"CG(out)", L"CG(R1)"}));
    // Descending and without 2e9, so the result has to follow the request and not the order of the
    // file.
    const V frequencies = {3e9, 1e9};
    const struct {
        const wchar_t* name;
        double pin;
        V expected; // value(p, f, row, scale) at the frequencies 3e9 and 1e9
    } cases[] = {
        {L"CG(out)", 0, {0.5 * 3, 0.5 * 1}},
        {L"CG(R1)", 1, {0.5 * 3 + 10 + 100, 0.5 * 1 + 10 + 100}},
        {L"NF(out)", 1, {2 * 3 + 100, 2 * 1 + 100}},
        {L"NF(R1)", 0, {2 * 3 + 10, 2 * 1 + 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        bool complex = true;
        AString category;
        ASSERT_TRUE(f.data.GetQuantityInfo(L"TV_NOISE", L"Noise", c.name, complex, category));
        EXPECT_FALSE(complex);
        Variation at;
        at[L"Pin"] = c.pin;
        V x, y;
        EXPECT_EQ(f.data.GetRealCurve(L"TV_NOISE", L"Noise", c.name, at, L"F", frequencies, x, y), 2);
        EXPECT_EQ(x, frequencies);
        EXPECT_EQ(y, c.expected);
    }

    // The whole noise-figure matrices of both points; a complex quantity is refused.
    f.tv->SelectInReader();
    std::vector<std::vector<double>> buffers;
    std::vector<std::vector<uint32_t>> dims;
    EXPECT_EQ(f.tv->GetDataBlocks(L"Noise", L"NF", {}, L"Pin", {0, 1}, buffers, dims), 2);
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[1], std::vector<uint32_t>({3, 2, 1}));
    // Frequency runs fastest, then the row: 102, 104 and 106 are 2 * f + 100 for "out" at 1, 2 and
    // 3 GHz, and R1 adds 10 to each.
    EXPECT_EQ(buffers[1], V({102, 104, 106, 112, 114, 116}));
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(f.tv->GetDataBlocks(L"Noise", L"TF", {}, L"Pin", {0, 1}, buffers, dims), 0);
    EXPECT_EQ(asserts.Count("false", "OrvelSolutionTVNoiseData"), 1u);
    EXPECT_EQ(buffers.size(), 2u);
}

// With two tones the six numbers make three sidebands: (1,-1), (0,1) and (-1,0). The real part
// encodes frequency index and sideband, the imaginary part input and point, so a wrong row, column
// or point changes the number. TF<lo,-1,0> has zero-based sideband 2 and input 1, which gives 20
// and 21 with 100 + 1000 = 1100.
TEST(TVNoiseData, TransferFunctionCurvesReadTheirSideband)
{
    TVShape shape;
    shape.type = "PXF";
    shape.tones = {1e6, 2e6};
    shape.sidebands = {1, -1, 0, 1, -1, 0};
    shape.inputs = {"in", "lo"};
    shape.frequencies = {1e3, 2e3};
    shape.outputs = {"sb1", "sb2", "sb3"};
    shape.ports = {"in", "lo"};
    // TF(sideband, input) at point p and frequency f.
    shape.tf = [](size_t p, size_t f, int i, int j) { return Complex(double(f) + 10.0 * i, 100.0 * j + 1000.0 * p); };
    Loaded f(shape);
    ASSERT_NE(f.tv, nullptr);
    EXPECT_EQ(f.tv->GetAnalysisKind(), kAnalysisPXF);
    const struct {
        const wchar_t* name;
        V re, im;
    } cases[] = {
        {L"TF<in,0,1>", {10, 11}, {1000, 1000}}, // sideband 2, input 1 at point 1
        {L"TF<lo,-1,0>", {20, 21}, {1100, 1100}}, // sideband 3, input 2
        {L"TF<lo,1,-1>", {0, 1}, {1100, 1100}},
    };
    Variation at;
    at[L"Pin"] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        V x, re, im;
        EXPECT_EQ(f.data.GetComplexCurve(L"PXF", L"Transfer Function", c.name, at, L"F", {1e3, 2e3}, x, re, im), 2);
        EXPECT_EQ(re, c.re);
        EXPECT_EQ(im, c.im);
        // Read as complex values: the transfer function too.
        V xs;
        std::vector<Complex> values;
        EXPECT_EQ(f.data.GetComplexCurveValues(L"PXF", L"Transfer Function", c.name, at, L"F", {1e3, 2e3}, xs, values),
                  2);
        EXPECT_EQ(xs, x);
        EXPECT_EQ(values, (std::vector<Complex>{{c.re[0], c.im[0]}, {c.re[1], c.im[1]}}));
    }
}

TEST(TVNoiseData, OutputProbesOfTheFirstPoint)
{
    for (const std::vector<std::string>& probes : {std::vector<std::string>{}, {"out", "ref"}}) {
        TVShape shape;
        shape.probes = probes;
        Loaded f(shape);
        ASSERT_NE(f.tv, nullptr);
        f.tv->SelectInReader();
        // The leftover entry shows that the call replaces the contents of the list, even when
        // there are no probes and it returns 0.
        std::vector<AString> names = W({L"stale"});
        EXPECT_EQ(f.tv->GetOutputProbeNames(names), static_cast<int>(probes.size()));
        std::vector<AString> expected;
        for (const std::string& p : probes) expected.emplace_back(p);
        EXPECT_EQ(names, expected);
    }
}

// Compares addresses and not contents: both operating points must hand out the very same list
// object.
TEST(TVNoiseData, OperatingPointsShareTheirToneModel)
{
    auto f = std::make_unique<Loaded>(TVShape());
    ASSERT_NE(f->tv, nullptr);
    const OrvelSolutionHBData* first = f->tv->GetOperatingPoint(0);
    const OrvelSolutionHBData* second = f->tv->GetOperatingPoint(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(&first->GetMixingProductNames(), &second->GetMixingProductNames());
    // The file's own harmonic-balance analysis has other orders: its own model.
    auto* hb = dynamic_cast<OrvelSolutionHBData*>(f->data.FindAnalysis(L"HB"));
    ASSERT_NE(hb, nullptr);
    EXPECT_NE(&hb->GetMixingProductNames(), &first->GetMixingProductNames());
    EXPECT_EQ(hb->GetMixingProductNames(), W({L"DC", L"F1"}));
    // A model outlives the file that made it as long as another analysis holds it.
    auto g = std::make_unique<Loaded>(TVShape());
    f.reset();
    ASSERT_NE(g->tv, nullptr);
    EXPECT_EQ(g->tv->GetOperatingPoint(1)->GetMixingProductNames(), W({L"DC", L"F1", L"2F1"}));
    // The index is zero-based: DC is 0, F1 is 1 and 2F1 is 2.
    EXPECT_EQ(g->tv->GetOperatingPoint(1)->FindMixingProduct(L"2F1"), 2);
}

// Exposes the sideband-frequency reading for a table quantity of the test's choosing.
class SidebandReader : public OrvelSolutionTVNoiseData {
public:
    using OrvelSolutionTVNoiseData::OrvelSolutionTVNoiseData;
    using OrvelSolutionTVNoiseData::SidebandFrequencies;
};

// Works without Loaded because the function is reached through SidebandReader. The test itself
// must select the analysis and keep the bytes and the reader alive longer than data.
TEST(TVNoiseData, SidebandFrequenciesInHertz)
{
    // Sideband s of spot frequency f lies at f + 1 MHz * s, stored as j omega (any sign).
    TVShape shape = TVNoiseShape();
    // Index s runs from 0 to 2, which gives offsets of -1, 0 and +1 MHz. Neither the real part
    // 0.25 nor the negative sign at s = 0 may affect the result. The function holds shape by
    // reference, so shape must still exist when TVFile calls it.
    shape.tables.push_back({L"NCO", 3, 1, [&](size_t, size_t f, int s, int) {
                                const double hz = shape.frequencies[f] + 1e6 * (s - 1);
                                return Complex(0.25, (s == 0 ? -1 : 1) * 2 * std::numbers::pi * hz);
                            }});
    const bytes file = TVFile(shape);
    auto reader = orvel::open_sdf_reader(file.data(), file.size());
    reader->select_analysis(0);
    SidebandReader data(0, reader.get());
    std::vector<std::vector<double>> arrays;
    std::vector<std::vector<uint32_t>> dims;
    int category = 0, index = 0;
    bool complex = false;
    ASSERT_TRUE(LookupQuantityType(L"NCO", category, index, complex));
    EXPECT_EQ(data.SidebandFrequencies(category, index, {}, L"Pin", {1}, arrays, dims), 1);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(dims[0], std::vector<uint32_t>({3, 3, 1}));
    // All three spot frequencies of the lowest sideband come first, then those of the centre and
    // of the upper one. The first value is positive although it was stored with a negative sign.
    const V expected = {1e9 - 1e6, 2e9 - 1e6, 3e9 - 1e6, 1e9, 2e9, 3e9, 1e9 + 1e6, 2e9 + 1e6, 3e9 + 1e6};
    ASSERT_EQ(arrays[0].size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(arrays[0][k], expected[k], 1e-3) << k;
    // A real matrix ("NF") holds no complex elements: nothing.
    ASSERT_TRUE(LookupQuantityType(L"NF", category, index, complex));
    EXPECT_EQ(data.SidebandFrequencies(category, index, {}, L"Pin", {1}, arrays, dims), 0);
    // "NCONTRIF" is kept as the table's "NCO": the analysis's own request reads it at both
    // points along "Pin".
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(data.GetNoiseContributionFrequencies({}, L"Pin", {0, 1}, arrays, dims), 2);
    EXPECT_EQ(asserts.Count(), 0u);
    // Results are appended: one array from the first read, none from the real matrix and two from
    // the last request.
    EXPECT_EQ(arrays.size(), 3u);
}

TEST(TVNoiseData, NoiseContributionsOfOneCombination)
{
    // Outputs: the analysis output "out" and then the device "V(n1)"; three contributors;
    // two sidebands 1 MHz apart. Contribution (f, o, c) = 1000 p + 100 f + 10 o + c.
    TVShape shape = TVNoiseShape();
    shape.noiseOutputs = {"V(n1)"};
    shape.tables.push_back({L"NCON", 2, 3, [](size_t p, size_t f, int o, int c) {
                                return Complex(1000.0 * double(p) + 100.0 * double(f) + 10.0 * o + c, 0);
                            }});
    shape.tables.push_back({L"NCO", 2, 1, [&](size_t, size_t f, int s, int) {
                                return Complex(0, 2 * std::numbers::pi * (shape.frequencies[f] + 1e6 * s));
                            }});
    Loaded f(shape);
    ASSERT_NE(f.tv, nullptr);
    OrvelSolutionBaseData& data = *f.tv;
    data.SelectInReader();
    std::vector<AString> names;
    EXPECT_EQ(data.GetAnalysisOutputNames(names), 1);
    EXPECT_EQ(names, W({L"out"}));
    EXPECT_EQ(data.GetNoiseOutputDevices(names), 1);
    EXPECT_EQ(names, W({L"V(n1)"}));
    // The first argument has no influence here: the sweep variables F and Pin are returned.
    EXPECT_EQ(data.GetOutputNames(L"ignored", names), 2);
    EXPECT_EQ(names, W({L"F", L"Pin"}));

    const Variation combination{{AString(L"Pin"), 1.0}};
    std::vector<std::vector<double>> arrays;
    std::vector<std::vector<uint32_t>> dims;
    ASSERT_EQ(data.GetNoiseContributionArrays(L"", L"NCONTRIP", combination, L"F", shape.frequencies, arrays, dims), 1);
    EXPECT_EQ(dims[0], std::vector<uint32_t>({3, 2, 3}));
    ASSERT_EQ(arrays[0].size(), 18u);
    // The index is f + 3 * (o + 2 * c), frequency fastest. With f = 2, o = 1 and c = 2 it is 17,
    // the last of the 18 values, which holds 1212.
    EXPECT_EQ(arrays[0][2 + 3 * (1 + 2 * 2)], 1000.0 + 200.0 + 10.0 + 2.0);
    EXPECT_EQ(data.GetNoiseContributionArrays(L"", L"NCONTRIF", combination, L"F", {}, arrays, dims), 0)
        << "the sideband frequencies are no contribution array";
    EXPECT_EQ(data.GetNoiseContributionArrays(L"", L"XYZ", combination, L"F", {}, arrays, dims), 0);

    // Emptied so that element 0 below is the sideband-frequency result and not the contribution
    // array read before.
    arrays.clear();
    dims.clear();
    ASSERT_EQ(data.GetSidebandFrequencyArrays(combination, L"F", shape.frequencies, arrays, dims), 1);
    EXPECT_EQ(dims[0], std::vector<uint32_t>({3, 2, 1}));
    EXPECT_NEAR(arrays[0][1 + 3 * 1], 2e9 + 1e6, 1e-3);
    // A combination that matches no point reads nothing.
    EXPECT_EQ(data.GetSidebandFrequencyArrays({{AString(L"Pin"), 7.0}}, L"F", {}, arrays, dims), 0);
    std::vector<double> values;
    EXPECT_EQ(data.GetCombinationFrequencies(combination, values), 0) << "only oscillators answer";
}

// A reader that raises while a nested analysis is current and it is armed.
class RaisingReader : public orvel::sdf_readerX {
public:
    explicit RaisingReader(const bytes& file) : sdf_readerX(std::make_unique<orvel::sdf_reader>(file.data(), file.size()))
    {
    }
    // Counts only after the base call has returned, so an exception there leaves depth unchanged.
    // Together with the exit below, the count shows whether each entry was matched.
    const orvel::SdfAnalysisRecord* enter_initial_analysis(uint32_t s) override
    {
        const orvel::SdfAnalysisRecord* r = sdf_readerX::enter_initial_analysis(s);
        ++depth;
        return r;
    }
    uint32_t leave_initial_analysis() override
    {
        if (depth > 0) --depth;
        return sdf_readerX::leave_initial_analysis();
    }
    void get_voltage_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re,
                            std::vector<double>& im) override
    {
        // Raises only between entry and exit, so voltage reads of an outer analysis still work
        // while armed.
        if (armed && depth > 0) throw sdf_reader_interface_error(4, "damaged nested analysis");
        sdf_readerX::get_voltage_values(s, m, name, re, im);
    }
    bool armed = false;
    int depth = 0;
};

// An exception in the middle of a nested read must not escape the request, which answers 0. Depth
// must be back at 0 and the outer analysis current, or the HB requests that follow could read from
// the wrong analysis.
TEST(TVNoiseData, ARaiseInsideANestedCallLeavesTheOuterAnalysisCurrent)
{
    const bytes file = TVFile(TVShape());
    auto owned = std::make_unique<RaisingReader>(file);
    // Load takes over the unique_ptr. This plain pointer remains for arming and checking and is
    // valid only while data keeps the reader.
    RaisingReader* reader = owned.get();
    OrvelSolutionData data(L"tv.sdf");
    ASSERT_TRUE(data.Load(std::move(owned)));
    // Interleaved requests to the time-varying noise analysis and the harmonic-balance analysis
    // after it; the first of each pair raises inside the operating point.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Round 0 raises here and round 1 succeeds, although the time request that ended round 0
        // raised too. That covers a request during a failure and one after it.
        reader->armed = round == 0;
        V x, re, im;
        EXPECT_EQ(data.GetComplexCurve(L"TV_NOISE", L"Sweep", L"V(out)<F1>", {}, L"Pin", {0}, x, re, im),
                  round == 0 ? 0 : 1);
        EXPECT_EQ(reader->depth, 0);
        EXPECT_EQ(reader->get_current_analysis_type(), "TV_NOISE");
        reader->armed = false;
        std::vector<AString> names;
        EXPECT_EQ(data.GetQuantityNames(L"HB", L"Sweep", L"Voltage", names), 4);
        EXPECT_EQ(data.GetComplexCurve(L"HB", L"Sweep", L"V(out)<F1>", {}, L"", {}, x, re, im), 1);
        EXPECT_EQ(reader->get_current_analysis_type(), "HB");
        // The waveform needs the same nested voltage values, so it must fail and restore the
        // reader as well, in both rounds.
        reader->armed = true;
        V t, y;
        EXPECT_EQ(data.GetRealCurve(L"TV_NOISE", L"Time", L"V(out)", {}, L"Pin", {0}, t, y), 0);
        EXPECT_EQ(reader->depth, 0);
        EXPECT_EQ(reader->get_current_analysis_type(), "TV_NOISE");
    }
}

} // namespace
