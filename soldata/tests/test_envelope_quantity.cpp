// The envelope quantity: factory rows, the envelope and its two-sided spectrum, the
// radio-frequency waveform, and data that do not fit.
#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/FftPlanCache.h"
#include "soldata/OrvelSolutionEnvelopeQuantity.h"
#include "soldata/tests/envelope_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace {

using namespace envtest;
using QuantityPtr = std::unique_ptr<OrvelSolutionQuantity>;

constexpr double kPi = std::numbers::pi;

// Gives a quantity direct access to a file's reader, without the data object above it. The reader
// is initialised from the bytes, and members are initialised in declaration order, so file has to
// stay before reader.
struct Opened {
    explicit Opened(const EnvelopeShape& s) : file(EnvelopeFile(s)), reader(orvel::open_sdf_reader(file.data(), file.size()))
    {
        // The reader needs a current analysis before quantities read from it; the built file's
        // analysis is at index 0.
        reader->select_analysis(0);
    }
    // Wraps the factory's raw pointer, which is null for a combination it does not make. The
    // quantity is given the bare reader pointer, so the Opened object must outlive it; the tests
    // declare it first.
    QuantityPtr Make(const wchar_t* name, const wchar_t* category, const wchar_t* domain) const
    {
        return QuantityPtr(CreateSolutionQuantity(name, category, domain, kAnalysisEnvelope, reader.get()));
    }
    bytes file;
    std::unique_ptr<orvel::sdf_reader_interface> reader;
};

// Both ends are included, so n must be at least 2 or the divisor is 0. EvenTimes(8, 1e-6) has
// steps of 1e-6 / 7.
V EvenTimes(size_t n, double last)
{
    V t(n);
    for (size_t k = 0; k < n; ++k) t[k] = last * double(k) / double(n - 1);
    return t;
}

// The naive discrete Fourier transform.
std::vector<Complex> Dft(const std::vector<Complex>& z)
{
    const size_t n = z.size();
    std::vector<Complex> Z(n);
    // The product j * k is reduced modulo n before it becomes an angle, which keeps the angle
    // below one turn and its rounding error small: for n = 8, j = k = 7 gives 49 % 8 = 1. The sum
    // is not scaled, so callers divide by n.
    for (size_t j = 0; j < n; ++j)
        for (size_t k = 0; k < n; ++k) Z[j] += z[k] * std::polar(1.0, -2 * kPi * double((j * k) % n) / double(n));
    return Z;
}

TEST(EnvelopeQuantityFactory, ElementByCategory)
{
    Opened f(EnvelopeShape{});
    // The element is the innermost name: "out" from IQ(V(out)), "R1" from IR1, and empty for a
    // bare I. The rows not made show that domain and category are matched with their case, and
    // that Sweep and Power have no envelope quantity.
    const struct {
        const wchar_t* name;
        const wchar_t* category;
        const wchar_t* domain;
        bool made;
        const wchar_t* element;
    } cases[] = {
        {L"V(out)", L"Voltage", L"Time-Frequency", true, L"out"},
        {L"V(out)", L"Voltage", L"Transient Time", true, L"out"},
        {L"IR1", L"Current", L"Spectral", true, L"R1"},
        {L"I", L"Current", L"Time", true, L""},
        {L"Ich(V(out))", L"IQ Voltage", L"Time", true, L"out"},
        {L"IQ(V(out))", L"Conste IQ Voltage", L"Time", true, L"out"},
        {L"Qch(IR1)", L"IQ Current", L"Time", true, L"R1"},
        {L"IQ(IR1)", L"Conste IQ Current", L"Time", true, L"R1"},
        {L"IQ(I)", L"Conste IQ Current", L"Time", true, L""},
        {L"V(out)", L"Voltage", L"Sweep", false, L""},
        {L"V(out)", L"Voltage", L"time", false, L""},
        {L"P(out)", L"Power", L"Time", false, L""},
        {L"V(out)", L"voltage", L"Time", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8() + " " + AString(c.category).UTF8() + " " + AString(c.domain).UTF8());
        QuantityPtr q = f.Make(c.name, c.category, c.domain);
        // Asserted, so that a wrong null ends the test before the pointer is used; the rows that
        // expect null stop at the next line.
        ASSERT_EQ(q != nullptr, c.made);
        if (!q) continue;
        auto* e = dynamic_cast<OrvelSolutionEnvelopeQuantity*>(q.get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetElement(), AString(c.element));
        EXPECT_EQ(e->GetAxisMatrix(), 0);
        EXPECT_EQ(e->IsSpectral(), AString(c.domain) == L"Spectral");
    }
}

TEST(EnvelopeSpectrum, OffsetsAndBinsOfEvenAndOddLengths)
{
    // Offsets run from -(n / 2 - 1) to n / 2 - 1, and a negative one is found at bin offset + n.
    // For n = 8, offset -3 is bin 5; for n = 7 the offsets are -2 to 2, and bins 3 and 4 are left
    // out. Lengths 2 and 3 have offset 0 alone.
    const struct {
        size_t n;
        std::vector<size_t> bins; // the bin of every offset, from the most negative
    } cases[] = {
        {8, {5, 6, 7, 0, 1, 2, 3}}, // Z[4] unused
        {7, {5, 6, 0, 1, 2}},
        {2, {0}},
        {3, {0}},
    };
    // A fixed seed gives the same samples in each run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        V re(c.n), im(c.n);
        std::vector<Complex> z(c.n);
        // The assignments inside the arguments fill re and im as well as z. The order in which the
        // two arguments draw their numbers is open, but z[k] holds the same pair as re[k] and
        // im[k] either way.
        for (size_t k = 0; k < c.n; ++k) z[k] = Complex(re[k] = u(random), im[k] = u(random));
        const std::vector<Complex> Z = Dft(z);
        V outRe{42}, outIm{42}; // earlier values stay
        ASSERT_EQ(TwoSidedSpectrum(re, im, outRe, outIm), c.bins.size());
        ASSERT_EQ(outRe.size(), c.bins.size() + 1);
        for (size_t i = 0; i < c.bins.size(); ++i) {
            // Index i + 1 steps over the earlier value 42. The division shows the scaling of the
            // result: the spectrum is the transform divided by n, so offset 0 is the mean.
            EXPECT_NEAR(outRe[i + 1], Z[c.bins[i]].real() / double(c.n), 1e-12) << i;
            EXPECT_NEAR(outIm[i + 1], Z[c.bins[i]].imag() / double(c.n), 1e-12) << i;
        }
    }
    V outRe, outIm;
    // One sample has n / 2 = 0 and so no offset; parts of unequal length are refused. Neither call
    // writes anything.
    EXPECT_EQ(TwoSidedSpectrum({1}, {0}, outRe, outIm), 0u);
    EXPECT_EQ(TwoSidedSpectrum({1, 2}, {0}, outRe, outIm), 0u);
    EXPECT_TRUE(outRe.empty());
}

TEST(EnvelopeSpectrum, RealEnvelopeIsConjugateSymmetric)
{
    // Nine samples give n / 2 = 4 and so 7 offsets from -3 to 3, with offset 0 at index 3.
    V re = {0.3, -1, 2, 0.5, 0.25, -0.75, 1.5, 0.1, 0.9}, im(re.size(), 0.0), outRe, outIm;
    const size_t count = TwoSidedSpectrum(re, im, outRe, outIm);
    ASSERT_EQ(count, 7u);
    // The spectrum of a real signal at -j is the conjugate of that at j: equal real parts,
    // opposite imaginary parts. Index 3 - j is paired with 3 + j.
    for (size_t j = 1; j <= 3; ++j) {
        EXPECT_NEAR(outRe[3 - j], outRe[3 + j], 1e-14);
        EXPECT_NEAR(outIm[3 - j], -outIm[3 + j], 1e-14);
    }
    // Offset 0 is the mean of real samples and has no imaginary part.
    EXPECT_NEAR(outIm[3], 0.0, 1e-15);
}

// Envelope of V(out) at F1: c0 + c1 exp(j 2 pi 2 k / n) over n evenly spaced samples; the DC
// harmonic a constant. Its spectrum around F1 is c0 at offset 0 and c1 at offset 2.
TEST(EnvelopeQuantity, SpectrumOfAKnownEnvelope)
{
    const Complex c0(0.5, -0.25), c1(0.125, 0.375);
    // Both lengths have n / 2 = 32 and give 63 offsets; only the even one has a middle bin that is
    // dropped.
    for (size_t n : {size_t(64), size_t(65)}) {
        SCOPED_TRACE(n);
        EnvelopeShape s;
        s.times = EvenTimes(n, 1e-6);
        s.value = [&](size_t e, size_t h, size_t k) {
            // A large constant in the other element would show up at once if the wrong one were
            // read.
            if (e != 1) return Complex(9, 9);
            if (h == 0) return Complex(2, 0);
            // The second term makes exactly two turns in n samples, so it falls wholly on offset 2
            // and leaves the other bins at zero apart from rounding.
            return c0 + c1 * std::polar(1.0, 2 * kPi * 2 * double(k) / double(n));
        };
        Opened f(s);
        QuantityPtr q = f.Make(L"V(out)", L"Voltage", L"Spectral");
        ASSERT_NE(q, nullptr);
        V re, im;
        const size_t half = n / 2;
        ASSERT_EQ(q->GetValuesAtIndices(0, re, im, {1}), 2 * half - 1);
        for (size_t i = 0; i < re.size(); ++i) {
            // Converted to a signed type before the subtraction, since offsets go negative: i = 0
            // is offset -31, and offset 2 is at i = 33.
            const long offset = long(i) - long(half) + 1;
            // The values are expected as stored. The doubling of products other than DC, seen in
            // the curves of the data object, is not done by the quantity.
            const Complex want = offset == 0 ? c0 : offset == 2 ? c1 : Complex();
            EXPECT_NEAR(re[i], want.real(), 1e-9) << offset;
            EXPECT_NEAR(im[i], want.imag(), 1e-9) << offset;
        }
        // The DC harmonic: a constant 2 gives 2 at offset 0 only.
        re.clear();
        // TwoSidedSpectrum keeps earlier values, so both vectors are emptied first and the indices
        // below count from this spectrum.
        im.clear();
        q->GetValuesAtIndices(0, re, im, {0});
        EXPECT_NEAR(re[half - 1], 2.0, 1e-12);
        EXPECT_NEAR(re[half], 0.0, 1e-12);
    }
}

TEST(EnvelopeQuantity, SpectrumMakesNoPlanAfterTheFirstTransformOfItsLength)
{
    EnvelopeShape s;
    // No other test here transforms 37 samples; n / 2 = 18 gives the 35 offsets expected below.
    s.times = EvenTimes(37, 1e-6);
    s.value = [](size_t, size_t h, size_t k) { return Complex(double(h + k), 0.5); };
    Opened f(s);
    QuantityPtr q = f.Make(L"IR1", L"Current", L"Spectral");
    V re, im;
    ASSERT_EQ(q->GetValuesAtIndices(0, re, im, {1}), 35u);
    // Read after the first transform, which may have made the plan for this length. The cache is
    // one shared instance, so the test compares two counts and expects no particular number.
    const size_t plans = FftPlanCache::Instance().PlanCount();
    // Alternates between the two harmonics: they have the same length, so both can use the same
    // plan.
    for (int i = 0; i < 3; ++i) {
        re.clear();
        im.clear();
        EXPECT_EQ(q->GetValuesAtIndices(0, re, im, {i % 2 == 0 ? 0u : 1u}), 35u);
    }
    EXPECT_EQ(FftPlanCache::Instance().PlanCount(), plans);
}

TEST(EnvelopeQuantity, EnvelopeOfOneHarmonicOverTime)
{
    EnvelopeShape s;
    s.times = {0, 1e-7, 3e-7};
    // The digits name the source of a value: 112 is element 1, harmonic 1, sample 2. A mixed-up
    // index therefore shows in the number itself.
    s.value = [](size_t e, size_t h, size_t k) { return Complex(100.0 * double(e) + 10.0 * double(h) + double(k), -double(k)); };
    Opened f(s);
    // The I/Q categories give the plain stored envelope here, with its negative imaginary part;
    // the factor -2 for the quadrature appears only in the curves of the data object.
    const struct {
        const wchar_t* name;
        const wchar_t* category;
        const wchar_t* domain;
        unsigned harmonic;
        V re, im;
    } cases[] = {
        {L"V(out)", L"Voltage", L"Time-Frequency", 1, {110, 111, 112}, {0, -1, -2}},
        {L"IR1", L"Current", L"Time-Frequency", 0, {0, 1, 2}, {0, -1, -2}},
        {L"Ich(V(out))", L"IQ Voltage", L"Time", 1, {110, 111, 112}, {0, -1, -2}},
        {L"IQ(IR1)", L"Conste IQ Current", L"Time", 1, {10, 11, 12}, {0, -1, -2}},
        {L"V(out)", L"Voltage", L"Time-Frequency", 2, {}, {}}, // no such harmonic
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        QuantityPtr q = f.Make(c.name, c.category, c.domain);
        ASSERT_NE(q, nullptr);
        V re, im, x;
        EXPECT_EQ(q->GetValuesAtIndices(0, re, im, {c.harmonic}), c.re.size());
        EXPECT_EQ(re, c.re);
        EXPECT_EQ(im, c.im);
        // The axis does not depend on the harmonic: the row without values still has three times,
        // unevenly spaced as stored.
        EXPECT_EQ(q->GetXValues(0, x), 3u);
        EXPECT_EQ(x, s.times);
    }
}

TEST(EnvelopeQuantity, RequestsItDoesNotAnswerReportAndGiveNothing)
{
    EnvelopeShape s;
    s.times = EvenTimes(8, 1e-6);
    s.value = [](size_t, size_t, size_t k) { return Complex(double(k), 1); };
    Opened f(s);
    brv::ScopedAssertCapture asserts;
    QuantityPtr spectral = f.Make(L"V(out)", L"Voltage", L"Spectral");
    V re, im, x, y;
    // A spectrum is made for exactly one harmonic, so two or none are refused.
    EXPECT_EQ(spectral->GetValuesAtIndices(0, re, im, {0, 1}), 0u);
    EXPECT_EQ(spectral->GetValuesAtIndices(0, re, im, {}), 0u);
    EXPECT_EQ(spectral->GetComplexValues(0, re, im), 0u);
    EXPECT_EQ(spectral->GetRealValues(0, y), 0u);
    EXPECT_EQ(spectral->GetRealValuesAtIndices(0, y, {0}), 0u);
    EXPECT_EQ(spectral->ComputeSpectrum(0, x, re, im, 0, 1e-6, 4, 1), 0u);
    EXPECT_EQ(spectral->GetTimeWaveform(0, x, y, 1), 0u); // not a waveform domain
    // Seven requests, one report each.
    EXPECT_EQ(asserts.Count(), 7u);
    // "Time" of a voltage is its waveform, not its envelope.
    EXPECT_EQ(f.Make(L"V(out)", L"Voltage", L"Time")->GetValuesAtIndices(0, re, im, {1}), 0u);
    EXPECT_EQ(asserts.Count(), 8u);
    // An element the file lacks.
    EXPECT_EQ(f.Make(L"V(nowhere)", L"Voltage", L"Time-Frequency")->GetValuesAtIndices(0, re, im, {1}), 0u);
    // The factory did make a quantity for V(nowhere), so the missing element shows only when its
    // values are read. The data object stops such a name earlier, at its catalogue, and without a
    // report.
    EXPECT_EQ(asserts.Count(), 9u);
    // Each report comes from an unconditional assertion, not from a failed check on the data.
    for (const auto& r : asserts.Reports()) EXPECT_EQ(r.expression, "false");
    EXPECT_TRUE(re.empty());
    EXPECT_TRUE(im.empty());
    EXPECT_TRUE(y.empty());
}

// One tone F1 = 1e8 Hz (products DC and F1). The DC envelope is 0.5, the F1 envelope
// (1 + 0.5 t / 1e-6) + 0.25 j, linear in time, so linear interpolation is exact and the
// waveform is 0.5 + 2 Re(a1(t) exp(j 2 pi F1 t)).
EnvelopeShape LinearEnvelope(const V& times)
{
    EnvelopeShape s;
    s.times = times;
    // The times are captured by value, because the function outlives the argument, which is often
    // a temporary. It can be called for as many samples as were passed here and no more.
    s.value = [times](size_t e, size_t h, size_t k) {
        if (e != 1) return Complex();
        return h == 0 ? Complex(0.5, 0) : Complex(1 + 0.5 * times[k] / 1e-6, 0.25);
    };
    return s;
}

// The expected waveform in closed form, valid between the first and last envelope time. At t = 0
// the F1 envelope is 1 + 0.25j and the result 0.5 + 2 * 1 = 2.5.
double LinearWaveform(double t)
{
    const Complex a1(1 + 0.5 * t / 1e-6, 0.25);
    return 0.5 + 2 * (a1 * std::polar(1.0, 2 * kPi * 1e8 * t)).real();
}

TEST(EnvelopeQuantity, TransientWaveformOfAKnownEnvelope)
{
    // The envelope times are uneven, so interpolating by sample index instead of time would give
    // other values. The span of 1000.5 steps of 1e-9 s, a tenth of the carrier period, gives 1001
    // samples whatever the rounding.
    Opened f(LinearEnvelope({0, 2.5e-7, 6e-7, 1.0005e-6}));
    QuantityPtr q = f.Make(L"V(out)", L"Voltage", L"Transient Time");
    V t, v;
    ASSERT_EQ(q->GetTimeWaveform(0, t, v, 7), 1001u);
    ASSERT_EQ(t.size(), 1001u);
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_NEAR(t[i], 1e-9 * double(i), 1e-20);
        EXPECT_NEAR(v[i], LinearWaveform(t[i]), 1e-9) << i;
    }
}

// A span shorter than a tenth of the carrier period has one output time: its value, not none.
TEST(EnvelopeQuantity, TransientWaveformOfOneSample)
{
    // The span is 5e-10 s, half of one output step of 1e-9 s: no whole step fits, which leaves the
    // starting sample.
    Opened f(LinearEnvelope({1e-9, 1.5e-9}));
    V t, v;
    ASSERT_EQ(f.Make(L"V(out)", L"Voltage", L"Transient Time")->GetTimeWaveform(0, t, v, 1), 1u);
    // The output starts at the first envelope time, not at 0.
    EXPECT_EQ(t, V{1e-9});
    EXPECT_NEAR(v[0], LinearWaveform(1e-9), 1e-12);
}

TEST(EnvelopeQuantity, TimeWaveformRestartsAtEveryEnvelopeTime)
{
    const V times = {0, 4e-7, 1e-6};
    Opened f(LinearEnvelope(times));
    QuantityPtr q = f.Make(L"V(out)", L"Voltage", L"Time");
    V t, v;
    // Each of the three envelope times has its own block of 101 samples, one carrier period of
    // 1e-8 s with both ends included.
    ASSERT_EQ(q->GetTimeWaveform(0, t, v, 1), 3u * 101);
    for (size_t k = 0; k < times.size(); ++k)
        for (size_t i = 0; i <= 100; ++i) {
            // Only the last block passes the end of the envelope: k = 2, i = 50 is index 252 at
            // 1e-6 + 5e-9 s. There the expected value uses the final envelope, 1.5 + 0.25j, with
            // the carrier still turning.
            const size_t at = k * 101 + i;
            EXPECT_NEAR(t[at], times[k] + double(i) * 1e-10, 1e-20);
            // Beyond the last envelope time the envelope holds its last value.
            const double want = t[at] <= 1e-6 ? LinearWaveform(t[at])
                                               : 0.5 + 2 * (Complex(1.5, 0.25) * std::polar(1.0, 2 * kPi * 1e8 * t[at])).real();
            EXPECT_NEAR(v[at], want, 1e-9) << at;
        }
}

TEST(EnvelopeQuantity, WaveformOfDataThatDoNotFitIsEmpty)
{
    brv::ScopedAssertCapture asserts;
    // Only the two rows with missing or ill-fitting integration orders are reported; the others
    // give an empty waveform silently. The last carrier would need about 1e15 samples, at a tenth
    // of its period over 1e-6 s, and is refused.
    const struct {
        const char* what;
        std::function<void(EnvelopeShape&)> change;
        size_t asserted;
    } cases[] = {
        {"one time sample", [](EnvelopeShape& s) { s.times = {0}; }, 0},
        {"times not increasing", [](EnvelopeShape& s) { s.times = {1e-6, 1e-6}; }, 0},
        {"one harmonic", [](EnvelopeShape& s) { s.maxK = {0}; }, 0},
        {"second frequency 0", [](EnvelopeShape& s) { s.frequencies = {5e7, 0}; s.mixing = {{1}, {0}}; }, 0},
        {"no mixing indices", [](EnvelopeShape& s) { s.hasMixing = false; }, 0},
        {"mixing indices of other lines", [](EnvelopeShape& s) { s.mixing = {{0}, {1}, {2}}; }, 0},
        {"equal mixing indices: one line", [](EnvelopeShape& s) { s.mixing = {{1}, {1}}; }, 0},
        {"no orders", [](EnvelopeShape& s) { s.hasOrders = false; }, 1},
        {"orders of another length", [](EnvelopeShape& s) { s.orders = {0, 1, 1, 1}; }, 1},
        {"a carrier too fast for the span", [](EnvelopeShape& s) { s.tones = {1e20}; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a shape that fits and changes one aspect of it. The value function
        // keeps the three times given here, so a row may shorten the time list but not make it
        // longer than three.
        EnvelopeShape s = LinearEnvelope({0, 5e-7, 1e-6});
        c.change(s);
        Opened f(s);
        const size_t before = asserts.Count();
        // Filled beforehand, so that the checks show the outputs being cleared and not just left
        // alone.
        V t{1}, v{1};
        EXPECT_EQ(f.Make(L"V(out)", L"Voltage", L"Transient Time")->GetTimeWaveform(0, t, v, 1), 0u);
        EXPECT_TRUE(t.empty());
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(asserts.Count() - before, c.asserted);
    }
}

TEST(EnvelopeQuantity, SpectrumOfDataThatDoNotFitIsEmpty)
{
    brv::ScopedAssertCapture asserts;
    // With one sample there is no offset to give; the other rows have no orders, or two orders for
    // three samples.
    const struct {
        const char* what;
        std::function<void(EnvelopeShape&)> change;
    } cases[] = {
        {"one time sample", [](EnvelopeShape& s) { s.times = {0}; }},
        {"no orders", [](EnvelopeShape& s) { s.hasOrders = false; }},
        {"orders of another length", [](EnvelopeShape& s) { s.orders = {0, 1}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnvelopeShape s = LinearEnvelope({0, 5e-7, 1e-6});
        c.change(s);
        Opened f(s);
        V re, im;
        EXPECT_EQ(f.Make(L"V(out)", L"Voltage", L"Spectral")->GetValuesAtIndices(0, re, im, {1}), 0u);
        EXPECT_TRUE(re.empty());
    }
    // Counted over all rows: the spectrum returns nothing without a report even for the bad orders
    // that the waveform does report.
    EXPECT_EQ(asserts.Count(), 0u);
}

} // namespace
