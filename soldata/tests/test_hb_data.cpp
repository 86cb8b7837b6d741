/*
 * Builds small harmonic-balance result files in memory, loads them through OrvelSolutionData and
 * checks the names and curves that come back. A test fills an HBShape, hands it to Loaded, then
 * asks the analysis for names or the enclosing data for curves. Column values are written per
 * mixing product, in enumeration order, so the expected numbers depend on that order as much as on
 * the stored values.
 */
#include "soldata/OrvelSolutionHBData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/hb_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace hbtest;
using V = std::vector<double>;

// A loaded file and its one harmonic-balance analysis.
struct Loaded {
    explicit Loaded(const HBShape& shape) : file(HBFile(shape)), data(L"hb.sdf")
    {
        // The reader works on the bytes held in file. That member is declared before data, so it
        // is constructed first and destroyed last, and the buffer outlives whatever data keeps of
        // the reader.
        data.Load(orvel::open_sdf_reader(file.data(), file.size()));
        // The cast gives null when the analysis is missing or of another type, so tests assert on
        // hb before they use it.
        hb = dynamic_cast<OrvelSolutionHBData*>(data.FindAnalysis(L"HB"));
    }
    bytes file;
    OrvelSolutionData data;
    OrvelSolutionHBData* hb = nullptr;
};

TEST(HBData, ToneModelFromMetadata)
{
    // For K = (2, 1) the last tone runs fastest over 0 .. 1 and takes no negative order, while the
    // first goes 0, 1, 2, -2, -1. That makes 5 * 2 = 10 products.
    const struct {
        const char* what;
        std::vector<int32_t> maxK;
        bool hasMaxK;
        std::vector<AString> tones, products;
    } cases[] = {
        {"one tone", {3}, true, W({L"F1"}), W({L"DC", L"F1", L"2F1", L"3F1"})},
        {"two tones",
         {2, 1},
         true,
         W({L"F1", L"F2"}),
         W({L"DC", L"F2", L"F1", L"F1+F2", L"2F1", L"2F1+F2", L"-2F1", L"-2F1+F2", L"-F1", L"-F1+F2"})},
        {"no max_k", {}, false, {}, W({L"DC"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HBShape shape;
        shape.maxK = c.maxK;
        shape.hasMaxK = c.hasMaxK;
        Loaded f(shape);
        ASSERT_NE(f.hb, nullptr);
        EXPECT_EQ(f.hb->GetAnalysisKind(), 0);
        EXPECT_EQ(f.hb->GetToneNames(), c.tones);
        EXPECT_EQ(f.hb->GetMixingProductNames(), c.products);
        EXPECT_EQ(f.hb->FindMixingProduct(c.products.back()), static_cast<int>(c.products.size()) - 1);
        EXPECT_EQ(f.hb->FindMixingProduct(L"dc"), -1); // exact comparison
        // Every sweep-domain name carries one product per base name, in product order.
        std::vector<AString> names;
        // V(in) and V(out) both contribute a block of names, so one tone with K = 3 gives 2 * 4 =
        // 8.
        EXPECT_EQ(f.hb->GetQuantityNames(L"Sweep", L"Voltage", names), static_cast<int>(2 * c.products.size()));
        EXPECT_EQ(names.front(), AString(L"V(in)<DC>"));
        EXPECT_EQ(names.back(), AString(L"V(out)<") + c.products.back() + L">");
    }
}

TEST(HBData, SweepDomainCatalogue)
{
    HBShape shape;
    shape.maxK = {1};
    shape.powers = {"out", "in"};
    shape.inputPowers = {"in"};
    Loaded f(shape);
    ASSERT_NE(f.hb, nullptr);
    std::vector<AString> names;
    EXPECT_EQ(f.hb->GetQuantityNames(L" Sweep ", L"Voltage", names), 4);
    EXPECT_EQ(names, W({L"V(in)<DC>", L"V(in)<F1>", L"V(out)<DC>", L"V(out)<F1>"}));
    f.hb->GetQuantityNames(L"Loadpull Contour", L"Transducer Gain", names);
    // A gain name carries two products, the output's and the input's. The catalogue varies the
    // first and keeps the second at F1.
    EXPECT_EQ(names, W({L"TG(out,in)<DC,F1>", L"TG(out,in)<F1,F1>"}));
    f.hb->GetQuantityNames(L"sweep", L"All", names);
    EXPECT_EQ(names.back(), AString(L"TG(out,in)<F1,F1>"));
    // Outside the sweep domains the names are offered as they are.
    f.hb->GetQuantityNames(L"Spectral", L"Voltage", names);
    EXPECT_EQ(names, W({L"V(in)", L"V(out)"}));

    // Domain names match in either case, but the product part is exact, so <f1> is unknown. F2 is
    // unknown because the file has one tone.
    const struct {
        const wchar_t* domain;
        const wchar_t* name;
        bool known, complex;
        const wchar_t* category;
    } cases[] = {
        {L"Sweep", L"V(out)<F1>", true, true, L"Voltage"},
        {L"SWEEP", L"P(out)<DC>", true, false, L"Power"},
        {L"Sweep", L"TG(out,in)<F1,F1>", true, false, L"Transducer Gain"},
        {L"Sweep", L"V(out)<F2>", false, false, L""},
        {L"Sweep", L"V(out)<f1>", false, false, L""},
        {L"Loadpull Contour", L"V(nowhere)<F1>", false, false, L""},
        {L"Spectral", L"V(out)", true, true, L"Voltage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        bool complex = false;
        AString category;
        EXPECT_EQ(f.hb->GetQuantityInfo(c.domain, c.name, complex, category), c.known);
        if (!c.known) continue;
        EXPECT_EQ(complex, c.complex);
        EXPECT_EQ(category, AString(c.category));
    }
}

TEST(HBData, SweepDomainValuesPerMixingProduct)
{
    HBShape shape;
    shape.maxK = {3};
    shape.tones = {1e6};
    shape.powers = {"out", "in"};
    shape.inputPowers = {"in"};
    // Columns: I(R1), V(out), V(in), P(out), P(in), Pin(in).
    shape.columns = {{},
                     {{0.5, 0}, {1, 2}, {3, -4}, {0, 1}},
                     {},
                     {{1, 0}, {8, 4}, {0, 0}, {0, 0}},
                     {{1, 0}, {2, 0}, {0, 0}, {0, 0}},
                     {}};
    Loaded f(shape);
    ASSERT_NE(f.hb, nullptr);
    // Voltages other than DC come back doubled: 3 - 4j is stored at 2F1 and 6 - 8j is expected.
    // Powers in a gain are used as stored: <F1,DC> is (8 + 4j) / 1, where doubling the output
    // would give 16 + 8j. Evaluation thus accepts DC as the input product, though the catalogue
    // offers F1 there.
    const struct {
        const wchar_t* name;
        V re, im;
    } cases[] = {
        {L"V(out)<DC>", {0.5}, {0}},        // the stored value itself
        {L"V(out)<2F1>", {6}, {-8}},        // twice the stored value
        {L"TG(out,in)<F1,F1>", {4}, {2}},   // (8 + 4j) / 2
        {L"TG(out,in)<F1,DC>", {8}, {4}},
        {L"V(out)<4F1>", {}, {}},           // no such product
        {L"V(nowhere)<F1>", {}, {}},
    };
    const V x = {7};
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        V xOut, re, im;
        // The return value is the number of points: 1 for a known name at the single sweep value
        // 7, 0 for an unknown one.
        EXPECT_EQ(f.data.GetComplexCurve(L"HB", L"Sweep", c.name, {}, L"", x, xOut, re, im),
                  static_cast<int>(c.re.size()));
        EXPECT_EQ(re, c.re);
        EXPECT_EQ(im, c.im);
        if (!c.re.empty()) {
            EXPECT_EQ(xOut, x);
        }
    }
    // The real curve of a gain is the real part of the complex one.
    V xOut, y;
    f.data.GetRealCurve(L"HB", L"Sweep", L"TG(out,in)<F1,F1>", {}, L"", x, xOut, y);
    EXPECT_EQ(y, V({4}));
}

TEST(HBData, SpectrumAndTwoToneWaveform)
{
    // Two tones F1 = 2 MHz and F2 = 1 MHz with K = (1, 1): products DC, F2, F1, F1+F2, -F1,
    // -F1+F2 at 0, 1, 2, 3, -2 and -1 MHz; the negative-frequency products hold nothing.
    HBShape shape;
    shape.maxK = {1, 1};
    shape.tones = {2e6, 1e6};
    const std::vector<Complex> v = {{0.25, 0}, {1, 0.5}, {0.5, -1}, {0.25, 0.25}, {0, 0}, {0, 0}};
    shape.columns = {{}, v, {}};
    Loaded f(shape);
    ASSERT_NE(f.hb, nullptr);

    V x, re, im;
    // With no x given the curve brings its own axis in ascending frequency. The two
    // negative-frequency products are dropped, and those above DC are doubled: 1 + 0.5j at F2
    // becomes 2 + 1j at 1 MHz.
    ASSERT_EQ(f.data.GetComplexCurve(L"HB", L"Spectral", L"V(out)", {}, L"", {}, x, re, im), 4);
    EXPECT_EQ(x, V({0, 1e6, 2e6, 3e6}));
    EXPECT_EQ(re, V({0.25, 2, 1, 0.5}));
    EXPECT_EQ(im, V({0, 1, -2, 0.5}));

    f.data.SetHarmonicCycles(L"HB", 2);
    EXPECT_EQ(f.hb->GetHarmonicCycles(), 2);
    V t, y;
    ASSERT_GT(f.data.GetRealCurve(L"HB", L"Time", L"V(out)", {}, L"", {}, t, y), 0);
    ASSERT_EQ(t.size(), y.size());
    EXPECT_NEAR(t.back(), 2e-6, 1e-8); // two periods of 1 MHz
    const double w = 2 * 3.141592653589793;
    for (size_t i = 0; i < t.size(); i += 97) {
        double expected = v[0].real();
        for (size_t k : {1u, 2u, 3u}) {
            const double fk = k == 1 ? 1e6 : k == 2 ? 2e6 : 3e6;
            // A real signal pairs a product with its conjugate at the negative frequency, so the
            // product adds 2 Re(v exp(jwt)) while DC counts once.
            expected += 2 * (v[k] * std::polar(1.0, w * fk * t[i])).real();
        }
        EXPECT_NEAR(y[i], expected, 1e-9) << "t = " << t[i];
    }
}

TEST(HBData, MalformedSweepNamesGiveEmptyCurves)
{
    HBShape shape;
    shape.maxK = {1};
    shape.powers = {"out", "in"};
    shape.inputPowers = {"in"};
    Loaded f(shape);
    ASSERT_NE(f.hb, nullptr);
    brv::ScopedAssertCapture asserts;
    for (const wchar_t* name : {L"V(out)", L"V(out)<DC,F1,F1>", L"TG(out)<F1,F1>"}) {
        // The vectors start with a stale value, so an empty re shows that it was cleared on
        // failure.
        V x, re = {1}, im = {1};
        EXPECT_EQ(f.data.GetComplexCurve(L"HB", L"Sweep", name, {}, L"", {1}, x, re, im), 0);
        EXPECT_TRUE(re.empty());
    }
    // The first two are malformed requests; a gain name the catalogue lacks is just unknown.
    EXPECT_EQ(asserts.Count("false", "OrvelSolutionHBData"), 2u);
}

} // namespace
