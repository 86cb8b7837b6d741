// Oscillator and envelope data: their catalogues, routing, oscillator frequencies, probe and
// noise data, and the envelope curves of the three domains.
#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionEnvelopeData.h"
#include "soldata/OrvelSolutionOscData.h"
#include "soldata/tests/envelope_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace envtest;

// Forwards to the shared helper, so that the tables below can write expected names as wide
// literals.
std::vector<AString> W(std::initializer_list<const wchar_t*> names) { return hbtest::W(names); }

// Opens a built file through the whole data object and looks up its first analysis. The bytes are
// declared before the data, so they are constructed first and destroyed last; the reader is opened
// on their address, and a changed member order would break that.
template <class Data>
struct Loaded {
    explicit Loaded(bytes b) : file(std::move(b)), data(L"loaded.sdf")
    {
        data.Load(orvel::open_sdf_reader(file.data(), file.size()));
        const auto names = data.GetAnalysisNames();
        if (!names.empty()) name = names.front();
        // The cast gives null when the analysis has another class than Data, so a test asserts on
        // the pointer before it uses it.
        analysis = dynamic_cast<Data*>(data.FindAnalysis(name));
    }
    bytes file;
    OrvelSolutionData data;
    AString name;
    Data* analysis = nullptr;
};

using Osc = Loaded<OrvelSolutionOscData>;
using Env = Loaded<OrvelSolutionEnvelopeData>;

TEST(OscillatorData, CatalogueFollowsProbeAndNoiseData)
{
    // Probe and noise data are switched off one at a time: each removes only its own category, and
    // F(Oscillation) is expected in every row.
    const struct {
        const char* what;
        bool probe, noise;
        std::vector<AString> oscillator, noise_outputs;
    } cases[] = {
        {"probe and noise", true, true, W({L"I(Probe)"}), W({L"NO(out)", L"NO(tank)"})},
        {"no probe data", false, true, {}, W({L"NO(out)", L"NO(tank)"})},
        {"no noise data", true, false, W({L"I(Probe)"}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OscillatorShape s;
        s.probe = c.probe;
        s.noise = c.noise;
        Osc f(OscillatorFile(s));
        ASSERT_NE(f.analysis, nullptr);
        EXPECT_EQ(f.name, AString(L"OSC"));
        EXPECT_EQ(f.analysis->GetAnalysisKind(), kAnalysisOSC);
        EXPECT_EQ(f.analysis->HasProbeData(), c.probe);
        EXPECT_EQ(f.analysis->HasNoiseData(), c.noise);
        std::vector<AString> names;
        for (const wchar_t* domain : {L"Sweep", L"Loadpull Contour"}) {
            // The same vector serves all requests and is compared whole, so a request has to
            // replace what the earlier one left. In the row without noise data it goes from
            // I(Probe) to empty.
            f.data.GetQuantityNames(f.name, domain, L"Oscillator Design", names);
            EXPECT_EQ(names, W({L"F(Oscillation)"})) << AString(domain).UTF8();
        }
        f.data.GetQuantityNames(f.name, L"Oscillator", L"Oscillator Design", names);
        EXPECT_EQ(names, c.oscillator);
        f.data.GetQuantityNames(f.name, L"Noise", L"Noise Output", names);
        EXPECT_EQ(names, c.noise_outputs);
        // The harmonic-balance catalogue stays: per mixing product in the sweep domains.
        f.data.GetQuantityNames(f.name, L"Sweep", L"Voltage", names);
        EXPECT_EQ(names, W({L"V(in)<DC>", L"V(in)<F1>", L"V(in)<2F1>", L"V(out)<DC>", L"V(out)<F1>", L"V(out)<2F1>"}));
        f.data.GetQuantityNames(f.name, L"Sweep", L"All", names);
        EXPECT_EQ(names.back(), AString(L"F(Oscillation)"));
        std::vector<std::vector<double>> buffers;
        std::vector<std::vector<uint32_t>> dims;
        // One block is expected for each of the two Vb points, and none when the file has no noise
        // data.
        EXPECT_EQ(f.analysis->GetDataBlocks(L"Noise", L"NCONTRIP", {}, L"Vb", {1, 2}, buffers, dims), c.noise ? 2 : 0);
    }
}

TEST(OscillatorData, QuantityInformation)
{
    Osc f(OscillatorFile(OscillatorShape{}));
    // F(Oscillation) and the noise outputs are real, the probe current and the voltages complex.
    // The last row asks for a product beyond DC, F1 and 2F1, which is reported as unknown by the
    // return value.
    const struct {
        const wchar_t* domain;
        const wchar_t* quantity;
        bool known, complex;
        const wchar_t* category;
    } cases[] = {
        {L"Sweep", L"F(Oscillation)", true, false, L"Oscillator Design"},
        {L"Oscillator", L"I(Probe)", true, true, L"Oscillator Design"},
        {L"Noise", L"NO(tank)", true, false, L"Noise Output"},
        {L"Sweep", L"V(out)<F1>", true, true, L"Voltage"},
        {L"Sweep", L"V(out)<F9>", false, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.quantity).UTF8());
        // Starts as the opposite of the expected flag, so a call that leaves it unset fails the
        // comparison below.
        bool complex = !c.complex;
        AString category;
        EXPECT_EQ(f.data.GetQuantityInfo(f.name, c.domain, c.quantity, complex, category), c.known);
        // For an unknown quantity only the return value is checked; the two outputs have no
        // expected content.
        if (!c.known) continue;
        EXPECT_EQ(complex, c.complex);
        EXPECT_EQ(category, AString(c.category));
    }
}

TEST(OscillatorData, FrequenciesProbeCurrentAndNoiseOfAVariation)
{
    Osc f(OscillatorFile(OscillatorShape{}));
    ASSERT_NE(f.analysis, nullptr);
    const struct {
        double vb;
        V oscillation, noise;
    } cases[] = {
        {1, {1.5e9}, {1e3, 1e4, 1e5}},
        {2, {1.6e9}, {1e3, 1e4, 1e5}},
        {3, {}, {}}, // no stored point: nothing, never another point's values
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vb);
        const Variation variation{{AString(L"Vb"), c.vb}};
        // Starts with a stale value: at Vb = 3 the vector must end up empty, not merely keep a
        // count of 0 beside the old 7. The second call likewise has to drop the result of the
        // first.
        V values{7};
        EXPECT_EQ(f.data.GetOscillationFrequencies(f.name, variation, values), int(c.oscillation.size()));
        EXPECT_EQ(values, c.oscillation);
        EXPECT_EQ(f.analysis->GetNoiseFrequencies(variation, values), int(c.noise.size()));
        EXPECT_EQ(values, c.noise);
    }
    std::vector<AString> outputs;
    // The analysis gives the bare output names; the catalogue wraps the same ones as NO(out) and
    // NO(tank).
    EXPECT_EQ(f.analysis->GetNoiseOutputNames(outputs), 2);
    EXPECT_EQ(outputs, W({L"out", L"tank"}));

    // F(Oscillation) along the sweep; the probe current and a noise output of one point.
    V x, y, re, im;
    // With a sweep variable named, the axis holds the Vb values and there is one sample per point.
    EXPECT_EQ(f.data.GetRealCurve(f.name, L"Sweep", L"F(Oscillation)", {}, L"Vb", {1, 2}, x, y), 2);
    EXPECT_EQ(y, (V{1.5e9, 1.6e9}));
    EXPECT_EQ(x, (V{1, 2}));
    // Here the variation fixes Vb and no sweep variable is given, so the curve is the single
    // stored value of that point.
    EXPECT_EQ(f.data.GetComplexCurve(f.name, L"Oscillator", L"I(Probe)", {{AString(L"Vb"), 2}}, L"", {}, x, re, im), 1);
    EXPECT_EQ(re, V{0.02});
    EXPECT_EQ(im, V{0.001});
    // A noise curve has the noise frequencies as its axis. The count is asserted, not just
    // expected, because the loop below indexes y.
    ASSERT_EQ(f.data.GetRealCurve(f.name, L"Noise", L"NO(tank)", {{AString(L"Vb"), 1}}, L"", {}, x, y), 3);
    EXPECT_EQ(x, (V{1e3, 1e4, 1e5}));
    // The expected values are 5e-13, 1e-12 and 1.5e-12; the comparison allows for rounding in the
    // last digits.
    for (size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(y[k], 2e-12 * double(k + 1) / 4.0);
}

TEST(OscillatorData, NoiseContributionBlocks)
{
    Osc f(OscillatorFile(OscillatorShape{}));
    ASSERT_NE(f.analysis, nullptr);
    // The calls below go straight to the analysis, with no name or curve request through f.data
    // before them, so it is first made the reader's current one.
    f.analysis->SelectInReader();
    brv::ScopedAssertCapture asserts;
    // One old entry in each list tells three outcomes apart: left alone, replaced or added to.
    std::vector<std::vector<double>> buffers{{1}};
    std::vector<std::vector<uint32_t>> dims{{1}};
    EXPECT_EQ(f.analysis->GetDataBlocks(L"Noise", L"NCONTRIF", {}, L"Vb", {1, 2}, buffers, dims), 0);
    EXPECT_EQ(buffers.size(), 1u); // untouched
    // Blocks come in the order of the requested values, and a value without a stored point is
    // skipped. {2, 1, 5} thus gives the block of Vb = 2, then that of Vb = 1. The size of 2 also
    // shows that the old entry was replaced.
    EXPECT_EQ(f.analysis->GetDataBlocks(L"Noise", L"NCONTRIP", {}, L"Vb", {2, 1, 5}, buffers, dims), 2);
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0], (V{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(buffers[1], (V{0, 1, 2, 3, 4, 5}));
    // The dimensions multiply to the length of the flat buffer: 2 times 3 is 6 values.
    EXPECT_EQ(dims[0], (std::vector<uint32_t>{2, 3}));
    // Neither the unknown name nor the missing point Vb = 5 raises an assertion; both are ordinary
    // answers.
    EXPECT_EQ(asserts.Count(), 0u);

    // The noise tools read one combination of the other sweeps: its frequencies and its
    // contribution array (appended), and only under the name "NCONTRIP".
    const Variation combination{{AString(L"Vb"), 2}};
    V frequencies;
    EXPECT_EQ(f.analysis->GetCombinationFrequencies(combination, frequencies), 3);
    EXPECT_EQ(frequencies, (V{1e3, 1e4, 1e5}));
    // Unlike GetDataBlocks, this call keeps the two blocks already there, so the new array is
    // found at index 2. It equals the block of Vb = 2 read above.
    EXPECT_EQ(f.analysis->GetNoiseContributionArrays(L"", L"NCONTRIP", combination, L"F", frequencies, buffers, dims), 1);
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(buffers[2], (V{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(f.analysis->GetNoiseContributionArrays(L"", L"NCONTRIF", combination, L"F", frequencies, buffers, dims), 0);
    EXPECT_EQ(f.analysis->GetSidebandFrequencyArrays(combination, L"F", frequencies, buffers, dims), 0);
}

// The envelope of V(out) (element 1): harmonic h at sample k is (h + 1) (1 + k) - j (h + 2) k.
EnvelopeShape KnownEnvelope(size_t samples, double last)
{
    EnvelopeShape s;
    s.times.clear();
    // Evenly spaced from 0 to last inclusive, so samples must be at least 2 or the divisor is 0.
    // KnownEnvelope(3, 1e-6) has the times 0, 5e-7 and 1e-6.
    for (size_t k = 0; k < samples; ++k) s.times.push_back(last * double(k) / double(samples - 1));
    s.value = [](size_t e, size_t h, size_t k) {
        // The other element is a constant, which keeps it distinct from V(out); doubled, its real
        // part is the 1 expected of Ich(IR1)<F1> below.
        if (e != 1) return Complex(0.5, 0.5);
        // Harmonic 1 at sample 2 is 2 * 3 - j 3 * 2 = 6 - 6j. Small integers stay exact in a
        // double, so the curve tests can compare with plain equality.
        return Complex(double(h + 1) * double(1 + k), -double(h + 2) * double(k));
    };
    return s;
}

TEST(EnvelopeData, Catalogue)
{
    Env f(EnvelopeFile(KnownEnvelope(3, 1e-6)));
    ASSERT_NE(f.analysis, nullptr);
    EXPECT_EQ(f.name, AString(L"ENVELOPE"));
    EXPECT_EQ(f.analysis->GetAnalysisKind(), kAnalysisEnvelope);
    EXPECT_EQ(f.analysis->GetMixingProductNames(), W({L"DC", L"F1"}));
    // The envelope has no "All" category, unlike the oscillator's sweep domain.
    EXPECT_EQ(f.analysis->GetCatalogue().count(AString(L"All")), 0u);
    // Time-Frequency and Spectral list one name per mixing product, while Time and Transient Time
    // list the bare waveform name. The I/Q categories exist in Time alone, so the same category
    // under Transient Time is empty.
    const struct {
        const wchar_t* domain;
        const wchar_t* category;
        std::vector<AString> names;
    } cases[] = {
        {L"Time", L"Voltage", W({L"V(out)"})},
        {L"Transient Time", L"Current", W({L"IR1"})},
        {L"Time-Frequency", L"Voltage", W({L"V(out)<DC>", L"V(out)<F1>"})},
        {L"Spectral", L"Current", W({L"IR1<DC>", L"IR1<F1>"})},
        {L"Time", L"IQ Voltage", W({L"Ich(V(out))<DC>", L"Ich(V(out))<F1>", L"Qch(V(out))<DC>", L"Qch(V(out))<F1>"})},
        {L"Time", L"IQ Current", W({L"Ich(IR1)<DC>", L"Ich(IR1)<F1>", L"Qch(IR1)<DC>", L"Qch(IR1)<F1>"})},
        {L"Time", L"Conste IQ Voltage", W({L"IQ(V(out))<DC>", L"IQ(V(out))<F1>"})},
        {L"Time", L"Conste IQ Current", W({L"IQ(IR1)<DC>", L"IQ(IR1)<F1>"})},
        {L"Transient Time", L"IQ Voltage", {}},
        {L"Sweep", L"Voltage", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.domain).UTF8() + " / " + AString(c.category).UTF8());
        std::vector<AString> names;
        f.data.GetQuantityNames(f.name, c.domain, c.category, names);
        EXPECT_EQ(names, c.names);
    }
    // Envelopes, spectra and IQ(...) are complex; a single channel and a waveform are real.
    const struct {
        const wchar_t* domain;
        const wchar_t* quantity;
        bool complex;
        const wchar_t* category;
    } info[] = {
        {L"Time-Frequency", L"V(out)<F1>", true, L"Voltage"},
        {L"Spectral", L"V(out)<DC>", true, L"Voltage"},
        {L"Time", L"Ich(V(out))<F1>", false, L"IQ Voltage"},
        {L"Time", L"IQ(IR1)<F1>", true, L"Conste IQ Current"},
        {L"Transient Time", L"V(out)", false, L"Voltage"},
    };
    for (const auto& c : info) {
        SCOPED_TRACE(AString(c.quantity).UTF8());
        bool complex = !c.complex;
        AString category;
        EXPECT_TRUE(f.data.GetQuantityInfo(f.name, c.domain, c.quantity, complex, category));
        EXPECT_EQ(complex, c.complex);
        EXPECT_EQ(category, AString(c.category));
    }
}

TEST(EnvelopeData, EnvelopeAndChannelCurves)
{
    const V times = {0, 5e-7, 1e-6};
    Env f(EnvelopeFile(KnownEnvelope(3, 1e-6)));
    ASSERT_NE(f.analysis, nullptr);
    // For V(out)<F1> at sample 1 the stored value is 4 - 3j. Time-Frequency doubles it to 8 - 6j,
    // whereas Time gives 8 and -2 * -3 = 6, so the sign of the imaginary part differs between the
    // domains.
    const struct {
        const wchar_t* domain;
        const wchar_t* quantity;
        bool complex;
        V re, im;
    } cases[] = {
        // Time-Frequency: DC as stored, other products doubled.
        {L"Time-Frequency", L"V(out)<DC>", true, {1, 2, 3}, {0, -2, -4}},
        {L"Time-Frequency", L"V(out)<F1>", true, {4, 8, 12}, {0, -6, -12}},
        // Time: the imaginary part is -2 times the quadrature (0 for DC).
        {L"Time", L"IQ(V(out))<F1>", true, {4, 8, 12}, {0, 6, 12}},
        {L"Time", L"IQ(V(out))<DC>", true, {1, 2, 3}, {0, 0, 0}},
        {L"Time", L"Ich(V(out))<DC>", false, {1, 2, 3}, {}},
        {L"Time", L"Ich(V(out))<F1>", false, {4, 8, 12}, {}},
        {L"Time", L"Qch(V(out))<F1>", false, {0, 6, 12}, {}},
        {L"Time", L"Qch(V(out))<DC>", false, {0, 0, 0}, {}},
        {L"Time", L"Ich(IR1)<F1>", false, {1, 1, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.quantity).UTF8());
        V x, re, im;
        if (c.complex) {
            EXPECT_EQ(f.data.GetComplexCurve(f.name, c.domain, c.quantity, {}, L"", {}, x, re, im), 3);
            EXPECT_EQ(im, c.im);
        } else {
            EXPECT_EQ(f.data.GetRealCurve(f.name, c.domain, c.quantity, {}, L"", {}, x, re), 3);
        }
        EXPECT_EQ(re, c.re);
        EXPECT_EQ(x, times);
    }
}

TEST(EnvelopeData, SpectralCurveFrequencies)
{
    // An even and an odd length with the same number of offsets: both have n / 2 = 50, and the
    // spectrum runs from -49 to 49, which is 99 values.
    for (size_t n : {size_t(101), size_t(100)}) {
        SCOPED_TRACE(n);
        const double T = 2e-6;
        Env f(EnvelopeFile(KnownEnvelope(n, T)));
        V x, re, im;
        ASSERT_EQ(f.data.GetComplexCurve(f.name, L"Spectral", L"V(out)<F1>", {}, L"", {}, x, re, im), 99);
        ASSERT_EQ(x.size(), 99u);
        // The step is 1 / T, with T the time from the first to the last sample: 500 kHz for 2e-6
        // s. The axis thus starts at -24.5 MHz and is 0 at index 49.
        for (size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(x[i], (double(i) - 49.0) / T);
        // Offset 0: the mean of the envelope, doubled.
        double mean = 0;
        // The stored real part is 2 (1 + k) and the curve doubles it, hence the 4. The mean is 204
        // for 101 samples and 202 for 100.
        for (size_t k = 0; k < n; ++k) mean += 4.0 * (1.0 + double(k)) / double(n);
        EXPECT_NEAR(re[49], mean, 1e-9);
    }
}

// A point whose spectrum cannot be made (no integration orders) adds no frequencies either:
// the curve's three parts stay the same length.
TEST(EnvelopeData, SpectralPointWithoutValuesAddsNothing)
{
    EnvelopeShape s = KnownEnvelope(8, 1e-6);
    // With orders, 8 samples would give 7 offsets, so the empty curve below comes from this change
    // alone.
    s.hasOrders = false;
    Env f(EnvelopeFile(s));
    brv::ScopedAssertCapture asserts;
    V x, re, im;
    EXPECT_EQ(f.data.GetComplexCurve(f.name, L"Spectral", L"V(out)<F1>", {}, L"", {}, x, re, im), 0);
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(asserts.Has("trace_data_real.size() == trace_data_imag.size() && trace_data_real.size() == "
                            "x_axis_data.size()"));
    // The envelope itself needs no orders.
    EXPECT_EQ(f.data.GetComplexCurve(f.name, L"Time-Frequency", L"V(out)<F1>", {}, L"", {}, x, re, im), 8);
}

TEST(EnvelopeData, RequestsOutsideTheCurvesReportAndGiveNothing)
{
    Env f(EnvelopeFile(KnownEnvelope(3, 1e-6)));
    brv::ScopedAssertCapture asserts;
    // A domain without envelope curves, a name without a product and a name with two products are
    // each reported once. A product or element that the catalogue lacks gives nothing without a
    // report.
    const struct {
        const wchar_t* domain;
        const wchar_t* quantity;
        size_t asserted;
    } cases[] = {
        {L"Sweep", L"V(out)<F1>", 1},
        {L"Time-Frequency", L"V(out)", 1},
        {L"Time-Frequency", L"V(out)<DC,F1>", 1},
        {L"Time-Frequency", L"V(out)<F7>", 0},
        {L"Time-Frequency", L"V(nowhere)<F1>", 0}, // not in the catalogue: no quantity
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.quantity).UTF8());
        const size_t before = asserts.Count();
        // The outputs start filled, so the checks below show that a refused request also clears
        // the values.
        V x{1}, re{1}, im{1};
        EXPECT_EQ(f.data.GetComplexCurve(f.name, c.domain, c.quantity, {}, L"", {}, x, re, im), 0);
        EXPECT_TRUE(re.empty());
        EXPECT_TRUE(im.empty());
        // One capture runs through all rows, so each row is judged by the increase and not by the
        // total.
        EXPECT_EQ(asserts.Count() - before, c.asserted);
    }
}

TEST(EnvelopeData, RadioFrequencyWaveforms)
{
    // A tenth of the 1e-8 s carrier period is 1e-9 s, and the span holds 1000.5 such steps. Ending
    // midway between two steps keeps rounding from adding or losing a sample: 1000 whole steps
    // give 1001 samples, the last at 1e-6.
    EnvelopeShape s = KnownEnvelope(4, 1.0005e-6);
    Env f(EnvelopeFile(s));
    V x, y;
    EXPECT_EQ(f.data.GetRealCurve(f.name, L"Transient Time", L"V(out)", {}, L"", {}, x, y), 1001);
    EXPECT_EQ(x.size(), 1001u);
    EXPECT_NEAR(x.back(), 1e-6, 1e-18);
    // The Time domain instead gives 101 samples for each of the four envelope times, so the first
    // sample of block k is at index k * 101.
    EXPECT_EQ(f.data.GetRealCurve(f.name, L"Time", L"V(out)", {}, L"", {}, x, y), 4 * 101);
    // At every envelope time: DC plus twice the real part of the F1 envelope at phase 2 pi F1 t.
    for (size_t k = 0; k < 4; ++k) {
        const double t = s.times[k];
        // Harmonic 1 of KnownEnvelope as stored, not doubled; the factor 2 enters in the next
        // line. At k = 0 it is 2, and the waveform starts at 1 + 2 * 2 = 5.
        const Complex a1(2.0 * double(1 + k), -3.0 * double(k));
        const double want = double(1 + k) + 2 * (a1 * std::polar(1.0, 2 * std::numbers::pi * 1e8 * t)).real();
        EXPECT_NEAR(y[k * 101], want, 1e-9) << k;
        // The first sample of a block lies on the envelope time itself, so the comparison is
        // exact.
        EXPECT_EQ(x[k * 101], t);
    }
}

} // namespace
