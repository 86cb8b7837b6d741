// What the stand-in engine writes for a job script's noise contributions, read back through
// the noise-contribution data: the devices, the contributors and their values at a spot
// frequency and integrated over the sweep.
#include "tools/engine/JobScript.h"
#include "tools/engine/ResultWriter.h"
#include "platform/host/core/Assert.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/ModuleState.h"
#include "ui/tools/NoiseContributorData.h"
#include "ui/tools/NoiseContributorDlg.h"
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

// A result file cut short or with a byte changed anywhere in its noise section: the viewer
// shows its rows or one of its messages over an empty table, and nothing breaks.
TEST_F(EngineNoiseTest, DamagedNoiseSectionsGiveTheViewersMessageAndNoRows)
{
    OrvelSolutionVariation* variation = SolveWith(kJob);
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

}  // namespace
