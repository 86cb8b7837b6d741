/*
 * Checks numeric functions that turn sampled solution data into curves: interpolation, uniform
 * resampling, min-max decimation, Fourier integration, and the merging and synthesis of spectral
 * lines. The sampled functions share one convention: entry i of the orders is the polynomial order
 * of the interval ending at sample i, so order n needs the n samples before it. Most functions
 * fill output vectors and return the number of results, with 0 for refused input. The spectral
 * functions also read the mixing indices of a point through a reader, which a fixture here builds
 * from a small file in memory.
 */
#include "soldata/OrvelSolutionTransform.h"

#include "platform/host/core/Assert.h"
#include "soldata/tests/solution_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

using namespace soltest;
using V = std::vector<double>;
using O = std::vector<int32_t>;

// The cubic through (0, 1), (1, 3), (2, 9), (4, 5) at 3.
double Lagrange3()
{
    // The four terms at 3 are 0.25, -3, 13.5 and 1.25, which add up to 12.
    const double x[] = {0, 1, 2, 4}, y[] = {1, 3, 9, 5};
    double sum = 0;
    for (int m = 0; m < 4; ++m) {
        double term = y[m];
        for (int l = 0; l < 4; ++l)
            if (l != m) term *= (3 - x[l]) / (x[m] - x[l]);
        // Each term equals its own sample value at its own x and zero at the other three, so the
        // sum passes through all four points.
        sum += term;
    }
    return sum;
}

TEST(InterpolateAt, Cases)
{
    const V x = {0, 1, 2, 4};
    const V y = {1, 3, 9, 5};
    // In the quadratic row the interval ending at sample 2 uses samples 0, 1 and 2. The curve is 1
    // + 2x + 2x(x - 1), which at 1.5 gives 1 + 3 + 1.5 = 5.5, where a straight line would give 6.
    const struct {
        const char* what;
        O orders;
        V queries;
        V expected;
    } cases[] = {
        {"before the first sample and at samples", {0, 1, 1, 1}, {-1, 0, 1, 2, 4}, {1, 1, 3, 9, 5}},
        {"linear between samples", {0, 1, 1, 1}, {0.5, 3}, {2, 7}},
        {"orders {0, 1, 2}: linear, then the quadratic through 0, 1, 2", {0, 1, 2, 1}, {0.5, 1.5}, {2, 5.5}},
        {"cubic through samples 0 .. 3", {0, 1, 1, 3}, {3, 4}, {Lagrange3(), 5}},
        {"beyond the last sample the last value holds", {0, 1, 1, 1}, {5, 100}, {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V out;
        // Fewer than two queries are refused with 0, so a row with a single query would expect no
        // result.
        ASSERT_EQ(InterpolateAt(x, y, c.orders, c.queries, out), c.queries.size() >= 2 ? c.queries.size() : 0u);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-12) << i;
    }
}

TEST(InterpolateAt, RefusesBadInputAndOrdersWithoutSamples)
{
    // Starts filled, to show that a refused call clears the output instead of leaving old values
    // in it.
    V out = {7};
    EXPECT_EQ(InterpolateAt({}, {}, {}, {1, 2}, out), 0u);
    EXPECT_TRUE(out.empty());
    // Orders and y values must be as many as the samples; one entry too few in either is refused
    // before anything is computed.
    EXPECT_EQ(InterpolateAt({0, 1}, {0, 1}, {0}, {0.5, 0.6}, out), 0u);
    EXPECT_EQ(InterpolateAt({0, 1}, {0}, {0, 1}, {0.5, 0.6}, out), 0u);
    EXPECT_EQ(InterpolateAt({0, 1}, {0, 1}, {0, 1}, {0.5}, out), 0u);
    brv::ScopedAssertCapture asserts;
    // Order 2 ending at sample 1 and order 3 ending at sample 2 have too few samples.
    EXPECT_EQ(InterpolateAt({0, 1, 2}, {0, 1, 4}, {0, 2, 1}, {-1, 0.5}, out), 0u);
    EXPECT_EQ(out, V{0}); // the value before the failure stays
    EXPECT_TRUE(asserts.Has("index >= 2"));
    // The first query falls in an interval of order 1 and succeeds. The second needs order 3 at
    // sample 2, which would reach back to sample -1, so the whole call returns 0.
    EXPECT_EQ(InterpolateAt({0, 1, 2}, {0, 1, 4}, {0, 1, 3}, {0.5, 1.5}, out), 0u);
    EXPECT_TRUE(asserts.Has("index >= 3"));
}

// Ascending grids take the interval of the previous query; queries in any other order (and
// on the samples themselves, between them, outside them) give the same values.
TEST(InterpolateAt, QueriesInAnyOrderGiveTheSameValues)
{
    // Mixes orders 1, 2 and 3 over uneven steps, so a query answered from the wrong interval is
    // likely to give another value.
    const V x = {0, 1, 2, 4, 5, 7, 8};
    const V y = {1, -1, 3, 0.5, 2, -2, 4};
    const O orders = {0, 1, 2, 3, 1, 2, 3};
    const V ascending = {-1, 0, 0.5, 1, 1.5, 2, 2, 3, 4, 4.5, 5, 6, 7, 7.5, 8, 9};
    V expected;
    ASSERT_EQ(InterpolateAt(x, y, orders, ascending, expected), ascending.size());
    const V shuffled = {4.5, 9, 0, 7.5, 1, -1, 6, 2, 0.5, 8, 3, 1.5, 5, 2, 7, 4};
    V out;
    ASSERT_EQ(InterpolateAt(x, y, orders, shuffled, out), shuffled.size());
    for (size_t i = 0; i < shuffled.size(); ++i) {
        // The shuffled list is a permutation of the ascending one, so the search always finds its
        // value. The 2 that occurs twice finds the first of two equal results.
        const size_t at = size_t(std::find(ascending.begin(), ascending.end(), shuffled[i]) - ascending.begin());
        // Compares exactly, without a tolerance: the query order must not change the interval
        // chosen or the arithmetic done in it.
        EXPECT_EQ(out[i], expected[at]) << shuffled[i];
    }
    V descending(ascending.rbegin(), ascending.rend());
    ASSERT_EQ(InterpolateAt(x, y, orders, descending, out), descending.size());
    EXPECT_EQ(V(out.rbegin(), out.rend()), expected);
}

TEST(ResampleUniform, Cases)
{
    const V x = {0, 1, 2}, y = {0, 10, 20};
    const O orders = {0, 1, 1};
    V grid, out;
    // A single point gives no step, reversed bounds give no span, and the window from 3 to 5 lies
    // wholly beyond the data; each is refused.
    EXPECT_EQ(ResampleUniform(x, y, orders, 0, 2, 1, grid, out), 0u);
    EXPECT_EQ(ResampleUniform(x, y, orders, 2, 0, 5, grid, out), 0u);
    EXPECT_EQ(ResampleUniform(x, y, orders, 3, 5, 5, grid, out), 0u);
    // Bounds beyond the data resample exactly its span.
    ASSERT_EQ(ResampleUniform(x, y, orders, -10, 10, 5, grid, out), 5u);
    // The bounds are cut to 0 .. 2, so five points are (2 - 0) / 4 = 0.5 apart, with both ends
    // included.
    EXPECT_EQ(grid, (V{0, 0.5, 1, 1.5, 2}));
    EXPECT_EQ(out, (V{0, 5, 10, 15, 20}));
    ASSERT_EQ(ResampleUniform(x, y, orders, 0.5, 1.5, 3, grid, out), 3u);
    EXPECT_EQ(out, (V{5, 10, 15}));
}

TEST(DecimateMinMax, BinsOverTheSpan)
{
    // 17 samples over [0, 1]: width 0.125 gives 9 bins, the last centred on 1.
    V x, y;
    // Sixteenths are exact in binary, so samples that lie on a bin edge fall on a definite side of
    // it.
    for (int i = 0; i <= 16; ++i) {
        x.push_back(i / 16.0);
        y.push_back(i);
    }
    O orders(x.size(), 1);
    orders[0] = 0;
    V ox, oy;
    const size_t n = DecimateMinMax(x, y, orders, 0, 1, 0.125, ox, oy);
    // Bin 0 [-1/16, 1/16): sample 0; bins 1 .. 7 two samples each; bin 8 [15/16, 17/16): 15, 16.
    EXPECT_EQ(n, 1u + 7 * 2 + 2);
    // The count of 17 equals the number of samples: with at most two in a bin, the minimum and the
    // maximum keep them all.
    EXPECT_EQ(ox.front(), 0);
    EXPECT_EQ(ox.back(), 1);
    EXPECT_EQ(ox.size(), oy.size());
    // Strictly rising x values rule out a point written twice, as could happen where a bin holds a
    // single sample.
    for (size_t i = 1; i < ox.size(); ++i) EXPECT_LT(ox[i - 1], ox[i]);
}

TEST(DecimateMinMax, Cases)
{
    // A width of 10 puts all samples of the first three rows in one bin, which leaves its minimum
    // and maximum in sample order. In the last row the data follow y = 2x, so the empty bins at 1,
    // 2 and 3 get 2, 4 and 6.
    const struct {
        const char* what;
        V x, y;
        double low, high, width;
        V ox, oy;
    } cases[] = {
        {"min then max by index", {0, 1, 2, 3}, {3, 1, 5, 2}, 0, 3, 10, {1, 2}, {1, 5}},
        {"max before min", {0, 1, 2, 3}, {3, 5, 1, 2}, 0, 3, 10, {1, 2}, {5, 1}},
        {"equal values give one point", {0, 1, 2}, {4, 4, 4}, 0, 2, 10, {0}, {4}},
        {"samples outside the span are kept", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 1.5, 2.5, 1, {0, 1, 2, 4}, {0, 1, 2, 4}},
        {"empty bins take the interpolated value", {0, 4, 8}, {0, 8, 16}, 0, 4, 1, {0, 1, 2, 3, 4, 8}, {0, 2, 4, 6, 8, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        O orders(c.x.size(), 1);
        V ox, oy;
        EXPECT_EQ(DecimateMinMax(c.x, c.y, orders, c.low, c.high, c.width, ox, oy), c.ox.size());
        EXPECT_EQ(ox, c.ox);
        EXPECT_EQ(oy, c.oy);
    }
    V ox, oy;
    // Zero, negative, NaN and infinite widths give no usable bins, and 1e-300 would ask for about
    // 1e300 of them. All have to be refused before any memory is sized by the bin count.
    for (double w : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e-300})
        EXPECT_EQ(DecimateMinMax({0, 1}, {0, 1}, {0, 1}, 0, 1, w, ox, oy), 0u);
    EXPECT_EQ(DecimateMinMax({0, 1}, {0}, {0, 1}, 0, 1, 0.5, ox, oy), 0u);
}

TEST(FourierIntegrate, ConstantAndRamp)
{
    const V x = {0, 0.5, 1};
    const O orders = {0, 1, 1};
    // The result is divided by the window length, so constant 1 gives 1 over half the span too.
    // The pieces start and end inside an interval, at 0.25 and 0.75, where the ramp's mean is
    // still 0.5.
    const struct {
        const char* what;
        V y;
        double start, length;
        double re0;
    } cases[] = {
        {"constant over two whole intervals", {1, 1, 1}, 0, 1, 1},
        {"constant over pieces of two intervals", {1, 1, 1}, 0.25, 0.5, 1},
        {"ramp", {0, 0.5, 1}, 0, 1, 0.5},
        {"ramp over pieces", {0, 0.5, 1}, 0.25, 0.5, 0.5},
    };
    brv::ScopedAssertCapture asserts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V re, im;
        ASSERT_EQ(FourierIntegrate(x, orders, c.y, c.start, c.length, {0, 1}, re, im), 2u);
        EXPECT_NEAR(re[0], c.re0, 1e-15);
        EXPECT_NEAR(im[0], 0, 1e-15);
    }
    // Windows inside the data must not set off any assertion; the capture would otherwise hide
    // one.
    EXPECT_EQ(asserts.Count(), 0u);
    // Constant 1 over [0, 1] at 1 Hz: no line.
    V re, im;
    FourierIntegrate(x, orders, {1, 1, 1}, 0, 1, {0, 1}, re, im);
    EXPECT_NEAR(re[1], 0, 1e-15);
    EXPECT_NEAR(im[1], 0, 1e-15);
    // The ramp y = t over [0, 1] at 1 Hz: 2 * integral t exp(-2 pi j t) dt = j / pi. Index 0
    // is the mean whatever its frequency.
    FourierIntegrate(x, orders, {0, 0.5, 1}, 0, 1, {0, 1}, re, im);
    EXPECT_NEAR(re[1], 0, 1e-14);
    EXPECT_NEAR(im[1], 1 / std::numbers::pi, 1e-14);
    // The same 1 Hz line at index 0 is not doubled, so it comes out as 0.5 / pi, half of the value
    // above.
    FourierIntegrate(x, orders, {0, 0.5, 1}, 0, 1, {1}, re, im);
    EXPECT_NEAR(im[0], 0.5 / std::numbers::pi, 1e-14);
}

TEST(FourierIntegrate, QuadraticAndCubicIntervalsAreExact)
{
    // t^2 and t^3 sampled at 0, 1/3, 2/3, 1 are reproduced exactly by orders 2 and 3.
    const V x = {0, 1.0 / 3, 2.0 / 3, 1};
    // Order 2 is first available at sample 2 and order 3 at sample 3, so the windows start at 1/3
    // and 2/3, where those intervals begin.
    const struct {
        O orders;
        int power;
        double start;
    } cases[] = {{{0, 1, 2, 2}, 2, 1.0 / 3}, {{0, 1, 2, 3}, 3, 2.0 / 3}};
    for (const auto& c : cases) {
        V y;
        for (double t : x) y.push_back(std::pow(t, c.power));
        V re, im;
        // The window leaves out the intervals without enough samples for their order.
        // Omega h below and above 2: the series and the recurrence.
        const V freqs = {0, 0.6, 1.5, 40};
        // With h = 1/3, 0.6 Hz gives 2 pi * 0.6 / 3 = 1.26, below the limit of 2, while 1.5 Hz
        // gives 3.14 and 40 Hz about 84, both above it.
        ASSERT_EQ(FourierIntegrate(x, c.orders, y, c.start, 1 - c.start, freqs, re, im), freqs.size());
        for (size_t k = 0; k < freqs.size(); ++k) {
            const double f = freqs[k];
            // Reference: composite Simpson with many panels.
            std::complex<double> sum = 0;
            // Simpson's rule needs an even number of panels for the weights 1, 4, 2, .. 4, 1 to
            // come out right.
            const int panels = 100000;
            const double a = c.start, b = 1, h = (b - a) / panels;
            for (int i = 0; i <= panels; ++i) {
                const double t = a + i * h;
                const double w = (i == 0 || i == panels) ? 1 : (i % 2 ? 4 : 2);
                sum += w * std::pow(t, c.power) * std::exp(std::complex<double>(0, -2 * std::numbers::pi * f * t));
            }
            // h / 3 completes the rule and dividing by b - a makes it a mean. The factor 2 applies
            // to all but index 0, matching the scaling of FourierIntegrate.
            sum *= h / 3 / (b - a) * (k == 0 ? 1.0 : 2.0);
            EXPECT_NEAR(re[k], sum.real(), 1e-9) << "power " << c.power << " k " << k;
            EXPECT_NEAR(im[k], sum.imag(), 1e-9) << "power " << c.power << " k " << k;
        }
    }
}

TEST(FourierIntegrate, OutsideInputNeverReadsOutOfRange)
{
    brv::ScopedAssertCapture asserts;
    V re, im;
    // Too few y values, too few orders and a window of length zero are refused outright, unlike
    // the windows below, which still give a result.
    EXPECT_EQ(FourierIntegrate({0, 1}, {0, 1}, {1}, 0, 1, {0}, re, im), 0u);
    EXPECT_EQ(FourierIntegrate({0, 1}, {0}, {1, 1}, 0, 1, {0}, re, im), 0u);
    EXPECT_EQ(FourierIntegrate({0, 1}, {0, 1}, {1, 1}, 0, 0, {0}, re, im), 0u);
    // Windows after the data, before the data and over one sample: the assertion, then a result.
    for (const auto& [start, length] : {std::pair{5.0, 1.0}, {-3.0, 1.0}, {0.5, 0.1}}) {
        EXPECT_EQ(FourierIntegrate({0, 1}, {0, 1}, {1, 1}, start, length, {0, 1}, re, im), 2u);
        // The output is reused between calls, so finite values here also rule out a division by an
        // empty overlap with the data.
        for (double v : re) EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(FourierIntegrate({0}, {0}, {1}, 0, 1, {0}, re, im), 1u);
    // Orders beyond 3 or negative, and an order that needs samples before the first.
    EXPECT_EQ(FourierIntegrate({0, 1, 2}, {0, 7, -4}, {1, 1, 1}, 0, 2, {0}, re, im), 1u);
    // An interval whose order cannot be used adds nothing to the integral. Here that is true of
    // both, so the mean of constant 1 comes out as 0.
    EXPECT_EQ(re[0], 0);
    EXPECT_EQ(FourierIntegrate({0, 1, 2}, {3, 3, 3}, {1, 1, 1}, 0, 2, {0}, re, im), 1u);
    EXPECT_EQ(re[0], 0);
    EXPECT_TRUE(asserts.Has("false"));
}

// A reader over one analysis whose point 0 has matrix 1 = the mixing indices (lines x tones).
struct SpectralFixture {
    SpectralFixture(uint32_t lines, uint32_t tones, const std::vector<double>& indices, const std::string& type = "INT ")
    {
        analysis_def a = MakeAnalysis(AnalysisShape{});
        matrix_def m;
        m.number = 1;
        // The type tag is four characters long, so the trailing space in "INT " has to stay.
        m.array.type = type;
        m.array.sizes = {lines, tones};
        m.array.values = indices;
        a.subs[0].matrices.push_back(m);
        file = MakeFile({a});
        reader = orvel::open_sdf_reader(file.data(), file.size());
        // The analysis has to be selected before the reader can be asked for the matrices of its
        // points.
        reader->select_analysis(0);
    }
    // Declared before the reader, which is built on a pointer into these bytes. Members are
    // destroyed in reverse order, so the bytes outlive the reader.
    bytes file;
    std::unique_ptr<orvel::sdf_reader_interface> reader;
};

TEST(MergeSpectralLines, Cases)
{
    // In the first row the lines at 1e9 and -1e9 carry 1 + 2j and 1 - 2j, a conjugate pair that
    // describes one real signal, so only the positive one remains. In the row with equal
    // frequencies, 1 + 1j and 2 + 1j add up to 3 + 2j.
    const struct {
        const char* what;
        uint32_t tones;
        V indices; // lines x tones, first dimension fastest
        V f, re, im;
        V lines;
        std::vector<AComplex> amplitudes;
        const char* type;
    } cases[] = {
        {"conjugate line kept once", 1, {1, -1}, {1e9, -1e9}, {1, 1}, {2, -2}, {1e9}, {{1, 2}}, "INT "},
        {"sorted by frequency", 1, {2, 0, 1}, {2e9, 0, 1e9}, {3, 1, 2}, {0, 0, 0}, {0, 1e9, 2e9}, {{1, 0}, {2, 0}, {3, 0}}, "INT "},
        {"one tone with a trailing 0 Hz line drops it", 1, {0, 1, 0}, {0, 1e9, 0}, {1, 2, 9}, {0, 0, 0}, {0, 1e9}, {{1, 0}, {2, 0}}, "INT "},
        {"equal frequencies summed", 2, {1, 0, 0, 1}, {1e9, 1e9}, {1, 2}, {1, 1}, {1e9}, {{3, 2}}, "INT "},
        {"indices stored as doubles", 1, {1, -1}, {1e9, -1e9}, {1, 1}, {2, -2}, {1e9}, {{1, 2}}, "RDBL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture gets as many rows as there are frequencies, since the matrix must have one
        // row of indices for each line.
        SpectralFixture fx(static_cast<uint32_t>(c.f.size()), c.tones, c.indices, c.type);
        V lines;
        std::vector<AComplex> amplitudes;
        MergeSpectralLines(0, c.f, c.re, c.im, lines, amplitudes, fx.reader.get());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(amplitudes, c.amplitudes);
    }
}

TEST(MergeSpectralLines, MatrixThatDoesNotFitGivesNoLines)
{
    const struct {
        const char* what;
        uint32_t lines, tones;
        V f;
        uint32_t point;
    } cases[] = {
        {"fewer rows than lines", 1, 1, {1, 2}, 0},
        {"more rows than lines", 3, 1, {1, 2}, 0},
        {"no such point", 2, 1, {1, 2}, 5},
        {"no tones", 2, 0, {1, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpectralFixture fx(c.lines, c.tones, V(size_t(c.lines) * c.tones, 1.0));
        // Both outputs start with an entry, so finding them empty proves that the call cleared
        // them.
        V lines = {1};
        std::vector<AComplex> amplitudes = {{1, 1}};
        MergeSpectralLines(c.point, c.f, V(c.f.size(), 1), V(c.f.size(), 0), lines, amplitudes, fx.reader.get());
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(amplitudes.empty());
    }
    // This matrix fits its two lines, so the empty results below come from the real parts being
    // one short and from the null reader.
    SpectralFixture fx(2, 1, {0, 1});
    V lines;
    std::vector<AComplex> amplitudes;
    MergeSpectralLines(0, {0, 1}, {1}, {0, 0}, lines, amplitudes, fx.reader.get());
    EXPECT_TRUE(lines.empty());
    MergeSpectralLines(0, {0, 1}, {1, 1}, {0, 0}, lines, amplitudes, nullptr);
    EXPECT_TRUE(lines.empty());
}

TEST(TimeWaveformFromHarmonics, Cases)
{
    SpectralFixture fx(2, 1, {0, 1});
    V times, values;
    // DC 1 and a cosine of amplitude 2 x 0.5 at 1 kHz: two periods, 1,000 samples each.
    ASSERT_EQ(TimeWaveformFromHarmonics(0, {0, 1e3}, {1, 0.5}, {0, 0}, times, values, 2, fx.reader.get()), 2000u);
    EXPECT_DOUBLE_EQ(times[1], 1e-6);
    EXPECT_DOUBLE_EQ(values[0], 2);
    EXPECT_NEAR(values[500], 0, 1e-12);
    EXPECT_NEAR(values[1250], 1, 1e-12);
    // A stored first line at -1 kHz: its period serves when the second is 0 Hz.
    SpectralFixture one(1, 1, {1});
    // The sign of the frequency does not matter for the period: 1 / 2 kHz is 0.5 ms, or 0.5e-6 s
    // for each of 1,000 samples.
    ASSERT_EQ(TimeWaveformFromHarmonics(0, {-2e3}, {1}, {0}, times, values, 1, one.reader.get()), 1000u);
    EXPECT_DOUBLE_EQ(times[1], 0.5e-6);
    // A single DC line has no period; mismatched inputs and no matrix give nothing.
    SpectralFixture dc(1, 1, {0});
    EXPECT_EQ(TimeWaveformFromHarmonics(0, {0}, {1}, {0}, times, values, 1, dc.reader.get()), 0u);
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(TimeWaveformFromHarmonics(0, {0, 1e3}, {1}, {0, 0}, times, values, 1, fx.reader.get()), 0u);
    // The fixture stores its matrix at point 0 only, so point 3 has no mixing indices and both
    // outputs are left empty.
    EXPECT_EQ(TimeWaveformFromHarmonics(3, {0, 1e3}, {1, 1}, {0, 0}, times, values, 1, fx.reader.get()), 0u);
    EXPECT_TRUE(values.empty());
}

TEST(SynthesizeWaveform, Cases)
{
    EXPECT_EQ(SynthesizeWaveform(1.0, {}, {}), 0);
    // The first line counts as the constant part whatever its frequency: its real part is taken
    // once, not doubled, and its imaginary part is ignored, so 2 + 7j at 5 Hz gives 2 at any time.
    EXPECT_EQ(SynthesizeWaveform(0.3, {5}, {{2, 7}}), 2);
    // 2 (Re A cos - Im A sin) at a quarter period.
    EXPECT_NEAR(SynthesizeWaveform(0.25, {0, 1}, {{0, 0}, {1, 3}}), -6, 1e-12);
}

} // namespace
