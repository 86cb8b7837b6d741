// What the stand-in engine writes for a job script's noise contributions, read back through
// the noise-contribution data: the devices, the contributors and their values at a spot
// frequency and integrated over the sweep; for a time-varying noise analysis also per sideband,
// with its noise quantities and the operating point nested in each point.
#include "tools/engine/JobScript.h"
#include "tools/engine/ResultWriter.h"
#include "platform/host/core/Assert.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/ModuleState.h"
#include "ui/tools/NoiseContributorData.h"
#include "ui/tools/NoiseContributorDlg.h"
#include "setups/TVNoiseSetup.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionTVNoiseData.h"
#include "ui/tools/tests/noise_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using namespace noisetest;

class EngineNoiseTest : public NoiseFixture {
protected:
    void TearDown() override
    {
        owner.CloseDlg();
        NoiseFixture::TearDown();
    }
    // The viewer of the setup, opened anew.
    NoiseContributorDlg* Reopen()
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        owner.CloseDlg();
        EXPECT_TRUE(owner.ShowDlg(instance, setup, true));
        return dynamic_cast<NoiseContributorDlg*>(owner.GetDlg());
    }
    NoiseContributorDlgOwner owner;

    // The setup's variation with the result file the engine writes for the script's result block.
    OrvelSolutionVariation* SolveWith(const std::string& script)
    {
        engine_tool::JobScript job;
        std::string error;
        EXPECT_TRUE(engine_tool::ParseJobScript(script, job, error)) << error;
        if (job.steps.empty() || !job.steps[0].result) return nullptr;
        OrvelSolutionVariation* variation = Solve();  // the variation with a result file in place
        if (!variation) return nullptr;
        variation->UnloadSolutionData();
        const std::string path =
            LongFileName(variation->GetResultsFile().FilePath() + AString(L".sdf")).NativePath();
        EXPECT_TRUE(engine_tool::WriteResultFile(*job.steps[0].result, path, error)) << error;
        return variation;
    }
};

// Two resistors and a transistor with two sources at two outputs, over five frequencies.
const char* const kJob = "result\n"
                         "analysis LNA\n"
                         "frequencies linear 1e9 3e9 5\n"
                         "port P1\n"
                         "port P2\n"
                         "s 2 1 constant 2 0\n"
                         "noise-output V(out) I(P2)\n"
                         "noise-component R1 resistor\n"
                         "noise-source thermal constant 1.6e-18\n"
                         "noise-component R2 resistor\n"
                         "noise-source thermal linear 2e-18 1e-27\n"
                         "noise-component Q1 bjt\n"
                         "noise-source shot at V(out) values 1e-18 3e-18 2e-18 5e-18 4e-18\n"
                         "noise-source flicker pole 8e-18 1.5e9\n"
                         "end\n";

TEST_F(EngineNoiseTest, TheEnginesContributionsReadBackAndIntegrateToTheirSum)
{
    ASSERT_NE(SolveWith(kJob), nullptr);
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(setup, instance);
    ASSERT_NE(data, nullptr);
    std::vector<AString> devices;
    EXPECT_EQ(GetNoiseOutputDevices(data, devices), 2);
    EXPECT_EQ(devices, (std::vector<AString>{L"V(out)", L"I(P2)"}));
    NoiseTopology topology;
    ASSERT_TRUE(ReadNoiseTopology(data, topology));
    EXPECT_EQ(topology.componentNames, (std::vector<AString>{L"R1", L"R2", L"Q1"}));
    EXPECT_EQ(topology.topologyNames, (std::vector<AString>{L"resistor", L"resistor", L"bjt"}));
    EXPECT_EQ(topology.sourceNames, (std::vector<AString>{L"thermal", L"thermal", L"shot", L"flicker"}));
    EXPECT_EQ(topology.componentIndices, (std::vector<int>{0, 1, 2, 2}));

    std::vector<double> f;
    ASSERT_EQ(GetNoiseFrequencies(setup, instance, SweepCombination(), f), 5);
    // The densities each line gives, per contributor, at V(out).
    auto density = [&](size_t c, size_t k) {
        const double shot[] = {1e-18, 3e-18, 2e-18, 5e-18, 4e-18};
        switch (c) {
            case 0: return 1.6e-18;
            case 1: return 2e-18 + 1e-27 * f[k];
            case 2: return shot[k];
            default: return 8e-18 / std::hypot(1.0, f[k] / 1.5e9);
        }
    };
    bool analysisError = false;
    NoiseContributorFormat format;
    format.spotFrequencyIndex = 3;
    const std::vector<double> spot = ReadNoiseContributions(setup, instance, format, SweepCombination(), analysisError);
    ASSERT_EQ(spot.size(), 4u);
    for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(spot[c], density(c, 3), 1e-9 * density(c, 3)) << c;

    format.spotNoise = false;
    const std::vector<double> integrated =
        ReadNoiseContributions(setup, instance, format, SweepCombination(), analysisError);
    ASSERT_EQ(integrated.size(), 4u);
    EXPECT_FALSE(analysisError);
    double total = 0, expectedTotal = 0;
    for (size_t c = 0; c < 4; ++c) {
        // On the uniform sweep: the end points weigh half a step, the inner points a step.
        double expected = 0;
        for (size_t k = 0; k < f.size(); ++k) expected += (k == 0 || k + 1 == f.size() ? 0.5 : 1.0) * 0.5e9 * density(c, k);
        EXPECT_NEAR(integrated[c], expected, 1e-9 * expected) << c;
        total += integrated[c];
        expectedTotal += expected;
    }
    EXPECT_NEAR(total, expectedTotal, 1e-9 * expectedTotal);

    // The current output: only the sources given at every output contribute to it.
    format.spotNoise = true;
    format.outputDeviceIndex = 1;
    const std::vector<double> atProbe = ReadNoiseContributions(setup, instance, format, SweepCombination(), analysisError);
    ASSERT_EQ(atProbe.size(), 4u);
    EXPECT_EQ(atProbe[2], 0.0);
    EXPECT_NEAR(atProbe[0], 1.6e-18, 1e-27);
}

// A diode mixer's time-varying noise over three frequencies at two pump powers, with the same
// operating point written once more as a harmonic-balance analysis of its own.
const char* const kTVJob = "result\n"
                           "analysis TV_NOISE\n"
                           "sweep Plo values 0 5\n"
                           "frequencies values 1e6 2e6 4e6\n"
                           "tone 1e9 2\n"
                           "voltage mix harmonic 1 complex linear 0.4 0.06\n"
                           "current \"(D1)\" harmonic 0 real constant 0.003\n"
                           "output-probe RPort2\n"
                           "input-probe RPort1\n"
                           "noise-figure RPort2 linear 4.5 -1e-7\n"
                           "conversion-gain RPort2 values 0.25 0.125 0.0625\n"
                           "output-noise RPort2 pole 3e-9 2e6\n"
                           "noise-output V(if)\n"
                           "noise-sidebands 0 -1 1\n"
                           "noise-component D1 diode\n"
                           "noise-source shot sideband 0 linear 6e-19 1e-26\n"
                           "noise-source shot sideband -1 constant 3e-19\n"
                           "noise-source flicker at V(if) sideband 0 values 9e-19 4.5e-19 2.25e-19\n"
                           "noise-component R1 resistor\n"
                           "noise-source thermal constant 1.6e-19\n"
                           "analysis HB\n"
                           "sweep Plo values 0 5\n"
                           "tone 1e9 2\n"
                           "voltage mix harmonic 1 complex linear 0.4 0.06\n"
                           "current \"(D1)\" harmonic 0 real constant 0.003\n"
                           "end\n";

class ByteOrderEngineNoiseTest : public EngineNoiseTest, public testing::WithParamInterface<bool> {};

// Written in either byte order (the nested operating points too).
TEST_P(ByteOrderEngineNoiseTest, TimeVaryingNoiseReadsBackPerSidebandWithItsQuantitiesAndOperatingPoints)
{
    auto* tv = product_testing::AddSetup<CTVNoiseSetup>(design, instance, L"TV1");
    setup = dynamic_cast<OrvelSimulationSetup*>(design->GetSolutionMgr()->FindSimulationSetup(tv->GetSimSetupID()));
    ASSERT_NE(setup, nullptr);
    const std::string job = GetParam() ? "result little-endian" + std::string(kTVJob).substr(6) : kTVJob;
    OrvelSolutionVariation* variation = SolveWith(job);
    ASSERT_NE(variation, nullptr);
    auto* data = dynamic_cast<OrvelSolutionTVNoiseData*>(FindNoiseAnalysisData(setup, instance));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetAnalysisKind(), kAnalysisTVNoise);
    std::vector<AString> names;
    EXPECT_EQ(GetNoiseOutputDevices(data, names), 1);
    EXPECT_EQ(names, (std::vector<AString>{L"V(if)"}));
    EXPECT_EQ(GetAnalysisOutputNames(data, names), 1);
    EXPECT_EQ(names, (std::vector<AString>{L"RPort2"}));
    NoiseTopology topology;
    ASSERT_TRUE(ReadNoiseTopology(data, topology));
    EXPECT_EQ(topology.componentNames, (std::vector<AString>{L"D1", L"R1"}));
    EXPECT_EQ(topology.sourceNames, (std::vector<AString>{L"shot", L"flicker", L"thermal"}));
    std::vector<SweepCombination> combinations;
    BuildSweepCombinations(setup, instance, combinations);
    ASSERT_EQ(combinations.size(), 2u);
    const SweepCombination pumped = combinations[1];
    EXPECT_EQ(pumped.begin()->second, 5.0);

    std::vector<double> f;
    ASSERT_EQ(GetNoiseFrequencies(setup, instance, pumped, f), 3);
    EXPECT_EQ(f, (std::vector<double>{1e6, 2e6, 4e6}));
    // The sidebands of each spot frequency: F, the image below the tone and F above it.
    for (int spot = 0; spot < 3; ++spot) {
        std::vector<double> sidebands;
        ASSERT_EQ(GetSidebandFrequencies(data, pumped, f, spot, sidebands), 3);
        const double fs = f[static_cast<size_t>(spot)];
        const double expected[] = {fs, 1e9 - fs, 1e9 + fs};
        for (size_t b = 0; b < 3; ++b) EXPECT_NEAR(sidebands[b], expected[b], 1e-12 * expected[b]) << spot << " " << b;
    }

    // Each contributor's density per sideband (shot, flicker, thermal) at V(if).
    auto density = [&](size_t sideband, size_t c, size_t k) {
        const double flicker[] = {9e-19, 4.5e-19, 2.25e-19};
        switch (c) {
            case 0: return sideband == 0 ? 6e-19 + 1e-26 * f[k] : sideband == 1 ? 3e-19 : 0.0;
            case 1: return sideband == 0 ? flicker[k] : 0.0;
            default: return 1.6e-19;
        }
    };
    for (int sideband = 0; sideband < 3; ++sideband) {
        SCOPED_TRACE(sideband);
        NoiseContributorFormat format;
        format.sidebandIndex = sideband;
        format.spotFrequencyIndex = 2;
        bool analysisError = false;
        const std::vector<double> spot = ReadNoiseContributions(setup, instance, format, pumped, analysisError);
        EXPECT_FALSE(analysisError);
        ASSERT_EQ(spot.size(), 3u);
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(spot[c], density(size_t(sideband), c, 2), 1e-12 * 1e-18) << c;
        format.spotNoise = false;
        const std::vector<double> integrated = ReadNoiseContributions(setup, instance, format, pumped, analysisError);
        ASSERT_EQ(integrated.size(), 3u);
        double total = 0, sum = 0;
        for (size_t c = 0; c < 3; ++c) {
            // The trapezoids of the steps of 1 and 2 MHz.
            const double expected = 0.5e6 * (density(size_t(sideband), c, 0) + density(size_t(sideband), c, 1)) +
                                    1e6 * (density(size_t(sideband), c, 1) + density(size_t(sideband), c, 2));
            EXPECT_NEAR(integrated[c], expected, 1e-12 * std::max(expected, 1e-30)) << c;
            total += integrated[c];
            sum += expected;
        }
        EXPECT_NEAR(total, sum, 1e-12 * sum);
    }
    // The contribution array holds the output probe's entry before the device's: there only
    // the sources given at every output contribute.
    std::vector<std::vector<double>> arrays;
    std::vector<std::vector<uint32_t>> dims;
    ASSERT_EQ(data->GetNoiseContributionArrays(AString(), L"NCONTRIP", pumped, L"F", f, arrays, dims), 1);
    EXPECT_EQ(dims[0], (std::vector<uint32_t>{3, 2, 3, 3}));
    auto at = [&](size_t k, size_t o, size_t c, size_t b) { return arrays[0][k + 3 * (o + 2 * (c + 3 * b))]; };
    EXPECT_EQ(at(1, 0, 1, 0), 0.0);        // flicker, given at V(if) only
    EXPECT_EQ(at(1, 1, 1, 0), 4.5e-19);
    EXPECT_EQ(at(1, 0, 2, 2), 1.6e-19);    // thermal, at every output and sideband

    // The noise quantities over the frequencies, at each pump power; NF of the noise output is
    // not given and reads as not known.
    OrvelSolutionData* all = variation->GetSolutionData();
    ASSERT_NE(all, nullptr);
    for (const SweepCombination& at : combinations) {
        std::vector<double> x, y, re, im;
        ASSERT_EQ(all->GetRealCurve(L"TV_NOISE", L"Noise", L"NF(RPort2)", at, L"F", {}, x, y), 3);
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(y[k], 4.5 - 1e-7 * f[k], 1e-12 * y[k]) << k;
        ASSERT_EQ(all->GetRealCurve(L"TV_NOISE", L"Noise", L"CG(RPort2)", at, L"F", {}, x, y), 3);
        EXPECT_EQ(y, (std::vector<double>{0.25, 0.125, 0.0625}));
        ASSERT_EQ(all->GetComplexCurve(L"TV_NOISE", L"Noise", L"ONoise(RPort2)", at, L"F", {}, x, re, im), 3);
        for (size_t k = 0; k < 3; ++k) {
            const std::complex<double> expected = 3e-9 / std::complex<double>(1, f[k] / 2e6);
            EXPECT_NEAR(re[k], expected.real(), 1e-12 * 3e-9) << k;
            EXPECT_NEAR(im[k], expected.imag(), 1e-12 * 3e-9) << k;
        }
        ASSERT_EQ(all->GetRealCurve(L"TV_NOISE", L"Noise", L"NF(V(if))", at, L"F", {}, x, y), 3);
        EXPECT_TRUE(std::isnan(y[0]));
    }
    // Each point's operating point reads as the harmonic-balance analysis of the same lines.
    for (const wchar_t* quantity : {L"V(mix)<F1>", L"I(D1)<DC>"}) {
        SCOPED_TRACE(AString(quantity).UTF8());
        std::vector<double> x, re, im, hx, hre, him;
        ASSERT_EQ(all->GetComplexCurve(L"TV_NOISE", L"Sweep", quantity, {}, L"Plo", {0, 5}, x, re, im), 2);
        ASSERT_EQ(all->GetComplexCurve(L"HB", L"Sweep", quantity, {}, L"Plo", {0, 5}, hx, hre, him), 2);
        EXPECT_EQ(x, hx);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(re[k], hre[k], 1e-12 * std::fabs(hre[k]));
            EXPECT_NEAR(im[k], him[k], 1e-12 * std::fabs(hre[k]));
        }
        // The pump's harmonic follows its power from point to point.
        if (quantity[0] == L'V') {
            EXPECT_NE(re[0], re[1]);
        }
    }
}

// A result file cut short or with a byte changed anywhere in its noise section: the viewer
// shows its rows or one of its messages over an empty table, and nothing breaks.
class DamagedEngineNoiseTest : public EngineNoiseTest, public testing::WithParamInterface<bool> {};

// Linear network noise, and time-varying noise whose points nest their operating points.
TEST_P(DamagedEngineNoiseTest, DamagedNoiseSectionsGiveTheViewersMessageAndNoRows)
{
    if (GetParam()) {
        auto* tv = product_testing::AddSetup<CTVNoiseSetup>(design, instance, L"TV1");
        setup = dynamic_cast<OrvelSimulationSetup*>(design->GetSolutionMgr()->FindSimulationSetup(tv->GetSimSetupID()));
        ASSERT_NE(setup, nullptr);
    }
    OrvelSolutionVariation* variation = SolveWith(GetParam() ? kTVJob : kJob);
    ASSERT_NE(variation, nullptr);
    const std::string path = LongFileName(variation->GetResultsFile().FilePath() + AString(L".sdf")).NativePath();
    std::ifstream in(path, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 64u);
    const std::vector<AString> messages = {
        L"An analysis must be performed before data can be shown.",
        L"There was an error in the noise analysis. Please correct the error and reanalyze.",
        L"No data can be shown because no output devices were selected in the noise analysis setup."};
    brv::ScopedAssertCapture asserts;
    size_t withRows = 0, withMessage = 0;
    auto check = [&](const std::string& bytes, const std::string& what) {
        SCOPED_TRACE(what);
        variation->UnloadSolutionData();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        NoiseContributorDlg* viewer = Reopen();
        ASSERT_NE(viewer, nullptr);
        const AString summary = viewer->GetDlgItemText(NoiseContributorDlg::IDC_SUMMARY);
        auto* grid = dynamic_cast<CBrevixGrid*>(viewer->GetDlgItem(NoiseContributorDlg::IDC_GRID));
        ASSERT_NE(grid, nullptr);
        if (std::find(messages.begin(), messages.end(), summary) != messages.end()) {
            EXPECT_EQ(grid->GetRowCount(), 0) << summary.UTF8();
            ++withMessage;
        } else {
            EXPECT_GT(grid->GetRowCount(), 0) << summary.UTF8();
            ++withRows;
        }
    };
    // Cut short: the noise section and the contribution arrays lie in the file's second half.
    for (size_t size = good.size() / 2; size < good.size(); size += 37) check(good.substr(0, size), "cut at " + std::to_string(size));
    // A byte changed: every 13th byte of the file, inverted.
    for (size_t at = 0; at < good.size(); at += 13) {
        std::string bad = good;
        bad[at] = static_cast<char>(~bad[at]);
        check(bad, "byte " + std::to_string(at));
    }
    EXPECT_GT(withMessage, 0u);
    EXPECT_GT(withRows, 0u);
}

INSTANTIATE_TEST_SUITE_P(BigAndLittleEndian, ByteOrderEngineNoiseTest, testing::Bool());
INSTANTIATE_TEST_SUITE_P(NetworkAndTimeVarying, DamagedEngineNoiseTest, testing::Bool());

}  // namespace
