// Quantity kinds, their factory, and the DC and transient data built on them.
#include "engine/QuantityNameTable.h"
#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/testsupport/sdf_writer.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionDCData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionQuantityKinds.h"
#include "soldata/OrvelSolutionTranData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace sdfw;

// Both file builders below write a single analysis, so selecting index 0 points the reader at it
// before a quantity asks for data.
std::unique_ptr<orvel::sdf_reader_interface> Open(const bytes& b)
{
    auto r = orvel::open_sdf_reader(b.data(), b.size());
    r->select_analysis(0);
    return r;
}

// The factory's raw result is wrapped at once, so a refused request comes back as a null pointer
// that the tests can check. The reader is passed on unowned; the tests hold it in their own
// unique_ptr for as long as they use the quantity.
std::unique_ptr<OrvelSolutionQuantity> Make(const wchar_t* name, const wchar_t* category, const wchar_t* domain,
                                            int kind, orvel::sdf_reader_interface* reader)
{
    return std::unique_ptr<OrvelSolutionQuantity>(
        CreateSolutionQuantity(AString(name), AString(category), AString(domain), kind, reader));
}

// A waveform analysis: current out, voltages out and in, one point per entry of `waves`,
// matrix 0 of the point [samples x 3] (current out, voltage out, voltage in, input power pin) with the times as the dimension-0 axis and
// the orders (all 1) in the point's metadata. voltage out carries the wave, current out its half, in 0.
struct Wave {
    // Both vectors need the same length: WaveFile sizes the matrix from t but fills its columns
    // from y.
    std::vector<double> t, y;
};

bytes WaveFile(const std::string& type, const std::vector<Wave>& waves, std::optional<double> tstop,
               std::vector<matrix_def> extra = {})
{
    file_def f;
    // This entry takes metadata index 0, so the tstop structure, when present, lands at index 1,
    // the fixed number stored in a.metadata below. Pushing another entry in between would break
    // that link.
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    analysis_def a;
    a.type = type;
    a.default_currents = {"out"};
    a.default_voltages = {"out", "in"};
    // The column order of matrix 0 follows these lists: one current, two voltages, then the one
    // PWRI label, which makes the 4 columns written below.
    a.categories.push_back({"PWRI", {txts({"pin"})}});
    if (tstop) {
        f.metadata.push_back(structure({{"PARAMETERS", structure({{"tstop", rdbl({*tstop}, true)}})}}));
        a.metadata = 1;
    }
    // Several waves need a sweep to tell them apart. The parameter k takes the wave's position as
    // its value, so two waves give k = 0 and k = 1, and a test picks the second one with k = 1.
    if (waves.size() > 1) {
        std::vector<double> trials;
        for (size_t i = 0; i < waves.size(); ++i) trials.push_back(double(i));
        sweep_def s;
        s.type = "LIST";
        s.parameter = "k";
        s.values = trials;
        s.start = 0;
        s.stop = trials.back();
        a.sweeps = {s};
        a.points_kind = analysis_def::table;
        a.points = uint32_t(waves.size());
        a.point_table = trials;
    } else {
        a.points_kind = analysis_def::empty_points;
    }
    for (const Wave& w : waves) {
        sub_result_def sub;
        f.metadata.push_back(structure({{"order", ints(std::vector<int32_t>(w.t.size(), 1), true)}}));
        // The index is taken after the push, so each point refers to its own order list, whose
        // length matches that point's sample count.
        sub.metadata = uint32_t(f.metadata.size() - 1);
        matrix_def m;
        const uint32_t n = uint32_t(w.t.size());
        m.array.sizes = {n, 4};
        // Values are stored with dimension 0 running fastest, so a whole column is written before
        // the next. With 3 samples, current out fills positions 0 to 2, voltage out 3 to 5,
        // voltage in 6 to 8 and the pin 9 to 11.
        for (double v : w.y) m.array.values.push_back(v / 2);
        for (double v : w.y) m.array.values.push_back(v);
        for (uint32_t i = 0; i < n; ++i) m.array.values.push_back(0);
        for (uint32_t i = 0; i < n; ++i) m.array.values.push_back(7);
        m.axes = {rdbl(w.t, true)};
        sub.matrices.push_back(m);
        // The extra matrices follow matrix 0 in each point, so entry i of `extra` becomes matrix i
        // + 1. Tests that need a matrix at a given number must pad the list in front of it.
        for (const matrix_def& e : extra) sub.matrices.push_back(e);
        a.subs.push_back(sub);
    }
    f.analyses.push_back(a);
    return write(f);
}

// Samples are evenly spaced over [0, 1] with both ends included, so n must be at least 2; n = 1
// would divide zero by zero. Cosine(3, 1) gives times 0, 0.5, 1 and values 1, -1, 1.
Wave Cosine(size_t n, double periods, double amplitude = 1)
{
    Wave w;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n - 1);
        w.t.push_back(t);
        w.y.push_back(amplitude * std::cos(2 * std::numbers::pi * periods * t));
    }
    return w;
}

// An AC-like analysis whose matrix 0 carries transfer-function labels on dimension 1 and whose
// S matrix (found by its table code and index) is `s`.
bytes NetworkFile(const std::string& type, const array_def& s, const std::vector<std::string>& labels)
{
    // The codes come from the same table that names the S quantity, so the file does not hard-code
    // them.
    const QuantityNameEntry* e = QuantityNameTable::Instance().Find(L"S");
    file_def f;
    analysis_def a;
    a.type = type;
    a.points_kind = analysis_def::empty_points;
    sub_result_def sub;
    matrix_def m0;
    // One sample by one column per label; the values are zero because the tests use this matrix
    // for its labels.
    m0.array.sizes = {1, uint32_t(labels.size())};
    m0.array.values.assign(labels.size(), 0);
    m0.axes = {rdbl({1e9}, true), txts(labels)};
    sub.matrices.push_back(m0);
    matrix_def ms;
    // The S matrix is identified by these two codes and not by its position after matrix 0.
    ms.letter = uint32_t(e->category);
    ms.number = uint32_t(e->index);
    ms.array = s;
    sub.matrices.push_back(ms);
    a.subs.push_back(sub);
    f.analyses.push_back(a);
    return write(f);
}

TEST(SolutionQuantityFactory, RequestsGiveTheirKinds)
{
    auto wave = Open(WaveFile("DC", {Cosine(3, 1)}, std::nullopt));
    array_def s;
    s.sizes = {1, 2, 2};
    s.values = {0, 1, 2, 3};
    auto ac = Open(NetworkFile("AC", s, {"Vout_TF", "x"}));

    struct Case {
        const wchar_t* name;
        const wchar_t* category;
        const wchar_t* domain;
        int kind;
        // Selects the reader: the network file when true, the waveform file when false.
        bool network;
        bool made;
        const wchar_t* element; // named kinds: element; small-signal: base
        // Zero-based, while the names count from one: S21 is row 1, column 0.
        unsigned row, column;
    };
    // The rows pair accepted requests with near misses. Category and probe names are
    // case-sensitive ("voltage" and "I(probe)" are refused), but vout_tf finds the label Vout_TF
    // in another case and under an arbitrary category. S21 and S(2,1) must parse alike. The same
    // voltage request can pass or fail by analysis kind and domain: Sweep works for DC but not for
    // OP or envelope, which takes Time.
    const Case cases[] = {
        {L"V(out)", L"Voltage", L"Sweep", kAnalysisDC, false, true, L"out", 0, 0},
        {L"V(out)", L"Input Power", L"Sweep", kAnalysisDC, false, false, L"", 0, 0},
        {L"Pin(pin)", L"Input Power", L"Spectral", kAnalysisHB, false, true, L"pin", 0, 0},
        {L"Iq1", L"Current", L"Spectral", kAnalysisHB, false, true, L"q1", 0, 0},
        {L"I", L"Current", L"Spectral", kAnalysisHB, false, true, L"", 0, 0},
        {L"V(out)", L"voltage", L"Time", kAnalysisTRAN, false, false, L"", 0, 0},
        {L"P(out)", L"Power", L"Time", kAnalysisTRAN, false, true, L"out", 0, 0},
        {L"O(Q1.gm)", L"Device Properties", L"Time", kAnalysisTRAN, false, true, L"Q1.gm", 0, 0},
        {L"V(out)", L"Voltage", L"Sweep", kAnalysisOP, false, false, L"", 0, 0},
        {L"vout_tf", L"Anything", L"Sweep", kAnalysisAC, true, true, L"TF", 0, 0},
        {L"S21", L"S Parameter", L"Sweep", kAnalysisAC, true, true, L"S", 1, 0},
        {L"S(2,1)", L"S Parameter", L"Sweep", kAnalysisAC, true, true, L"S", 1, 0},
        {L"Nothing12", L"S Parameter", L"Sweep", kAnalysisAC, true, false, L"", 0, 0},
        {L"I(probe)", L"Oscillator Design", L"Oscillator", kAnalysisOSC, false, false, L"", 0, 0},
        {L"I(Probe)", L"Oscillator Design", L"Oscillator", kAnalysisOSC, false, true, L"", 0, 0},
        {L"F(Oscillation)", L"Oscillator Design", L"Sweep", kAnalysisOSC, false, true, L"", 0, 0},
        {L"V(out)", L"Voltage", L"Sweep", kAnalysisEnvelope, false, false, L"", 0, 0},
        {L"V(out)", L"Voltage", L"Time", kAnalysisEnvelope, false, true, L"", 0, 0},
    };
    for (const Case& c : cases) {
        auto q = Make(c.name, c.category, c.domain, c.kind, c.network ? ac.get() : wave.get());
        SCOPED_TRACE(testing::Message() << AString(c.name).UTF8() << " " << AString(c.category).UTF8());
        ASSERT_EQ(q != nullptr, c.made);
        // A null here was expected, since the assertion above has already compared it with the
        // case.
        if (!q) continue;
        EXPECT_EQ(q->GetName(), c.name);
        EXPECT_EQ(q->GetKind(), c.kind);
        EXPECT_EQ(q->IsSpectral(), AString(c.domain) == L"Spectral");
        // The element is compared just for kinds that have one, so the empty string in rows of
        // other made kinds carries no expectation.
        if (auto* e = dynamic_cast<OrvelSolutionElementQuantity*>(q.get())) {
            EXPECT_EQ(e->GetElement(), c.element);
        }
        if (auto* s = dynamic_cast<OrvelSolutionSmallSignalQuantity*>(q.get())) {
            EXPECT_EQ(s->GetBaseName(), c.element);
            EXPECT_EQ(s->GetRow(), c.row);
            EXPECT_EQ(s->GetColumn(), c.column);
        }
    }
    auto probe = Make(L"I(Probe)", L"Oscillator Design", L"Oscillator", kAnalysisOSC, wave.get());
    // The probe current reads matrix 3. The waveform file used here has matrix 0 alone, so
    // creating the quantity does not require that matrix to exist.
    EXPECT_EQ(probe->GetAxisMatrix(), 3);
}

TEST(SolutionQuantityKinds, SmallSignalElementsAtSampleIndices)
{
    // [3, 2, 2]: row 1, column 0 of samples 0 and 2 lie at doubles 3 and 5 (real) and at the
    // pairs starting at 6 and 10 (complex).
    array_def real;
    real.sizes = {3, 2, 2};
    // Each value equals its own position, so a result shows directly which double was read. With
    // dimension 0 fastest, sample i, row 1, column 0 lies at i + 3 * 1 + 6 * 0, giving 3 and 5 for
    // samples 0 and 2.
    for (int i = 0; i < 12; ++i) real.values.push_back(i);
    array_def complex = real;
    complex.type = "CDBL";
    complex.values.clear();
    // A complex element takes two adjacent doubles, so element 3 is the pair (6, 7) and element 5
    // the pair (10, 11).
    for (int i = 0; i < 24; ++i) complex.values.push_back(i);
    for (const array_def* a : {&real, &complex}) {
        auto r = Open(NetworkFile("AC", *a, {"x"}));
        auto q = Make(L"S21", L"S Parameter", L"Sweep", kAnalysisAC, r.get());
        auto* s = dynamic_cast<OrvelSolutionSmallSignalQuantity*>(q.get());
        ASSERT_NE(s, nullptr);
        if (a == &real) {
            // The starting -1 shows that reads at indices append to the vector instead of
            // replacing it.
            std::vector<double> v{-1};
            // Indices 3 and -1 lie outside the 3 samples and are skipped. The returned count is
            // the final size of the vector, old entry included: one old value plus two new ones
            // makes 3.
            EXPECT_EQ(s->GetRealValuesAtIndices(0, v, {0, 2, 3, -1}), 3u);
            EXPECT_EQ(v, (std::vector<double>{-1, 3, 5}));
        } else {
            std::vector<double> re, im;
            EXPECT_EQ(s->GetValuesAtIndices(0, re, im, {0, 2, 7}), 2u);
            EXPECT_EQ(re, (std::vector<double>{6, 10}));
            EXPECT_EQ(im, (std::vector<double>{7, 11}));
        }
        std::vector<uint32_t> dims;
        // The caller receives a raw buffer and has to hand it back through FreeMatrixData. It is
        // addressed in doubles for both types, so position 5 holds 5 in the complex case too.
        double* whole = s->ReadMatrixData(0, dims);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(dims, (std::vector<uint32_t>{3, 2, 2}));
        EXPECT_EQ(whole[5], 5);
        s->FreeMatrixData(whole);
    }
    // A two-dimensional matrix has column 0 only; rows beyond d[1] give nothing.
    array_def flat;
    flat.sizes = {2, 3};
    flat.values = {0, 1, 2, 3, 4, 5};
    auto r = Open(NetworkFile("AC", flat, {"x"}));
    // With 2 samples and 3 rows, S21 reads row 1 at positions 2 and 3. S12 asks for column 1 and
    // S41 for row 3, both outside the matrix, and the result is empty rather than an error.
    for (auto [name, expected] : {std::pair{L"S21", std::vector<double>{2, 3}}, std::pair{L"S12", std::vector<double>{}},
                                  std::pair{L"S41", std::vector<double>{}}}) {
        auto q = Make(name, L"S Parameter", L"Sweep", kAnalysisAC, r.get());
        std::vector<double> v;
        dynamic_cast<OrvelSolutionSmallSignalQuantity&>(*q).GetRealValuesAtIndices(0, v, {0, 1});
        EXPECT_EQ(v, expected) << AString(name).UTF8();
    }
    // A category code or index the reader cannot address raises its code-4 error.
    OrvelSolutionSmallSignalQuantity bad(L"S21", L"S", L"Sweep", kAnalysisAC, r.get(), L"S", 1, 0, 60, 1);
    std::vector<double> v;
    try {
        bad.GetRealValuesAtIndices(0, v, {0});
        ADD_FAILURE() << "no error";
    } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error& e) {
        EXPECT_EQ(e.code(), 4);
    }
}

TEST(SolutionQuantityKinds, NamedElementsProbeAndNoiseOutputs)
{
    // Matrix 3: 3 doubles (one complete pair); matrices 4 and 5 of the noise outputs.
    matrix_def probe;
    probe.array.sizes = {3};
    probe.array.values = {1, 2, 3};
    // Single-element fillers for matrices 1 and 2, which push the probe to number 3 and the noise
    // pair to 4 and 5.
    matrix_def two;
    two.array.sizes = {1};
    two.array.values = {0};
    matrix_def noise;
    // Two frequencies by two outputs: n1 holds 2 and 4, n2 holds 6 and 8.
    noise.array.sizes = {2, 2};
    noise.array.values = {2, 4, 6, 8};
    noise.axes = {rdbl({1e3, 1e4}, true), txts({"n1", "n2"})};
    matrix_def gain;
    gain.array.sizes = {1, 2};
    gain.array.values = {2, 4};
    const bytes file = WaveFile("OSC", {Cosine(3, 1)}, std::nullopt, {two, two, probe, noise, gain});
    auto r = Open(file);
    std::vector<double> re, im, v;

    auto out = Make(L"V(out)", L"Voltage", L"Time", kAnalysisOSC, r.get());
    EXPECT_EQ(out->GetRealValues(0, v), 3u);
    EXPECT_EQ(out->GetXValues(0, v), 3u);
    EXPECT_EQ(out->GetValuesAtIndices(0, re, im, {0}), 0u) << "a real matrix has no complex values";
    // A voltage with an unknown element is still created; the missing name shows up as empty
    // reads.
    auto missing = Make(L"V(nowhere)", L"Voltage", L"Time", kAnalysisOSC, r.get());
    EXPECT_EQ(missing->GetRealValues(0, v), 0u);
    EXPECT_EQ(missing->GetComplexValues(0, re, im), 0u);
    auto pin = Make(L"Pin(pin)", L"Input Power", L"Time", kAnalysisOSC, r.get());
    EXPECT_EQ(pin->GetRealValues(0, v), 0u);
    // v is reused without clearing and was filled by the reads of "out", so whole-curve reads
    // empty their output when they find nothing, unlike the appending reads at indices.
    EXPECT_TRUE(v.empty());

    auto current = Make(L"I(Probe)", L"Oscillator Design", L"Oscillator", kAnalysisOSC, r.get());
    // The 3 doubles are taken as (real, imaginary) pairs: 1 and 2 form one, and the leftover 3 is
    // dropped.
    EXPECT_EQ(current->GetComplexValues(0, re, im), 1u);
    EXPECT_EQ(re, std::vector<double>{1});
    EXPECT_EQ(im, std::vector<double>{2});

    // The output label matches regardless of case: N2 finds n2.
    auto n2 = Make(L"NO(N2)", L"Noise Output", L"Noise", kAnalysisOSC, r.get());
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(n2->GetRealValues(0, v), 2u);
    // The noise column is divided by the gain of the same output: 6 / 4 = 1.5 and 8 / 4 = 2.
    EXPECT_EQ(v, (std::vector<double>{1.5, 2}));
    EXPECT_EQ(n2->GetXValues(0, v), 2u);
    // In contrast to a voltage, an unknown noise output is refused by the factory itself.
    EXPECT_EQ(Make(L"NO(n3)", L"Noise Output", L"Noise", kAnalysisOSC, r.get()), nullptr);

    // Matrices 4 and 5 disagreeing in their second dimension give nothing.
    gain.array.sizes = {1, 3};
    gain.array.values = {2, 4, 8};
    probe.array.values = {1, 2, 3, 4, 5, 6};
    // Six doubles now make 3 complete pairs.
    probe.array.sizes = {6};
    auto r2 = Open(WaveFile("OSC", {Cosine(3, 1)}, std::nullopt, {two, two, probe, noise, gain}));
    auto mismatched = Make(L"NO(n1)", L"Noise Output", L"Noise", kAnalysisOSC, r2.get());
    EXPECT_EQ(mismatched->GetRealValues(0, v), 0u);
    // Indices beyond the 3 samples are skipped.
    auto three = Make(L"I(Probe)", L"Oscillator Design", L"Oscillator", kAnalysisOSC, r2.get());
    re = {9};
    im = {9};
    // Index 5 is skipped and index 0 appends the pair (1, 2) after the 9s, so the count of 2 again
    // includes the entry that was there before.
    EXPECT_EQ(three->GetValuesAtIndices(0, re, im, {5, 0}), 2u);
    EXPECT_EQ(re, (std::vector<double>{9, 1}));
    EXPECT_EQ(im, (std::vector<double>{9, 2}));
}

TEST(SolutionQuantitySpectrum, FftAndFourierIntegration)
{
    // out = cos(2 pi 2 t / T) over [0, 1]: bin 2 of the window holds amplitude 1.
    auto r = Open(WaveFile("TRAN", {Cosine(2001, 2)}, 1.0));
    auto q = Make(L"V(out)", L"Voltage", L"Spectral", kAnalysisTRAN, r.get());
    std::vector<double> f, re, im;
    // A window of zero width gives no spectrum, and neither does a request for 0 harmonics below.
    EXPECT_EQ(q->ComputeSpectrum(0, f, re, im, 1e-9, 1e-9, 5, 1), 0u);
    EXPECT_TRUE(f.empty() && re.empty() && im.empty());
    EXPECT_EQ(q->ComputeSpectrum(0, f, re, im, 0, 1, 0, 1), 0u);
    // Method 1 is the FFT and method 0 the Fourier integration; both must agree on the bins and,
    // within their tolerances, on the values.
    for (int method : {1, 0}) {
        SCOPED_TRACE(method);
        // The window from -1 to 2 is cut to the data's [0, 1]. The bins are therefore 1 apart; an
        // uncut width of 3 would space them by 1/3. Five harmonics plus the zero-frequency bin
        // make 6 entries.
        ASSERT_EQ(q->ComputeSpectrum(0, f, re, im, -1, 2, 5, method), 6u);
        ASSERT_EQ(re.size(), 6u);
        ASSERT_EQ(im.size(), 6u);
        for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(f[k], k);
        if (method == 1) {
            EXPECT_EQ(im[5], 0) << "the Nyquist bin of 10 points";
        }
        // Finer: the FFT's even grid includes both ends of the window, so it leaks a little.
        ASSERT_EQ(q->ComputeSpectrum(0, f, re, im, 0, 1, 200, method), 201u);
        // The FFT gets the looser tolerance because its grid repeats the start of the period at
        // the end of the window; the integration has no such error.
        EXPECT_NEAR(re[2], 1, method == 1 ? 0.02 : 1e-4);
        EXPECT_NEAR(re[1], 0, method == 1 ? 0.02 : 1e-4);
        EXPECT_NEAR(im[2], 0, method == 1 ? 0.02 : 1e-4);
    }
    // The power spectrum: -conj(V) I / 2 with I = V / 2 at bin 2 gives -1/4.
    auto p = Make(L"P(out)", L"Power", L"Spectral", kAnalysisTRAN, r.get());
    ASSERT_EQ(p->ComputeSpectrum(0, f, re, im, 0, 1, 4, 0), 5u);
    EXPECT_NEAR(re[2], -0.25, 1e-5);
    EXPECT_NEAR(im[2], 0, 1e-5);
    // The voltage of "in" has 5 frequencies, its current (absent) none: no power spectrum.
    auto unmatched = Make(L"P(in)", L"Power", L"Spectral", kAnalysisTRAN, r.get());
    EXPECT_EQ(unmatched->ComputeSpectrum(0, f, re, im, 0, 1, 4, 0), 0u);
    EXPECT_TRUE(f.empty() && re.empty() && im.empty());
}

// Returns the first transient analysis, or null if there is none. The pointer belongs to `data`
// and must not be deleted by the caller.
OrvelSolutionTranData* Tran(OrvelSolutionData& data)
{
    for (const AString& name : data.GetAnalysisNames())
        if (auto* t = dynamic_cast<OrvelSolutionTranData*>(data.FindAnalysis(name))) return t;
    return nullptr;
}

TEST(SolutionTranData, TimeSpanDecimationAndSpectra)
{
    // The type string in the file selects the class, so registration has to come before Load.
    RegisterSolutionDataClass("TRAN", &OrvelSolutionTranData::Create);
    // The samples run to 1 in both rounds, but the reported stop time is 2e-6 with the parameter
    // and 0 without it, so it comes from tstop and not from the waveform.
    for (std::optional<double> tstop : {std::optional<double>(), std::optional<double>(2e-6)}) {
        OrvelSolutionData data(L"mem");
        const bytes file = WaveFile("TRAN", {Cosine(2001, 2), Cosine(1001, 3, 2)}, tstop);
        ASSERT_TRUE(data.Load(orvel::open_sdf_reader(file.data(), file.size())));
        OrvelSolutionTranData* tran = Tran(data);
        ASSERT_NE(tran, nullptr);
        EXPECT_EQ(tran->GetAnalysisKind(), kAnalysisTRAN);
        const AString name = data.GetAnalysisNames().front();
        // Values that cannot be a correct answer, so an output left unwritten fails the checks.
        double start = -1, stop = -1;
        data.GetTimeSpan(name, L"Time", L"", start, stop);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(stop, tstop.value_or(0));
        if (tstop) continue;

        // Decimated curves: the times of a point are read once.
        const Variation second{{AString(L"k"), 1.0}};
        std::vector<double> x, y, re, im;
        // The second round must be served from the times kept by the first, so the read count
        // stays at 1.
        for (int round = 0; round < 2; ++round) {
            EXPECT_GT(data.GetDecimatedCurve(name, L"Time", L"V(out)", second, L"", {}, x, y, 0, 1, 0.01), 0);
            EXPECT_EQ(x.size(), y.size());
            // The 1001 samples must shrink to at most 204 points.
            EXPECT_LE(y.size(), 204u);
            EXPECT_EQ(tran->GetTimeReadCount(), 1u);
        }
        // Decimation must not overshoot the amplitude of 2; the small margin allows for rounding.
        for (double v : y) EXPECT_LE(std::fabs(v), 2.0 + 1e-12);
        EXPECT_EQ(data.GetDecimatedCurve(name, L"Time", L"V(none)", second, L"", {}, x, y, 0, 1, 0.01), 0);

        // Spectra: nothing before the settings, all zero; then the settings' harmonics.
        EXPECT_EQ(tran->GetMaxHarmonic(), 0);
        EXPECT_EQ(tran->GetIntegrationType(), 0);
        EXPECT_EQ(data.GetComplexCurve(name, L"Spectral", L"V(out)", second, L"", {}, x, re, im), 0);
        // The window is [0, 1], with harmonics up to 100 from 200 samples. Together with the
        // zero-frequency bin that makes the 101 values expected below.
        data.SetTransientSpectrumSettings(name, 0, 1, 100, 200, 1);
        EXPECT_EQ(tran->GetSampleCount(), 200);
        ASSERT_EQ(data.GetComplexCurve(name, L"Spectral", L"V(out)", second, L"", {}, x, re, im), 101);
        // The selected wave has 3 periods in the window, so its amplitude of 2 appears in bin 3.
        // Bins are 1 / (1 - 0) = 1 apart, which puts x[4] at 4.
        EXPECT_NEAR(re[3], 2, 0.05);
        EXPECT_EQ(x[4], 4);
        // The real curve stays the base one.
        EXPECT_EQ(data.GetRealCurve(name, L"Time", L"V(out)", second, L"", {}, x, y), 1001);
    }
}

TEST(SolutionDCData, LoadRowsAndCurves)
{
    RegisterSolutionDataClass("DC", &OrvelSolutionDCData::Create);
    RegisterSolutionDataClass("OP", &OrvelSolutionDCData::Create);
    // Both type strings load into the same class, and an OP file also reports its kind as DC.
    for (const char* type : {"DC", "OP"}) {
        OrvelSolutionData data(L"mem");
        const bytes file = WaveFile(type, {Cosine(3, 1)}, std::nullopt);
        ASSERT_TRUE(data.Load(orvel::open_sdf_reader(file.data(), file.size())));
        const AString name = data.GetAnalysisNames().front();
        auto* dc = dynamic_cast<OrvelSolutionDCData*>(data.FindAnalysis(name));
        ASSERT_NE(dc, nullptr) << type;
        EXPECT_EQ(dc->GetAnalysisKind(), kAnalysisDC);
        std::vector<double> x, y, re, im;
        ASSERT_EQ(data.GetRealCurve(name, L"Sweep", L"V(out)", {}, L"", {}, x, y), 3);
        // The comparison can be exact because the cosine at 0, half a period and a full period
        // rounds to exactly 1, -1 and 1.
        EXPECT_EQ(y, (std::vector<double>{1, -1, 1}));
        EXPECT_EQ(x, (std::vector<double>{0, 0.5, 1}));
        ASSERT_EQ(data.GetRealCurve(name, L"Sweep", L"Iout", {}, L"", {}, x, y), 3);
        // The current column holds half the voltage, so the first sample is 1 / 2.
        EXPECT_EQ(y[0], 0.5);
        EXPECT_EQ(data.GetComplexCurve(name, L"Sweep", L"V(out)", {}, L"", {}, x, re, im), 0)
            << "a real matrix has no imaginary parts";
        EXPECT_EQ(data.GetRealCurve(name, L"Sweep", L"V(nowhere)", {}, L"", {}, x, y), 0);
    }
}

} // namespace
