// Small-signal result data: the AC and linear-network analyses' header, catalogue, frequency
// matching, curves and network matrices.
#include "network/ComplexMatrix.h"
#include "platform/host/core/Assert.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionACData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionLNAData.h"
#include "soldata/tests/smallsig_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace smallsig;

// A small-signal file loaded through Load's type table, held on disk for the fixture's life.
struct Loaded {
    // The file member is declared before data, so it exists when its path is handed over and is
    // removed after data is gone. Load's answer is kept instead of checked here, so each test
    // decides what a failure means.
    explicit Loaded(const Shape& shape) : file(File(shape)), data(AString(file.path())) { loaded = data.Load(); }
    // Gives null both when no analysis has this name and when the one found is not of a
    // small-signal class, so callers check the pointer before use.
    OrvelSolutionSmallSignalData* Analysis() const
    {
        return dynamic_cast<OrvelSolutionSmallSignalData*>(data.FindAnalysis(AString::FromUTF8(name)));
    }
    temp_file file;
    OrvelSolutionData data;
    bool loaded = false;
    // An analysis without an id is named by its type, so a test that changes the type of its Shape
    // must set this too before it calls Analysis.
    std::string name = "LNA";
};

std::vector<AString> Names(std::initializer_list<const wchar_t*> list)
{
    std::vector<AString> out;
    for (const wchar_t* n : list) out.emplace_back(n);
    return out;
}

// Asks in the domain "Sweep" and starts from an empty list, so the result holds what this one
// category offers and can be compared as a whole.
std::vector<AString> Category(OrvelSolutionBaseData& d, const wchar_t* category)
{
    std::vector<AString> names;
    d.GetQuantityNames(L"Sweep", category, names);
    return names;
}

bool Offers(OrvelSolutionBaseData& d, const wchar_t* category, const wchar_t* name)
{
    const std::vector<AString> list = Category(d, category);
    return std::find(list.begin(), list.end(), AString(name)) != list.end();
}

TEST(SmallSignalHeader, ReadsFrequenciesNamesAndFlags)
{
    Shape shape;
    shape.jomega = true;
    shape.frequencies = {1e9, 2.5e9};
    shape.groupDelay = true;
    shape.impedances = {{50, 0}, {75, -5}};
    Loaded f(shape);
    ASSERT_TRUE(f.loaded);
    OrvelSolutionSmallSignalData* d = f.Analysis();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetAnalysisKind(), kAnalysisLNA);
    ASSERT_EQ(d->GetFrequencies().size(), 2u);
    // The axis stores j·2π·f: the frequency is the imaginary part over 2π.
    EXPECT_NEAR(d->GetFrequencies()[0], 1e9, 1e-6);
    // Going through 2π and back can round the last digits, so the frequencies are compared within
    // 1e-6 and not for equality.
    EXPECT_NEAR(d->GetFrequencies()[1], 2.5e9, 1e-6);
    EXPECT_EQ(d->GetOutputNames(), Names({L"V(out)", L"I(in)"}));
    std::vector<AString> ports{L"kept"};
    // The names are appended and the length of the whole list is returned: one entry kept plus two
    // ports makes 3, whereas GetPortCount below says 2.
    EXPECT_EQ(d->GetPortNames(ports), 3);
    EXPECT_EQ(ports, Names({L"kept", L"P1", L"P2"}));
    EXPECT_EQ(d->GetPortCount(), 2);
    EXPECT_EQ(d->GetOutputCount(), 2);
    // No num_ports is set here; for this kind the size follows the port names, so two ports make a
    // 2 × 2 matrix.
    EXPECT_EQ(d->GetMatrixSize(), 2);
    EXPECT_TRUE(d->HasNoiseData());
    EXPECT_TRUE(d->HasGroupDelay());
    // "F" is a variable of the analysis, not one of its sweeps.
    std::vector<AString> variables;
    d->GetVariableNames(L"", variables);
    EXPECT_EQ(variables, Names({L"F"}));
    EXPECT_TRUE(d->GetSweepNames().empty());
    std::vector<double> values;
    // The frequency axis answers as a sweep when asked for by name, although the list of sweep
    // names just checked is empty.
    EXPECT_EQ(f.data.GetSweepValues(L"LNA", L"F", values), 2);
    // Outputs are sorted into categories by the form of their names: V(out) is a voltage and I(in)
    // a current. The plain name "x" further down is offered as no voltage.
    EXPECT_EQ(Category(*d, L"Voltage"), Names({L"V(out)"}));
    EXPECT_EQ(Category(*d, L"Current"), Names({L"I(in)"}));
    EXPECT_EQ(Category(*d, L"Group Delay"), Names({L"GD11", L"GD12", L"GD21", L"GD22"}));
    // Port impedances by header port name, in header order.
    double re = 0, im = 0;
    // The port is found without regard to case, and its position in the header, the second, picks
    // the impedance 75 - 5j.
    EXPECT_TRUE(f.data.GetPortImpedance(L"LNA", L"p2", re, im));
    EXPECT_EQ(re, 75);
    EXPECT_EQ(im, -5);
    EXPECT_FALSE(f.data.GetPortImpedance(L"LNA", L"P3", re, im));

    // The bare counterpart: without ports the matrix size is 0, so there are no matrix names to
    // list, and the noise and group delay flags stay off.
    Shape plain;
    plain.noise = false;
    plain.outputs = {"x"};
    plain.ports = {};
    plain.withK = false;
    Loaded g(plain);
    OrvelSolutionSmallSignalData* e = g.Analysis();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->HasNoiseData());
    EXPECT_FALSE(e->HasGroupDelay());
    EXPECT_EQ(e->GetMatrixSize(), 0);
    EXPECT_TRUE(Category(*e, L"S Parameter").empty());
    EXPECT_TRUE(Category(*e, L"Voltage").empty());
}

TEST(SmallSignalCatalogue, OffersTheAnalysisKindsLists)
{
    // The two lists hold samples of what must and must not be offered, as pairs of category and
    // name, so a case does not pin down the complete catalogue.
    struct Case {
        const char* what;
        std::string type;
        std::vector<std::string> ports;
        // Empty means that the file stores no num_ports at all, which is different from a stored
        // 0.
        std::optional<int32_t> numPorts;
        bool noise;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> offered, absent;
    };
    const std::vector<std::string> two{"P1", "P2"}, three{"P1", "P2", "P3"};
    // An AC analysis takes its matrix size from num_ports and not from its port names: with two
    // names and num_ports 10 it offers S(10,10), and without num_ports it offers no S11. An LNA
    // analysis counts its port names, so three of them give S33. Quantities such as K, MSG, FMIN
    // and H11 are expected with two ports and must vanish with three, while INoise33 shows that
    // noise matrices grow with the ports.
    const Case cases[] = {
        {"AC with 2 ports",
         "AC",
         two,
         2,
         false,
         {{L"S Parameter", L"S11"}, {L"S Parameter", L"S22"}, {L"H Parameter", L"H11"}, {L"H Parameter", L"H22"},
          {L"Y Parameter", L"Y12"}, {L"Z Parameter", L"Z21"}},
         {{L"S Parameter", L"S33"}, {L"Stability", L"K"}}},
        {"AC with 10 ports", "AC", two, 10, false, {{L"S Parameter", L"S(10,10)"}, {L"S Parameter", L"S99"}}, {}},
        {"AC without num_ports", "AC", two, std::nullopt, false, {}, {{L"S Parameter", L"S11"}}},
        {"LNA with 2 ports and noise",
         "LNA",
         two,
         std::nullopt,
         true,
         {{L"Noise", L"FMIN"}, {L"Noise", L"GFMN"}, {L"Noise", L"INoise22"}, {L"Noise", L"ONoise11"},
          {L"Gain", L"MSG"}, {L"Gain", L"VGIN"}, {L"Stability", L"K"}, {L"Stability", L"KCLO"}, {L"Others", L"ZML"},
          {L"ABCD Parameter", L"ABCD21"}, {L"G Parameter", L"G11"}, {L"Return Loss", L"RHO2"},
          {L"Return Loss", L"RTL1"}, {L"VSWR", L"VSWR2"}},
         {}},
        {"LNA with 3 ports and noise",
         "LNA",
         three,
         std::nullopt,
         true,
         {{L"Noise", L"INoise33"}, {L"S Parameter", L"S33"}, {L"VSWR", L"VSWR3"}},
         {{L"Noise", L"FMIN"}, {L"Gain", L"MSG"}, {L"Stability", L"K"}, {L"Others", L"GMS"},
          {L"H Parameter", L"H11"}}},
        {"LNA with 2 ports without noise", "LNA", two, std::nullopt, false, {{L"Stability", L"B1"}},
         {{L"Noise", L"FMIN"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape shape;
        shape.type = c.type;
        shape.ports = c.ports;
        shape.numPorts = c.numPorts;
        shape.noise = c.noise;
        Loaded f(shape);
        f.name = c.type;
        OrvelSolutionSmallSignalData* d = f.Analysis();
        ASSERT_NE(d, nullptr);
        for (const auto& [category, name] : c.offered) EXPECT_TRUE(Offers(*d, category, name)) << AString(name).UTF8();
        for (const auto& [category, name] : c.absent) EXPECT_FALSE(Offers(*d, category, name)) << AString(name).UTF8();
    }
}

// INoise has one row for each noise output and one column for each noise input, here 2 × 1, and
// ONoise is outputs by outputs, here 2 × 2. Neither follows num_ports, which is 1.
TEST(SmallSignalCatalogue, NoiseListsOfAnACAndNoiseOutputsOfAnLNA)
{
    Shape ac;
    ac.type = "AC";
    ac.numPorts = 1;
    ac.noiseInputs = {"vin"};
    ac.noiseOutputs = {"out", "mid"};
    Loaded f(ac);
    f.name = "AC";
    auto* d = dynamic_cast<OrvelSolutionACData*>(f.Analysis());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetNoiseInputCount(), 1);
    EXPECT_EQ(d->GetNoiseOutputCount(), 2);
    EXPECT_EQ(Category(*d, L"Noise"), Names({L"INoise11", L"INoise21", L"ONoise11", L"ONoise12", L"ONoise21",
                                             L"ONoise22"}));
    std::vector<AString> outputs;
    EXPECT_EQ(d->GetNoiseOutputNames(outputs), 2);

    Shape lna;
    lna.noiseOutputNames = {"out"};
    Loaded g(lna);
    EXPECT_EQ(Category(*g.Analysis(), L"Noise Output"), Names({L"NO(out)"}));
    // Naming a noise output is enough for the Noise Output category but does not bring any input
    // referred noise with it.
    EXPECT_TRUE(Category(*g.Analysis(), L"Input Referred Noise").empty());

    // A port count no circuit has (a damaged file) lists no matrix names instead of millions.
    Shape huge;
    huge.type = "AC";
    huge.numPorts = 100000;
    Loaded h(huge);
    h.name = "AC";
    ASSERT_NE(h.Analysis(), nullptr);
    // The size is still reported as stored, and just the listing is held back: 100000 squared
    // would be ten billion names for S alone.
    EXPECT_EQ(h.Analysis()->GetMatrixSize(), 100000);
    EXPECT_TRUE(Category(*h.Analysis(), L"S Parameter").empty());
}

// The result holds positions in the stored frequencies, in the order of the request. When F is not
// the x-axis, the variation's F is matched instead and the requested values play no part.
TEST(SmallSignalFrequencies, MatchWithinTheRelativeTolerance)
{
    struct Case {
        const char* what;
        std::vector<double> stored;
        const wchar_t* sweep;
        std::vector<double> requested;
        std::optional<double> variationF;
        std::vector<unsigned> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The allowed difference grows with the value, and near 1e9 it is about 1. In the fourth case
    // the request 1e9 + 0.1 lies within that of both position 1 and position 2, and the earlier
    // position wins. A stored NaN is not matched even by a requested NaN.
    const Case cases[] = {
        {"difference 0.1 within the bound of about 1", {1.0000000001e9}, L"F", {1e9}, std::nullopt, {0}},
        {"difference 1000 outside", {1.000001e9}, L"F", {1e9}, std::nullopt, {}},
        {"requested order, unmatched skipped", {1e9, 2e9, 3e9}, L"f", {3e9, 5e9, 1e9}, std::nullopt, {2, 0}},
        {"first stored of several", {2e9, 1e9, 1e9 + 0.2}, L"F", {1e9 + 0.1}, std::nullopt, {1}},
        {"zero matches zero", {0, 1}, L"F", {0}, std::nullopt, {0}},
        {"not a number matches nothing", {1e9, nan}, L"F", {nan}, std::nullopt, {}},
        {"the variation's F off the x-axis", {1e9, 2e9}, L"w", {7, 8}, 2e9, {1}},
        {"a variation without F", {1e9, 2e9}, L"w", {1e9}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape shape;
        shape.frequencies = c.stored;
        Loaded f(shape);
        OrvelSolutionSmallSignalData* d = f.Analysis();
        ASSERT_NE(d, nullptr);
        Variation variation;
        // The key is added only when a case has a value, because a variation without F must be
        // told from one with F = 0.
        if (c.variationF) variation[L"F"] = *c.variationF;
        // The 99 must be gone afterwards even when nothing matches, which shows that the list is
        // replaced and not appended to.
        std::vector<unsigned> indices{99};
        EXPECT_EQ(d->MatchFrequencies(variation, c.sweep, c.requested, indices), int(c.expected.size()));
        EXPECT_EQ(indices, c.expected);
    }
}

TEST(SmallSignalCurves, SamplesOfTheVariationsPointAtTheFrequencies)
{
    Shape shape;
    // Two sweep values make two points, and w = 2 selects point 1. The fixture's s(p, k, i, j)
    // counts from zero, so S21 at that point is s(1, k, 1, 0).
    shape.sweep = {1, 2};
    Loaded f(shape);
    ASSERT_NE(f.Analysis(), nullptr);
    Variation w2{{L"w", 2}};
    std::vector<double> x, re, im;
    // S21 of point 1 at 3 GHz and 1 GHz (an unmatched 5 GHz gives nothing).
    EXPECT_EQ(f.data.GetComplexCurve(L"LNA", L"Sweep", L"S21", w2, L"F", {3e9, 5e9, 1e9}, x, re, im), 2);
    EXPECT_EQ(x, (std::vector<double>{3e9, 1e9}));
    // 3 GHz was asked for first, so sample 2 comes before sample 0, and the 5 GHz request leaves
    // no gap between them.
    EXPECT_EQ(re, (std::vector<double>{shape.s(1, 2, 1, 0).real(), shape.s(1, 0, 1, 0).real()}));
    EXPECT_EQ(im, (std::vector<double>{shape.s(1, 2, 1, 0).imag(), shape.s(1, 0, 1, 0).imag()}));
    // K of point 0 at the variation's frequency.
    Variation at{{L"w", 1}, {L"F", 2e9}};
    // With no sweep named, the variation alone fixes the sample: w = 1 is point 0 and F = 2 GHz is
    // frequency 1, so exactly one value comes back.
    EXPECT_EQ(f.data.GetRealCurve(L"LNA", L"Sweep", L"K", at, L"", {}, x, re), 1);
    EXPECT_EQ(re, (std::vector<double>{shape.k(0, 1)}));
    // A quantity the analysis cannot make.
    EXPECT_EQ(f.data.GetRealCurve(L"LNA", L"Sweep", L"nothing", at, L"w", {}, x, re), 0);
    // The list still held the K value of the request before, so a failed request has to empty it.
    EXPECT_TRUE(re.empty());
}

TEST(SmallSignalMatrices, OneMatrixPerFrequencyFromTheBuffer)
{
    Shape shape;
    Loaded f(shape);
    std::vector<std::unique_ptr<ComplexMatrix>> matrices;
    const std::vector<double> all{1e9, 2e9, 3e9};
    // The empty variation is enough here because the shape has no sweeps and therefore a single
    // point.
    ASSERT_EQ(f.data.GetMatrixCurve(L"LNA", L"Sweep", L"S", {}, L"F", all, matrices), 3);
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(matrices[k]->Rows(), 2);
        ASSERT_EQ(matrices[k]->Cols(), 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                // The first index of an element is its row and the second its column, both in the
                // fixture and in ComplexMatrix; swapping them would exchange S12 and S21.
                const cd v = shape.s(0, k, i, j);
                EXPECT_EQ((*matrices[k])(i, j), AComplex(v.real(), v.imag())) << k << " " << i << j;
            }
    }
    // The requested frequencies pick their samples.
    ASSERT_EQ(f.data.GetMatrixCurve(L"LNA", L"Sweep", L"Y", {}, L"F", {3e9}, matrices), 1);
    // The list held three S matrices before. Its first entry is now the Y sample at 3 GHz,
    // frequency 2, so earlier results are replaced.
    EXPECT_EQ((*matrices[0])(1, 0), AComplex(shape.y(0, 2, 1, 0).real(), shape.y(0, 2, 1, 0).imag()));

    // Only complex table quantities give matrices; raw blocks only real ones.
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(f.data.GetMatrixCurve(L"LNA", L"Sweep", L"K", {}, L"F", all, matrices), 0);
    EXPECT_EQ(f.data.GetMatrixCurve(L"LNA", L"Sweep", L"S21", {}, L"F", all, matrices), 0);
    // K is real and S21 is a single element, not a matrix, so neither can be answered. Each
    // refusal trips one program check, which the capture counts.
    EXPECT_EQ(asserts.Count("false"), 2u);
    auto* lna = dynamic_cast<OrvelSolutionLNAData*>(f.Analysis());
    std::vector<std::vector<double>> buffers;
    std::vector<std::vector<uint32_t>> dims;
    // The next calls go to the analysis itself and not through f.data, so it has to be made the
    // reader's current analysis by hand first.
    lna->SelectInReader();
    EXPECT_EQ(lna->GetDataBlocks(L"Sweep", L"K", {}, L"F", all, buffers, dims), 1);
    // A block is three frequency samples by one column, which is why the buffer below holds K at
    // the three frequencies in a row.
    EXPECT_EQ(dims, (std::vector<std::vector<uint32_t>>{{3, 1}}));
    EXPECT_EQ(buffers[0], (std::vector<double>{shape.k(0, 0), shape.k(0, 1), shape.k(0, 2)}));
    EXPECT_EQ(lna->GetDataBlocks(L"Sweep", L"S", {}, L"F", all, buffers, dims), 0);
}

TEST(SmallSignalMatrices, NonSquareMatricesKeepTheStoredLayout)
{
    // A 3-sample 2 × 3 matrix: element (f, i, j) stored at f + 3·(i + 2·j).
    Shape shape;
    Loaded base(shape);
    file_def file;
    // The filler takes entry 0 of the metadata, so the real header becomes entry 1, the number
    // passed to Analysis below.
    file.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    file.metadata.push_back(Metadata(shape));
    analysis_def a = Analysis(shape, 1);
    // Each real part spells out its own place: frequency 1, row 1, column 2 gives 1 + 10 + 200 =
    // 211. It is stored at 1 + 3·(1 + 2·2) = 16, so a reader that mixed up rows and columns would
    // return a different number.
    matrix_def z = TableMatrix(L"Z", ComplexArray(3, 2, 3, [](size_t f, int i, int j) {
                                   return cd(double(f) + 10 * i + 100 * j, 1);
                               }));
    a.subs[0].matrices.push_back(z);
    file.analyses.push_back(a);
    temp_file t(write(file));
    OrvelSolutionData data{AString(t.path())};
    ASSERT_TRUE(data.Load());
    std::vector<std::unique_ptr<ComplexMatrix>> matrices;
    ASSERT_EQ(data.GetMatrixCurve(L"LNA", L"Sweep", L"Z", {}, L"F", {2e9}, matrices), 1);
    ASSERT_EQ(matrices[0]->Rows(), 2);
    ASSERT_EQ(matrices[0]->Cols(), 3);
    // The leading 1 is the position of 2 GHz among the frequencies; the other two terms are the
    // row and the column.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ((*matrices[0])(i, j).re, 1 + 10 * i + 100 * j);
}

}  // namespace

// Every value of a curve comes with its own x: the frequencies (or sweep values) the data hold
// of those asked for, in the order asked, never the list asked for.
TEST(SmallSignalCurves, EachValueStandsAtItsOwnX)
{
    using V = std::vector<double>;
    Shape shape;
    shape.frequencies = {1e9, 2e9, 4e9};
    shape.sweep = {1, 2, 3};
    shape.noiseSamples = 2;  // FMIN only at the first two frequencies
    Loaded f(shape);
    ASSERT_NE(f.Analysis(), nullptr);
    // The second variation also fixes F, which is needed as soon as the x-axis is something other
    // than the frequency.
    const Variation w2{{L"w", 2}}, at4{{L"w", 2}, {L"F", 4e9}};
    struct Case {
        const char* what;
        const wchar_t* quantity;
        Variation variation;
        const wchar_t* sweep;
        V asked;
        V x;          // the x answered
        V values;     // real parts (or real values)
    };
    // The expected S21 for sweep point p and frequency position k, taken straight from the
    // generator and not from the code under test.
    auto s21 = [&](size_t p, size_t k) { return shape.s(p, k, 1, 0).real(); };
    const double step = 1e8;
    V sweep91;  // 1 to 10 GHz in steps of 0.1 GHz, as a setup sweeps them
    // Each frequency is computed from i instead of by adding up steps, so rounding does not build
    // up. Entries 0, 10 and 30 are the 1, 2 and 4 GHz the file holds; the other 88 must not appear
    // in the answer.
    for (int i = 0; i <= 90; ++i) sweep91.push_back(1e9 + i * step);
    // Along w the request 3, 7, 1 finds points 2 and 0 at 4 GHz, and 7 is dropped from x together
    // with its value. FMIN drops 4 GHz although the file has that frequency, because its own
    // matrix ends after two samples. With no sweep named, the requested x, 7, is handed back as it
    // is, next to the one K value that the variation selects.
    const Case cases[] = {
        {"three frequencies of 91 asked", L"S21", w2, L"F", sweep91, {1e9, 2e9, 4e9}, {s21(1, 0), s21(1, 1), s21(1, 2)}},
        {"asked in another order", L"S21", w2, L"F", {4e9, 1e9}, {4e9, 1e9}, {s21(1, 2), s21(1, 0)}},
        {"none asked: every frequency", L"S21", w2, L"F", {}, {1e9, 2e9, 4e9}, {s21(1, 0), s21(1, 1), s21(1, 2)}},
        {"none held", L"S21", w2, L"F", {3e9, 5e9}, {}, {}},
        {"along the sweep w at the variation's F", L"S21", at4, L"w", {3, 7, 1}, {3, 1}, {s21(2, 2), s21(0, 2)}},
        {"a matrix holding fewer samples", L"FMIN", w2, L"F", {1e9, 4e9, 2e9}, {1e9, 2e9},
         {shape.fmin(1, 0), shape.fmin(1, 1)}},
        {"a real quantity", L"K", w2, L"F", {2e9, 3e9}, {2e9}, {shape.k(1, 1)}},
        {"the one x asked for off the sweep", L"K", at4, L"", {7}, {7}, {shape.k(1, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The markers must disappear in each case, also in the one where nothing is held and all
        // the lists have to end up empty.
        V x{-1}, re{-1}, im{-1};
        const bool complex = AString(c.quantity) == AString(L"S21");
        if (complex) {
            f.data.GetComplexCurve(L"LNA", L"Sweep", c.quantity, c.variation, c.sweep, c.asked, x, re, im);
            EXPECT_EQ(im.size(), re.size());
            // Read as complex values: the same x and values, bit for bit.
            V xs{-1};
            std::vector<std::complex<double>> values{{-1, -1}}, pairs;
            f.data.GetComplexCurveValues(L"LNA", L"Sweep", c.quantity, c.variation, c.sweep, c.asked, xs, values);
            // A failed size check above does not stop the test, so the loop is bounded by both
            // lists to stay inside them.
            for (size_t i = 0; i < re.size() && i < im.size(); ++i) pairs.emplace_back(re[i], im[i]);
            EXPECT_EQ(xs, x);
            EXPECT_EQ(values, pairs);
        } else {
            f.data.GetRealCurve(L"LNA", L"Sweep", c.quantity, c.variation, c.sweep, c.asked, x, re);
        }
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(re, c.values);
    }
}

// Curves asked again and again with a few frequency lists (more lists than the data keep
// matched) answer what the first request of a freshly loaded file answers.
TEST(SmallSignalCurves, RepeatedRequestsAnswerAsTheFirst)
{
    using V = std::vector<double>;
    Shape shape;
    shape.frequencies = {1e9, 2e9, 3e9, 4e9, 5e9};
    shape.sweep = {1, 2};
    Loaded f(shape);
    ASSERT_NE(f.Analysis(), nullptr);
    // The empty list asks for every frequency, and 6 GHz is not held by the file. The second list
    // returns as the last one, so it is asked again after four different lists have come between.
    const V lists[] = {{}, {1e9, 3e9}, {5e9, 6e9, 2e9}, {3e9}, {4e9, 1e9, 2e9, 3e9, 5e9}, {1e9, 3e9}};
    // In the second round each list has already been answered once, so an answer kept from the
    // first round would show up here if it were wrong.
    for (int round = 0; round < 2; ++round)
        for (const V& asked : lists)
            for (double w : shape.sweep)
                for (const wchar_t* name : {L"S21", L"K"}) {
                    const Variation variation{{L"w", w}};
                    V x, re, im, freshX, freshRe, freshIm;
                    // Loaded anew for each combination, so that its answer comes from a first
                    // request with nothing matched beforehand.
                    Loaded fresh(shape);
                    if (AString(name) == AString(L"K")) {
                        f.data.GetRealCurve(L"LNA", L"Sweep", name, variation, L"F", asked, x, re);
                        fresh.data.GetRealCurve(L"LNA", L"Sweep", name, variation, L"F", asked, freshX, freshRe);
                    } else {
                        f.data.GetComplexCurve(L"LNA", L"Sweep", name, variation, L"F", asked, x, re, im);
                        fresh.data.GetComplexCurve(L"LNA", L"Sweep", name, variation, L"F", asked, freshX, freshRe,
                                                   freshIm);
                    }
                    EXPECT_EQ(x, freshX);
                    EXPECT_EQ(re, freshRe);
                    // For K both imaginary lists were never filled, so this compares two empty
                    // lists.
                    EXPECT_EQ(im, freshIm);
                }
}

// What an analysis lacks of what its kind's reports read: nothing for a whole network or AC
// analysis; a linear network analysis without its network matrix or ports lacks them.
TEST(SmallSignalMissingResults, NamesWhatTheAnalysisLacks)
{
    Shape whole;
    Shape ac;
    ac.type = "AC";
    Shape noMatrix;
    noMatrix.withY = false;
    noMatrix.withS = false;
    noMatrix.noise = false;
    noMatrix.withK = false;
    // Copied from the shape without a matrix, so it lacks both. The expected text names the ports
    // alone, so missing ports are reported ahead of the missing matrix.
    Shape noPorts = noMatrix;
    noPorts.ports.clear();
    struct Case {
        const char* what;
        // A reference, so the shapes above must outlive the table.
        const Shape& shape;
        std::string missing;
    };
    const Case cases[] = {
        {"a network analysis", whole, ""},
        {"an AC analysis", ac, ""},
        {"no network matrix", noMatrix, "no network matrix"},
        {"no ports", noPorts, "no ports"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded f(c.shape);
        f.name = c.shape.type;
        ASSERT_TRUE(f.loaded);
        EXPECT_EQ(f.data.MissingResults(AString::FromUTF8(c.shape.type)), c.missing);
        // The types read without loading: the file's own.
        std::vector<std::string> types;
        std::string error;
        EXPECT_TRUE(OrvelSolutionData::ReadAnalysisTypes(AString(f.file.path()), types, error));
        EXPECT_EQ(types, std::vector<std::string>{c.shape.type});
    }
    // A name the data do not hold is said so, without a program check.
    brv::ScopedAssertCapture asserts;
    Loaded f(whole);
    EXPECT_EQ(f.data.MissingResults(AString(L"HB")), "no such analysis");
    // LookupAnalysis is the quiet way to ask for a name that may not exist; it answers null and,
    // as the count below shows, reports no check.
    EXPECT_EQ(f.data.LookupAnalysis(AString(L"HB")), nullptr);
    EXPECT_EQ(asserts.Count(), 0u);
    // A failed read has to clear what the list held before and say why, instead of leaving old
    // types that look like an answer.
    std::vector<std::string> types{"stale"};
    std::string error;
    EXPECT_FALSE(OrvelSolutionData::ReadAnalysisTypes(AString(L"/nonexistent/none.sdf"), types, error));
    EXPECT_TRUE(types.empty());
    EXPECT_FALSE(error.empty());
}
