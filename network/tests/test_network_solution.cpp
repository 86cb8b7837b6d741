/*
 * Exercises network data solutions as containers of frequency points: lookup with a tolerance,
 * interpolation on demand, queries over sweeps and matrix entries, copying, bulk changes to S, and
 * visitor dispatch. Typically a test builds a small solution, adds points through
 * GetOrCreateDataPoint and reads them back through FindDataPoint. The lookup tests share a fixture
 * that installs a factory held in static state, so points interpolated through it get a known S of
 * 0.5. The bulk test changes the same points step by step, so its calls must stay in order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "network/NetworkQuantityKind.h"
#include "network/NetworkVisitors.h"
#include "network/NoiseData.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"

using namespace nettest;

namespace {

// Fills every new point with S = 0.5 and counts its calls.
class FillingVisitor : public CInterpolateVisitor {
public:
    static int calls;
    // The result is that of SetMatrixValue, so a point whose solution has no entry (0, 0) makes
    // the visit fail instead of passing as filled.
    bool VisitModalData(CNetworkDataSolution*, CNetworkData* p) override
    {
        ++calls;
        return p->SetMatrixValue(kNQ_S, AComplex(0.5), 0, 0);
    }
    // Terminal and general points take the same path, so the class of a point does not change what
    // is filled in.
    bool VisitTerminalData(CNetworkDataSolution* s, CNetworkData* p) override { return VisitModalData(s, p); }
    bool VisitNetworkData(CNetworkDataSolution* s, CNetworkData* p) override { return VisitModalData(s, p); }
};
int FillingVisitor::calls = 0;

// The int is ignored: whatever the solution passes, it gets a fresh visitor from the heap.
CInterpolateVisitor* MakeFilling(int)
{
    return new FillingVisitor();
}

class SolutionLookup : public ::testing::Test {
protected:
    void SetUp() override { CNetworkDataSolution::SetInterpolateVisitorFactory(MakeFilling); }
    // The factory is set through a static function and would outlive the test, so it is cleared
    // for the tests that run after this one.
    void TearDown() override { CNetworkDataSolution::SetInterpolateVisitorFactory(nullptr); }
};

TEST_F(SolutionLookup, ToleranceRule)
{
    // An adaptive solution does not interpolate, so a null result here means that no stored point
    // matched.
    ModalTestSolution sol(1, CNetworkDataSolution::kAdaptive);
    sol.GetOrCreateDataPoint(1e9 + 0.5);
    EXPECT_NE(sol.FindDataPoint(1e9, 0, false), nullptr);  // t = f·1e-9 = 1 Hz
    ModalTestSolution far(1, CNetworkDataSolution::kAdaptive);
    // 2 Hz off is outside the default 1 Hz, but inside the 2.5 Hz passed explicitly below.
    far.GetOrCreateDataPoint(1e9 + 2);
    EXPECT_EQ(far.FindDataPoint(1e9, 0, false), nullptr);
    EXPECT_NE(far.FindDataPoint(1e9, 2.5, false), nullptr);  // a larger tolerance wins
    ModalTestSolution two(1, CNetworkDataSolution::kAdaptive);
    // Both points lie within 1 Hz of 1e9, one 0.9 Hz below and one 0.1 Hz above, so the order of
    // the search decides.
    CNetworkData* low = two.GetOrCreateDataPoint(1e9 - 0.9);
    two.GetOrCreateDataPoint(1e9 + 0.1);
    EXPECT_EQ(two.FindDataPoint(1e9, 0, false), low);  // the lowest match, not the nearest
    ModalTestSolution dc(1, CNetworkDataSolution::kAdaptive);
    // The relative rule gives t = 0 · 1e-9 = 0 here, so even 1e-12 Hz away is too far.
    dc.GetOrCreateDataPoint(1e-12);
    EXPECT_EQ(dc.FindDataPoint(0, 0, false), nullptr);  // at 0 Hz only an exact point counts
    CNetworkData* zero = dc.GetOrCreateDataPoint(0);
    EXPECT_EQ(dc.FindDataPoint(0, 0, false), zero);
    // A NaN frequency matches no point, even with a tolerance of 1 Hz and a point at 0.
    EXPECT_EQ(dc.FindDataPoint(std::nan(""), 1, false), nullptr);
}

TEST_F(SolutionLookup, InterpolationBySolutionType)
{
    struct Case {
        int type;
        bool interpolates;
    } cases[] = {{CNetworkDataSolution::kDiscreteSweep, false},
                 {CNetworkDataSolution::kInterpolateNeville, true},
                 {CNetworkDataSolution::kKreltFastSweep, true},
                 {CNetworkDataSolution::kKreltInterpolatingSweep, true},
                 {CNetworkDataSolution::kAdaptive, false},
                 {CNetworkDataSolution::kCircuitData, false}};
    for (const Case& c : cases) {
        ModalTestSolution sol(1, c.type);
        sol.GetOrCreateDataPoint(1e9);
        sol.GetOrCreateDataPoint(2e9);
        // The last argument allows a new point to be interpolated. The later lookup passes false
        // and can succeed only because this one kept its result, so the two must stay in this
        // order.
        CNetworkData* p = sol.FindDataPoint(1.5e9, 0, true);
        EXPECT_EQ(p != nullptr, c.interpolates) << c.type;
        EXPECT_EQ(sol.FindDataPoint(1.5e9, 0, false) != nullptr, c.interpolates);  // kept among interpolated
        if (p != nullptr) {
            EXPECT_EQ(p->GetDataType(), CNetworkData::kInterpolated);
            ExpectC(p->GetQuantityValue(kNQ_S, 0, 0), AComplex(0.5));
            EXPECT_EQ(sol.GetNumPoints(), 1);  // interpolated points are counted once there is one
            EXPECT_EQ(sol.GetNumFrequencies(), 2);
        }
        EXPECT_EQ(sol.FindDataPoint(3e9, 0, true), nullptr);  // outside the range: no extrapolation
    }
}

TEST_F(SolutionLookup, InterpolatedPointsAndStoring)
{
    ModalTestSolution sol(1);
    sol.GetOrCreateDataPoint(1e9);
    sol.GetOrCreateDataPoint(3e9);
    FillingVisitor visitor;
    CNetworkData* interp = sol.InterpolateAt(2e9, &visitor, false);
    ASSERT_NE(interp, nullptr);
    std::vector<double> f;
    EXPECT_EQ(sol.GetFrequencies(f, true), 3);
    f.clear();
    EXPECT_EQ(sol.GetFrequencies(f, false), 2);
    f.clear();
    EXPECT_EQ(sol.GetInterpolatedFrequencies(f), 1);
    // Storing a point at that frequency deletes the interpolated one.
    CNetworkData* stored = sol.GetOrCreateDataPoint(2e9);
    // Only the address is compared: interp points to a deleted object from here on and must not be
    // dereferenced.
    EXPECT_NE(stored, interp);
    EXPECT_TRUE(sol.InterpolatedPoints().empty());
    EXPECT_EQ(sol.GetNumPoints(), 3);
    // A solution holding only interpolated points finds nothing.
    ModalTestSolution only(1);
    only.GetOrCreateDataPoint(1e9);
    only.GetOrCreateDataPoint(3e9);
    ASSERT_NE(only.InterpolateAt(2e9, &visitor, false), nullptr);
    // Interpolation needs the stored points on both sides, so they are removed only after the
    // interpolated point exists.
    only.RemoveDataPoint(1e9);
    only.RemoveDataPoint(3e9);
    EXPECT_EQ(only.FindDataPoint(2e9, 0, false), nullptr);
    EXPECT_TRUE(only.RemoveDataPoint(2e9));  // removes the interpolated one
    EXPECT_FALSE(only.RemoveDataPoint(2e9));
}

TEST(SolutionQueries, UniformSweepFromDC)
{
    // Starting at 1 Hz keeps the step and the 500 points but leaves out DC, which alone turns the
    // uniform-sweep answer to false.
    for (double start : {0.0, 1.0}) {
        ModalTestSolution sol(1, CNetworkDataSolution::kDiscreteSweep);
        for (int i = 0; i < 500; ++i)
            sol.GetOrCreateDataPoint(start + i * 1e6);
        EXPECT_EQ(sol.IsUniformSweepFromDC(), start == 0.0);
        EXPECT_TRUE(sol.IsDiscreteWithManyPoints());
    }
    // 20 even steps from DC are too few for the uniform-sweep query but enough for the many-points
    // one; removing one point leaves 19, which fails that too.
    ModalTestSolution small(1, CNetworkDataSolution::kDiscreteSweep);
    for (int i = 0; i < 20; ++i)
        small.GetOrCreateDataPoint(i * 1e6);
    EXPECT_FALSE(small.IsUniformSweepFromDC());
    EXPECT_TRUE(small.IsDiscreteWithManyPoints());
    small.RemoveDataPoint(0);
    EXPECT_FALSE(small.IsDiscreteWithManyPoints());
    // No frequency is negative, so a -1 left over would show that an output was not written.
    double lo = -1, hi = -1;
    small.GetFrequencyRange(lo, hi);
    EXPECT_EQ(lo, 1e6);
    EXPECT_EQ(hi, 19e6);
    EXPECT_FALSE(small.GetInterpolationRange(lo, hi));
}

TEST(SolutionQueries, EntriesByName)
{
    ModalTestSolution sol(3);
    std::vector<NetworkMatrixEntry*> entries;
    NetworkMatrixEntry a(AString(L"Port1"), 0), b(AString(L"x"), 0), c(AString(L"y"), 0);
    b.PortName = AString(L"Port2");
    c.ModalEntryName = AString(L"PORT2");  // the port name wins over an entry name
    // c stands before b, so a search that took the first match of either kind would return index 1
    // instead of 2.
    entries = {&a, &c, &b};
    // These entries live on the stack, so they must be copied; the solution could not own them.
    // Each was built with index 0 and is renumbered by its position.
    sol.SetMatrixEntries(entries, true);
    EXPECT_EQ(sol.GetMatrixEntry(2)->MatrixIndex, 2u);
    EXPECT_EQ(sol.FindMatrixEntryByName(AString(L"port2")), sol.GetMatrixEntry(2));
    EXPECT_EQ(sol.FindMatrixEntryByName(AString(L"PORT1")), sol.GetMatrixEntry(0));
    EXPECT_EQ(sol.FindMatrixEntryByName(AString(L"zzz")), nullptr);
    EXPECT_EQ(sol.GetMatrixEntry(3), nullptr);
    // The capture must exist before the failing call. GetMatrixEntry returns null for a bad index
    // without this, while GetMatrixEntryName asserts and returns an empty string.
    brv::ScopedAssertCapture capture;
    EXPECT_EQ(sol.GetMatrixEntryName(3), AString());
    EXPECT_TRUE(capture.Has("(matrix_index < m_MatrixEntries.size())", "NetworkDataSolution"));
    // Entries handed over without copying are owned; handing the same ones over again keeps them.
    std::vector<NetworkMatrixEntry*> own = sol.GetMatrixEntries();
    // own holds the very pointers the solution already has, so deleting the old list before taking
    // the new one would leave them dangling.
    sol.SetMatrixEntries(own, false);
    EXPECT_EQ(sol.GetMatrixSize(), 3);
    EXPECT_EQ(sol.GetMatrixEntryName(0), AString(L"Port1"));
}

TEST(SolutionQueries, AddAssignAndNoise)
{
    ModalTestSolution sol(1);
    // The probe is a local object, so the solution has to store a point of its own; the weight of
    // 0.25 is not carried over.
    CNetworkModalData probe(&sol, 5e9);
    probe.SetWeight(0.25);
    probe.SetMatrixValue(kNQ_S, AComplex(0.1), 0, 0);
    CNetworkData* added = sol.AddDataPoint(&probe);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetWeight(), 0.0);
    EXPECT_EQ(sol.AddDataPoint(&probe), added);  // a point at that frequency is kept
    EXPECT_EQ(sol.AddDataPoint(nullptr), nullptr);
    sol.CreateNoiseSolution()->GetOrCreateNoiseData(5e9);
    ModalTestSolution copy(1);
    copy.Assign(sol);
    EXPECT_EQ(copy.GetNumFrequencies(), 1);
    ASSERT_NE(copy.GetNoiseSolution(), nullptr);
    // The copy must share nothing with its source: it has its own noise solution, and its points
    // name it as their owner.
    EXPECT_NE(copy.GetNoiseSolution(), sol.GetNoiseSolution());
    EXPECT_EQ(copy.FindDataPoint(5e9, 0, false)->GetOwner(), &copy);

    CNetworkTerminalSolution terminal;
    terminal.PortNames() = {AString(L"A"), AString(L"B")};
    // Two modes for A and one for B give three entries. The index is that of the port's first
    // mode, counted from 1: A's entries both get 1, and B's gets 1 + 2 = 3.
    terminal.PortModes() = {2, 1};
    terminal.BuildMatrixEntries();
    ASSERT_EQ(terminal.GetMatrixSize(), 3);
    EXPECT_EQ(terminal.GetMatrixEntry(0)->MatrixIndex, 1u);
    EXPECT_EQ(terminal.GetMatrixEntry(1)->MatrixIndex, 1u);
    EXPECT_EQ(terminal.GetMatrixEntry(2)->MatrixIndex, 3u);
    EXPECT_EQ(terminal.GetMatrixEntry(2)->PortName, AString(L"B"));
    EXPECT_EQ(terminal.GetNumModes(0), 2);
    EXPECT_EQ(terminal.GetNumModes(5), 0);
    // Damaged port modes cannot make a giant entry list.
    terminal.PortModes() = {2000000000, -5};
    brv::ScopedAssertCapture capture;
    terminal.BuildMatrixEntries();
    // The three entries built before are gone as well, and the refusal asserts once, not once per
    // port.
    EXPECT_EQ(terminal.GetMatrixSize(), 0);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(SolutionBulk, DeembedAndRenormalizeAllPoints)
{
    ModalTestSolution sol(1);
    for (double f : {1e9, 2e9}) {
        CNetworkModalData* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(f));
        p->SetSMatrix(new ComplexMatrix(1, 1, AComplex(0.5)), false);
        p->SetGamma(new ComplexVector(1, AComplex(0, 1)), false);
        p->SetPortImpedance(new ComplexVector(1, AComplex(50)), false);
    }
    CNetworkModalData* noGamma = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(3e9));
    noGamma->SetSMatrix(new ComplexMatrix(1, 1, AComplex(0.5)), false);
    // One point cannot be de-embedded: false, but the others are done.
    EXPECT_FALSE(sol.DeembedAllByDelay(ComplexVector(1, AComplex(0.25e-9)), false));
    // The wave passes the delay twice, so the phase is 2 · 2π · f · τ: at 1 GHz and 0.25 ns that
    // is π and S changes sign, at 2 GHz it is 2π and S stays.
    ExpectC(sol.FindDataPoint(1e9, 0, false)->GetQuantityValue(kNQ_S, 0, 0), AComplex(-0.5), 1e-12);
    ExpectC(sol.FindDataPoint(2e9, 0, false)->GetQuantityValue(kNQ_S, 0, 0), AComplex(0.5), 1e-12);
    ExpectC(noGamma->GetQuantityValue(kNQ_S, 0, 0), AComplex(0.5));
    // Lengths of 3 and 2 fit neither each other nor the single port, so the call is refused before
    // a point is changed.
    EXPECT_FALSE(sol.DeembedAllByLength(ComplexVector(3), ComplexVector(2), false));
    ExpectC(sol.FindDataPoint(1e9, 0, false)->GetQuantityValue(kNQ_S, 0, 0), AComplex(-0.5), 1e-12);
    // A quarter wavelength in a dielectric of εr = 4 at 1 GHz is 3.75 cm: τ = 0.25 ns.
    EXPECT_FALSE(sol.DeembedAllByLength(ComplexVector(1, AComplex(0.0374740573)), ComplexVector(1, AComplex(4)), false));
    // The second half turn brings -0.5 back to 0.5. The length is rounded to ten decimals, hence
    // the wider tolerance.
    ExpectC(sol.FindDataPoint(1e9, 0, false)->GetQuantityValue(kNQ_S, 0, 0), AComplex(0.5), 1e-7);
    // The third point had S but no port impedance; with one set, renormalizing can succeed for all
    // three points.
    noGamma->SetPortImpedance(new ComplexVector(1, AComplex(50)), false);
    EXPECT_TRUE(sol.RenormalizeAll(ComplexVector(1, AComplex(50)), true));
    // The third point still has no gamma, so the result is false even for a distance of zero.
    EXPECT_TRUE(sol.DeembedAllByDistance(ComplexVector(1, AComplex(0)), true, false) == false);
}

// Counts which of the two visits a solution chooses; only the terminal visit records the argument
// it was given.
class CountingSolutionVisitor : public CNetworkSolutionVisitor {
public:
    int terminal = 0, base = 0;
    void* seen = nullptr;
    bool VisitTerminalSolution(CNetworkTerminalSolution*, void* arg) override
    {
        ++terminal;
        seen = arg;
        return true;
    }
    bool VisitNetworkDataSolution(CNetworkDataSolution*, void*) override
    {
        ++base;
        return true;
    }
};

TEST(SolutionVisitors, AcceptPicksTheVisitByClass)
{
    CountingSolutionVisitor v;
    CNetworkTerminalSolution terminal;
    int token = 0;
    EXPECT_TRUE(terminal.Accept(&v, &token));
    EXPECT_EQ(v.terminal, 1);
    EXPECT_EQ(v.seen, &token);
    ModalTestSolution other(1);
    EXPECT_TRUE(other.Accept(&v));
    EXPECT_EQ(v.base, 1);
    EXPECT_FALSE(terminal.Accept(nullptr));
    // The base class visits return false, so a visitor that overrides nothing reports failure.
    CNetworkSolutionVisitor plain;
    EXPECT_FALSE(terminal.Accept(&plain));
    // Point visits.
    FillingVisitor filling;
    // CreateDataPoint hands the point to the caller without adding it to the solution, so the test
    // has to delete it.
    CNetworkTerminalData* tp = static_cast<CNetworkTerminalData*>(terminal.CreateDataPoint(1e9));
    std::unique_ptr<CNetworkData> owned(tp);
    EXPECT_FALSE(tp->Accept(&filling, &terminal));  // no entries: nothing to set
    CInterpolateVisitor nothing;
    EXPECT_FALSE(tp->Accept(&nothing, &terminal));
    EXPECT_EQ(terminal.InterpolateAt(1e9, &nothing, true), nullptr);
}

}  // namespace
