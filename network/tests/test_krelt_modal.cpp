/*
 * Checks field-solver modal points and the solution that owns them, plus the free matrix
 * operations at the end. A test builds a solution of n entries, fills a point through the helper
 * below, then changes a setting or calls an operation and compares the result with the point's
 * earlier values or with known numbers. Raw point pointers belong to the solution and are usable
 * only while it holds the point. Post-processing settings take effect through lookups, so a
 * changed setup is set on the solution again before the next lookup.
 */
#include <gtest/gtest.h>

#include <memory>

#include "network/KreltInterpolator.h"
#include "network/KreltModalData.h"
#include "network/KreltTerminalData.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkVisitors.h"
#include "krelt_fixtures.h"
#include "platform/host/core/Assert.h"

using namespace nettest;

namespace {

// Gives the point at f every member the tests read. The setters called with true copy from locals
// that die on return; the S made with new is passed with false and handed over to the point.
CKreltModalData* Point(CKreltModalSolution& sol, double f, unsigned seed)
{
    const int n = sol.GetMatrixSize();
    auto* p = static_cast<CKreltModalData*>(sol.GetOrCreateDataPoint(f));
    p->SetSMatrix(new ComplexMatrix(RandomS(n, seed)), false);
    ComplexVector zpi(n), zpv(n), zvi(n);
    // Values differ by kind and by port, so a mix-up of either shows: for port 1, Zpi is 46-3j,
    // Zpv is 55+3j and Zvi is 49+1j.
    for (int i = 0; i < n; ++i) {
        zpi[i] = AComplex(45.0 + i, -3.0);
        zpv[i] = AComplex(55.0, 2.0 + i);
        zvi[i] = AComplex(50.0 - i, 1.0);
    }
    p->SetZpi(&zpi, true);
    p->SetZpv(&zpv, true);
    p->SetZvi(&zvi, true);
    // The seed offsets keep T, P and S different from each other, so reading one in place of
    // another fails a comparison.
    ComplexMatrix T = RandomMatrix(n, seed + 100);
    p->SetTerminalTMatrix(&T, true);
    ComplexMatrix P = RandomMatrix(n, seed + 200);
    p->SetTerminalPMatrix(&P, true);
    return p;
}

TEST(KreltModalData, QuantitiesAndPreferredImpedance)
{
    auto sol = KreltSolution(3);
    CKreltModalData* p = Point(*sol, 1e9, 1);
    // For an impedance vector the first index picks the port: entry 1 of Zpv is 55 + j(2+1).
    ExpectC(p->GetQuantityValue(CKreltModalData::kZpv, 1, 0), AComplex(55, 3), 0);
    ExpectC(p->GetQuantityValue(kNQ_TMatrix, 2, 1), (*p->GetTerminalTMatrix())[2][1], 0);
    ASSERT_TRUE(p->SetMatrixValue(kNQ_PMatrix, AComplex(7), 0, 2));
    ExpectC(p->GetQuantityValue(kNQ_PMatrix, 0, 2), AComplex(7), 0);
    // 2048 names no matrix that can be set, so the call answers false instead of writing somewhere
    // else.
    EXPECT_FALSE(p->SetMatrixValue(2048, AComplex(1), 0, 0));
    ExpectC(p->GetQuantityValue(kNQ_PMatrix, 5, 5), AComplex(), 0);  // outside: 0
    // The preferred impedance serves as port impedance until one is set.
    ExpectC(p->GetQuantityValue(kNQ_PortImpedance, 0, 0), AComplex(45, -3), 0);
    // Pointers are compared, not values: until the point has port impedances of its own, it
    // answers with the preferred vector itself, and changing the preference on the solution
    // redirects it at once.
    sol->SetPreferredImpedance(CKreltModalData::kZpv);
    EXPECT_EQ(p->GetPortImpedance(), p->GetCharImpedance(CKreltModalData::kZpv));
    // A preference of 7 ends at Zvi rather than at a null vector.
    sol->SetPreferredImpedance(7);
    EXPECT_EQ(p->GetPortImpedance(), p->GetCharImpedance(CKreltModalData::kZvi));
    // Zvi[0] is 50+1j, so reading back exactly 50 shows that the value set here now wins over the
    // preferred vector.
    p->SetPortImpedanceValue(0, AComplex(50));
    ExpectC(p->GetQuantityValue(kNQ_PortImpedance, 0, 0), AComplex(50), 0);
    // A matrix of another size is not taken.
    ComplexMatrix wrong(2, 2);
    p->SetTerminalTMatrix(&wrong, true);
    EXPECT_EQ(p->GetTerminalTMatrix()->Rows(), 3);
    // Copies carry every member.
    CKreltModalData copy(*p);
    ExpectC(copy.GetQuantityValue(kNQ_PMatrix, 0, 2), AComplex(7), 0);
    EXPECT_EQ(copy.GetCharImpedance(CKreltModalData::kZpi)->Size(), 3);
}

TEST(KreltModalData, Renormalize)
{
    auto sol = KreltSolution(4);
    CKreltModalData* p = Point(*sol, 1e9, 2);
    // Renormalize works in place, so S, T and the references are copied first. No port impedance
    // is set yet, so zold holds the Zpi values.
    const ComplexMatrix S0 = *p->GetSMatrix(false);
    const ComplexMatrix T0 = *p->GetTerminalTMatrix();
    const ComplexVector zold = *p->GetPortImpedance();
    // To the same impedances: nothing moves, and the references become a vector of their own.
    ASSERT_TRUE(p->Renormalize(zold));
    EXPECT_LT(RelDiff(*p->GetSMatrix(false), S0), 1e-12);
    EXPECT_LT(RelDiff(*p->GetTerminalTMatrix(), T0), 1e-12);
    ExpectC((*p->GetPortImpedance())[2], zold[2], 0);
    // There and back.
    ComplexVector z(4);
    // Gives 20+5j, 30+4j, 40+3j and 50+2j: unequal and complex, so an implementation that assumes
    // one common or real reference fails.
    for (int i = 0; i < 4; ++i)
        z[i] = AComplex(20.0 + 10 * i, 5.0 - i);
    ASSERT_TRUE(p->Renormalize(z));
    // The copy has to be made here, while S still refers to z; the next call takes the point back
    // to zold.
    CNetworkModalData modal(*p);  // the modal class renormalises the same S the same way
    ASSERT_TRUE(p->Renormalize(zold));
    EXPECT_LT(RelDiff(*p->GetSMatrix(false), S0), 1e-12);
    EXPECT_LT(RelDiff(*p->GetTerminalTMatrix(), T0), 1e-12);
    // Starts from the saved S0 and zold and takes the same step to z in the modal class, giving an
    // independent value for the copy made above.
    CNetworkModalData check(sol.get(), 1e9);
    check.SetSMatrix(new ComplexMatrix(S0), false);
    check.SetPortImpedance(new ComplexVector(zold), false);
    ASSERT_TRUE(check.Renormalize(z));
    EXPECT_LT(RelDiff(*modal.GetSMatrix(false), *check.GetSMatrix(false)), 1e-12);
    // Refusals change nothing: a wrong length, or no S (TerminalTMatrix kept as it was).
    EXPECT_FALSE(p->Renormalize(ComplexVector(3, AComplex(50))));
    CKreltModalData* noS = Point(*sol, 2e9, 3);
    // Only S is removed. T stays, so a Renormalize that scaled T before noticing the absent S
    // would be caught by the exact comparison below.
    noS->SetSMatrix(nullptr, false);
    const ComplexMatrix T1 = *noS->GetTerminalTMatrix();
    EXPECT_FALSE(noS->Renormalize(z));
    EXPECT_EQ(RelDiff(*noS->GetTerminalTMatrix(), T1), 0.0);
}

TEST(KreltModalSolution, PersistenceAndReadAnswers)
{
    auto sol = KreltSolution(2);
    CKreltModalData* p = Point(*sol, 1e9, 4);
    sol->SetPreferredImpedance(CKreltModalData::kZpv);
    // These settings must survive the round trip along with the point's matrices.
    sol->SetModalData(false);
    sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    io::CBlock block(sol->GetItemName());
    ASSERT_TRUE(sol->Write(block, false));
    std::unique_ptr<CNetworkDataSolution> read(CreateNetworkSolution(block));
    auto* k = dynamic_cast<CKreltModalSolution*>(read.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetPreferredImpedance(), CKreltModalData::kZpv);
    EXPECT_FALSE(k->IsModalData());
    // The last argument asks for the stored point. With terminal data a plain lookup hands out a
    // terminal point instead, and the cast to the modal type would give null.
    auto* q = dynamic_cast<CKreltModalData*>(k->FindDataPoint(1e9, 0, false, true));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(RelDiff(*q->GetTerminalPMatrix(), *p->GetTerminalPMatrix()), 0.0);
    ExpectC(q->GetQuantityValue(CKreltModalData::kZvi, 1, 1), p->GetQuantityValue(CKreltModalData::kZvi, 1, 1), 0);
    io::CBlock again(sol->GetItemName());
    ASSERT_TRUE(k->Write(again, false));
    // Writing the read solution again must give the same text, which also covers written items
    // that have no check of their own here.
    EXPECT_EQ(io::WriteBlockText(again), io::WriteBlockText(block));

    // Keyword matching and defaults: lower-case 'zpv' is not recognised and leaves Zpi; without a
    // SolutionType the sweep is discrete, unless an InterpolationBasis block is present, which
    // makes it an interpolating sweep.
    struct Case {
        const char* items;
        int preferred;
        int type;
    } cases[] = {
        {" PreferredImpedance='zpv'\n", CKreltModalData::kZpi, CNetworkDataSolution::kDiscreteSweep},
        {" PreferredImpedance='Zvi'\n SolutionType='Adaptive'\n", CKreltModalData::kZvi, CNetworkDataSolution::kAdaptive},
        {" { 'InterpolationBasis'\n } 'InterpolationBasis'\n", CKreltModalData::kZpi,
         CNetworkDataSolution::kKreltInterpolatingSweep},
    };
    for (const Case& c : cases) {
        io::CBlock b;
        ASSERT_TRUE(io::ReadBlockText(std::string("{ 'SolutionData'\n ObjectType='KreltModal'\n") + c.items +
                                          "} 'SolutionData'\n",
                                      b)
                        .ok);
        CKreltModalSolution s;
        // The parsed text may arrive as a block holding SolutionData as its single item; the
        // solution has to read the inner block then.
        const bool wrapped = b.Size() == 1 && b.ItemAt(0)->ItemKind() == io::CBlock_item::kBlock;
        s.Read(wrapped ? static_cast<const io::CBlock&>(*b.ItemAt(0)) : b);
        EXPECT_EQ(s.GetPreferredImpedance(), c.preferred) << c.items;
        EXPECT_EQ(s.GetSolutionType(), c.type) << c.items;
    }
}

TEST(KreltModalSolution, SnapsSAtZeroHertz)
{
    auto sol = KreltSolution(2);
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    CKreltModalData* dc = static_cast<CKreltModalData*>(sol->GetOrCreateDataPoint(0.0));
    Point(*sol, 1e9, 5);
    ComplexMatrix S(2, 2);
    // Chosen around the tolerance 0.01 used below: 0.995 is 0.005 from 1, -0.999 is 0.001 from -1,
    // 0.004 is near 0, and 0.5 is near none of them. The imaginary part 0.2 exceeds the tolerance,
    // yet the entry still snaps, as the real part decides.
    S[0][0] = AComplex(0.995, 0.2);
    S[0][1] = AComplex(-0.999, 0);
    S[1][0] = AComplex(0.004, 0.01);
    S[1][1] = AComplex(0.5, 0.3);
    dc->SetSMatrix(new ComplexMatrix(S), false);
    // The stored 0 Hz point lies at the first frequency: no snapping applies there.
    CNetworkPostprocSetup setup(std::vector<int>{1, 1});
    setup.DoDCSnapping = true;
    setup.DCSnapTolerance = 0.01;
    sol->SetPostprocessing(&setup);
    EXPECT_EQ(sol->FindDataPoint(0.0, 0, false), dc);
    // Snapping would have dropped the imaginary part 0.3; it is still there after the lookup.
    ExpectC((*dc->GetSMatrix(false))[1][1], AComplex(0.5, 0.3), 0);
    // Below the first stored frequency (an interpolated 0 Hz point), S is snapped.
    sol->RemoveDataPoint(0.0);
    sol->SetInterpolationBasis(new CKreltInterpolator(2));
    // Takes the place of a real basis evaluation: it writes a fixed S whatever the samples are, so
    // the values before snapping are known exactly.
    struct Keep : CInterpolateVisitor {
        ComplexMatrix S;
        int InterpolationKind() const override { return kBasisKind; }
        bool VisitKreltModalData(CNetworkDataSolution*, CNetworkData* p) override
        {
            // Each visited point gets its own copy, so the visitor's S is unaffected by what is
            // later done to the point's.
            p->SetSMatrix(new ComplexMatrix(S), false);
            return true;
        }
    };
    Keep visitor;
    visitor.S = S;
    CNetworkData* at0 = sol->InterpolateAt(0.0, &visitor, true);
    ASSERT_NE(at0, nullptr);
    CNetworkData* found = sol->FindDataPoint(0.0, 0, false);
    ASSERT_EQ(found, at0);
    const ComplexMatrix& snapped = *found->GetSMatrix(false);
    ExpectC(snapped[0][0], AComplex(1), 0);
    ExpectC(snapped[0][1], AComplex(-1), 0);
    ExpectC(snapped[1][0], AComplex(0), 0);
    // An entry near none of -1, 0 and 1 keeps its real part but loses its imaginary part: 0.5+0.3j
    // becomes 0.5.
    ExpectC(snapped[1][1], AComplex(0.5), 0);
}

TEST(KreltModalSolution, SetupTakesCharacteristicImpedances)
{
    auto sol = KreltSolution(2);
    CKreltModalData* p = Point(*sol, 1e9, 7);
    CNetworkPostprocSetup setup(std::vector<int>{1, 1});
    setup.UseZpiOnly = false;
    // One kind per port: port 0 takes Zpv[0] = 55+2j and port 1 takes Zvi[1] = 49+1j.
    setup.PortCharImpeds = {CNetworkPostprocSetup::kZpv, CNetworkPostprocSetup::kZvi};
    sol->SetPostprocessing(&setup);
    CNetworkData* post = sol->FindDataPoint(1e9, 0, false);
    // Post-processing answers with a copy, so the stored point keeps its own references.
    ASSERT_NE(post, p);
    auto* modal = dynamic_cast<CNetworkModalData*>(post);
    ASSERT_NE(modal, nullptr);
    ExpectC((*modal->GetPortImpedance())[0], (*p->GetCharImpedance(CNetworkPostprocSetup::kZpv))[0], 0);
    ExpectC((*modal->GetPortImpedance())[1], (*p->GetCharImpedance(CNetworkPostprocSetup::kZvi))[1], 0);
    // The copy refreshed in place after a setup change takes the point's own members too.
    ComplexVector zpv(2, AComplex(33, 3));
    p->SetZpv(&zpv, true);
    // Setting the setup again makes the held copy out of date. The refresh reuses the same object,
    // which keeps the pointer modal valid.
    sol->SetPostprocessing(&setup);
    ASSERT_EQ(sol->FindDataPoint(1e9, 0, false), post);
    ExpectC((*modal->GetPortImpedance())[0], AComplex(33, 3), 0);
    ExpectC((*static_cast<CKreltModalData*>(post)->GetCharImpedance(CNetworkPostprocSetup::kZpv))[1], AComplex(33, 3), 0);
    // Terminal output: the point's field-solver terminal form.
    setup.IsModal = false;
    sol->SetPostprocessing(&setup);
    EXPECT_NE(dynamic_cast<CKreltTerminalData*>(sol->FindDataPoint(1e9, 0, false)), nullptr);
}

TEST(KreltModalSolution, DiscreteTerminalSweeps)
{
    auto sol = KreltSolution(1);
    sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    // Points at 0, 1, ..., 498 MHz: uniform from 0 Hz, but one short of the 500 the uniform check
    // needs.
    for (int k = 0; k < 499; ++k)
        sol->GetOrCreateDataPoint(1e6 * k)->SetSMatrix(new ComplexMatrix(1, 1), false);
    EXPECT_FALSE(sol->IsDiscreteWithManyPoints());  // modal data
    sol->SetModalData(false);
    EXPECT_TRUE(sol->IsDiscreteWithManyPoints());
    EXPECT_FALSE(sol->IsUniformSweepFromDC());  // 499 points are not enough
    // The 500th point, one more 1 MHz step after 498 MHz.
    sol->GetOrCreateDataPoint(4.99e8)->SetSMatrix(new ComplexMatrix(1, 1), false);
    EXPECT_TRUE(sol->IsUniformSweepFromDC());
    // 500.5 MHz lies 1.5 MHz after 499 MHz, which breaks the even 1 MHz spacing.
    sol->GetOrCreateDataPoint(5.005e8)->SetSMatrix(new ComplexMatrix(1, 1), false);
    EXPECT_FALSE(sol->IsUniformSweepFromDC());  // uneven last step
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    EXPECT_FALSE(sol->IsDiscreteWithManyPoints());
}

TEST(KreltMatrixOperations, ElementwiseProductsAndScaling)
{
    const ComplexMatrix A = RandomMatrix(3, 1), B = RandomMatrix(3, 2);
    const ComplexMatrix sum = AddComplexMatrices(A, B), diff = SubtractComplexMatrices(A, B);
    for (int k = 0; k < 9; ++k) {
        ExpectC(sum.Data()[k], A.Data()[k] + B.Data()[k], 0);
        ExpectC(diff.Data()[k], A.Data()[k] - B.Data()[k], 0);
    }
    // Entries not assigned are zero, so the rows are [1, 0, j] and [0, 2, 0]. With v = (1, 2, 3)
    // they give 1 + 3j and 2·2 = 4.
    ComplexMatrix M(2, 3);
    M[0][0] = 1;
    M[0][2] = AComplex(0, 1);
    M[1][1] = 2;
    ComplexVector v(3);
    v[0] = 1;
    v[1] = 2;
    v[2] = 3;
    const ComplexVector r = MultiplyComplexMatrixVector(M, v);
    ASSERT_EQ(r.Size(), 2);
    ExpectC(r[0], AComplex(1, 3), 0);
    ExpectC(r[1], AComplex(4), 0);
    // Scales in place: 3 times 2j is 6j.
    ScaleComplexVector(v, AComplex(0, 2));
    ExpectC(v[2], AComplex(0, 6), 0);
    // Has to exist before the mismatched calls, since it collects the assertions they raise. Each
    // call raises one, and still returns a usable result: a sum with no nonzero entry, and a
    // vector as long as M has rows.
    brv::ScopedAssertCapture capture;
    EXPECT_EQ(MaxAbs(AddComplexMatrices(A, ComplexMatrix(2, 2))), 0.0);
    EXPECT_EQ(MultiplyComplexMatrixVector(M, ComplexVector(2)).Size(), 2);
    EXPECT_EQ(capture.Count(), 2u);
}

}  // namespace
