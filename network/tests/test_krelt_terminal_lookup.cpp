// Lookups that hand out field-solver terminal points: data stored in terminal form, the
// terminal view of a terminal setup, 0 Hz snapping on an interpolating sweep, and terminal
// sweeps interpolated through their basis (terminal samples, range splits, a read basis).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "krelt_fixtures.h"
#include "network/KreltInterpolator.h"
#include "network/KreltTerminalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkInterpolateVisitors.h"
#include "network/NetworkPostprocSetup.h"
#include "network_test_util.h"

using namespace nettest;

namespace {

// A field-solver point of a 3-entry solution with well conditioned T and P.
CKreltModalData* TerminalReadyPoint(CKreltModalSolution& sol, double f, unsigned seed)
{
    auto* p = static_cast<CKreltModalData*>(sol.GetOrCreateDataPoint(f));
    ComplexMatrix T = AddComplexMatrices(Eye(3), RandomMatrix(3, seed, 0.2));
    ComplexMatrix P = AddComplexMatrices(Eye(3), RandomMatrix(3, seed + 1, 0.2));
    p->SetTerminalTMatrix(&T, true);
    p->SetTerminalPMatrix(&P, true);
    p->SetSMatrix(new ComplexMatrix(RandomS(3, seed + 2)), false);
    return p;
}

}  // namespace

TEST(KreltTerminalLookup, TerminalDataStoredAsSuchIsHandedOutAsTerminalPoints)
{
    auto sol = KreltSolution(3);
    sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    sol->SetModalData(false);
    CKreltModalData* p = TerminalReadyPoint(*sol, 1e9, 1);
    p->SetYMatrix(new ComplexMatrix(RandomMatrix(3, 9)), false);
    ComplexVector gamma(3, AComplex(0.0, 2.0));
    p->SetGamma(&gamma, true);
    // A terminal form converted earlier is replaced; the caller holding it keeps a valid point.
    CNetworkTerminalData* converted = p->GetTerminalData(true);
    ASSERT_NE(converted, nullptr);

    auto* t = dynamic_cast<CKreltTerminalData*>(sol->FindDataPoint(1e9, 0.0, false));
    ASSERT_NE(t, nullptr);
    EXPECT_NE(static_cast<CNetworkData*>(t), static_cast<CNetworkData*>(converted));
    EXPECT_EQ(t->GetOwner(), sol.get());
    EXPECT_EQ(t->GetFrequency(), 1e9);
    EXPECT_EQ(p->GetTerminalData(false), t);  // held as the point's copy
    EXPECT_EQ(MaxDiff(*t->GetSMatrix(false), *p->GetSMatrix(false)), 0.0);
    EXPECT_EQ(MaxDiff(*t->GetYMatrix(false), *p->GetYMatrix(false)), 0.0);
    EXPECT_EQ(t->GetZMatrix(false), nullptr);
    ASSERT_NE(t->GetPMatrix(), nullptr);
    EXPECT_EQ(MaxDiff(*t->GetPMatrix(), *p->GetTerminalPMatrix()), 0.0);
    EXPECT_EQ(t->GetTMatrix(), nullptr);
    EXPECT_EQ(t->GetGammaMatrix(), nullptr);
    EXPECT_EQ(t->GetPortImpedanceMatrix(), nullptr);
    EXPECT_NE(converted->GetSMatrix(false), nullptr);

    // Every lookup builds the point afresh from the stored data, in the point handed out
    // before: it stays valid and shows the stored point as it now stands.
    (*p->GetSMatrix(false))(0, 0) = AComplex(0.25, -0.5);
    p->SetYMatrix(nullptr, false);
    CNetworkData* again = sol->FindDataPoint(1e9, 0.0, false);
    EXPECT_EQ(again, t);
    EXPECT_EQ((*t->GetSMatrix(false))(0, 0), AComplex(0.25, -0.5));
    EXPECT_EQ(t->GetYMatrix(false), nullptr);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(sol->FindDataPoint(1e9, 0.0, false), t);

    // The stored point itself when asked for unprocessed data; with a setup, the modal lookup.
    EXPECT_EQ(sol->FindDataPoint(1e9, 0.0, false, true), p);
    CNetworkPostprocSetup setup(std::vector<int>{1, 1, 1});
    sol->SetPostprocessing(&setup);
    EXPECT_EQ(dynamic_cast<CKreltTerminalData*>(sol->FindDataPoint(1e9, 0.0, false)), nullptr);
    sol->SetPostprocessing(nullptr);

    // Stored matrices of another size than the solution's are not carried over.
    CKreltModalData* ragged = TerminalReadyPoint(*sol, 2e9, 4);
    ragged->SetSMatrix(new ComplexMatrix(5, 5), false);
    auto* r = dynamic_cast<CKreltTerminalData*>(sol->FindDataPoint(2e9, 0.0, false));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetSMatrix(false), nullptr);
    EXPECT_EQ(r->GetQuantityValue(1, 4, 4), AComplex());
    EXPECT_NE(r->GetPMatrix(), nullptr);
}

TEST(KreltTerminalLookup, TerminalSetupGivesTheFieldSolverTerminalForm)
{
    auto sol = KreltSolution(3);
    CKreltModalData* p = TerminalReadyPoint(*sol, 1e9, 21);
    auto* pair = new CKreltDifferentialPair();
    pair->PosTerminalIndex = 0;
    pair->NegTerminalIndex = 1;
    CNetworkPostprocSetup setup(std::vector<int>{1, 1, 1});
    setup.IsModal = false;
    setup.DiffPairs.push_back(pair);
    ComplexVector z(3);
    z[0] = AComplex(100.0), z[1] = AComplex(25.0), z[2] = AComplex(0.0);  // no reference for entry 2
    setup.Impeds = new ComplexVector(z);
    sol->SetPostprocessing(&setup);

    auto* view = dynamic_cast<CKreltTerminalData*>(sol->FindDataPoint(1e9, 0.0, false));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetOwner(), sol.get());
    EXPECT_EQ(view->GetModalSource(), nullptr);
    // The same as a conversion by hand with the pair and the references (50 Ω where none).
    ComplexVector reference = z;
    reference[2] = AComplex(50.0);
    CKreltDifferentialPair byHand = *pair;
    CKreltTerminalData direct(p, reference, {&byHand});
    EXPECT_EQ(MaxDiff(*view->GetSMatrix(false), *direct.GetSMatrix(false)), 0.0);
    EXPECT_EQ(MaxDiff(*view->GetTMatrix(), *direct.GetTMatrix()), 0.0);
    const ComplexMatrix& T = *p->GetTerminalTMatrix();
    EXPECT_LT(ComplexAbs((*view->GetTMatrix())(0, 2) - (T(0, 2) - T(1, 2))), 1e-15);
    EXPECT_EQ(sol->FindDataPoint(1e9, 0.0, false), view);  // cached

    // A new setup generation refreshes the view in place, T and P included.
    ComplexMatrix T2 = AddComplexMatrices(T, Eye(3));
    p->SetTerminalTMatrix(&T2, true);
    sol->SetPostprocessing(&setup);
    EXPECT_EQ(sol->FindDataPoint(1e9, 0.0, false), view);
    EXPECT_LT(ComplexAbs((*view->GetTMatrix())(2, 2) - T2(2, 2)), 1e-15);

    // Without a TerminalTMatrix there is no terminal form.
    sol->GetOrCreateDataPoint(2e9)->SetSMatrix(new ComplexMatrix(RandomS(3, 31)), false);
    EXPECT_EQ(sol->FindDataPoint(2e9, 0.0, false), nullptr);
}

TEST(KreltTerminalLookup, InterpolatingSweepSnapsSAtZeroHertz)
{
    ModuleVisitors visitors;
    // S = a + b·s (s = j·f/1 GHz) over a basis of [1, 2] GHz: extrapolated to 0 Hz it gives a.
    struct Case {
        double a, b;
        AComplex snapped;
    } cases[] = {
        {0.995, 0.2, AComplex(1.0)},
        {-0.999, 0.0, AComplex(-1.0)},
        {0.004, 0.01, AComplex(0.0)},
        {0.5, 0.3, AComplex(0.5)},
    };
    auto sol = KreltSolution(2);
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    auto* basis = new CKreltInterpolator(2);
    basis->SetSampleBand(1e9, 2e9);
    basis->SetNumSamples(11);
    sol->SetInterpolationBasis(basis);
    auto S = [&cases](double f) {
        ComplexMatrix m(2, 2);
        for (int k = 0; k < 4; ++k)
            m.Data()[k] = AComplex(cases[k].a, cases[k].b * f / 1e9);
        return m;
    };
    for (double f : {1e9, 2e9, 1.5e9, 1.25e9, 1.75e9}) {
        CNetworkData* p = sol->GetOrCreateDataPoint(f);
        p->SetSMatrix(new ComplexMatrix(S(f)), false);
        ASSERT_TRUE(basis->AddSamplePoint(p, CKreltInterpolator::kSampleS, true));
    }
    CNetworkPostprocSetup setup(std::vector<int>{1, 1});
    setup.ExtrapToDC = true;
    setup.DoDCSnapping = true;
    setup.DCSnapTolerance = 0.01;
    sol->SetPostprocessing(&setup);
    CNetworkData* dc = sol->FindDataPoint(0.0, 0.0, true);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(dc->GetSMatrix(false), nullptr);
    for (int k = 0; k < 4; ++k) {
        const AComplex v = dc->GetSMatrix(false)->Data()[k];
        EXPECT_LT(ComplexAbs(v - cases[k].snapped), 1e-9) << k;
        EXPECT_EQ(v.im, 0.0) << k;
    }
    // Away from 0 Hz nothing is snapped.
    CNetworkData* mid = sol->FindDataPoint(1.1e9, 0.0, true);
    ASSERT_NE(mid, nullptr);
    EXPECT_LT(MaxDiff(*mid->GetSMatrix(false), S(1.1e9)), 1e-9);
}

namespace {

constexpr double kLow = 1e9;
constexpr double kHigh = 3e9;

// A field-solver terminal sweep of four terminals (A+ and A- in a pair, B, C) over
// [1, 3] GHz; the stored points carry the rational four-port S and bilinear T and P.
std::unique_ptr<CKreltTerminalSolution> TerminalSweep(int samples)
{
    auto sol = std::make_unique<CKreltTerminalSolution>();
    sol->PortNames() = {AString(L"A"), AString(L"A"), AString(L"B"), AString(L"C")};
    sol->PortModes() = {1, 1, 1, 1};
    sol->PortTerminals() = {AString(L"p"), AString(L"n"), AString(L"t"), AString(L"t")};
    auto* pair = new CKreltDifferentialPair();
    pair->PortName = AString(L"A");
    pair->DiffName = AString(L"A_diff");
    pair->CommonName = AString(L"A_comm");
    pair->PosTerminalIndex = 0;
    pair->NegTerminalIndex = 1;
    sol->AddDiffPair(pair);
    sol->BuildTerminalEntries();
    ComplexVector z(4, AComplex(50.0));
    z[1] = AComplex(25.0);
    sol->SetReferenceImpedance(z);
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    std::vector<CNetworkData*> points;
    for (int k = 0; k < samples; ++k) {
        const double f = kLow + (kHigh - kLow) * k / (samples - 1);
        auto* p = static_cast<CKreltTerminalData*>(sol->GetOrCreateDataPoint(f));
        p->SetSMatrix(new ComplexMatrix(rational_fixtures::CoupledFourPort(f)), false);
        ComplexMatrix T = RationalKrelt::T(f, 0.0), P = RationalKrelt::T(f, 0.5);
        p->SetTMatrix(&T, true);
        p->SetPMatrix(&P, true);
        points.push_back(p);
    }
    auto* basis = new CKreltInterpolator(4);
    basis->SetSampleBand(kLow, kHigh);
    basis->SetNumSamples(41);
    basis->SetMaxBasisSize(samples);
    for (int k : rational_fixtures::CoarseToFine(samples))
        EXPECT_TRUE(basis->AddSamplePoint(points[static_cast<size_t>(k)], CKreltInterpolator::kSampleAll, true));
    sol->SetInterpolationBasis(basis);
    return sol;
}

// The interpolated point at f against the closed forms of the stored data.
void ExpectInterpolated(CNetworkData* found, const CKreltTerminalSolution& sol, double f)
{
    auto* p = dynamic_cast<CKreltTerminalData*>(found);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetDataType(), CNetworkData::kInterpolated);
    ASSERT_NE(p->GetSMatrix(false), nullptr);
    EXPECT_LT(MaxDiff(*p->GetSMatrix(false), rational_fixtures::CoupledFourPort(f)), 1e-6);
    ASSERT_NE(p->GetTMatrix(), nullptr);
    ASSERT_NE(p->GetPMatrix(), nullptr);
    EXPECT_LT(MaxDiff(*p->GetTMatrix(), RationalKrelt::T(f, 0.0)), 1e-9);
    EXPECT_LT(MaxDiff(*p->GetPMatrix(), RationalKrelt::T(f, 0.5)), 1e-9);
    // Port impedances T·R^-1 and Y, Z from S at the solution's references.
    CKreltTerminalData check(*p);
    ComplexMatrix work;
    check.ComputePortImpedanceMatrix(*p->GetTMatrix(), *p->GetPMatrix(), nullptr, work);
    ASSERT_NE(p->GetPortImpedanceMatrix(), nullptr);
    EXPECT_EQ(MaxDiff(*p->GetPortImpedanceMatrix(), *check.GetPortImpedanceMatrix()), 0.0);
    ASSERT_NE(p->GetYMatrix(false), nullptr);
    ASSERT_NE(p->GetZMatrix(false), nullptr);
    EXPECT_LT(MaxDiff(MultiplyMatrices(*p->GetYMatrix(false), *p->GetZMatrix(false)), Eye(4)), 1e-9);
    ASSERT_TRUE(check.ComputeYFromS(sol.GetReferenceImpedance()));
    EXPECT_EQ(MaxDiff(*p->GetYMatrix(false), *check.GetYMatrix(false)), 0.0);
}

}  // namespace

TEST(KreltTerminalLookup, TerminalSweepsInterpolateThroughTheirBasis)
{
    ModuleVisitors visitors;
    // 13 samples fill one range; 31 split it (the working copy of a split is a terminal point).
    for (int samples : {13, 31}) {
        auto sol = TerminalSweep(samples);
        EXPECT_EQ(sol->GetInterpolationBasis()->GetNumRanges() > 1, samples > CKreltInterpolator::kRangeSamples);
        for (double f : {1.37e9, 2.05e9, 2.93e9}) {
            CNetworkData* found = sol->FindDataPoint(f, 0.0, true);
            ExpectInterpolated(found, *sol, f);
            EXPECT_EQ(sol->FindDataPoint(f, 0.0, true), found);  // kept
        }
        // A stored frequency gives the stored point; the rational visitor is refused.
        EXPECT_EQ(sol->FindDataPoint(kLow, 0.0, true)->GetDataType(), CNetworkData::kNone);
        CNevilleInterpolateVisitor neville;
        EXPECT_EQ(sol->InterpolateAt(2.2e9, &neville, false), nullptr);
        // Points made at a frequency come from the basis too.
        std::unique_ptr<CNetworkData> made(sol->CreateDataPoint(1.8e9));
        ASSERT_NE(made, nullptr);
        EXPECT_LT(MaxDiff(*made->GetSMatrix(false), rational_fixtures::CoupledFourPort(1.8e9)), 1e-6);
    }
}

TEST(KreltTerminalLookup, ReadTerminalSweepRebuildsItsBasis)
{
    ModuleVisitors visitors;
    auto sol = TerminalSweep(31);
    CNetworkData* before = sol->FindDataPoint(2.05e9, 0.0, true);
    ASSERT_NE(before, nullptr);
    io::CBlock block(sol->GetItemName());
    ASSERT_TRUE(sol->Write(block, false));
    std::unique_ptr<CNetworkDataSolution> read(CreateNetworkSolution(block));
    auto* k = dynamic_cast<CKreltTerminalSolution*>(read.get());
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k->GetInterpolationBasis(), nullptr);
    EXPECT_EQ(k->GetInterpolationBasis()->GetBasisSize(), sol->GetInterpolationBasis()->GetBasisSize());
    EXPECT_EQ(k->GetMatrixEntry(0)->TerminalEntryName, AString(L"A_diff"));
    CNetworkData* after = k->FindDataPoint(2.05e9, 0.0, true);
    ExpectInterpolated(after, *k, 2.05e9);
    EXPECT_LT(MaxDiff(*after->GetSMatrix(false), *before->GetSMatrix(false)), 1e-12);
    // A copy rebuilds its basis from its own points.
    std::unique_ptr<CNetworkDataSolution> clone(k->Clone());
    ExpectInterpolated(clone->FindDataPoint(1.37e9, 0.0, true), *k, 1.37e9);
}

TEST(KreltTerminalLookup, RaggedStoredTerminalPointsFailNoLookup)
{
    ModuleVisitors visitors;
    auto sol = TerminalSweep(13);
    // Stored points whose matrices are of another size than the solution's: the basis takes
    // no data of them, and a lookup answers from the others or not at all.
    for (auto it = sol->DataPointsBegin(); it != sol->DataPointsEnd(); ++it) {
        auto* p = static_cast<CKreltTerminalData*>(it->second);
        p->SetSMatrix(new ComplexMatrix(2, 2), false);
    }
    sol->RebuildInterpolationBasis(false);
    CNetworkData* p = sol->FindDataPoint(2.05e9, 0.0, true);
    if (p != nullptr) {
        EXPECT_EQ(p->GetSMatrix(false), nullptr);
        EXPECT_EQ(p->GetQuantityValue(1, 3, 3), AComplex());
    }
}

TEST(KreltTerminalLookup, SingularSystemsOfTheTerminalStepsAreNoted)
{
    auto sol = KreltSolution(3);
    CKreltModalData* p = TerminalReadyPoint(*sol, 1e9, 41);
    const ComplexVector z50(3, AComplex(50.0));
    struct Case {
        const char* what;
        int kind;
        void (*make)(CKreltTerminalData&, const ComplexVector&);
    } cases[] = {
        {"Y from S = -I", 2, [](CKreltTerminalData& t, const ComplexVector& z) { t.ComputeYFromS(z); }},
        {"Z from S = I", 4, [](CKreltTerminalData& t, const ComplexVector& z) { t.ComputeZFromS(z); }},
        {"renormalised S = -I", 1,
         [](CKreltTerminalData& t, const ComplexVector& z) { t.RenormalizeReference(z, z); }},
        {"port impedances of a zero P", 8,
         [](CKreltTerminalData& t, const ComplexVector&) {
             ComplexMatrix zero(3, 3), work;
             t.SetPMatrix(&zero, true);
             t.ComputePortImpedanceMatrix(*t.GetTMatrix(), *t.GetPMatrix(), nullptr, work);
         }},
    };
    for (const Case& c : cases) {
        CKreltTerminalData t(p);
        t.SetOwner(sol.get());
        EXPECT_FALSE(t.IsDerivationSingular(c.kind)) << c.what;
        ComplexMatrix S = Eye(3);
        if (c.kind != 4)
            S = SubtractComplexMatrices(ComplexMatrix(3, 3), S);
        t.SetSMatrix(&S, true);
        c.make(t, z50);
        EXPECT_TRUE(t.IsDerivationSingular(c.kind)) << c.what;
    }
}
