/*
 * Writes small result files, loads them and checks what the solution data answer about names,
 * sweeps, catalogues, impedances, point matching and the text listing. A test describes its
 * analyses with AnalysisShape, turns them into a file with MakeFile and lets Loaded store and load
 * it. Questions then go through f.data, which catches reader errors, or to one analysis directly,
 * where such errors reach the caller. The data classes come from a table outside the loaded object
 * that Load consults, so ScopedTestClasses and any further registration must come before the load.
 */
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionListing.h"

#include "platform/host/core/Assert.h"
#include "soldata/tests/solution_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace soltest;

// Turns the names into UTF-8, so that they can be compared with plain literals and read in failure
// messages.
std::vector<std::string> Narrow(const std::vector<AString>& names)
{
    std::vector<std::string> out;
    for (const AString& n : names) out.push_back(n.UTF8());
    return out;
}

// A loaded file held on disk for the life of the fixture.
struct Loaded {
    // The file member is declared before data, so it exists when its path is taken and outlives
    // the data read from it.
    explicit Loaded(const bytes& b) : file(b), data(AString(file.path()))
    {
        loaded = data.Load();
    }
    temp_file file;
    OrvelSolutionData data;
    bool loaded = false;
};

analysis_def Plain(const std::string& type)
{
    AnalysisShape s;
    s.type = type;
    return MakeAnalysis(s);
}

// The number picks the analysis's metadata among the entries given to MakeFile, counted from 1:
// metadata 2 belongs to the second entry.
analysis_def WithMetadata(const std::string& type, uint32_t metadata)
{
    AnalysisShape s;
    s.type = type;
    s.metadata = metadata;
    return MakeAnalysis(s);
}

TEST(SolutionDataLoad, NamesAnalysesByIdOrUniqueType)
{
    struct Case {
        const char* what;
        std::vector<analysis_def> analyses;
        std::vector<chunk> entries;
        std::vector<std::string> names; // per analysis in file order; "" = skipped
    };
    // Three AC and eight DC make eleven analyses, the smallest number here that needs two digits.
    // The first of a type carries no number and the second becomes "AC_02".
    std::vector<analysis_def> eleven = {Plain("AC"), Plain("AC"), Plain("AC")};
    for (int i = 0; i < 8; ++i) eleven.push_back(Plain("DC"));
    // Ten analyses still pad to one digit, so the last name, "AC_10", is simply longer than the
    // rest. The width follows the number of analyses in the file, not the highest number in a
    // name.
    std::vector<analysis_def> ten(10, Plain("AC"));
    std::vector<std::string> tenNames = {"AC", "AC_2", "AC_3", "AC_4", "AC_5", "AC_6", "AC_7", "AC_8", "AC_9", "AC_10"};
    // An analysis named by its id does not use up its type name, so the AC after "Sweep1" is plain
    // "AC". Names must differ by more than case: the id "ac" after an analysis named "AC" becomes
    // "ac_2" and keeps its own spelling.
    const Case cases[] = {
        {"three AC", {Plain("AC"), Plain("AC"), Plain("AC")}, {}, {"AC", "AC_2", "AC_3"}},
        {"eleven analyses pad to two digits",
         eleven,
         {},
         {"AC", "AC_02", "AC_03", "DC", "DC_02", "DC_03", "DC_04", "DC_05", "DC_06", "DC_07", "DC_08"}},
        {"ten of one type outgrow the padding", ten, {}, tenNames},
        {"ids used unchanged", {WithMetadata("AC", 1), Plain("AC")}, {IdEntry("Sweep1")}, {"Sweep1", "AC"}},
        {"empty id falls back to the type", {WithMetadata("HB", 1)}, {IdEntry("")}, {"HB"}},
        // A case variant of an earlier id is kept under a unique name, not dropped.
        {"case-variant ids",
         {WithMetadata("AC", 1), WithMetadata("HB", 2)},
         {IdEntry("Sweep1"), IdEntry("SWEEP1")},
         {"Sweep1", "SWEEP1_2"}},
        {"id equal to an earlier type name", {Plain("AC"), WithMetadata("HB", 1)}, {IdEntry("ac")}, {"AC", "ac_2"}},
        {"lower-case type skipped", {Plain("ac"), Plain("AC")}, {}, {"", "AC"}},
        {"type without a class skipped", {Plain("NOISE"), Plain("NOISE"), Plain("AC")}, {}, {"", "", "AC"}},
        {"oscillator analyses", {Plain("OSC"), Plain("OSC")}, {}, {"OSC", "OSC_2"}},
        {"no analyses", {}, {}, {}},
    };
    ScopedTestClasses classes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so the count at the end belongs to this file alone.
        brv::ScopedAssertCapture asserts;
        Loaded f(MakeFile(c.analyses, c.entries));
        ASSERT_TRUE(f.loaded);
        const auto& records = f.data.GetAnalysisRecords();
        // A skipped analysis keeps its record, so a position in this list is also a position in
        // the file.
        ASSERT_EQ(records.size(), c.names.size());
        size_t skipped = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].index, i);
            EXPECT_EQ(records[i].name.UTF8(), c.names[i]);
            EXPECT_EQ(records[i].status == OrvelSolutionData::AnalysisRecord::kLoaded, !c.names[i].empty());
            if (c.names[i].empty()) {
                ++skipped;
                continue;
            }
            OrvelSolutionBaseData* d = f.data.FindAnalysis(AString(c.names[i]));
            ASSERT_NE(d, nullptr);
            // The index counts the skipped analyses too: after one skipped entry, the first usable
            // analysis has index 1.
            EXPECT_EQ(d->GetAnalysisIndex(), static_cast<int>(i));
        }
        // Each skipped analysis trips exactly one program check and is left out of the list of
        // names, but the load as a whole still succeeds.
        EXPECT_EQ(asserts.Count("false"), skipped);
        EXPECT_EQ(f.data.GetAnalysisNames().size(), c.names.size() - skipped);
    }
}

TEST(SolutionDataLoad, FindsAnalysesWithoutRegardToCase)
{
    ScopedTestClasses classes;
    Loaded f(MakeFile({WithMetadata("AC", 1)}, {IdEntry("Sweep1")}));
    ASSERT_TRUE(f.loaded);
    EXPECT_NE(f.data.FindAnalysis(L"sweep1"), nullptr);
    EXPECT_EQ(f.data.FindAnalysis(L"SWEEP1"), f.data.FindAnalysis(L"Sweep1"));
    brv::ScopedAssertCapture asserts;
    // The id replaces the type as the name and does not stand beside it. FindAnalysis reports an
    // unknown name as a failed check besides returning null.
    EXPECT_EQ(f.data.FindAnalysis(L"AC"), nullptr);
    EXPECT_TRUE(asserts.Has("iter != m_analysis_map.end()"));
}

TEST(SolutionDataLoad, FileThatCannotBeOpenedGivesEmptyAnswers)
{
    ScopedTestClasses classes;
    // Content with a plausible beginning, so that the refusal is tested on more than an empty
    // file.
    const bytes notAResult = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'J', 'U', 'N', 'K'};
    for (const bytes& content : {bytes{}, notAResult}) {
        Loaded f(content);
        EXPECT_FALSE(f.loaded);
        EXPECT_FALSE(f.data.IsLoaded());
        brv::ScopedAssertCapture asserts;
        // The 1 in y must be gone afterwards: a request to data that never loaded clears its
        // output instead of leaving old numbers.
        std::vector<double> x, y = {1};
        EXPECT_EQ(f.data.GetRealCurve(L"AC", L"Sweep", L"V(out)", {}, L"F", {1}, x, y), 0);
        EXPECT_TRUE(y.empty());
        EXPECT_EQ(f.data.GetSweepPointCount(L"AC", L"Sweep", L"F"), 0);
        EXPECT_TRUE(asserts.Has("p_data"));
    }
    OrvelSolutionData missing(L"/nonexistent/folder/result.sdf");
    EXPECT_FALSE(missing.Load());
}

TEST(SolutionDataLoad, QuantityInfoLeavesTheCurrentAnalysis)
{
    ScopedTestClasses classes;
    Loaded f(MakeFile({Plain("AC"), Plain("HB")}));
    ASSERT_TRUE(f.loaded);
    // The plain cast holds because ScopedTestClasses makes the analyses of this file
    // TestAnalysisData objects.
    auto* ac = static_cast<TestAnalysisData*>(f.data.FindAnalysis(L"AC"));
    bool complex = false;
    AString category;
    // Load leaves the last analysis current.
    EXPECT_TRUE(f.data.GetQuantityInfo(L"AC", L"Time", L"V(out)", complex, category));
    // The AC object noted which analysis the reader had selected while it answered. It saw HB, the
    // last one loaded, so the information call did not switch the reader to AC.
    EXPECT_EQ(ac->current, "HB");
    EXPECT_EQ(category, AString(L"Voltage"));
    // Counting points does need the analysis's own data, so this call selects AC first.
    f.data.GetSweepPointCount(L"AC", L"Time", L"F");
    EXPECT_EQ(ac->current, "AC");
}

TEST(SolutionDataLoad, ReaderErrorsGiveEmptyResults)
{
    ScopedTestClasses classes;
    // A text stored where numbers are read: the impedances and the analysis id.
    chunk textImpedances = structure({{"PORT_INFO", structure({{"impedances", txts({"50", "75"})}})}});
    // The id is stored as a number where text is read. The load survives this and falls back to
    // the type, so the analysis is called "HB".
    chunk numericId = structure({{"PARAMETERS", structure({{"analysis_id", rdbl({1.0}, true)}})}});
    AnalysisShape ac;
    ac.metadata = 1;
    // The port must exist as a power output; otherwise the lookup would fail on the name and never
    // reach the impedances stored as text.
    ac.powers = {"P1"};
    AnalysisShape hb;
    hb.type = "HB";
    hb.metadata = 2;
    Loaded f(MakeFile({MakeAnalysis(ac), MakeAnalysis(hb)}, {textImpedances, numericId}));
    ASSERT_TRUE(f.loaded);
    EXPECT_NE(f.data.FindAnalysis(L"HB"), nullptr); // named by its type
    double re = -1, im = -1;
    EXPECT_FALSE(f.data.GetPortImpedance(L"AC", L"P1", re, im));
    // The outputs keep their old values on failure, so a caller has to look at the returned bool
    // and not at the numbers.
    EXPECT_EQ(re, -1);
    // Outside the forwarding operations the error is the reader's.
    EXPECT_THROW(f.data.FindAnalysis(L"AC")->GetPortImpedance(L"P1", re, im),
                 orvel::sdf_reader_interface::sdf_reader_interface_error);
}

// Stands for a data class that meets unreadable content. It throws while it is being constructed,
// so no object is left over for anyone to keep or delete.
struct Throwing : OrvelSolutionBaseData {
    Throwing(int i, orvel::sdf_reader_interface* r) : OrvelSolutionBaseData(i, r, kAnalysisAC)
    {
        throw orvel::sdf_reader_interface::type_mismatch_error();
    }
};

TEST(SolutionDataLoad, AnalysisItsClassCannotReadIsSkipped)
{
    ScopedTestClasses classes;
    // Replaces the DC entry after the test classes are in place and before the load, which is the
    // moment the table is used.
    RegisterSolutionDataClass("DC", [](int i, orvel::sdf_reader_interface* r) -> OrvelSolutionBaseData* {
        return new Throwing(i, r);
    });
    Loaded f(MakeFile({Plain("DC"), Plain("AC")}));
    ASSERT_TRUE(f.loaded);
    ASSERT_EQ(f.data.GetAnalysisRecords().size(), 2u);
    // The failure is noted in the record of this one analysis, and loading goes on to the AC
    // behind it.
    EXPECT_EQ(f.data.GetAnalysisRecords()[0].status, OrvelSolutionData::AnalysisRecord::kUnreadable);
    EXPECT_NE(f.data.FindAnalysis(L"AC"), nullptr);
}

TEST(SolutionBaseData, SweepModel)
{
    ScopedTestClasses classes;
    AnalysisShape s;
    // An owner and a sweep name are joined with a dot to "R1.r", and an empty owner adds nothing.
    // The Monte Carlo sweep declares four values, of which the rows below never use 0.
    s.sweeps = {Sweep("R1", "r", {10, 20}), Sweep("", "len", {1}), Sweep("", "trial", {0, 1, 2, 3}, "MONTE_CARLO")};
    // Each row is one point and gives the value of each sweep in the order declared above.
    s.rows = {{10, 1, 3}, {20, 1, 1}, {10, 1, 3}, {20, 1, 2}};
    Loaded f(MakeFile({MakeAnalysis(s)}));
    OrvelSolutionBaseData* d = f.data.FindAnalysis(L"AC");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Narrow(d->GetSweepNames()), (std::vector<std::string>{"R1.r", "len", "trial"}));
    std::vector<double> values;
    // The Monte Carlo values come from the rows and not from the declaration: 3, 1, 3, 2 becomes
    // 3, 1, 2, in order of first use and without the repeat. The unused 0 does not appear.
    EXPECT_EQ(f.data.GetSweepValues(L"AC", L"TRIAL", values), 3);
    EXPECT_EQ(values, (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(f.data.GetSweepValues(L"AC", L"r1.R", values), 2);
    EXPECT_EQ(d->GetMonteCarloSweeps().size(), 1u);
    std::vector<AString> names;
    // The frequency F counts as a variable and stands ahead of the three sweeps, which makes four.
    EXPECT_EQ(f.data.GetVariableNames(L"AC", L"", names), 4);
    EXPECT_EQ(Narrow(names), (std::vector<std::string>{"F", "R1.r", "len", "trial"}));
    EXPECT_EQ(f.data.GetSweepPointCount(L"AC", L"", L"r1.r"), 2);
    EXPECT_EQ(f.data.GetSweepPointCount(L"AC", L"", L"F"), 5); // matrix 0 of point 0
    // Points are rows, so the two equal rows count separately.
    EXPECT_EQ(f.data.GetPointCount(L"AC"), 4u);
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(f.data.GetSweepValues(L"AC", L"nothing", values), 0);
    EXPECT_TRUE(asserts.Has("iter != m_sweep_map.end()"));
}

TEST(SolutionBaseData, Catalogue)
{
    ScopedTestClasses classes;
    AnalysisShape s;
    // Given out of order on purpose, since the catalogue below is expected sorted.
    s.powers = {"p2", "P1"};
    s.outputs = {"Q1.gm"};
    s.voltages = {"out", "1", "In"};
    Loaded f(MakeFile({MakeAnalysis(s)}));
    // Blanks around a domain or category are ignored, and a category is found in any case. A
    // domain offers only what belongs to it: the voltages are missing under Noise, and NO(out) is
    // missing from the list for Time.
    const struct {
        const wchar_t* domain;
        const wchar_t* category;
        std::vector<std::string> names;
    } cases[] = {
        {L"Time", L"All",
         {"IC1", "IR1", "O(Q1.gm)", "P(P1)", "P(p2)", "V(1)", "V(In)", "V(out)", "Tp"}},
        {L" Time ", L" All ", {"IC1", "IR1", "O(Q1.gm)", "P(P1)", "P(p2)", "V(1)", "V(In)", "V(out)", "Tp"}},
        {L"Noise", L"All", {"NO(out)"}},
        {L"Spectral", L"voltage", {"V(1)", "V(In)", "V(out)"}},
        {L"Noise", L"Voltage", {}},
        {L"noise", L"Noise Output", {"NO(out)"}},
        {L"time", L"Voltage", {}}, // domains are standard only in their own case
        {L"Time", L"Probe", {"Tp"}},
    };
    for (const auto& c : cases) {
        std::vector<AString> names;
        EXPECT_EQ(f.data.GetQuantityNames(L"AC", c.domain, c.category, names), static_cast<int>(c.names.size()));
        EXPECT_EQ(Narrow(names), c.names) << AString(c.domain).UTF8() << " / " << AString(c.category).UTF8();
    }
    OrvelSolutionBaseData* d = f.data.FindAnalysis(L"AC");
    AString category;
    // The plain search wants the name as it is listed, V(1). The bracketed one also accepts V1 by
    // putting the argument in brackets, while case makes no difference to the search.
    EXPECT_FALSE(d->FindCategory(L"Time", L"V1", category));
    EXPECT_TRUE(d->FindCategoryBracketed(L"Time", L"V1", category));
    EXPECT_EQ(category, AString(L"Voltage"));
    EXPECT_TRUE(d->FindCategory(L"Noise", L"no(OUT)", category));
    EXPECT_EQ(category, AString(L"Noise Output"));
    // No quantity kind exists yet: curves are empty.
    std::vector<double> x, y;
    EXPECT_EQ(f.data.GetRealCurve(L"AC", L"Time", L"V1", {}, L"F", {1, 2}, x, y), 0);
    EXPECT_TRUE(x.empty());
}

TEST(SolutionBaseData, QuantityInfo)
{
    ScopedTestClasses classes;
    AnalysisShape s;
    s.powers = {"P1"};
    std::vector<analysis_def> analyses;
    for (const char* type : {"AC", "HB", "TV_NOISE", "ENVELOPE"}) {
        s.type = type;
        analyses.push_back(MakeAnalysis(s));
    }
    Loaded f(MakeFile(analyses));
    // Whether a value is complex is answered even for names the catalogue does not hold: S21 is
    // unknown here but complex, VSWR1 unknown and real. The domain matters too: V(out) of the HB
    // analysis is real over time and complex in the spectrum, while P(P1) is real in the spectrum.
    const struct {
        const wchar_t* analysis;
        const wchar_t* domain;
        const wchar_t* quantity;
        bool known, complex;
        const wchar_t* category;
    } cases[] = {
        {L"AC", L"Sweep", L"V(out)", true, true, L"Voltage"},
        {L"AC", L"Sweep", L"S21", false, true, L""},
        {L"AC", L"Sweep", L"INoise", false, false, L""},
        {L"AC", L"Sweep", L"VSWR1", false, false, L""},
        {L"HB", L"Time", L"V(out)", true, false, L"Voltage"},
        {L"HB", L"Spectral", L"V(out)", true, true, L"Voltage"},
        {L"HB", L"Spectral", L"P(P1)", true, false, L"Power"},
        {L"HB", L"Oscillator", L"V(out)", true, true, L"Voltage"},
        {L"TV_NOISE", L"Noise", L"NO", false, true, L""},
        {L"TV_NOISE", L"Noise", L"NO(out)", true, true, L"Noise Output"},
        {L"ENVELOPE", L"Time", L"V(out)", true, false, L"Voltage"},
        {L"ENVELOPE", L"Time-Frequency", L"V(out)", true, true, L"Voltage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.analysis).UTF8() + " " + AString(c.domain).UTF8() + " " + AString(c.quantity).UTF8());
        // Starts as the opposite of the expected value, so a call that forgot to write it would
        // fail the check.
        bool complex = !c.complex;
        AString category;
        EXPECT_EQ(f.data.GetQuantityInfo(c.analysis, c.domain, c.quantity, complex, category), c.known);
        EXPECT_EQ(complex, c.complex);
        EXPECT_EQ(category, AString(c.category));
    }
}

TEST(SolutionBaseData, ToleranceBounds)
{
    // The bounds lie 1e-9 times the size of x to either side, but at least 1e-20. For 1e9 that is
    // 1, for -2 it is 2e-9. For 1e-15 the relative part would be 1e-24, so the floor of 1e-20
    // takes over, as it does for 0.
    const struct {
        double x, lower, upper;
    } cases[] = {{0, -1e-20, 1e-20}, {1e9, 1e9 - 1, 1e9 + 1}, {-2, -2 - 2e-9, -2 + 2e-9}, {1e-15, 1e-15 - 1e-20, 1e-15 + 1e-20}};
    for (const auto& c : cases) {
        double l = 0, u = 0;
        OrvelSolutionBaseData::ToleranceBounds(c.x, l, u);
        EXPECT_EQ(l, c.lower) << c.x;
        EXPECT_EQ(u, c.upper) << c.x;
    }
}

Variation Vary(std::initializer_list<std::pair<const wchar_t*, double>> values)
{
    Variation v;
    for (const auto& [name, value] : values) v[AString(name)] = value;
    return v;
}

TEST(SolutionBaseData, PointMatching)
{
    ScopedTestClasses classes;
    AnalysisShape s;
    s.sweeps = {Sweep("", "w", {0.75, 1.25, 2}), Sweep("", "r", {0, 10})};
    // The order of the rows is the numbering of the points: w = 1.25 with r = 0 is point 0, w =
    // 0.75 with r = 0 is point 1, and r = 10 begins at point 3.
    s.rows = {{1.25, 0}, {0.75, 0}, {2, 0}, {0.75, 10}, {1.25, 10}, {2, 10}};
    Loaded f(MakeFile({MakeAnalysis(s)}));
    OrvelSolutionBaseData* d = f.data.FindAnalysis(L"AC");
    ASSERT_NE(d, nullptr);
    uint32_t point = 99;
    // Equal distance sums: the first candidate the reader lists.
    EXPECT_TRUE(d->FindPoint({0.5, -1}, {1.5, 3}, point));
    // The window for w runs from 0.5 to 1.5, so 0.75 and 1.25 are both 0.25 from its middle, and
    // their r is the same. Point 0 is listed first and wins.
    EXPECT_EQ(point, 0u);
    EXPECT_TRUE(d->FindPoint({0.5, 9}, {1.5, 11}, point));
    EXPECT_EQ(point, 3u);
    // The nearer candidate wins.
    EXPECT_TRUE(d->FindPoint({0.5, -1}, {1.4, 3}, point));
    // Moving the upper bound to 1.4 shifts the middle to 0.95. Now 0.75 is 0.2 away and 1.25 is
    // 0.3 away, so point 1 wins although it is listed later.
    EXPECT_EQ(point, 1u);
    EXPECT_FALSE(d->FindPoint({5, 0}, {6, 0}, point));

    // The empty variation looks for w = 0 and r = 0. No point has w = 0, so the answer is -1 and
    // not some default point.
    const struct {
        Variation variation;
        int point;
    } variations[] = {
        {Vary({{L"W", 2}, {L"r", 10}}), 5},
        {Vary({{L"w", 0.75}, {L"r", 0}}), 1}, // r = 0 matches within 1e-20
        {Vary({{L"w", 0.75}}), 1},            // a missing sweep is matched at 0
        {Vary({{L"w", 0.8}, {L"r", 0}}), -1}, // no point: never another variation's
        {Vary({}), -1},
    };
    for (const auto& v : variations) EXPECT_EQ(f.data.MatchVariationPoint(L"AC", v.variation), v.point);

    std::vector<uint32_t> points = f.data.MatchPoints(L"AC", Vary({{L"r", 10}}), L"W", {2, 0.75, 3, 1.25});
    // With r fixed at 10, the values 2, 0.75 and 1.25 are points 5, 3 and 4, in the order asked.
    // The value 3 has no point and is dropped without a placeholder, so the result can be shorter
    // than the request.
    EXPECT_EQ(points, (std::vector<uint32_t>{5, 3, 4}));
    points = f.data.MatchPoints(L"AC", Vary({{L"r", 0}, {L"w", 2}}), L"", {1});
    // Without an x sweep the variation alone decides: w = 2 and r = 0 is point 2, and the
    // requested 1 is not looked up.
    EXPECT_EQ(points, (std::vector<uint32_t>{2}));
    brv::ScopedAssertCapture asserts;
    points = f.data.MatchPoints(L"AC", Vary({}), L"w", {0.75});
    // The missing r is again taken as 0, but this function also reports the gap as a failed check.
    EXPECT_EQ(points, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(asserts.Has("sweep_pair != sweep_values.end()"));
}

// The per-value search MatchPoints must agree with: bounds per x value, one selection each.
std::vector<uint32_t> PerValueSearch(OrvelSolutionBaseData& d, std::vector<double> lower, std::vector<double> upper,
                                     size_t xPosition, const std::vector<double>& xs)
{
    std::vector<uint32_t> out;
    for (double x : xs) {
        // The bounds are this function's own copies, so the x position can be overwritten for each
        // value while the other sweeps keep theirs.
        OrvelSolutionBaseData::ToleranceBounds(x, lower[xPosition], upper[xPosition]);
        uint32_t p = 0;
        // A value without a point adds nothing, the same rule MatchPoints follows.
        if (d.FindPoint(lower, upper, p)) out.push_back(p);
    }
    return out;
}

TEST(SolutionBaseData, MatchPointsAgreesWithThePerValueSearch)
{
    ScopedTestClasses classes;
    // A fixed seed, so a round that fails does so again on the next run.
    std::mt19937 random(7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const bool grid = round % 3 == 0;
        AnalysisShape s;
        std::vector<double> fs, vs = {0, 1, 2};
        const int nf = 5 + round * 3;
        // Every fourth value repeats the one before it: five values are -1, -0.5, 0, 0, 1. Points
        // that share a value tie, and both searches must settle the tie in the same way.
        for (int i = 0; i < nf; ++i) fs.push_back(i % 4 == 3 ? fs.back() : i * 0.5 - 1); // repeats: ties
        s.sweeps = {Sweep("", "f", fs), Sweep("", "v", vs)};
        // The strides state that f moves by one point and v by nf points. This holds for the rows
        // as built below, so rounds with strides must not shuffle them.
        if (grid) s.strides = {1, static_cast<uint32_t>(nf)};
        for (double v : vs)
            for (double fv : fs) s.rows.push_back({fv, v});
        if (!grid) std::shuffle(s.rows.begin(), s.rows.end(), random);
        Loaded f(MakeFile({MakeAnalysis(s)}));
        OrvelSolutionBaseData* d = f.data.FindAnalysis(L"AC");
        ASSERT_NE(d, nullptr);
        std::vector<double> xs;
        std::uniform_int_distribution<int> pick(0, nf - 1);
        // Five kinds of value take turns: exact ones, ones off by half the relative tolerance,
        // ones 0.25 away that fall between the steps of 0.5, NaN alternating with 0, and infinity.
        for (int i = 0; i < 200; ++i) {
            switch (i % 5) {
            case 0: xs.push_back(fs[pick(random)]); break;
            case 1: xs.push_back(fs[pick(random)] * (1 + 5e-10)); break;
            case 2: xs.push_back(fs[pick(random)] + 0.25); break;
            case 3: xs.push_back(i % 2 ? nan : 0.0); break;
            default: xs.push_back(std::numeric_limits<double>::infinity()); break;
            }
        }
        // The rows have no v = 7, so in that pass both searches must come back empty.
        for (double v : {0.0, 1.0, 7.0}) {
            std::vector<double> lower(2), upper(2);
            // Only position 1, the bounds of v, is filled here; the reference search sets position
            // 0 anew for each x.
            OrvelSolutionBaseData::ToleranceBounds(v, lower[1], upper[1]);
            EXPECT_EQ(d->MatchPoints(Vary({{L"v", v}}), L"f", xs), PerValueSearch(*d, lower, upper, 0, xs));
        }
    }
}

TEST(SolutionBaseData, PortImpedances)
{
    ScopedTestClasses classes;
    AnalysisShape s;
    s.metadata = 1;
    s.powers = {"Port2", "Port1", "Port3"};
    AnalysisShape other = s;
    other.type = "HB";
    // HB has the same three ports but points to the second entry, which holds a single impedance.
    other.metadata = 2;
    // Impedances belong to the sorted port names, not to the order in which the powers were given.
    // Port2 is therefore second and gets 75 - 5j in AC, while in HB its position lies past the end
    // of the list and the lookup fails.
    Loaded f(MakeFile({MakeAnalysis(s), MakeAnalysis(other)},
                      {PortEntry({{50, 0}, {75, -5}, {100, 1}}), PortEntry({{50, 0}})}));
    const struct {
        const wchar_t* analysis;
        const wchar_t* port;
        bool found;
        double re, im;
    } cases[] = {
        {L"AC", L"Port1", true, 50, 0},   // names are sorted: Port1, Port2, Port3
        {L"AC", L"PORT2", true, 75, -5},
        {L"AC", L"Port3", true, 100, 1},
        {L"AC", L"Port4", false, -1, -1}, // not a power output
        {L"HB", L"Port2", false, -1, -1}, // no impedance at its position
    };
    for (const auto& c : cases) {
        double re = -1, im = -1;
        EXPECT_EQ(f.data.GetPortImpedance(c.analysis, c.port, re, im), c.found) << AString(c.port).UTF8();
        EXPECT_EQ(re, c.re);
        EXPECT_EQ(im, c.im);
    }
}

TEST(CannedOutputVarDef, DefaultsAndCopies)
{
    // The defaults are pinned as literal numbers, so a change to one of them has to be made here
    // as well.
    CannedOutputVarDef d;
    EXPECT_EQ(d.units, 90);
    EXPECT_EQ(d.unitClass, 15);
    EXPECT_EQ(d.flag, 1);
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.owner, nullptr);
    EXPECT_EQ(d.categoryId, 0);
    d.expression = L"dB(S21)";
    d.sourceName = L"Port1";
    d.categoryId = 55810;
    // The copied fields were moved away from their defaults first; otherwise a copy that merely
    // started afresh could pass.
    CannedOutputVarDef c(d);
    EXPECT_EQ(c.expression, d.expression);
    EXPECT_EQ(c.sourceName, d.sourceName);
    EXPECT_EQ(c.categoryId, 55810);
}

// The committed seeds of the fuzz harness are the generator's output. Set SOLDATA_WRITE_SEEDS=1
// to rewrite them after changing the generator.
TEST(SolutionFuzzSeeds, CommittedSeedsMatchTheGenerator)
{
    const std::string dir = std::string(TARVIC_FOLDER_DIR) + "/fuzz/seeds/solution_load";
    // The result lists the seed files that do not match, so an empty list means agreement. Only
    // the presence of the variable is tested, so any value, even 0, turns rewriting on.
    EXPECT_EQ(check_seed_files(dir, SolutionSeedFiles(), std::getenv("SOLDATA_WRITE_SEEDS") != nullptr),
              std::vector<std::string>{});
}

} // namespace

namespace {

TEST(SolutionListing, ListsAnalysesSweepsCataloguesAndImpedances)
{
    ScopedTestClasses classes;
    brv::ScopedAssertCapture asserts;
    temp_file file(SampleSolutionFile(false));
    OrvelSolutionData data{AString(file.path())};
    ASSERT_TRUE(data.Load());
    const std::string text = ListSolutionData(data);
    // Each fragment is looked for anywhere in the text, so the test fixes the wording of these
    // lines but not their order or what stands between them.
    for (const char* line : {"analyses: 4\n",
                             "analysis 0 type \"AC\": Sweep1\n",
                             "  kind: AC\n",
                             "  variables: F w R1.r\n",
                             "  sweep R1.r: 3 values: 10 20 30\n",
                             "  points: 6\n",
                             "    All / Power: P(Port1) P(Port2)\n",
                             "    Noise / Noise Output: NO(out)\n",
                             "  port impedances: Port1 = 50+0j Port2 = 75-5j\n",
                             "analysis 1 type \"HB\": HB\n",
                             "  sweep trial (Monte Carlo): 3 values: 3 1 2\n",
                             "analysis 2 type \"TRAN\": TRAN\n",
                             "analysis 3 type \"ac\": skipped (unknown type)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    // A null entry leaves the type known but without a class, which the listing words differently
    // from an unknown type. The same object is then loaded a second time, since the table is
    // consulted during Load.
    RegisterSolutionDataClass("HB", nullptr);
    ASSERT_TRUE(data.Load());
    EXPECT_NE(ListSolutionData(data).find("analysis 1 type \"HB\": skipped (its data class is not available yet)\n"),
              std::string::npos);
}

TEST(SolutionListing, ExportReportsTheCause)
{
    brv::ScopedAssertCapture asserts;
    std::string text;
    // The lambda captures nothing, so it can be passed as a plain function pointer. The string
    // travels through the void pointer, and the pieces are appended because the text may arrive in
    // several calls.
    auto sink = [](const char* t, void* out) { static_cast<std::string*>(out)->append(t); };
    // A failure returns 1 and sends its message through the same sink as a listing would use, so
    // the caller tells the two apart by the return value.
    EXPECT_EQ(TarvicListResultFile("/nonexistent/result.sdf", sink, &text), 1);
    EXPECT_NE(text.find("cannot read result file /nonexistent/result.sdf: "), std::string::npos) << text;
    text.clear();
    temp_file file(SampleSolutionFile(true));
    EXPECT_EQ(TarvicListResultFile(file.path().c_str(), sink, &text), 0);
    EXPECT_NE(text.find("analyses: 4\n"), std::string::npos);
    // Its analysis of an unknown type is listed as skipped; no check of the program is reported.
    EXPECT_NE(text.find("analysis 3 type \"ac\": skipped (unknown type)\n"), std::string::npos) << text;
    EXPECT_EQ(asserts.Count(), 0u);
}

} // namespace
