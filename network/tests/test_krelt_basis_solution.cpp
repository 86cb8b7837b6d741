/*
 * Exercises a modal network solution that carries an interpolation basis, from its output
 * frequency grid through writing, reading and cloning to filling and de-embedding that grid. Most
 * tests start from a sweep whose 13 stored points are both kept in the solution and fed to the
 * basis as samples, and compare what comes back with the closed-form data the points were made
 * from. Interpolation reaches the basis through visitors made by a static factory on the solution
 * class, so tests that interpolate by frequency hold a scope guard that swaps the factory and
 * restores it. The list of refused frequencies is static as well, and the guard's constructor
 * empties it, so a test has to fill it after creating the guard.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "network/KreltInterpolator.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkVisitors.h"
#include "krelt_fixtures.h"
#include "platform/host/core/Assert.h"

using namespace nettest;

namespace {

constexpr double kLow = 1e9;
constexpr double kHigh = 3e9;

// A basis visitor that evaluates the solution's basis; it refuses the frequencies listed.
struct BasisVisitor : CInterpolateVisitor {
    // Static because the factory creates the visitors and a test never sees those instances. The
    // match is exact, so a listed value must equal the grid frequency bit for bit.
    static std::vector<double> refused;
    int InterpolationKind() const override { return kBasisKind; }
    bool VisitKreltModalData(CNetworkDataSolution* solution, CNetworkData* point) override
    {
        for (double f : refused)
            if (f == point->GetFrequency())
                return false;
        auto* krelt = dynamic_cast<CKreltModalSolution*>(solution);
        // Another solution type or a missing basis gives false, as does a failed evaluation. The
        // callers then keep no point.
        return krelt != nullptr && krelt->GetInterpolationBasis() != nullptr &&
               krelt->GetInterpolationBasis()->Evaluate(point);
    }
};
std::vector<double> BasisVisitor::refused;

// Ignores the solution and fills the point from the closed form, so it succeeds at every
// frequency. A null result with this visitor therefore comes from the solution's own choice, not
// from the data.
struct RationalVisitor : CInterpolateVisitor {
    int InterpolationKind() const override { return kRationalKind; }
    bool VisitKreltModalData(CNetworkDataSolution*, CNetworkData* point) override
    {
        // The cast is unchecked: the solutions used here have to create CKreltModalData points.
        FillRational(static_cast<CKreltModalData*>(point));
        return true;
    }
};

// Installs a factory of the visitors above for one test, and puts the previous one back.
struct ScopedVisitors {
    // A member initializer runs before the constructor body, so this holds the old factory by the
    // time the body installs the new one.
    CNetworkDataSolution::InterpolateVisitorFactory previous = CNetworkDataSolution::GetInterpolateVisitorFactory();
    static CInterpolateVisitor* Make(int kind)
    {
        if (kind == CInterpolateVisitor::kBasisKind)
            return new BasisVisitor();
        return new RationalVisitor();
    }
    // Passing false installs a null factory, which lets a test see how the solution behaves when
    // no visitor can be made.
    explicit ScopedVisitors(bool on)
    {
        BasisVisitor::refused.clear();
        CNetworkDataSolution::SetInterpolateVisitorFactory(on ? &Make : nullptr);
    }
    ~ScopedVisitors() { CNetworkDataSolution::SetInterpolateVisitorFactory(previous); }
};

// An interpolating sweep of the rational four-port: 13 stored points, a basis of 21 output
// frequencies over [1, 3] GHz built from them.
std::unique_ptr<CKreltModalSolution> Sweep()
{
    auto sol = KreltSolution(4);
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    // The solution is handed this raw pointer and the test never deletes it. The local pointer is
    // used afterwards to add the samples.
    auto* basis = new CKreltInterpolator(4);
    basis->SetSampleBand(kLow, kHigh);
    basis->SetNumSamples(21);
    sol->SetInterpolationBasis(basis);
    for (int k : rational_fixtures::CoarseToFine(13)) {
        // The product with k is taken in floating point before the division, so nothing is
        // truncated: k = 6 gives 1e9 + 2e9 * 6 / 12 = 2e9. The same point object is stored in the
        // solution and sampled by the basis.
        CKreltModalData* p = RationalPoint(*sol, kLow + (kHigh - kLow) * k / 12);
        EXPECT_TRUE(basis->AddSamplePoint(p, CKreltInterpolator::kSampleAll, true));
    }
    return sol;
}

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    EXPECT_TRUE(io::ReadBlockText(text, b).ok);
    // The reader may hand back an outer block whose only item is the block in the text. That inner
    // block is returned then, by value, so the result does not depend on the local b.
    const bool wrapped = b.Size() == 1 && b.ItemAt(0)->ItemKind() == io::CBlock_item::kBlock;
    return wrapped ? static_cast<const io::CBlock&>(*b.ItemAt(0)) : b;
}

// The stored points lie at 1.1 and 1.7 GHz, off both expected grids, so a mix-up of stored and
// output frequencies shows at once. Attaching the basis changes GetNumPoints from 2 to 5, while
// the stored frequencies remain reachable with the false flag.
TEST(KreltBasisSolution, OutputGridAndRange)
{
    auto sol = KreltSolution(1);
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    for (double f : {1.1e9, 1.7e9})
        sol->GetOrCreateDataPoint(f);
    std::vector<double> f;
    EXPECT_EQ(sol->GetNumPoints(), 2);
    auto* basis = new CKreltInterpolator(1);
    basis->SetSampleBand(1e9, 2e9);
    basis->SetNumSamples(5);
    sol->SetInterpolationBasis(basis);
    // Extrapolation to DC stretches the grid and does not add to it: five points over 1 to 2 GHz
    // are 0.25 GHz apart, five over 0 to 2 GHz are 0.5 GHz apart. The low end of the range follows
    // the grid start, not the first stored point.
    struct Case {
        bool extrapToDC;
        std::vector<double> grid;
        double low;
    } cases[] = {
        {false, {1e9, 1.25e9, 1.5e9, 1.75e9, 2e9}, 1e9},
        {true, {0, 0.5e9, 1e9, 1.5e9, 2e9}, 0},
    };
    for (const Case& c : cases) {
        CNetworkPostprocSetup setup(std::vector<int>{1});
        setup.ExtrapToDC = c.extrapToDC;
        sol->SetPostprocessing(&setup);
        f.clear();
        EXPECT_EQ(sol->GetFrequencies(f, true), 5);
        EXPECT_EQ(f, c.grid);
        f.clear();
        sol->GetInterpolatedFrequencies(f);
        EXPECT_EQ(f, c.grid);
        f.clear();
        EXPECT_EQ(sol->GetFrequencies(f, false), 2);  // the stored ones
        EXPECT_EQ(sol->GetNumPoints(), 5);
        double low = -1, high = -1;
        EXPECT_TRUE(sol->GetInterpolationRange(low, high));
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, 1.7e9);  // the last stored frequency
    }
    // The basis is still attached here, so the sweep type alone decides that there is no
    // interpolation range.
    sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    double low = -1, high = -1;
    EXPECT_FALSE(sol->GetInterpolationRange(low, high));
}

TEST(KreltBasisSolution, PersistsAndRebuildsItsBasis)
{
    auto sol = Sweep();
    io::CBlock block(sol->GetItemName());
    ASSERT_TRUE(sol->Write(block, false));
    std::unique_ptr<CNetworkDataSolution> read(CreateNetworkSolution(block));
    auto* k = dynamic_cast<CKreltModalSolution*>(read.get());
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k->GetInterpolationBasis(), nullptr);
    EXPECT_EQ(k->GetSolutionType(), CNetworkDataSolution::kKreltInterpolatingSweep);
    std::unique_ptr<CNetworkDataSolution> clone(k->Clone());
    auto* c = dynamic_cast<CKreltModalSolution*>(clone.get());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetInterpolationBasis(), nullptr);
    // The read basis and its copy are rebuilt from the stored points: they evaluate as the
    // basis that was written.
    for (double f : {1.05e9, 2.21e9, 2.93e9}) {
        // None of the three frequencies is a stored one (those are 1/6 GHz apart), so each
        // evaluation really interpolates. Every basis fills a probe of its own solution.
        CKreltModalData a(sol.get(), f), b(k, f), d(c, f);
        ASSERT_TRUE(sol->GetInterpolationBasis()->Evaluate(&a));
        ASSERT_TRUE(k->GetInterpolationBasis()->Evaluate(&b));
        ASSERT_TRUE(c->GetInterpolationBasis()->Evaluate(&d));
        EXPECT_LT(RelDiff(*b.GetSMatrix(false), *a.GetSMatrix(false)), 1e-12);
        EXPECT_LT(RelDiff(*d.GetTerminalPMatrix(), *a.GetTerminalPMatrix()), 1e-12);
    }
    io::CBlock again(sol->GetItemName());
    ASSERT_TRUE(c->Write(again, false));
    // Comparing the text of the clone with the first block covers both steps: whatever reading or
    // cloning dropped or changed would show here.
    EXPECT_EQ(io::WriteBlockText(again), io::WriteBlockText(block));
    // The basis built with the parts mask 0 holds no samples.
    CKreltModalSolution none;
    // With mask 0 the read still succeeds and creates the basis, but no fit is built for its first
    // range.
    ASSERT_EQ(none.ReadReordered(block, 0, nullptr, nullptr), io::kReadOK);
    ASSERT_NE(none.GetInterpolationBasis(), nullptr);
    EXPECT_EQ(none.GetInterpolationBasis()->GetRangeFit(0), nullptr);
}

// A basis block that cannot be used costs only the basis: the read still answers OK and the
// solution still becomes an interpolating sweep. A range takes three numbers, so two ranges with
// three numbers, or one range with two, are not held.
TEST(KreltBasisSolution, BasisBlocksFromOutside)
{
    struct Case {
        const char* basis;
        bool held;
        const char* report;  // an assertion the read makes, or null
    } cases[] = {
        {" NumSamples=11\n LowSampleFreq=1e9\n HighSampleFreq=2e9\n", true, nullptr},
        {" NumRanges=2\n Ranges(1e9, 2e9, 1e9)\n", false, nullptr},
        {" NumRanges=1\n Ranges(1e9, 2e9)\n", false, nullptr},
        {" NumSamples=2000000000\n", false, nullptr},
        {" NumSamples=-3\n", false, nullptr},
        // A sequence frequency without a stored point is reported and skipped.
        {" LowSampleFreq=1e9\n HighSampleFreq=2e9\n FreqSequence(1e9, 1.3e9, 2e9)\n", true,
         "dataIter != m_FrequencyMap.end()"},
    };
    auto sol = KreltSolution(4);
    for (double f : {1e9, 2e9})
        RationalPoint(*sol, f);
    io::CBlock base(sol->GetItemName());
    ASSERT_TRUE(sol->Write(base, false));
    const std::string text = io::WriteBlockText(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basis);
        // The last closing tag is the one of the solution itself, so the basis block is inserted
        // as its final item, behind the stored points.
        const size_t end = text.rfind("} 'SolutionData'");
        ASSERT_NE(end, std::string::npos);
        const std::string withBasis = text.substr(0, end) + "{ 'InterpolationBasis'\n" + c.basis +
                                      "} 'InterpolationBasis'\n" + text.substr(end);
        // The capture has to exist before the read, since the assertion is raised while the block
        // is being read.
        brv::ScopedAssertCapture capture;
        CKreltModalSolution read;
        ASSERT_EQ(read.Read(Parse(withBasis)), io::kReadOK);
        EXPECT_EQ(read.GetSolutionType(), CNetworkDataSolution::kKreltInterpolatingSweep);
        EXPECT_EQ(read.GetInterpolationBasis() != nullptr, c.held);
        EXPECT_EQ(capture.Count(), c.report != nullptr ? 1u : 0u);
        if (c.report != nullptr) {
            EXPECT_TRUE(capture.Has(c.report));
        }
        std::vector<double> f;
        read.GetFrequencies(f, true);
        // Eleven is the largest sample count among the cases that are held. The bound also shows
        // that the count of 2000000000 never turns into a grid.
        EXPECT_LE(f.size(), 11u);
        if (c.held) {
            // The probe lies midway between the two stored points at 1 and 2 GHz, so a held basis
            // must have been given both as samples.
            CKreltModalData probe(&read, 1.5e9);
            EXPECT_TRUE(read.GetInterpolationBasis()->Evaluate(&probe));
        }
    }
}

TEST(KreltBasisSolution, ReadReorderedPortsAndEntries)
{
    // Three ports, the second with two modes: four entries.
    auto sol = std::make_unique<CKreltModalSolution>();
    sol->PortNames() = {AString(L"A"), AString(L"B"), AString(L"C")};
    sol->PortModes() = {1, 2, 1};
    sol->PortTerminals() = {AString(L"tA"), AString(L"tB1"), AString(L"tB2"), AString(L"tC")};
    sol->BuildMatrixEntries();
    CKreltModalData* p = FillRational(static_cast<CKreltModalData*>(sol->GetOrCreateDataPoint(1.5e9)));
    // Stored Y and Z follow the entries too.
    p->SetYMatrix(new ComplexMatrix(RandomMatrix(4, 31)), false);
    p->SetZMatrix(new ComplexMatrix(RandomMatrix(4, 32)), false);
    io::CBlock block(sol->GetItemName());
    ASSERT_TRUE(sol->Write(block, false));

    // Position t of the result takes old port P[t] and old entry E[t]. The ports become C, A, B; C
    // owns old entry 3, A owns 0 and B owns 1 and 2, which gives E. The two orders have to agree
    // in this way.
    const std::vector<int> P = {2, 0, 1}, E = {3, 0, 1, 2};
    CKreltModalSolution r;
    ASSERT_EQ(r.ReadReordered(block, CKreltInterpolator::kSampleAll, &P, &E), io::kReadOK);
    auto* q = dynamic_cast<CKreltModalData*>(r.FindDataPoint(1.5e9, 0, false, true));
    ASSERT_NE(q, nullptr);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 4; ++i) {
            // Rows and columns are permuted together: new (0, 2) is old (3, 1). The tolerance is 0
            // because values are only moved, never recomputed.
            ExpectC((*q->GetSMatrix(false))(t, i), (*p->GetSMatrix(false))(E[t], E[i]), 0);
            ExpectC((*q->GetTerminalTMatrix())(t, i), (*p->GetTerminalTMatrix())(E[t], E[i]), 0);
            ExpectC((*q->GetTerminalPMatrix())(t, i), (*p->GetTerminalPMatrix())(E[t], E[i]), 0);
            ExpectC((*q->GetYMatrix(false))(t, i), (*p->GetYMatrix(false))(E[t], E[i]), 0);
            ExpectC((*q->GetZMatrix(false))(t, i), (*p->GetZMatrix(false))(E[t], E[i]), 0);
        }
        ExpectC((*q->GetGamma())[t], (*p->GetGamma())[E[t]], 0);
        ExpectC((*q->GetCharImpedance(CKreltModalData::kZvi))[t], (*p->GetCharImpedance(CKreltModalData::kZvi))[E[t]], 0);
        EXPECT_EQ(r.GetMatrixEntry(static_cast<unsigned>(t))->TerminalName, sol->PortTerminals()[E[t]]);
        // The terminal name travels with its entry, but the matrix index is numbered anew by
        // position.
        EXPECT_EQ(r.GetMatrixEntry(static_cast<unsigned>(t))->MatrixIndex, static_cast<unsigned>(t));
    }
    EXPECT_EQ(r.PortNames(), (std::vector<AString>{AString(L"C"), AString(L"A"), AString(L"B")}));
    EXPECT_EQ(r.PortModes(), (std::vector<int>{1, 1, 2}));

    // Orders from outside that do not fit are refused before anything is reordered.
    struct Bad {
        const char* what;
        std::vector<int> P, E;
        bool noEntries;
    } bad[] = {
        {"an entry index out of range", {2, 0, 1}, {4, 0, 1, 2}, false},
        {"a negative entry index", {2, 0, 1}, {-1, 0, 1, 2}, false},
        {"one entry index missing", {2, 0, 1}, {3, 0, 1}, false},
        {"a port index out of range", {3, 0, 1}, {3, 0, 1, 2}, false},
        {"a port missing", {2, 0}, {3, 0, 1, 2}, false},
        {"no entry order", {2, 0, 1}, {}, true},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        CKreltModalSolution s;
        // Each case spoils one thing and leaves the rest valid. The last one passes a null entry
        // order beside a good port order, which is refused too.
        EXPECT_EQ(s.ReadReordered(block, CKreltInterpolator::kSampleAll, &b.P, b.noEntries ? nullptr : &b.E),
                  io::kReadBadData);
    }
    // Port terminals fewer than the entries: the entry order reaches past them.
    sol->PortTerminals().pop_back();
    io::CBlock shortTerminals(sol->GetItemName());
    ASSERT_TRUE(sol->Write(shortTerminals, false));
    CKreltModalSolution s;
    EXPECT_EQ(s.ReadReordered(shortTerminals, CKreltInterpolator::kSampleAll, &P, &E), io::kReadBadData);
}

TEST(KreltBasisSolution, InterpolatesThroughTheBasisVisitorOnly)
{
    auto sol = Sweep();
    {
        ScopedVisitors none(false);
        EXPECT_EQ(sol->FindDataPoint(1.234e9, 0, true), nullptr);
        EXPECT_FALSE(sol->FillInterpolatedPoints());
        EXPECT_TRUE(sol->InterpolatedPoints().empty());
    }
    ScopedVisitors visitors(true);
    CNetworkData* p = sol->FindDataPoint(1.234e9, 0, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetDataType(), CNetworkData::kInterpolated);
    EXPECT_LT(RelDiff(*p->GetSMatrix(false), rational_fixtures::CoupledFourPort(1.234e9)), 1e-6);
    RationalVisitor rational;
    EXPECT_EQ(sol->InterpolateAt(1.3e9, &rational, false), nullptr);  // a basis needs the basis visitor
    // Without a basis: rational visitors on a discrete sweep or on InterpolateNeville data.
    auto discrete = KreltSolution(4);
    BasisVisitor basisVisitor;
    // Without a basis the sweep type and the visitor kind decide together. An interpolating Krelt
    // sweep gives no point even to the rational visitor, which would have filled it.
    struct Case {
        int type;
        CInterpolateVisitor* visitor;
        bool point;
    } cases[] = {
        {CNetworkDataSolution::kDiscreteSweep, &rational, true},
        {CNetworkDataSolution::kDiscreteSweep, &basisVisitor, false},
        {CNetworkDataSolution::kInterpolateNeville, &rational, true},
        {CNetworkDataSolution::kKreltInterpolatingSweep, &rational, false},
    };
    double f = 1.5e9;
    for (const Case& c : cases) {
        discrete->SetSolutionType(c.type);
        // Each case asks 1 MHz further on, starting at 1.501 GHz, so a point left by an earlier
        // case cannot be found and mistaken for a new one.
        f += 1e6;
        CNetworkData* q = discrete->InterpolateAt(f, c.visitor, false);
        EXPECT_EQ(q != nullptr, c.point) << c.type;
    }
}

TEST(KreltBasisSolution, FillsTheOutputGrid)
{
    auto sol = Sweep();
    ScopedVisitors visitors(true);
    // Points the visitor cannot fill are not kept.
    BasisVisitor::refused = {1.1e9, 2.5e9};
    // The output grid has a step of 2 GHz / 20 = 0.1 GHz, so both refused frequencies are on it.
    // The fill goes on past a refusal and keeps 21 - 2 = 19 points, yet answers false.
    EXPECT_FALSE(sol->FillInterpolatedPoints());
    EXPECT_EQ(sol->InterpolatedPoints().size(), 19u);
    EXPECT_EQ(sol->InterpolatedPoints().count(1.1e9), 0u);
    BasisVisitor::refused.clear();
    // Taken before the second fill, which may add only the two missing points. Comparing addresses
    // afterwards shows that the existing point was not replaced by an equal one.
    CNetworkData* kept = sol->InterpolatedPoints().at(1.2e9);
    EXPECT_TRUE(sol->FillInterpolatedPoints());
    EXPECT_EQ(sol->InterpolatedPoints().size(), 21u);
    EXPECT_EQ(sol->InterpolatedPoints().at(1.2e9), kept);  // points already there stay
    for (const auto& kv : sol->InterpolatedPoints()) {
        EXPECT_EQ(kv.second->GetDataType(), CNetworkData::kInterpolated);
        EXPECT_LT(RelDiff(*kv.second->GetSMatrix(false), rational_fixtures::CoupledFourPort(kv.first)), 1e-9);
    }
}

TEST(KreltBasisSolution, DeembedsTheOutputGridIntoADiscreteSweep)
{
    const ComplexVector distances(4, AComplex(0.01));
    {
        // Without a basis visitor nothing is replaced.
        auto sol = Sweep();
        ScopedVisitors none(false);
        EXPECT_FALSE(sol->DeembedAllByDistance(distances, true, false));
        EXPECT_NE(sol->GetInterpolationBasis(), nullptr);
        // Still the 13 stored points: a failed call must not leave the sweep half converted.
        EXPECT_EQ(sol->GetNumFrequencies(), 13);
        EXPECT_EQ(sol->GetSolutionType(), CNetworkDataSolution::kKreltInterpolatingSweep);
    }
    auto sol = Sweep();
    ScopedVisitors visitors(true);
    // Points handed out before stay usable afterwards.
    CNetworkData* stored = sol->FindDataPoint(kLow, 0, false);
    CNetworkData* between = sol->FindDataPoint(1.234e9, 0, true);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(between, nullptr);
    EXPECT_TRUE(sol->DeembedAllByDistance(distances, true, false));
    EXPECT_EQ(sol->GetInterpolationBasis(), nullptr);
    EXPECT_EQ(sol->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);
    // The stored points are now the 21 output frequencies, no longer the 13 samples.
    EXPECT_EQ(sol->GetNumFrequencies(), 21);
    EXPECT_TRUE(sol->InterpolatedPoints().empty());
    EXPECT_GT(ComplexAbs(stored->GetQuantityValue(kNQ_S, 0, 0)), 0.0);
    EXPECT_GT(ComplexAbs(between->GetQuantityValue(kNQ_S, 0, 0)), 0.0);
    // Lossless de-embedding turns S(j, k) by the phases of both entries.
    for (double f : {kLow, 2e9}) {
        CKreltModalData exact(sol.get(), f);
        FillRational(&exact);
        const ComplexVector& g = *exact.GetGamma();
        // Both entries move by 0.01, so S(1, 2) is multiplied by exp(j * 0.01 * (g1 + g2)), with
        // g1 and g2 the imaginary parts of their Gamma. An off-diagonal element is used so that
        // the phases of two different entries have to be combined.
        const AComplex expected = rational_fixtures::CoupledFourPort(f)(1, 2) *
                                  AComplex(std::cos(0.01 * (g[1].im + g[2].im)), std::sin(0.01 * (g[1].im + g[2].im)));
        ExpectC(sol->FindDataPoint(f, 0, false)->GetQuantityValue(kNQ_S, 1, 2), expected, 1e-9);
    }
    // A point that cannot be de-embedded (no Gamma) makes the answer false.
    auto plain = KreltSolution(4);
    RationalPoint(*plain, 1e9);
    // This point gets an S matrix only, while the one at 1 GHz has the full data. One point that
    // fails is enough for the whole call to answer false.
    static_cast<CKreltModalData*>(plain->GetOrCreateDataPoint(2e9))->SetSMatrix(new ComplexMatrix(4, 4), false);
    EXPECT_FALSE(plain->DeembedAllByDistance(distances, true, false));
}

}  // namespace
