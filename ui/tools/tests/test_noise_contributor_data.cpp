// The data of the noise-contributor tools: finding a setup's solved noise data, the
// contributions at a spot frequency or integrated, the sweep combinations and the rows with
// their components.
#include "ui/tools/NoiseContributorData.h"

#include "platform/host/core/Assert.h"
#include "ui/tools/tests/noise_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace noisetest;
using W = std::vector<AString>;

TEST(NoiseContributorFormatting, UnitTextsAndCurrentOutputs)
{
    // The eight rows cover every combination of the three flags. The current flag picks V or A,
    // the root flag drops the square, and the spot flag adds the per-hertz part, so spot and root
    // together give V/sqrt_Hz.
    const struct {
        bool spot, root, current;
        const wchar_t* text;
    } cases[] = {
        {true, false, false, L"V^2/Hz"}, {true, false, true, L"A^2/Hz"}, {true, true, false, L"V/sqrt_Hz"},
        {true, true, true, L"A/sqrt_Hz"}, {false, false, false, L"V^2"},  {false, false, true, L"A^2"},
        {false, true, false, L"V"},      {false, true, true, L"A"},
    };
    for (const auto& c : cases) {
        NoiseContributorFormat format;
        format.spotNoise = c.spot;
        format.rootUnits = c.root;
        EXPECT_EQ(NoiseUnitText(format, c.current), AString(c.text));
    }
    EXPECT_TRUE(IsCurrentNoiseOutput(L"I(R1)"));
    // A lower-case i counts as a current too. An empty name is no current output, so it would get
    // the voltage units.
    EXPECT_TRUE(IsCurrentNoiseOutput(L"i(probe)"));
    EXPECT_FALSE(IsCurrentNoiseOutput(L"V(out)"));
    EXPECT_FALSE(IsCurrentNoiseOutput(L""));
}

TEST(NoiseContributorFormatting, IntegrationFollowsTheTrapezoidRule)
{
    // A flat density of 1 over 1 .. 4 Hz holds 3, whatever the spacing of the points.
    EXPECT_DOUBLE_EQ(IntegrateNoiseDensity({1, 2, 4}, {1, 1, 1}), 3.0);
    // A ramp shows that the mean of both ends of an interval is used: 0.5 * (0 + 2) + 0.5 * (2 +
    // 4) = 4. Taking the left ends would give 2, the right ends 6.
    EXPECT_DOUBLE_EQ(IntegrateNoiseDensity({0, 1, 2}, {0, 2, 4}), 4.0);
    // Lists of different lengths: only the points both have.
    EXPECT_DOUBLE_EQ(IntegrateNoiseDensity({0, 1, 2, 3}, {2, 2}), 2.0);
    // One point spans no interval, so the integral is 0 whatever its density.
    EXPECT_DOUBLE_EQ(IntegrateNoiseDensity({5}, {7}), 0.0);
}

class NoiseDataTest : public NoiseFixture {};

TEST_F(NoiseDataTest, DataIsFoundOnlyOnceTheVariationHasItsResultFile)
{
    // Nothing has been solved yet. The lookup answers with null instead of failing, and it takes a
    // null setup the same way.
    EXPECT_FALSE(IsNoiseDataAvailable(setup, instance));
    EXPECT_EQ(FindNoiseAnalysisData(setup, instance), nullptr);
    EXPECT_EQ(FindNoiseAnalysisData(nullptr, instance), nullptr);
    // Solve makes the results that all later lookups of this test read, so it has to come after
    // the checks for missing data.
    ASSERT_NE(Solve(), nullptr);
    EXPECT_TRUE(IsNoiseDataAvailable(setup, instance));
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(setup, instance);
    ASSERT_NE(data, nullptr);
    std::vector<AString> names;
    EXPECT_EQ(GetNoiseOutputDevices(data, names), 2);
    EXPECT_EQ(names, W({L"V(out)", L"I(Probe)"}));
    EXPECT_EQ(GetAnalysisOutputNames(data, names), 0) << "linear network data have no analysis outputs";
    EXPECT_EQ(GetNoiseOutputDeviceName(data, 1), AString(L"I(Probe)"));
    // The capture must exist before the call with index 5, which raises an assert because only two
    // names exist. The call still returns a usable text, the first device's name.
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(GetNoiseOutputDeviceName(data, 5), AString(L"V(out)"));
    EXPECT_TRUE(asserts.Has("index < noise_names.size()", "NoiseContributorDlg"));
    EXPECT_EQ(GetNoiseOutputDeviceName(nullptr, 0), AString());
    std::vector<double> frequencies, sidebands;
    // The empty combination stands for results without other sweeps; the three values are the
    // solved frequencies.
    EXPECT_EQ(GetNoiseFrequencies(setup, instance, {}, frequencies), 3);
    EXPECT_EQ(GetSidebandFrequencies(data, {}, frequencies, 0, sidebands), 0) << "no sideband array";
}

TEST_F(NoiseDataTest, ContributionsAtASpotFrequencyAndIntegrated)
{
    ASSERT_NE(Solve(), nullptr);
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(setup, instance);
    NoiseTopology topology;
    ASSERT_TRUE(ReadNoiseTopology(data, topology));
    EXPECT_EQ(topology.componentNames, W({L"R1", L"R2", L"Q1"}));
    EXPECT_EQ(topology.sourceNames, W({L"thermal", L"thermal", L"shot", L"flicker"}));
    // Entry i is the component of contributor i. Contributors 2 and 3 both point to Q1, so three
    // components carry four noise sources and the source list is longer than the component list.
    EXPECT_EQ(topology.componentIndices, std::vector<int>({0, 1, 2, 2}));

    NoiseContributorFormat format;
    // With frequency index 2 and output index 1 the density is 100 * 2 + 10 * 1 + c + 1, which
    // gives 211 for contributor 0 and 214 for contributor 3.
    format.spotFrequencyIndex = 2;
    format.outputDeviceIndex = 1;
    bool error = false;
    // Density 100 f + 10 o + c + 1.
    EXPECT_EQ(ReadNoiseContributions(setup, instance, format, {}, error), std::vector<double>({211, 212, 213, 214}));
    EXPECT_FALSE(error);
    // The spot index stays at 2 but no longer matters: an integrated reading runs over all
    // frequencies. The output goes back to 0, so the densities of contributor 0 become 1, 101 and
    // 201.
    format.spotNoise = false;
    format.outputDeviceIndex = 0;
    // Over 1, 2 and 4 GHz: 0.5e9 (1 + 101) + 1e9 (101 + 201) for contributor 0.
    const std::vector<double> integrated = ReadNoiseContributions(setup, instance, format, {}, error);
    // The count is asserted first because the next checks index the vector directly.
    ASSERT_EQ(integrated.size(), 4u);
    EXPECT_DOUBLE_EQ(integrated[0], 0.5e9 * 102 + 1e9 * 302);
    // Contributor 3 has the densities 4, 104 and 204. The first interval is 1 GHz wide and gives
    // 0.5e9 * (4 + 104), the second is 2 GHz wide and gives 1e9 * (104 + 204).
    EXPECT_DOUBLE_EQ(integrated[3], 0.5e9 * 108 + 1e9 * 308);
}

TEST_F(NoiseDataTest, ResultsThatDoNotFitTheFormatSetTheAnalysisError)
{
    // Each row breaks one condition and leaves the others fitting. The indices are zero-based, so
    // device 2 is one past the two devices and spot 3 one past the three frequencies.
    const struct {
        const char* what;
        int outputs;         // of the contribution array
        int device, sideband, spot;
    } cases[] = {
        {"an output dimension other than the device count", 3, 0, 0, 0},
        {"a sideband the array lacks", 2, 0, 1, 0},
        {"a device the data lack", 2, 2, 0, 0},
        {"a spot frequency the array lacks", 2, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoiseShape shape;
        shape.outputs = c.outputs;
        ASSERT_NE(Solve(shape), nullptr);
        NoiseContributorFormat format;
        format.outputDeviceIndex = c.device;
        format.sidebandIndex = c.sideband;
        format.spotFrequencyIndex = c.spot;
        // The flag is both input and output, so each case needs a fresh one. One left set from the
        // case before would make the reading come back empty for the wrong reason.
        bool error = false;
        EXPECT_TRUE(ReadNoiseContributions(setup, instance, format, {}, error).empty());
        EXPECT_TRUE(error);
        // Once set, nothing is read even for a fitting format.
        EXPECT_TRUE(ReadNoiseContributions(setup, instance, NoiseContributorFormat(), {}, error).empty());
    }
}

TEST_F(NoiseDataTest, TopologyThatDoesNotAddUpIsRefused)
{
    NoiseShape shape;
    // The component list keeps its default of three names, so one topology name cannot be matched
    // to them.
    shape.topologies = {"resistor"};
    ASSERT_NE(Solve(shape), nullptr);
    NoiseTopology topology;
    brv::ScopedAssertCapture asserts;
    EXPECT_FALSE(ReadNoiseTopology(FindNoiseAnalysisData(setup, instance), topology));
    EXPECT_TRUE(asserts.Has("numComponents == topology_names.size()", "NoiseContributorDlg"));

    shape = NoiseShape();
    // The fresh shape makes the name lists agree again. Just the last contributor is wrong: it
    // points to component 7 while the valid indices are 0 to 2.
    shape.contributorComponents = {0, 1, 2, 7};
    ASSERT_NE(Solve(shape), nullptr);
    EXPECT_FALSE(ReadNoiseTopology(FindNoiseAnalysisData(setup, instance), topology))
        << "a contributor of a component the file does not list";
}

TEST_F(NoiseDataTest, CombinationsOfTheOtherSweepsFirstNameSlowest)
{
    std::vector<SweepCombination> list;
    BuildSweepCombinations(setup, instance, list);
    ASSERT_EQ(list.size(), 1u) << "without data: one empty combination";
    EXPECT_TRUE(list[0].empty());

    NoiseShape shape;
    // The file lists b before a, yet the combinations are ordered by name. With a slowest, the
    // list index is 3 * (index of a) + (index of b), which makes 2 * 3 = 6 entries.
    shape.grid = {{"b", {10, 20, 30}}, {"a", {1, 2}}};
    ASSERT_NE(Solve(shape), nullptr);
    BuildSweepCombinations(setup, instance, list);
    ASSERT_EQ(list.size(), 6u);
    const double expected[6][2] = {{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i].size(), 2u) << "F is no other sweep";
        // The sweep was written as "a" and is found as "A", so the keys of a combination compare
        // without regard to case. A missing key would make at() throw.
        EXPECT_EQ(list[i].at(AString(L"A")), expected[i][0]) << i;
        EXPECT_EQ(list[i].at(AString(L"b")), expected[i][1]) << i;
    }
    std::vector<AString> lines;
    // Entry 4 splits into 4 / 3 = 1 and a rest of 1, the second value of both sweeps. The return
    // value is the number of lines.
    EXPECT_EQ(FormatSweepCombination(setup, instance, list[4], lines), 2);
    EXPECT_EQ(lines, W({L"a = 2", L"b = 20"}));
    // The contributions of one combination come from its own point: (a=2, b=20) is point 4
    // of the file (its first sweep "b" fastest).
    NoiseContributorFormat format;
    bool error = false;
    // Each grid point adds 1000 to the density, so point 4 gives 4000 + 1 for the first
    // contributor at the first frequency and output. A reading from point 0 would give 1.
    EXPECT_EQ(ReadNoiseContributions(setup, instance, format, list[4], error).front(), 4001.0);
}

TEST_F(NoiseDataTest, RowsResolveTheirComponents)
{
    // A row is built for each name, resolved or not. Names match without regard to case, and the
    // schematic name takes the spelling of the schematic, as q1 becoming Q1 shows.
    const struct {
        const wchar_t* name;
        const wchar_t* schematic;
        const wchar_t* description;
        bool resolved;
    } cases[] = {
        {L"R1", L"R1", L"Resistor", true},
        {L"q1", L"Q1", L"", true},  // a component without a type text is described by nothing
        {L"Rx", L"", L"", false},   // no number: no identifier
        {L"X1.R2", L"R2", L"Resistor", true},  // a level not found is passed over
        {L"X1.Rb", L"", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        const NoiseContributorRow row = BuildNoiseContributorRow(instance, c.name, L"topo", L"thermal", 2.5);
        EXPECT_EQ(row.component != nullptr, c.resolved);
        EXPECT_EQ(row.schematicName, AString(c.schematic));
        EXPECT_EQ(row.instance, static_cast<IDesignInstance*>(instance));
        // The name from the results is kept unchanged even where the schematic name differs or is
        // empty, so an unresolved contributor can still be shown.
        EXPECT_EQ(row.componentName, AString(c.name));
        EXPECT_EQ(row.value, 2.5);
    }
    EXPECT_EQ(BuildNoiseContributorRow(instance, L"R1", L"", L"", 0).description, AString(L"Resistor"));
}

}  // namespace
