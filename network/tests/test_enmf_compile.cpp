// Compiling behavioural-model data (the round trip through the NMF file form, dB units into
// linear values) and interpolating tables over frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "network/ENMFData.h"
#include "network/NmfReader.h"

namespace {

// Copies one set's slice of the shared store, from first up to but not including first + count, so
// a result taken before a conversion can be compared with one taken after it. A set index out of
// range throws from at().
std::vector<double> Values(const NmfModel& model, size_t set = 0)
{
    const NmfDataSetRecord& r = model.networkSets.at(set);
    return std::vector<double>(model.store.begin() + static_cast<std::ptrdiff_t>(r.first),
                               model.store.begin() + static_cast<std::ptrdiff_t>(r.first + r.count));
}

// Subtracting 30 turns dBm into dBW before the power of ten: 30 dBm gives 1 W, 0 dBm gives 1e-3 W
// and -10 dBm gives 1e-4 W.
double Watts(double dbm) { return std::pow(10.0, (dbm - 30) * 0.1); }

// An amplifier over input power: "_pout" in dBm, "nf" and "gain" in dB, an AMPM column.
void BuildPowerSweep(CENMFData& data, bool withCurrentBlock = false)
{
    data.BeginBlock(L"Sweep");
    data.AddVarDef(L"Pin", 0, true, true);
    data.BeginDataSet();
    data.AddFormatSpec(L"_pout", 0, 0);
    data.AddFormatSpec(L"nf", 0, 12);
    data.AddFormatSpec(L"gain", 0, 12);
    data.AddFormatSpec(L"AMPM", 3, 0);
    // Four format specs take five numbers because AMPM is a pair, here 10 and 45. With the
    // abscissa in front a stored row is six values long, and the two points make twelve.
    data.AddDataPoint(-10, {5, 3, 20, 10, 45});
    data.AddDataPoint(0, {12, 6, 6, 20, -30});
    if (!withCurrentBlock)
        data.EndBlock();
}

}  // namespace

TEST(ENMFCompile, NoBlockGivesOneAndWritesNothing)
{
    // The working directory is moved to a directory of its own so that a file written under a
    // relative name would show up in the is_empty check below.
    const std::filesystem::path old = std::filesystem::current_path();
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "enmf_compile_cwd";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    CENMFData empty;
    EXPECT_EQ(empty.Compile(), 1);
    EXPECT_TRUE(empty.GetModels().empty());
    // A block still being built is no finished block.
    CENMFData open;
    BuildPowerSweep(open, true);
    EXPECT_EQ(open.Compile(), 1);
    // Compiling real data leaves no file behind either: the round trip runs in memory.
    CENMFData data;
    BuildPowerSweep(data);
    EXPECT_EQ(data.Compile(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // The old directory is restored before the removal, since some platforms refuse to delete the
    // current directory and the later tests need a valid one.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST(ENMFCompile, DecibelColumnsBecomeLinearAndPoutAGain)
{
    CENMFData data;
    BuildPowerSweep(data);
    ASSERT_EQ(data.Compile(), 0);
    const NmfModel* model = data.GetCurrentModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model, data.GetModels().front().get());
    EXPECT_EQ(model->independent.unitClass, kNmfUnitWatt);
    const std::vector<double> v = Values(*model);
    ASSERT_EQ(v.size(), 12u);
    const double pin[2] = {Watts(-10), Watts(0)};
    const double pout[2] = {Watts(5), Watts(12)};
    const double nf[2] = {3, 6}, gain[2] = {20, 6}, ampm[2] = {10, 20}, angle[2] = {45, -30};
    for (int r = 0; r < 2; ++r) {
        // Offsets in a row: 0 input power, 1 output power, 2 noise figure, 3 gain, 4 and 5 the
        // AMPM magnitude and angle.
        const double* row = v.data() + 6 * r;
        EXPECT_NEAR(row[0], pin[r], 1e-15);
        // The root turns a power ratio into an amplitude gain. Row 0 has 5 dBm over -10 dBm, which
        // is 15 dB or about 5.62; row 1 has 12 dBm over 0 dBm, about 3.98.
        EXPECT_NEAR(row[1], std::sqrt(pout[r] / pin[r]), 1e-12);  // the gain of the output power
        EXPECT_NEAR(row[2], std::pow(10.0, nf[r] / 10), 1e-12);   // noise figure: a power ratio
        // The divisor is what separates the two kinds of dB: a gain of 20 dB becomes 10 here,
        // while with the noise figure's divisor of 10 it would become 100.
        EXPECT_NEAR(row[3], std::pow(10.0, gain[r] / 20), 1e-12);  // other dB: an amplitude ratio
        EXPECT_NEAR(row[4], Watts(ampm[r]), 1e-15);
        EXPECT_EQ(row[5], angle[r]);
    }
    EXPECT_EQ(model->columns[0].unitClass, kNmfUnitNone);
    EXPECT_EQ(model->columns[1].unitClass, kNmfUnitNone);
    // The column records leave out the independent variable and count a pair once, so index 3 is
    // AMPM although its values sit at offsets 4 and 5 of the row.
    EXPECT_EQ(model->columns[3].format, kNmfFormatMA);
    EXPECT_EQ(model->columns[3].unitClass, kNmfUnitWatt);
    // A second compile converts nothing again.
    ASSERT_EQ(data.Compile(), 0);
    // Exact equality matters here: a repeated conversion would take the gain of 10 for 10 dB and
    // turn it into about 3.16.
    EXPECT_EQ(Values(*model), v);
}

TEST(ENMFCompile, InputPowerFromTheP1ParameterOfEachSet)
{
    // The input power is a parameter (in dBm) beside others; the frequency is independent.
    CENMFData data;
    data.BeginBlock(L"Sets");
    data.AddVarDef(L"P1", 0, true, false);
    data.AddVarDef(L"Temp", 5, false, false);
    data.AddVarDef(L"Att", 12, false, false);
    data.AddVarDef(L"F", 13, true, true);
    const double p1[2] = {-20, 10};
    for (int s = 0; s < 2; ++s) {
        data.BeginDataSet();
        // One row carries the set's parameters in the order of their definitions: P1, Temp, Att. F
        // is not among them, as its value comes with each data point.
        data.AddDataRow({p1[s], 300, 6});
        data.AddFormatSpec(L"pout", 0, 1);
        data.AddDataPoint(1e9, {-10.0 + s});
    }
    data.EndBlock();
    ASSERT_EQ(data.Compile(), 0);
    const NmfModel& model = *data.GetCurrentModel();
    ASSERT_EQ(data.GetInputPowers().size(), 2u);
    for (int s = 0; s < 2; ++s) {
        EXPECT_NEAR(data.GetInputPowers()[s], Watts(p1[s]), 1e-15);
        // pout in dBw over the set's input power.
        const double watts = std::pow(10.0, (-10.0 + s) / 10);
        // For set 0, -10 dBW is 0.1 W and -20 dBm is 1e-5 W, so the gain is the root of 1e4, or
        // 100. Each set has to be divided by its own input power: set 1 gives about 3.55.
        EXPECT_NEAR(Values(model, s)[1], std::sqrt(watts / Watts(p1[s])), 1e-12) << s;
    }
    // Parameter values in dB became ratios; the temperature stayed.
    const NmfParameter* att = nullptr;
    for (const NmfParameter& p : model.parameters)
        if (p.name == "Att")
            att = &p;
    ASSERT_NE(att, nullptr);
    EXPECT_EQ(att->unitClass, kNmfUnitNone);
}

TEST(ENMFCompile, ConvertColumnsChecksAndMixerSpurs)
{
    CENMFData data;
    EXPECT_EQ(data.ConvertColumns(0, 2, 1, nullptr), 1);  // no model
    BuildPowerSweep(data);
    ASSERT_EQ(data.Compile(), 0);
    const std::vector<double> before = Values(*data.GetCurrentModel());
    // Offsets 0 to 5 make up a row and 0 is the independent value, so neither (0, 0) nor (6, 6)
    // covers a dependent one. Of the next two calls, kind 5 lacks its divisor and kind 9 is
    // unknown. A refusal returns 1 and must leave the store as it was.
    EXPECT_EQ(data.ConvertColumns(0, 0, 1, nullptr), 1);
    EXPECT_EQ(data.ConvertColumns(6, 6, 1, nullptr), 1);
    EXPECT_EQ(data.ConvertColumns(1, 6, 5, nullptr), 1);
    EXPECT_EQ(data.ConvertColumns(1, 6, 9, nullptr), 1);
    EXPECT_EQ(Values(*data.GetCurrentModel()), before);
    const double zero = 0;
    EXPECT_EQ(data.ConvertColumns(1, 6, 5, &zero), 1);  // a zero divisor
    EXPECT_EQ(Values(*data.GetCurrentModel()), before);
    // The conversion works on the number as it stands, whatever was done to it before: the noise
    // figure, already a ratio of about 1.995, is read as dB again and becomes about 1.26.
    EXPECT_EQ(data.ConvertColumns(2, 6, 3, nullptr), 0);
    EXPECT_NEAR(Values(*data.GetCurrentModel())[2], std::pow(10.0, before[2] / 20), 1e-12);

    // Mixer spurs need nothing.
    CENMFData mixer;
    mixer.BeginBlock(L"Mix");
    mixer.SetModelType(12);
    mixer.SetSpurInfo(1, true, false);
    mixer.BeginDataSet();
    mixer.AddDataPoint(0, {-20});
    mixer.AddDataPoint(1, {-30});
    mixer.EndBlock();
    EXPECT_EQ(mixer.Compile(), 0);
    EXPECT_EQ(mixer.GetCurrentModel()->kind, kNmfMixerSpurs);
    // The levels -20 and -30 are kept as they were entered, each after its abscissa.
    EXPECT_EQ(Values(*mixer.GetCurrentModel()), (std::vector<double>{0, -20, 1, -30}));
}

TEST(ENMFCompile, StandardModelFromAFileInDecibels)
{
    const std::string path = ::testing::TempDir() + "enmf_compile_standard.nmf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadNmfFile opens it.
    std::ofstream(path) << "VAR MODELFMT = MAFET NEUTRAL MODEL FORMAT\nVAR NPORTS = 1\nVAR FORMAT = DB\n"
                           "VAR PARAMETER = FREQ UNIT:HZ\nBEGIN ACDATA\n# HZ S DB\n1e9 -20 30\nEND\n";
    CENMFData data;
    ASSERT_EQ(data.ReadNmfFile(AString::FromUTF8(path)), 0);
    ASSERT_EQ(data.Compile(), 0);
    EXPECT_EQ(data.GetCurrentModel()->format, kNmfFormatMA);
    const std::vector<double> v = Values(*data.GetCurrentModel());
    ASSERT_EQ(v.size(), 3u);
    // -20 dB over 20 gives 0.1. Only the magnitude of the pair is converted; the angle of 30 must
    // come through exactly.
    EXPECT_NEAR(v[1], 0.1, 1e-15);
    EXPECT_EQ(v[2], 30);
    EXPECT_EQ(DeleteFileByName(AString::FromUTF8(path)), 0);
    EXPECT_EQ(DeleteFileByName(AString::FromUTF8(path)), -1);
}

TEST(ENMFInterpolate, TableCases)
{
    // Without a finished block there is nothing to interpolate for.
    CENMFData none;
    // -7 occurs in none of the tables, so finding it afterwards proves that an output was not
    // written.
    double untouched = -7;
    const double one[2] = {1, 2};
    none.InterpolateAt(1, 1, one, one, 10, 1, &untouched, nullptr, L"");
    EXPECT_EQ(untouched, -7);

    CENMFData data;
    // A finished block is enough here, with no Compile; the tables to interpolate are passed in
    // with each call.
    BuildPowerSweep(data);
    const double xs[3] = {1, 2, 4};
    const double real[3] = {10, 20, 40};
    // Pair kinds take two values per abscissa, magnitude and angle or real and imaginary part;
    // kind 10 takes one and leaves the second output alone, hence the -7 expected for it below.
    const double ma[6] = {1, 170, 3, -170, 5, 0};
    const double ri[6] = {1, -1, 3, 1, 5, 5};
    struct Case {
        const char* name;
        double x;
        int count;
        const double* values;
        int kind;
        double out1, out2;
    };
    // Outside the table the end point is returned, not an extrapolation. From 170 to -170 degrees
    // the short way is 20 degrees through 180, so halfway is 180 and not the plain mean of 0.
    const Case cases[] = {
        {"below the table", 0.5, 3, ma, 0, 1, 170},
        {"above the table", 9, 3, ma, 0, 5, 0},
        {"at the first abscissa", 1, 3, real, 10, 10, -7},
        {"real, linear", 3, 3, real, 10, 30, -7},
        {"MA through 180", 1.5, 3, ma, 0, 2, 180},
        {"DB through 180", 1.5, 3, ma, 2, 2, 180},
        {"RI parts", 1.5, 3, ri, 1, 2, 0},
        {"one point", 3, 1, ma, 3, 1, 170},
    };
    for (const Case& c : cases) {
        double out1 = -7, out2 = -7;
        data.InterpolateAt(c.x, c.count, xs, c.values, c.kind, 1, &out1, &out2, L"");
        EXPECT_NEAR(out1, c.out1, 1e-9) << c.name;
        EXPECT_NEAR(out2, c.out2, 1e-9) << c.name;
    }
    // Abscissae within 1e-20 of each other give the mean of the two points.
    const double close[3] = {0, 1e-21, 1};
    double out1 = 0, out2 = 0;
    data.InterpolateAt(5e-22, 3, close, real, 10, 1, &out1, &out2, L"");
    EXPECT_EQ(out1, 15);
    data.InterpolateAt(5e-22, 3, close, ri, 1, 1, &out1, &out2, L"");
    EXPECT_EQ(out1, 2);
    EXPECT_EQ(out2, 0);

    // Outputs stay as they were: another mode or kind, missing pointers, no points, NaN.
    struct Unchanged {
        int count;
        const double* xs;
        const double* values;
        int kind, mode;
        bool second;
        double x;
    };
    const double nan = std::nan("");
    // In order: another mode, another kind, a pair kind without its second output, no abscissae,
    // no values, a count of zero, a negative count, and a NaN target, which compares false with
    // every abscissa.
    const Unchanged unchanged[] = {
        {3, xs, ma, 0, 0, true, 1.5},   {3, xs, ma, 4, 1, true, 1.5},      {3, xs, ma, 0, 1, false, 1.5},
        {3, nullptr, ma, 0, 1, true, 1.5}, {3, xs, nullptr, 0, 1, true, 1.5}, {0, xs, ma, 0, 1, true, 1.5},
        {-2, xs, ma, 0, 1, true, 1.5},  {3, xs, ma, 0, 1, true, nan},
    };
    for (const Unchanged& u : unchanged) {
        double a = -7, b = -7;
        data.InterpolateAt(u.x, u.count, u.xs, u.values, u.kind, u.mode, &a, u.second ? &b : nullptr, L"");
        EXPECT_EQ(a, -7);
        EXPECT_EQ(b, -7);
    }
    data.InterpolateAt(1.5, 3, xs, real, 10, 1, nullptr, nullptr, L"");  // no crash
}
