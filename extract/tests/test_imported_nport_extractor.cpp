// The report extractor of imported N-port data: the host finds it through the registered
// maker, it offers the data's network quantities over the data's frequencies, its point sets
// give the data's values, and it follows an edit that brings other data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

#include "extract/ImportedNportDataExtractor.h"
#include "network/NetworkData.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/solution/ImportData.h"

namespace {

using cd = std::complex<double>;

// A two-port of the points (frequency, S11, S21, S12, S22).
struct Point {
    // Becomes the key of the data point, and so the x value a curve is expected to give back.
    double f;
    cd s[4];
};

// Builds modal data with two named ports of one mode each, the form that lets quantities be asked
// by port name as well as by number.
CNportDataObject TwoPort(std::initializer_list<Point> points)
{
    auto solution = std::make_shared<CNetworkModalSolution>(std::vector<AString>{L"Port1", L"Port2"},
                                                            std::vector<int>{1, 1});
    for (const Point& p : points) {
        // The cast is unchecked: it relies on a modal solution making modal data points.
        auto* data = static_cast<CNetworkModalData*>(solution->GetOrCreateDataPoint(p.f));
        auto* s = new ComplexMatrix(2, 2);
        // The four values fill the matrix column by column: i = 1 goes to row 1, column 0 (S21),
        // and i = 2 to row 0, column 1 (S12). Changing the order here means changing the entry
        // indices in the tests too.
        for (int i = 0; i < 4; ++i) (*s)[i % 2][i / 2] = AComplex(p.s[i].real(), p.s[i].imag());
        data->SetSMatrix(s, false);
        data->SetPortImpedance(new ComplexVector(2, AComplex(50)), false);
    }
    CNportDataObject object;
    object.SetName(L"amp");
    object.SetSolution(solution);
    return object;
}

// The curve of one quantity over the data's frequencies, read as a report reads it.
std::vector<cd> Curve(ISimDataExtractor& extractor, const wchar_t* quantity, std::vector<double>& xs)
{
    // A reference cast throws std::bad_cast on an extractor of another class, which fails the test
    // instead of going on with null.
    auto& x = dynamic_cast<BaseSimDataExtractor&>(extractor);
    std::vector<SweepBase*> sweeps;
    // The sweeps are asked anew on each call, so a curve read after an edit runs over the new
    // data's frequencies.
    x.GetReportSweeps(sweeps, 0, nullptr, 0, true);
    std::vector<Subsweep> subsweeps;
    for (SweepBase* s : sweeps) subsweeps.push_back(Subsweep{s->GetName(), s->GetValues(), s});
    SolutionPointSet* set = x.CreateSolutionPointSet(nullptr, 0, SimValueContext(3), subsweeps);
    std::vector<cd> values;
    // A quantity the extractor refuses gives an empty curve and leaves xs as the caller passed it.
    // The point set has to be removed on this path as well.
    if (!x.CreateTraceComponent(set, AString(quantity))) {
        x.RemoveSolutionPointSet(set);
        return values;
    }
    std::vector<CurveRecord> records;
    // An EXPECT, since ASSERT macros cannot be used in a function that returns a value; the point
    // set is thus still removed after a failed load.
    EXPECT_TRUE(ReportCurveDriver(&x).LoadByPointSets({set}, records));
    // With several records the last one would win; the callers ask for one quantity without
    // secondary sweeps, so one curve is expected.
    for (const CurveRecord& r : records) {
        xs = r.x->GetDoubleColumn()->GetValues();
        // Real columns are widened to complex with a zero imaginary part, so that VSWR can be read
        // through the same helper as S.
        if (const ComplexColumn* c = r.y->GetComplexColumn()) values = c->GetValues();
        else
            for (double v : r.y->GetDoubleColumn()->GetValues()) values.emplace_back(v, 0.0);
    }
    x.RemoveSolutionPointSet(set);
    return values;
}

// The tolerance is relative to the expected value b above magnitude 1 and absolute below it: 2.5 -
// 1.25j has magnitude 2.795 and allows 2.8e-12, while 0.05 + 0.01j allows 1e-12.
void ExpectNear(const cd& a, const cd& b)
{
    EXPECT_NEAR(a.real(), b.real(), 1e-12 * std::max(1.0, std::abs(b)));
    EXPECT_NEAR(a.imag(), b.imag(), 1e-12 * std::max(1.0, std::abs(b)));
}

TEST(ImportedNportExtractor, ReportsTheDataAsNetworkData)
{
    // All eight values of the two points differ, so a transposed matrix or swapped points cannot
    // pass unnoticed.
    const Point one{1e9, {{0.1, -0.03}, {2.5, -1.25}, {0.05, 0.01}, {-0.2, 0.1}}};
    const Point two{2e9, {{0.15, -0.05}, {2.25, -1.5}, {0.04, 0.02}, {-0.25, 0.125}}};
    NportImportDataSolution solution(nullptr, L"NPort1", TwoPort({one, two}));
    // The test registers nothing itself; the maker must already be in place when the solution is
    // first asked for its extractor.
    EXPECT_EQ(GetImportDataExtractorMaker(), &ImportedNportDataExtractor::Make);
    ISimDataExtractor* extractor = solution.GetISimDataExtractor();
    ASSERT_NE(dynamic_cast<ImportedNportDataExtractor*>(extractor), nullptr);
    EXPECT_EQ(solution.GetISimDataExtractor(), extractor);  // made once
    EXPECT_TRUE(solution.HasValidSolutionData(nullptr, 7));
    EXPECT_EQ(extractor->GetSolutionDisplayName(), AString(L"NPort1"));

    std::vector<AString> categories, names;
    extractor->GetCategoryNames(0, AString(), categories);
    ASSERT_FALSE(categories.empty());
    extractor->GetQuantityNames(0, AString(), categories.front(), names);
    EXPECT_NE(std::find(names.begin(), names.end(), AString(L"S(Port2,Port1)")), names.end());

    // Port names, port numbers and the compact form must reach the same matrix. S(2,1) and S(1,2)
    // have different entries, which pins down that the first index is the row.
    const struct {
        const wchar_t* quantity;
        int entry;  // of Point::s
    } cases[] = {{L"S(Port2,Port1)", 1}, {L"S(2,1)", 1}, {L"S(1,2)", 2}, {L"S(Port1,Port1)", 0}, {L"S22", 3}};
    for (const auto& c : cases) {
        std::vector<double> xs;
        const std::vector<cd> values = Curve(*extractor, c.quantity, xs);
        // Stops here on a wrong count, because the lines below index both values.
        ASSERT_EQ(values.size(), 2u) << AString(c.quantity).UTF8();
        EXPECT_EQ(xs, (std::vector<double>{1e9, 2e9}));
        ExpectNear(values[0], one.s[c.entry]);
        ExpectNear(values[1], two.s[c.entry]);
    }
    // A real quantity and one the data do not have.
    std::vector<double> xs;
    const std::vector<cd> vswr = Curve(*extractor, L"VSWR(1)", xs);
    ASSERT_EQ(vswr.size(), 2u);
    // VSWR follows from |S11|: for 0.1 - 0.03j that is 0.1044, giving 1.1044 / 0.8956, about
    // 1.233.
    EXPECT_NEAR(vswr[0].real(), (1 + std::abs(one.s[0])) / (1 - std::abs(one.s[0])), 1e-12);
    // The data have two ports, so port 3 must yield an empty curve and not some other entry.
    EXPECT_TRUE(Curve(*extractor, L"S(3,1)", xs).empty());
}

// The extractor is fetched once and kept through both data changes, so what it reports has to come
// from the solution's current data.
TEST(ImportedNportExtractor, FollowsAnEditAndDataWithoutASolution)
{
    NportImportDataSolution solution(nullptr, L"N", TwoPort({{1e9, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}}}));
    ISimDataExtractor* extractor = solution.GetISimDataExtractor();
    ASSERT_NE(extractor, nullptr);
    std::vector<double> xs;
    // Reading a curve before the edit gives the extractor the chance to keep something of the old
    // data; without it the checks below could not show a stale result.
    ASSERT_EQ(Curve(*extractor, L"S(2,1)", xs).size(), 1u);

    // Both the number of points and the frequencies change, from one at 1e9 to two at 3e9 and 4e9,
    // so an old sweep shows up as well as old values.
    solution.SetDataObject(TwoPort({{3e9, {{0, 0}, {1.5, 0.5}, {0, 0}, {0, 0}}}, {4e9, {{0, 0}, {2, 0}, {0, 0}, {0, 0}}}}));
    const std::vector<cd> edited = Curve(*extractor, L"S(2,1)", xs);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(xs, (std::vector<double>{3e9, 4e9}));
    ExpectNear(edited[0], cd(1.5, 0.5));

    // Data without a network solution offer nothing and hold no valid data.
    solution.SetDataObject(CNportDataObject());
    EXPECT_FALSE(solution.HasValidSolutionData(nullptr, 0));
    std::vector<AString> categories;
    extractor->GetCategoryNames(0, AString(), categories);
    EXPECT_TRUE(categories.empty());
    EXPECT_TRUE(Curve(*extractor, L"S(2,1)", xs).empty());
}

// Terminal data (as a script imports them, ports without names) are reported by port number.
TEST(ImportedNportExtractor, TerminalDataByPortNumber)
{
    // The matrix is written by rows here, unlike Point::s: r0 holds S11 and S12, r1 holds S21 and
    // S22. All names are left empty, so the port number is the one way to address an entry.
    const char* text =
        "{ 'NPortData'\n"
        "  { 'SolutionData'\n"
        "    ObjectType='Terminal'\n"
        "    SolutionType='None'\n"
        "    Name=''\n"
        "    AdaptivePass=-1\n"
        "    { 'Frequencies'\n"
        "      { 'DataPoint'\n"
        "        Frequency=1e+09\n"
        "        DataType='None'\n"
        "        { 'SMatrix'\n"
        "          m=2\n"
        "          n=2\n"
        "          { 'r0'\n c(0.1, -0.03)\n c(0.05, 0.01)\n } 'r0'\n"
        "          { 'r1'\n c(2.5, -1.25)\n c(-0.2, 0.1)\n } 'r1'\n"
        "        } 'SMatrix'\n"
        "      } 'DataPoint'\n"
        "    } 'Frequencies'\n"
        "    { 'Ports'\n"
        "      Port(ModalEntryName='', TerminalEntryName='', PortName='', Mode=0, ModeName='', TerminalName='', "
        "ParameterName='', MatrixIndex=0u)\n"
        "      Port(ModalEntryName='', TerminalEntryName='', PortName='', Mode=0, ModeName='', TerminalName='', "
        "ParameterName='', MatrixIndex=0u)\n"
        "    } 'Ports'\n"
        "    PortNames('', '')\n"
        "  } 'SolutionData'\n"
        "} 'NPortData'\n";
    io::CBlock block;
    ASSERT_TRUE(io::ReadBlockText(text, block).ok);
    CNportDataObject object;
    AString error;
    ASSERT_TRUE(object.ReadDataBlock(block, error)) << error.UTF8();
    NportImportDataSolution solution(nullptr, L"NPort1", object);
    ISimDataExtractor* extractor = solution.GetISimDataExtractor();
    ASSERT_NE(extractor, nullptr);
    std::vector<AString> categories, names;
    extractor->GetCategoryNames(0, AString(), categories);
    ASSERT_FALSE(categories.empty());
    extractor->GetQuantityNames(0, AString(), categories.front(), names);
    // The offered name itself must carry the numbers, as there are no port names to build it from.
    EXPECT_NE(std::find(names.begin(), names.end(), AString(L"S(2,1)")), names.end());
    std::vector<double> xs;
    const std::vector<cd> s21 = Curve(*extractor, L"S(2,1)", xs);
    ASSERT_EQ(s21.size(), 1u);
    EXPECT_EQ(xs, (std::vector<double>{1e9}));
    ExpectNear(s21[0], cd(2.5, -1.25));
    // at(0) throws on an empty curve, failing the test where [0] would read past the end. The
    // value is the second one of r0, so rows taken for columns would give 2.5 - 1.25j instead.
    ExpectNear(Curve(*extractor, L"S12", xs).at(0), cd(0.05, 0.01));
    // Renormalising options need modal data.
    EXPECT_TRUE(Curve(*extractor, L"S(2,1,Zo=75)", xs).empty());
}

}  // namespace
