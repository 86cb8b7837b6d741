/*
 * Checks the export of harmonic-balance and linear-network results to packed ENMF text, and the
 * enumeration of sweep combinations. An export test generates a result file in memory, loads it
 * through LoadedFile, describes the sweeps with a SweptExtractor, exports, and parses the text
 * back with Model. Expected powers, phases and network parameters are computed from curves read
 * out of the same loaded data, so the comparison covers the export's arithmetic and its row
 * layout. Where an export has to be refused, it must return false and leave the caller's string as
 * it was.
 */
#include "soldata/OrvelSolutionExport.h"

#include "network/ENMFData.h"
#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/export_fixture.h"
#include "soldata/tests/smallsig_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <complex>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include <unistd.h>

namespace {

using namespace exporttest;
using V = std::vector<double>;

// Keeps the file's bytes together with the data loaded from them. The bytes are declared first, so
// they exist before the data is loaded and are destroyed after it; swapping the two members would
// reverse both.
struct LoadedFile {
    explicit LoadedFile(std::vector<uint8_t> bytes) : file(std::move(bytes)), data(L"r.sdf")
    {
        // Just the reader's own error type is absorbed here. Another exception leaves the
        // constructor and fails the test that built the object, which the test of damaged files
        // relies on.
        try {
            data.Load(orvel::open_sdf_reader(file.data(), file.size()));
        } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
            // A file that does not open leaves the data without analyses.
        }
    }
    std::vector<uint8_t> file;
    OrvelSolutionData data;
};

// The model read back from packed text.
struct Model {
    // A constructor cannot use the ASSERT macros, so the outcome is kept in ok. Tests check it
    // before they call Block(), whose at(0) throws when the text gave no block.
    explicit Model(const AString& packed) { ok = data.ReadText(packed) == 0; }
    const CENMFDataBlock& Block() const { return *data.GetBlocks().at(0); }
    const CENMFDataSet& Set(size_t i) const { return *Block().GetDataSets().at(i); }
    std::vector<AString> VarNames() const
    {
        std::vector<AString> names;
        for (const auto& d : Block().GetVarDefs()) names.push_back(d->GetName());
        return names;
    }
    std::vector<int> VarUnits() const
    {
        std::vector<int> units;
        for (const auto& d : Block().GetVarDefs()) units.push_back(d->GetUnit());
        return units;
    }
    // Names of the declared columns of one data set. The variable that leads each row is not among
    // them, and a column of complex form takes two values in the row, so these indices are not row
    // indices.
    std::vector<AString> Columns(size_t set) const
    {
        std::vector<AString> names;
        for (const auto& c : Set(set).GetColumns()) names.push_back(c->GetName());
        return names;
    }
    CENMFData data;
    bool ok = false;
};

// Watts to dBm: 1e-3 W gives 10 * (-3) + 30 = 0, and 2e-3 W about 3.01. Zero watts gives minus
// infinity, so callers pass positive powers.
double Dbm(double watts)
{
    return 10.0 * std::log10(watts) + 30.0;
}

// Phase in degrees within -180 to 180, as std::arg gives it. Values near the ends can jump by 360
// from a rounding difference, which ExpectRelative would report as a mismatch.
double Degrees(std::complex<double> z)
{
    return std::arg(z) * 180.0 / std::numbers::pi;
}

// The tolerance is relative for magnitudes above 1 and an absolute 1e-12 below, so an expected 0,
// such as the level of 1e-3 W in dBm, can still be compared. An expected 200 allows 2e-10.
void ExpectRelative(double expected, double actual, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

// The spectrum the analysis gives for a quantity at one input power.
struct Spectrum {
    // Parallel arrays, one entry per spectral line. Index 0 lies below the fundamental, so index h
    // is harmonic h, which is how the tests use it.
    V x, re, im;
    std::complex<double> At(size_t i) const { return {re[i], im[i]}; }
};
// Fixes only rfin1, so it suits files in which the input power is the one sweep. The result of the
// curve query is not checked; if nothing was found, At() would index empty vectors.
Spectrum Read(OrvelSolutionData& data, const wchar_t* quantity, double rfin)
{
    Spectrum s;
    data.GetComplexCurve(L"HB", L"Spectral", quantity, Variation{{AString(L"rfin1"), rfin}}, AString(), {}, s.x, s.re,
                         s.im);
    return s;
}

TEST(SolutionExport, HarmonicBalanceOverInputPowerAgainstPowerWaves)
{
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> impedances;
    } cases[] = {{"matched ports", {{50, 0}, {50, 0}}}, {"mismatched complex ports", {{50, 0}, {75, 25}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HBSweepShape s;
        s.sweeps = {{"rfin1", {1e-3, 2e-3, 4e-3}}};
        s.impedances = c.impedances;
        // Gives the values of spectral line k at sweep point p. Both indices enter the formulas,
        // so an export that mixed up harmonics or input powers would produce different numbers.
        s.line = [](size_t p, int k) {
            const double g = 0.5 * k + 0.1 * double(p);
            return Line{{1.0 + 0.1 * k, 0.05 * k}, {-0.01 * k, 0.002}, std::polar(g, 0.3 * k), {0.004 * k, -0.001 * k},
                        {1e-3 * double(p + 1) * k, 1e-5}};
        };
        LoadedFile f(HBSweptFile(s));
        SweptExtractor x{{L"rfin1", L"0.001 0.002 0.004"}};
        AString packed;
        ASSERT_TRUE(ExportHBSolutionToENMF(L"HB", &x, &f.data, {}, packed));

        Model m(packed);
        ASSERT_TRUE(m.ok);
        EXPECT_EQ(m.Block().GetName(), AString(L"Block_1"));
        // Variables run from the outermost to the one that changes along the rows. The last, P1,
        // is therefore missing from the data set's parameter values, which hold just the tone's
        // 1e9.
        EXPECT_EQ(m.VarNames(), (std::vector<AString>{L"Tone1", L"P1"}));
        EXPECT_EQ(m.VarUnits(), (std::vector<int>{13, 0}));
        ASSERT_EQ(m.Block().GetDataSets().size(), 1u);
        EXPECT_EQ(m.Set(0).GetParameterValues(), V{1e9});
        EXPECT_EQ(m.Columns(0), (std::vector<AString>{L"ampm2<h1>", L"ampm2<h2>", L"ampm2<h3>"}));
        for (const auto& col : m.Set(0).GetColumns()) {
            EXPECT_EQ(col->GetFormat(), 2);
            EXPECT_EQ(col->GetUnit(), 0);
        }

        const std::complex<double> zin(c.impedances[0].first, c.impedances[0].second);
        const std::complex<double> zout(c.impedances[1].first, c.impedances[1].second);
        const auto& rows = m.Set(0).GetRows();
        ASSERT_EQ(rows.size(), 3u);
        const V powers{1e-3, 2e-3, 4e-3};
        for (size_t p = 0; p < powers.size(); ++p) {
            // One input power, then a level and a phase for each of three harmonics: 1 + 3 * 2 =
            // 7.
            ASSERT_EQ(rows[p].size(), 7u);
            ExpectRelative(Dbm(powers[p]), rows[p][0], "input power");
            const Spectrum vin = Read(f.data, L"V(in)", powers[p]), iin = Read(f.data, L"I(in)", powers[p]),
                           vout = Read(f.data, L"V(out)", powers[p]), iout = Read(f.data, L"I(out)", powers[p]),
                           pout = Read(f.data, L"P(out)", powers[p]);
            for (size_t h = 1; h <= 3; ++h) {
                const auto a = (vin.At(h) - zin * iin.At(h)) / (2.0 * std::sqrt(zin));
                // The root of a complex impedance has a phase of its own. For 75 + 25i it is about
                // 9.22 degrees, half of 18.43, and it enters the result; for the real 50 it is
                // zero. The mismatched case therefore catches an export that drops it.
                const auto b = (vout.At(h) + zout * iout.At(h)) / (2.0 * std::sqrt(zout));
                // Harmonic h takes row entries 2h - 1 and 2h, so the third has its level at 5 and
                // its phase at 6. The level uses only the real part of P(out), although the
                // generated lines also carry a small imaginary part.
                ExpectRelative(Dbm(pout.re[h]), rows[p][2 * h - 1], "output power");
                ExpectRelative(Degrees(b / a), rows[p][2 * h], "phase of b/a");
            }
        }
        // The text reads back into the same model.
        EXPECT_EQ(m.data.Pack(), packed);
    }
}

TEST(SolutionExport, HarmonicBalanceExtraSweepsAndLimits)
{
    // A "$" sweep and the temperature: the file holds them as the netlist wrote them ("_$x",
    // degrees Celsius), the solution's sweeps as the user did (the temperature in SI inside).
    const double t1 = 300.0, t2 = 310.0;
    // The first sweep varies fastest in the file, so the point index is i(rfin1) + 2 * i(_$x) + 4
    // * i(Temp). Point 5 is 1 + 0 + 4.
    HBSweepShape s;
    s.sweeps = {{"rfin1", {1e-3, 2e-3}}, {"_$x", {1, 2}}, {"Temp", {t1, t2}}};
    s.line = [](size_t p, int k) {
        // Point 5 (rfin1 = 2e-3, _$x = 1, Temp = t2) has no output power at the second harmonic.
        const double power = (p == 5 && k == 2) ? 0.0 : 1e-3 * k;
        return Line{1.0, 0.0, std::polar(0.5, 0.1 * double(p)), 0.0, {power, 0.0}};
    };
    LoadedFile f(HBSweptFile(s));
    SweptExtractor x{{L"rfin1", L"0.001 0.002"}, {L"$x", L"1 2"}, {L"Temp", L"300 310"}};
    AString packed;
    ASSERT_TRUE(ExportHBSolutionToENMF(L"HB", &x, &f.data, {}, packed));
    Model m(packed);
    ASSERT_TRUE(m.ok);
    // The extra sweeps appear in reverse order, between the tone and P1, and "$x" takes the
    // spelling of the file.
    EXPECT_EQ(m.VarNames(), (std::vector<AString>{L"Tone1", L"Temp", L"_$x", L"P1"}));
    EXPECT_EQ(m.VarUnits(), (std::vector<int>{13, 6, -1, 0}));
    ASSERT_EQ(m.Block().GetDataSets().size(), 4u);
    // One data set per combination of the extra sweeps, with _$x changing fastest. Set k has Temp
    // number k / 2 and _$x number k % 2, so set 2 is (t2, 1).
    const V headers[] = {{1e9, t1, 1}, {1e9, t1, 2}, {1e9, t2, 1}, {1e9, t2, 2}};
    for (size_t k = 0; k < 4; ++k) {
        const V& h = m.Set(k).GetParameterValues();
        ASSERT_EQ(h.size(), 3u);
        // The tolerance is relative, 3e-7 for a temperature of 300, which leaves room for rounding
        // in the change between Celsius and SI.
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(h[i], headers[k][i], 1e-9 * std::fabs(headers[k][i]));
        EXPECT_EQ(m.Set(k).GetRows().size(), 2u);
    }
    // Combination 2 (Temp = t2, _$x = 1) at the second input power is point 5.
    EXPECT_EQ(m.Set(2).GetRows()[1][3], -1e20);
    // The same column at the first input power is point 4, whose second harmonic has 2e-3 W. It
    // must keep a normal level, so -1e20 stands only for the zero power, whose logarithm is not
    // finite.
    EXPECT_NE(m.Set(2).GetRows()[0][3], -1e20);
}

TEST(SolutionExport, HarmonicBalanceFailuresLeaveTheOutputAlone)
{
    const struct {
        const char* what;
        // Changes the default shape before the file is generated. Cases with an empty function get
        // a valid file and fail through their sweeps or analysis name instead.
        std::function<void(HBSweepShape&)> shape;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps;
        const wchar_t* analysis;
    } cases[] = {
        {"second line at 1.5 f0", [](HBSweepShape& s) { s.frequency = [](int k) { return k == 2 ? 1.5e9 : k * 1e9; }; },
         {{L"rfin1", L"0.001 0.002"}}, L"HB"},
        {"no input-power sweep", [](HBSweepShape&) {}, {{L"w", L"1 2"}}, L"HB"},
        {"no such analysis", [](HBSweepShape&) {}, {{L"rfin1", L"0.001 0.002"}}, L"HB2"},
        // Without the ports' reference impedances there are no power waves: every phase would be
        // undefined, so the export is refused.
        {"no port impedances", [](HBSweepShape& s) { s.impedances.clear(); }, {{L"rfin1", L"0.001 0.002"}}, L"HB"},
        {"zero output impedance", [](HBSweepShape& s) { s.impedances = {{50, 0}, {0, 0}}; },
         {{L"rfin1", L"0.001 0.002"}}, L"HB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the load and the export so that reports from both are captured. Loading
        // may report too, which is why the check below looks at the source of the last report.
        brv::ScopedAssertCapture capture;
        HBSweepShape s;
        c.shape(s);
        LoadedFile f(HBSweptFile(s));
        SweptExtractor x{};
        std::vector<SweepDefinition> defs;
        for (const auto& [name, text] : c.sweeps) defs.emplace_back(AString(name), AString(text));
        // The sweeps come from the table at run time, so they are set after construction instead
        // of through the braced list used in the other tests.
        x.SetSolutionSweepDefinitions(defs);
        AString packed(L"unchanged");
        EXPECT_FALSE(ExportHBSolutionToENMF(c.analysis, &x, &f.data, {}, packed));
        EXPECT_EQ(packed, AString(L"unchanged"));
        ASSERT_GE(capture.Count(), 1u);
        EXPECT_EQ(capture.Reports().back().source, "OrvelSolutionUtility");
    }
    // Without solution data or extractor.
    brv::ScopedAssertCapture capture;
    AString packed(L"unchanged");
    EXPECT_FALSE(ExportHBSolutionToENMF(L"HB", nullptr, nullptr, {}, packed));
    EXPECT_FALSE(ExportLNASolutionToENMF(L"LNA", nullptr, nullptr, {}, packed));
    EXPECT_EQ(packed, AString(L"unchanged"));
}

TEST(SolutionExport, DamagedFilesEndAsFailuresNotExceptions)
{
    HBSweepShape s;
    const std::vector<uint8_t> whole = HBSweptFile(s);
    SweptExtractor x{{L"rfin1", L"0.001 0.002"}};
    // Tries prefixes of 8, 45, 82 and so on bytes. The step is odd, so the cuts do not keep to one
    // alignment.
    for (size_t cut = 8; cut < whole.size(); cut += 37) {
        brv::ScopedAssertCapture capture;
        // A fresh copy for each cut, so the flipped byte of one round does not carry over to the
        // next. At a cut of 82, byte 41 is changed.
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        // Damage inside the data too: flip a byte past the cut's middle.
        if (cut > 64) bytes[cut / 2] ^= 0x5a;
        LoadedFile f(bytes);
        AString packed(L"unchanged");
        // Starts as true so that a throwing export, which never assigns it, is reported by
        // EXPECT_NO_THROW alone. A successful export is accepted, as some damage need not prevent
        // one.
        bool ok = true;
        EXPECT_NO_THROW(ok = ExportHBSolutionToENMF(L"HB", &x, &f.data, {}, packed));
        if (!ok) {
            EXPECT_EQ(packed, AString(L"unchanged"));
        }
    }
}

// Two values of w and a single rfin1 give two operating points. The noise function returns a
// linear factor that depends on point and frequency; the export is expected to hold it in dB, so a
// factor of 2 becomes about 3.01.
smallsig::Shape TwoPort()
{
    smallsig::Shape ls;
    ls.grid = {{"w", {1, 2}}, {"rfin1", {1e-3}}};
    ls.impedances = {{50, 0}, {50, 0}};
    ls.nf = [](size_t p, size_t f) { return 2.0 + double(p) + 0.5 * double(f); };
    return ls;
}

TEST(SolutionExport, LinearNetworkColumnsByParameterKind)
{
    const struct {
        const char* what;
        std::vector<AString> names;
        int format, unit;
    } cases[] = {
        {"S parameters", {L"S11", L"S12", L"S21", L"S22"}, 2, -1},
        {"Y parameters", {L"Y11", L"Y12", L"Y21", L"Y22"}, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedFile f(smallsig::File(TwoPort()));
        SweptExtractor x{{L"F", L"1GHz 2GHz 3GHz"}, {L"w", L"1 2"}, {L"rfin1", L"0.001"}};
        AString packed;
        ASSERT_TRUE(ExportLNASolutionToENMF(L"LNA", &x, &f.data, c.names, packed));
        Model m(packed);
        ASSERT_TRUE(m.ok);
        EXPECT_EQ(m.Block().GetName(), AString(L"Block_2"));
        // Here the frequency changes along the rows, so Tone1 comes last and P1 moves to the
        // header, the reverse of the harmonic-balance layout.
        EXPECT_EQ(m.VarNames(), (std::vector<AString>{L"P1", L"w", L"Tone1"}));
        EXPECT_EQ(m.VarUnits(), (std::vector<int>{0, -1, 13}));
        ASSERT_EQ(m.Block().GetDataSets().size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const double w = 1.0 + double(k);
            EXPECT_EQ(m.Set(k).GetParameterValues(), (V{Dbm(1e-3), w}));
            std::vector<AString> columns = c.names;
            // The noise figure is not among the requested names; the export adds it as the last
            // column when the data has one.
            columns.push_back(L"NF");
            EXPECT_EQ(m.Columns(k), columns);
            const auto& specs = m.Set(k).GetColumns();
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(specs[i]->GetFormat(), c.format);
                EXPECT_EQ(specs[i]->GetUnit(), c.unit);
            }
            EXPECT_EQ(specs[4]->GetFormat(), 0);
            EXPECT_EQ(specs[4]->GetUnit(), 12);
            const auto& rows = m.Set(k).GetRows();
            ASSERT_EQ(rows.size(), 3u);
            const Variation variation{{AString(L"w"), w}, {AString(L"rfin1"), 1e-3}};
            for (size_t fi = 0; fi < 3; ++fi) {
                const double frequency = 1e9 * double(fi + 1);
                // The frequency, four parameters of two values each and the noise figure: 1 + 4 *
                // 2 + 1 = 10. Parameter i is at 1 + 2i and 2 + 2i, so the last pair takes 7 and 8
                // and the noise figure is at 9.
                ASSERT_EQ(rows[fi].size(), 10u);
                EXPECT_EQ(rows[fi][0], frequency);
                for (size_t i = 0; i < 4; ++i) {
                    V xs, re, im;
                    f.data.GetComplexCurve(L"LNA", AString(), c.names[i], variation, L"F", {frequency}, xs, re, im);
                    ASSERT_EQ(re.size(), 1u);
                    const std::complex<double> z(re[0], im[0]);
                    // The declared format decides what the pair means: 2 is magnitude and angle, 1
                    // is real and imaginary part.
                    if (c.format == 2) {
                        ExpectRelative(std::abs(z), rows[fi][1 + 2 * i], "magnitude");
                        ExpectRelative(Degrees(z), rows[fi][2 + 2 * i], "angle");
                    } else {
                        ExpectRelative(z.real(), rows[fi][1 + 2 * i], "real part");
                        ExpectRelative(z.imag(), rows[fi][2 + 2 * i], "imaginary part");
                    }
                }
                ExpectRelative(10.0 * std::log10(2.0 + double(k) + 0.5 * double(fi)), rows[fi][9], "noise figure");
            }
        }
        // The NMF file form of the model parses and compiles.
        const auto path = std::filesystem::temp_directory_path() / ("tarvic_export_" + std::to_string(::getpid()) + ".nmf");
        // The process id in the name keeps test runs working side by side from overwriting each
        // other's file.
        ASSERT_EQ(m.data.WriteNmfFile(AString::FromUTF8(path.string())), 0);
        CENMFData parsed;
        // An EXPECT rather than an ASSERT, so the temporary file is still removed when parsing
        // fails.
        EXPECT_EQ(parsed.ReadNmfFile(AString::FromUTF8(path.string())), 0);
        std::filesystem::remove(path);
        EXPECT_EQ(m.data.Compile(), 0);
    }
}

TEST(SolutionExport, LinearNetworkMalformedNameListsStayConsistent)
{
    // Every row holds exactly the columns that were declared, each in its own form.
    const struct {
        const char* what;
        std::vector<AString> names;
        // A name of neither kind ends the list: after S11, Z12 is dropped together with the S21
        // and S22 behind it, leaving one format. Mixed S and Y names are all kept, each with the
        // format of its own kind.
        std::vector<int> formats;  // of the declared parameter columns
        size_t asserts;
    } cases[] = {
        {"list shorter than ports squared", {L"S11", L"S12"}, {2, 2}, 1},
        {"a name of neither kind", {L"S11", L"Z12", L"S21", L"S22"}, {2}, 1},
        {"Y then S", {L"Y11", L"Y12", L"S21", L"S22"}, {1, 1, 2, 2}, 1},
        {"S then Y", {L"S11", L"S12", L"Y21", L"Y22"}, {2, 2, 1, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count below is exact, so a report made while loading would also break it.
        brv::ScopedAssertCapture capture;
        LoadedFile f(smallsig::File(TwoPort()));
        SweptExtractor x{{L"F", L"1GHz 2GHz 3GHz"}, {L"w", L"1 2"}, {L"rfin1", L"0.001"}};
        AString packed;
        ASSERT_TRUE(ExportLNASolutionToENMF(L"LNA", &x, &f.data, c.names, packed));
        // Two data sets, each reporting the list once.
        EXPECT_EQ(capture.Count(), 2 * c.asserts);
        Model m(packed);
        ASSERT_TRUE(m.ok);
        const auto& specs = m.Set(0).GetColumns();
        // The extra column is the noise figure, which stays even when the name list is cut short.
        // With S11 alone a row has 2 * 1 + 2 = 4 values.
        ASSERT_EQ(specs.size(), c.formats.size() + 1);
        for (size_t i = 0; i < c.formats.size(); ++i) EXPECT_EQ(specs[i]->GetFormat(), c.formats[i]);
        for (const auto& row : m.Set(0).GetRows()) EXPECT_EQ(row.size(), 2 * c.formats.size() + 2);
        // A Y column stays real and imaginary part even after S names.
        for (size_t i = 0; i < c.formats.size(); ++i)
            if (c.formats[i] == 1) {
                // Declared columns are a leading part of the name list, so index i is valid for
                // both. In the case of S before Y, Y21 has i = 2 and its real part is at entry 5.
                V xs, re, im;
                f.data.GetComplexCurve(L"LNA", AString(), c.names[i],
                                       Variation{{AString(L"w"), 1.0}, {AString(L"rfin1"), 1e-3}}, L"F", {1e9}, xs, re,
                                       im);
                ASSERT_EQ(re.size(), 1u);
                ExpectRelative(re[0], m.Set(0).GetRows()[0][1 + 2 * i], "real part");
            }
    }
}

TEST(SolutionExport, LinearNetworkOfTenPortsFails)
{
    brv::ScopedAssertCapture capture;
    smallsig::Shape ls;
    // The default ports are cleared first, otherwise the network would have more than ten. The
    // requested name is an ordinary one, so the refusal comes from the network and not from the
    // list.
    ls.ports.clear();
    for (int i = 1; i <= 10; ++i) ls.ports.push_back("P" + std::to_string(i));
    ls.noise = false;
    ls.withY = false;
    ls.withK = false;
    LoadedFile f(smallsig::File(ls));
    SweptExtractor x{{L"F", L"1GHz 2GHz 3GHz"}};
    AString packed(L"unchanged");
    EXPECT_FALSE(ExportLNASolutionToENMF(L"LNA", &x, &f.data, {L"S11"}, packed));
    EXPECT_EQ(packed, AString(L"unchanged"));
}

// Result files of the host's export test and the loading harness: a harmonic-balance analysis
// over three input powers and a two-port linear network with noise figures, swept over "w".
// Set SOLDATA_WRITE_SEEDS=1 to rewrite them after changing the generator.
TEST(SolutionExport, CommittedSeedsMatchTheGenerator)
{
    HBSweepShape hb;
    hb.sweeps = {{"rfin1", {1e-3, 2e-3, 4e-3}}};
    smallsig::Shape lna = TwoPort();
    lna.grid = {{"w", {1, 2}}};
    const std::string dir = std::string(TARVIC_FOLDER_DIR) + "/fuzz/seeds/solution_load";
    // An empty result means that no seed file differs. The environment variable is only tested for
    // being set, so a value of 0 also rewrites the files.
    EXPECT_EQ(check_seed_files(dir, {{"hb_input_power", HBSweptFile(hb)}, {"lna_noise_figure", smallsig::File(lna)}},
                               std::getenv("SOLDATA_WRITE_SEEDS") != nullptr),
              std::vector<std::string>{});
}

TEST(SolutionExport, SweepCombinations)
{
    SweptExtractor x{{L"a", L"1 2"}, {L"MonteCarlo", L"1 2 3"}, {L"F", L"1 2 3 4"}, {L"$b", L"5 6"}};
    std::vector<SweepCombination> combinations;
    std::vector<V> first;

    // Lower case on purpose: the primary sweep is found as "F" regardless of case.
    AString primary(L"f");
    ASSERT_TRUE(EnumerateSweepCombinations(&x, combinations, first, &primary));
    // 2 x 3 x 2: the Monte Carlo trials count but add no entry; the primary sweep counts not.
    ASSERT_EQ(combinations.size(), 12u);
    EXPECT_EQ(combinations[0], (SweepCombination{{L"a", 1}, {L"_$b", 5}}));
    EXPECT_EQ(combinations[1], (SweepCombination{{L"a", 2}, {L"_$b", 5}}));
    // The first sweep varies fastest. Two values of a times three trials make six entries before
    // _$b moves on, and entries 0, 2 and 4 are equal because the trial is not recorded.
    EXPECT_EQ(combinations[6], (SweepCombination{{L"a", 1}, {L"_$b", 6}}));
    EXPECT_EQ(first[1], V{2});

    // An empty primary name becomes the first sweep's.
    AString empty;
    ASSERT_TRUE(EnumerateSweepCombinations(&x, combinations, first, &empty));
    EXPECT_EQ(empty, AString(L"a"));
    // With a as the primary sweep, 3 * 4 * 2 = 24 remain. The vector is refilled on each call, not
    // extended.
    EXPECT_EQ(combinations.size(), 24u);
    EXPECT_EQ(combinations[0], (SweepCombination{{L"F", 1}, {L"_$b", 5}}));

    AString missing(L"rfin1");
    EXPECT_FALSE(EnumerateSweepCombinations(&x, combinations, first, &missing));
    // An unknown primary sweep returns false but still fills the list. Nothing is left out, so all
    // 2 * 3 * 4 * 2 = 48 combinations are there, and a caller must go by the return value, not by
    // the size.
    EXPECT_EQ(combinations.size(), 48u);
    EXPECT_TRUE(EnumerateSweepCombinations(&x, combinations, first, nullptr));

    SweptExtractor none{};
    EXPECT_FALSE(EnumerateSweepCombinations(&none, combinations, first, nullptr));
    // Without sweeps the call fails and also clears what the previous call left in the vector.
    EXPECT_TRUE(combinations.empty());
    EXPECT_FALSE(EnumerateSweepCombinations(nullptr, combinations, first, nullptr));
}

}  // namespace
