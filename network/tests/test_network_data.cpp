/*
 * Tests the numeric core of modal and terminal data points: deriving S, Y and Z from one another,
 * renormalising, de-embedding and passing from modes to terminals. A modal point has one impedance
 * per matrix entry, a terminal point a full reference matrix. Points belong to a solution that
 * gives them their size, and a test usually takes a new frequency to get an empty point. Expected
 * values come from closed forms, from numbers worked by hand or from a round trip. Getters called
 * with true may derive and keep a result; with false they only show what is held.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalData.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"

using namespace nettest;

namespace {

ComplexMatrix Scalar(AComplex v)
{
    return ComplexMatrix(1, 1, v);
}

// The point gets a copy of zp on the heap, so callers can pass a temporary. The matrices are left
// unset for the caller; a frequency used before would bring back a point that already holds some.
CNetworkModalData* ModalPoint(ModalTestSolution& sol, double f, const ComplexVector& zp)
{
    CNetworkModalData* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(f));
    p->SetPortImpedance(new ComplexVector(zp), false);
    return p;
}

// ---------------------------------------------------------------- modal conversions

TEST(ModalConversion, FiftyOhmOnePort)
{
    ModalTestSolution sol(1);
    ComplexVector zp(1, AComplex(50));
    // With one port, S = (1 − 50·Y)/(1 + 50·Y) or (Z − 50)/(Z + 50). So Y = 0.02 is matched and
    // gives 0, Y = 0 is an open end and gives 1, Z = 150 gives 100/200 = 0.5, and Y = 0.02j gives
    // (1 − j)/(1 + j) = −j.
    struct Case {
        int kind;  // which matrix the point holds
        AComplex value;
        AComplex s;
    } cases[] = {
        {kNQ_Y, AComplex(0.02), AComplex(0)},
        {kNQ_Y, AComplex(0), AComplex(1)},
        {kNQ_Z, AComplex(50), AComplex(0)},
        {kNQ_Z, AComplex(150), AComplex(0.5)},
        {kNQ_Y, AComplex(0, 0.02), AComplex(0, -1)},
    };
    double f = 1e9;
    for (const Case& c : cases) {
        CNetworkModalData* p = ModalPoint(sol, f, zp);
        // Each case moves on by 1 GHz and so starts with an empty point; a matrix left from the
        // case before would be used instead of the new value.
        f += 1e9;
        ASSERT_TRUE(p->SetMatrixValue(c.kind, c.value, 0, 0));
        ComplexMatrix* s = p->GetSMatrix(true);
        ASSERT_NE(s, nullptr);
        ExpectC((*s)[0][0], c.s);
        EXPECT_TRUE(p->IsSDerived());
        EXPECT_EQ(p->GetSMatrix(true), s);  // derived once, then held
    }
}

TEST(ModalConversion, NothingToDeriveFrom)
{
    ModalTestSolution sol(2);
    CNetworkModalData* p = ModalPoint(sol, 1e9, ComplexVector(2, AComplex(50)));
    EXPECT_EQ(p->GetSMatrix(true), nullptr);
    EXPECT_EQ(p->GetYMatrix(true), nullptr);
    EXPECT_EQ(p->GetZMatrix(true), nullptr);
    EXPECT_FALSE(p->IsSDerived());
    // Reading a quantity that cannot be derived gives 0, while the matrix getters give null.
    // Callers who must tell a true zero from no data need the getters.
    EXPECT_EQ(p->GetQuantityValue(kNQ_S, 0, 0), AComplex());
}

// S, Y and Z of one point agree with each other whichever of them is stored, for real and
// complex port impedances.
TEST(ModalConversion, SYZConsistentForRealAndComplexImpedances)
{
    for (int n : {1, 2, 4, 8}) {
        for (bool complexRef : {false, true}) {
            ModalTestSolution sol(n);
            ComplexVector zp(n);
            // The complex references run 30 + 9j, 37 − 12j, 44 + 9j; the real ones 50, 55, 60. The
            // seed below depends on n alone, so both kinds are tried with the same S.
            for (int i = 0; i < n; ++i)
                zp[i] = complexRef ? AComplex(30.0 + 7 * i, (i % 2 ? -12.0 : 9.0)) : AComplex(50.0 + 5 * i);
            const ComplexMatrix S0 = RandomS(n, 100u + n);

            CNetworkModalData* fromS = ModalPoint(sol, 1e9, zp);
            fromS->SetSMatrix(new ComplexMatrix(S0), false);
            const ComplexMatrix Y = *fromS->GetYMatrix(true);
            const ComplexMatrix Z = *fromS->GetZMatrix(true);
            // This product only shows that Y and Z fit each other; it would also hold if both were
            // scaled by the same wrong reference. The closed form below therefore pins Z itself.
            EXPECT_LT(RelDiff(MultiplyMatrices(Y, Z), Identity(n)), 1e-12) << n;

            // Closed forms: Z = s·(I − S)⁻¹·(I + S)·s with s = diag(sqrt(Zp)).
            ComplexMatrix sq(n, n);
            // The square root is complex, and no conjugate or real part enters. That is the
            // pseudo-wave form, which differs from power waves as soon as a reference has an
            // imaginary part.
            for (int i = 0; i < n; ++i)
                sq[i][i] = ComplexSqrt(zp[i]);
            ComplexMatrix IminusS = Identity(n), IplusS = Identity(n);
            IminusS -= S0;
            IplusS += S0;
            const ComplexMatrix closedZ =
                MultiplyMatrices(MultiplyMatrices(sq, MultiplyMatrices(Inverse(IminusS), IplusS)), sq);
            EXPECT_LT(RelDiff(Z, closedZ), 1e-12) << n;

            CNetworkModalData* fromY = ModalPoint(sol, 2e9, zp);
            fromY->SetYMatrix(new ComplexMatrix(Y), false);
            // A point that starts from Y has to give back the S the Y came from, which closes the
            // loop S to Y to S. The Z check that follows covers a second derivation on the same
            // point.
            EXPECT_LT(RelDiff(*fromY->GetSMatrix(true), S0), 1e-12) << n << complexRef;
            EXPECT_LT(RelDiff(*fromY->GetZMatrix(true), Z), 1e-12);

            CNetworkModalData* fromZ = ModalPoint(sol, 3e9, zp);
            fromZ->SetZMatrix(new ComplexMatrix(Z), false);
            EXPECT_LT(RelDiff(*fromZ->GetSMatrix(true), S0), 1e-12) << n << complexRef;
            EXPECT_LT(RelDiff(*fromZ->GetYMatrix(true), Y), 1e-12);
        }
    }
}

TEST(ModalConversion, SingularAndZeroImpedance)
{
    ModalTestSolution sol(1);
    // Zp = 4, Y = −1/4: I + ȳ is exactly singular, so S stays zero.
    CNetworkModalData* p = ModalPoint(sol, 1e9, ComplexVector(1, AComplex(4)));
    // 4 · (−0.25) is exactly −1 in floating point, as both are powers of two, so the sum with 1 is
    // exactly 0. Less handy numbers could leave a tiny rest and give a huge S in place of a
    // singular solve.
    p->SetYMatrix(new ComplexMatrix(Scalar(AComplex(-0.25))), false);
    {
        brv::ScopedAssertCapture capture;
        ExpectC((*p->GetSMatrix(true))[0][0], AComplex(0));
        // The zero matrix is no result: the point says so, and the failed solve is reported.
        EXPECT_TRUE(p->IsDerivationSingular(kNQ_S));
        // The singular mark is kept per quantity: the failed S does not mark Z, which was not
        // asked for.
        EXPECT_FALSE(p->IsDerivationSingular(kNQ_Z));
        EXPECT_TRUE(capture.Has("derivation of S: singular system"));
    }
    // Y from a singular Z, on terminal data as well.
    CNetworkTerminalSolution tsol;
    std::vector<NetworkMatrixEntry*> entries{new NetworkMatrixEntry(AString(L"a"), 0)};
    tsol.SetMatrixEntries(entries, false);
    auto* t = static_cast<CNetworkTerminalData*>(tsol.GetOrCreateDataPoint(1e9));
    // A new matrix starts out as zeros, so this Z is singular. The result is a Y matrix that is
    // present but marked, hence the check for non-null before the check of the mark.
    t->SetZMatrix(new ComplexMatrix(1, 1), false);
    {
        brv::ScopedAssertCapture capture;
        ASSERT_NE(t->GetYMatrix(true), nullptr);
        EXPECT_TRUE(t->IsDerivationSingular(kNQ_Y));
        // This capture is a new one, so the report from the S case above is not counted: one
        // failed solve gives exactly one report.
        EXPECT_EQ(capture.Count(), 1u);
    }
    // A zero port impedance divides by zero: infinite Y elements, not a crash.
    CNetworkModalData* q = ModalPoint(sol, 2e9, ComplexVector(1, AComplex(0)));
    q->SetSMatrix(new ComplexMatrix(Scalar(AComplex(0.5))), false);
    const AComplex y = (*q->GetYMatrix(true))[0][0];
    EXPECT_TRUE(std::isinf(y.re));
    // A held matrix of the wrong shape is not used: the derived one stays zero.
    CNetworkModalData* r = ModalPoint(sol, 3e9, ComplexVector(1, AComplex(50)));
    r->SetYMatrix(new ComplexMatrix(3, 3, AComplex(1)), false);
    ComplexMatrix* s = r->GetSMatrix(true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Rows(), 1);
    EXPECT_EQ((*s)[0][0], AComplex());
}

TEST(ModalQuantities, VswrAndKinds)
{
    ModalTestSolution sol(2);
    // VSWR is (1 + |S|)/(1 − |S|): 0 gives 1, 0.5 gives 1.5/0.5 = 3, and 2 gives 3/(−1) = −3, so
    // active ports come out negative. For |S| = 1 the divisor would be 0; the result expected
    // there is the finite 200000, which equals 2/0.00001.
    struct Case {
        double mag, vswr;
    } cases[] = {{0, 1}, {0.5, 3}, {1, 200000}, {2, -3}};
    for (const Case& c : cases) {
        // Adding the magnitude gives the cases slightly different frequencies, from 1e9 to 1e9 +
        // 2, below the 5e9 used afterwards.
        CNetworkModalData* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9 + c.mag));
        ASSERT_TRUE(p->SetMatrixValue(kNQ_S, AComplex(0, c.mag), 1, 1));
        // The value was set at (1, 1) but is read at (1, 0): VSWR belongs to a port, so the row
        // picks the diagonal element and the column plays no part. The S is purely imaginary,
        // which shows that the magnitude is used.
        ExpectC(p->GetQuantityValue(kNQ_VSWR, 1, 0), AComplex(c.vswr));
    }
    CNetworkModalData* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(5e9));
    EXPECT_TRUE(p->SetMatrixValue(kNQ_PortImpedance, AComplex(75), 0, 1));  // row ≠ col: nothing
    EXPECT_EQ(p->GetPortImpedance(), nullptr);
    EXPECT_TRUE(p->SetMatrixValue(kNQ_PortImpedance, AComplex(75), 1, 1));
    ExpectC(p->GetQuantityValue(kNQ_PortImpedance, 1, 0), AComplex(75));
    EXPECT_TRUE(p->SetMatrixValue(kNQ_Gamma, AComplex(0, 2), 0, 0));
    ExpectC(p->GetQuantityValue(kNQ_Gamma, 0, 1), AComplex(0, 2));
    // True means that the kind is accepted, not that something was stored, as the off-diagonal
    // impedance above shows. Only a kind the point does not take, such as kNQ_TMatrix here, gives
    // false.
    EXPECT_TRUE(p->SetMatrixValue(kNQ_VSWR, AComplex(9), 0, 0));
    EXPECT_FALSE(p->SetMatrixValue(kNQ_TMatrix, AComplex(9), 0, 0));
    EXPECT_EQ(p->GetQuantityValue(kNQ_TMatrix, 0, 0), AComplex());
    EXPECT_EQ(p->GetQuantityValue(kNQ_TerminalS, 0, 0), AComplex());  // no terminal transform

    // Without an owner every quantity is 0 and nothing can be set.
    CNetworkModalData lone;
    EXPECT_FALSE(lone.SetMatrixValue(kNQ_S, AComplex(1), 0, 0));
    EXPECT_EQ(lone.GetQuantityValue(kNQ_S, 0, 0), AComplex());
}

TEST(ModalQuantities, OutOfRangeIndicesAreReportedNotTouched)
{
    ModalTestSolution sol(2);
    CNetworkModalData* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9));
    brv::ScopedAssertCapture capture;
    // The index is out of range for size 2, yet the answer is true, so callers cannot learn of a
    // bad index from the return value; it shows up only as a report.
    EXPECT_TRUE(p->SetMatrixValue(kNQ_S, AComplex(1), 5, 0));
    EXPECT_TRUE(p->SetMatrixValue(kNQ_Gamma, AComplex(1), -3, -3));
    EXPECT_EQ(p->GetQuantityValue(kNQ_S, 0, 9), AComplex());
    EXPECT_EQ(p->GetQuantityValue(kNQ_VSWR, 7, 7), AComplex(1));  // |S| read as 0
    // Four calls had bad indices, two writes and two reads, so at least four reports are due.
    EXPECT_GE(capture.Count(), 4u);
    // S can be fetched with false because the first refused write had already created it. All its
    // elements must still be 0, which shows that neither write landed in the matrix.
    EXPECT_EQ(MaxAbs(*p->GetSMatrix(false)), 0.0);
}

TEST(ModalDeembed, QuarterWaveLosslessFlipsReflection)
{
    ModalTestSolution sol(1);
    const double f = 1e9;
    CNetworkModalData* p = ModalPoint(sol, f, ComplexVector(1, AComplex(50)));
    p->SetSMatrix(new ComplexMatrix(Scalar(AComplex(0.3, 0.4))), false);
    p->SetGamma(new ComplexVector(1, AComplex(0, 1)), false);  // relative to the free-space wave number
    // Z is derived now so that the point holds one when S changes. Without this call the check of
    // the renewed Z below would meet a null pointer.
    p->GetZMatrix(true);
    const double lambda = 299792458.0 / f;
    ComplexVector d(1, AComplex(lambda / 4));
    // A quarter wavelength turns the phase by 90 degrees, a factor of j. The wave crosses the
    // length going in and coming out, so S(0,0) gets j · j = −1 and 0.3 + 0.4j becomes −0.3 −
    // 0.4j.
    ASSERT_TRUE(p->DeembedByDistance(d, true, true));
    ExpectC((*p->GetSMatrix(false))[0][0], AComplex(-0.3, -0.4), 1e-9);
    // Z was held: it is derived again from the new S and written as stored data.
    EXPECT_FALSE(p->IsZDerived());
    const AComplex s(-0.3, -0.4);
    ExpectC((*p->GetZMatrix(false))[0][0], AComplex(50) * (AComplex(1) + s) / (AComplex(1) - s), 1e-7);

    // Lossy, absolute Gamma: the amplitude e^(α·d) applies twice to S(0,0).
    CNetworkModalData* q = ModalPoint(sol, 2e9, ComplexVector(1, AComplex(50)));
    q->SetSMatrix(new ComplexMatrix(Scalar(AComplex(0.5))), false);
    q->SetGamma(new ComplexVector(1, AComplex(0.1, 0)), false);
    ASSERT_TRUE(q->DeembedByDistance(ComplexVector(1, AComplex(2.0)), false, false));
    // Gamma 0.1 over a distance of 2 gives e^0.2 per pass and e^0.4 for two, so 0.5 grows to about
    // 0.746. Moving the reference plane towards the device takes the line loss out again, hence
    // the growth.
    ExpectC((*q->GetSMatrix(false))[0][0], AComplex(0.5 * std::exp(0.4)));

    // Wrong lengths and missing Gamma fail and change nothing.
    EXPECT_FALSE(q->DeembedByDistance(ComplexVector(2, AComplex(1)), true, true));
    EXPECT_FALSE(q->DeembedByDelay(ComplexVector(3, AComplex(1))));
    CNetworkModalData* r = ModalPoint(sol, 3e9, ComplexVector(1, AComplex(50)));
    r->SetSMatrix(new ComplexMatrix(Scalar(AComplex(0.5))), false);
    EXPECT_FALSE(r->DeembedByDelay(ComplexVector(1, AComplex(1e-9))));
    ExpectC((*r->GetSMatrix(false))[0][0], AComplex(0.5));
}

TEST(ModalDeembed, DelayAndMultiModeExpansion)
{
    ModalTestSolution sol(3);
    sol.multiMode = true;
    // Port 1 has two modes and port 2 has one, which together make the 3 matrix entries. The
    // delays below are given per port and must be spread over these modes.
    sol.modes = {2, 1};
    CNetworkModalData* p = ModalPoint(sol, 250e6, ComplexVector(3, AComplex(50)));
    p->SetSMatrix(new ComplexMatrix(3, 3, AComplex(1)), false);
    p->SetGamma(new ComplexVector(3, AComplex(0, 1)), false);
    ComplexVector perPort(2);
    perPort[0] = AComplex(1e-9);  // a quarter period at 250 MHz: e = j for both modes of port 1
    ASSERT_TRUE(p->DeembedByDelay(perPort));
    const ComplexMatrix& S = *p->GetSMatrix(false);
    // The entries carry the factors j, j and 1, since the second delay stays 0. An element takes
    // the factor of its row times that of its column: S(0,1) lies between two modes of port 1 and
    // gets j · j = −1, S(1,2) gets j · 1, and S(2,2) keeps its 1.
    ExpectC(S[0][0], AComplex(-1));
    ExpectC(S[0][1], AComplex(-1));
    ExpectC(S[1][2], AComplex(0, 1));
    ExpectC(S[2][2], AComplex(1));
    // With several modes per port an entry-count vector is refused (a port count is needed).
    EXPECT_FALSE(p->DeembedByDelay(ComplexVector(3, AComplex(0))));
}

TEST(ModalRenormalize, ToNewImpedances)
{
    ModalTestSolution sol(1);
    CNetworkModalData* p = ModalPoint(sol, 1e9, ComplexVector(1, AComplex(50)));
    p->SetSMatrix(new ComplexMatrix(Scalar(AComplex(0))), false);
    ASSERT_TRUE(p->Renormalize(ComplexVector(1, AComplex(75))));
    // S = 0 at 50 Ω means a 50 Ω load. Seen from 75 Ω it reflects (50 − 75)/(50 + 75) = −0.2.
    ExpectC((*p->GetSMatrix(false))[0][0], AComplex(-0.2));
    ExpectC((*p->GetPortImpedance())[0], AComplex(75));
    EXPECT_FALSE(p->IsSDerived());  // a stored S stays stored
    // All-zero impedances keep the port impedances and give S again.
    ASSERT_TRUE(p->Renormalize(ComplexVector(1, AComplex(0))));
    ExpectC((*p->GetSMatrix(false))[0][0], AComplex(-0.2));
    EXPECT_FALSE(p->Renormalize(ComplexVector(2, AComplex(50))));
    // Complex reference: back and forth gives the original S.
    ModalTestSolution sol4(4);
    CNetworkModalData* q = ModalPoint(sol4, 1e9, ComplexVector(4, AComplex(50)));
    const ComplexMatrix S0 = RandomS(4, 9);
    q->SetSMatrix(new ComplexMatrix(S0), false);
    ComplexVector zc(4);
    for (int i = 0; i < 4; ++i)
        zc[i] = AComplex(20 + 10 * i, -5 * i);
    ASSERT_TRUE(q->Renormalize(zc));
    ASSERT_TRUE(q->Renormalize(ComplexVector(4, AComplex(50))));
    EXPECT_LT(RelDiff(*q->GetSMatrix(false), S0), 1e-12);
    CNetworkModalData* noZp = static_cast<CNetworkModalData*>(sol4.GetOrCreateDataPoint(2e9));
    noZp->SetSMatrix(new ComplexMatrix(S0), false);
    // Without port impedances the old reference of S is unknown, so there is nothing to convert
    // from and the call fails.
    EXPECT_FALSE(noZp->Renormalize(zc));
}

TEST(ModalTerminal, EquivalentThroughTransform)
{
    ModalTestSolution sol(2);
    CNetworkModalData* p = ModalPoint(sol, 1e9, ComplexVector(2, AComplex(50)));
    const ComplexMatrix S0 = RandomS(2, 3);
    p->SetSMatrix(new ComplexMatrix(S0), false);
    p->SetGamma(new ComplexVector(2, AComplex(0.1, 2)), false);
    // T = [[1, 1], [1, −1]] forms the sum and the difference of the two modes. Its determinant is
    // −2, so the inverse needed below exists.
    ComplexMatrix T(2, 2);
    T[0][0] = 1;
    T[0][1] = 1;
    T[1][0] = 1;
    T[1][1] = -1;
    p->SetTransformMatrix(T);
    const ComplexMatrix Tinv = Inverse(T);
    auto similar = [&](const ComplexMatrix& m) { return MultiplyMatrices(MultiplyMatrices(T, m), Tinv); };
    const ComplexMatrix St = similar(S0);
    // Reading a terminal quantity builds the terminal equivalent if need be. The
    // GetTerminalData(false) that follows relies on this, since it does not create one itself.
    ExpectC(p->GetQuantityValue(kNQ_TerminalS, 0, 1), St[0][1]);
    CNetworkTerminalData* t = p->GetTerminalData(false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetModalSource(), p);
    // Both modes have the same impedance and the same Gamma, and T · (c·I) · T⁻¹ = c·I, so the
    // transform leaves these diagonal values as they were.
    ExpectC(p->GetQuantityValue(kNQ_TerminalPortImpedance, 0, 0), AComplex(50));
    ExpectC(p->GetQuantityValue(kNQ_TerminalGamma, 1, 1), AComplex(0.1, 2));
    // Terminal Y is the transformed modal Y.
    const ComplexMatrix Yt = similar(*p->GetYMatrix(true));
    ExpectC(p->GetQuantityValue(kNQ_TerminalY, 1, 0), Yt[1][0]);
    // A modal Y that was stored (not derived) still gives the terminal Y.
    ModalTestSolution sol2(2);
    CNetworkModalData* q = ModalPoint(sol2, 1e9, ComplexVector(2, AComplex(50)));
    q->SetSMatrix(new ComplexMatrix(S0), false);
    q->SetYMatrix(new ComplexMatrix(*p->GetYMatrix(false)), false);
    q->SetTransformMatrix(T);
    ExpectC(q->GetQuantityValue(kNQ_TerminalY, 1, 0), Yt[1][0]);
    // Renormalising the modal point refreshes the terminal port impedances.
    ASSERT_TRUE(p->Renormalize(ComplexVector(2, AComplex(25))));
    ExpectC(p->GetQuantityValue(kNQ_TerminalPortImpedance, 0, 0), AComplex(25));
    // A copy of the terminal equivalent does not depend on the modal point staying alive.
    std::unique_ptr<CNetworkTerminalData> detached;
    {
        ModalTestSolution temp(2);
        CNetworkModalData* m = ModalPoint(temp, 1e9, ComplexVector(2, AComplex(50)));
        m->SetSMatrix(new ComplexMatrix(S0), false);
        m->SetTransformMatrix(T);
        detached.reset(new CNetworkTerminalData(*m->GetTerminalData(true)));
        // The copy needs an owner that outlives the block, because temp and its points are gone at
        // the closing brace. sol2 has the same size of 2, so the matrices still fit.
        detached->SetOwner(&sol2);
    }
    ASSERT_NE(detached->GetModalSource(), nullptr);
    // Y was not derived before the modal point went away, so it has to come from data the copy
    // carries along. A link to the old point would be dangling by now.
    ASSERT_NE(detached->GetYMatrix(true), nullptr);
    ExpectC((*detached->GetYMatrix(false))[1][0], Yt[1][0]);
    // Copies carry a terminal equivalent of their own.
    CNetworkModalData copy(*p);
    ASSERT_NE(copy.GetTerminalData(false), nullptr);
    EXPECT_NE(copy.GetTerminalData(false), t);
    // The back link must lead to the new point. If it still led to p, later derivations would read
    // the wrong point, or a deleted one.
    EXPECT_EQ(copy.GetTerminalData(false)->GetModalSource(), &copy);
}

// ---------------------------------------------------------------- terminal conversions

CNetworkTerminalData* TerminalPoint(CNetworkTerminalSolution& sol, double f, const ComplexMatrix* zr)
{
    CNetworkTerminalData* p = static_cast<CNetworkTerminalData*>(sol.GetOrCreateDataPoint(f));
    if (zr != nullptr)
        p->SetPortImpedance(const_cast<ComplexMatrix*>(zr), true);
    return p;
}

// Gives the solution n entries named T0, T1 and so on, and with them its matrix size. The callers
// run it before they create the first point. It returns the same object it was given.
CNetworkTerminalSolution& TerminalSolution(CNetworkTerminalSolution& sol, int n)
{
    std::vector<NetworkMatrixEntry*> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back(new NetworkMatrixEntry(AString(L"T" + std::to_wstring(i)), 0));
    sol.SetMatrixEntries(entries, false);
    return sol;
}

TEST(TerminalConversion, DiagonalFiftyOhmsGivesTheOrdinaryForms)
{
    const int n = 3;
    CNetworkTerminalSolution sol;
    TerminalSolution(sol, n);
    ComplexMatrix zr = Identity(n);
    for (int i = 0; i < n; ++i)
        zr[i][i] = 50;
    const ComplexMatrix Y = RandomMatrix(n, 77, 0.01);
    CNetworkTerminalData* p = TerminalPoint(sol, 1e9, &zr);
    p->SetYMatrix(new ComplexMatrix(Y), false);
    // y50 is Y normalised to 50 Ω. With the same real reference on every terminal the matrix
    // formulas shrink to S = (I + y50)⁻¹ · (I − y50), which is worked out here without the class.
    ComplexMatrix y50(Y);
    for (int k = 0; k < y50.Size(); ++k)
        y50.Data()[k] = y50.Data()[k] * 50.0;
    ComplexMatrix IplusY = Identity(n), IminusY = Identity(n);
    IplusY += y50;
    IminusY -= y50;
    const ComplexMatrix S = MultiplyMatrices(Inverse(IplusY), IminusY);
    ASSERT_NE(p->GetSMatrix(true), nullptr);
    EXPECT_LT(RelDiff(*p->GetSMatrix(true), S), 1e-12);
    CNetworkTerminalData* q = TerminalPoint(sol, 2e9, &zr);
    q->SetSMatrix(new ComplexMatrix(S), false);
    ComplexMatrix IminusS = Identity(n), IplusS = Identity(n);
    IminusS -= S;
    IplusS += S;
    ComplexMatrix Z = MultiplyMatrices(Inverse(IminusS), IplusS);
    for (int k = 0; k < Z.Size(); ++k)
        Z.Data()[k] = Z.Data()[k] * 50.0;
    EXPECT_LT(RelDiff(*q->GetZMatrix(true), Z), 1e-12);
    // This closes the loop: the S came from Y, so the Y derived from S at the second point must be
    // the one the test began with.
    EXPECT_LT(RelDiff(*q->GetYMatrix(true), Y), 1e-12);
}

TEST(TerminalConversion, FullComplexReferenceMatrixIsConsistent)
{
    for (int n : {2, 4}) {
        CNetworkTerminalSolution sol;
        TerminalSolution(sol, n);
        // All elements of the reference are filled, with 50 + 6j, 53 + 6j and so on added to the
        // diagonal. No short closed form is used here; the proof is that S to Y to S and S to Z to
        // S both return to S0 under the same reference.
        ComplexMatrix zr = RandomMatrix(n, 5u + n, 4.0);
        for (int i = 0; i < n; ++i)
            zr[i][i] += AComplex(50.0 + 3 * i, 6.0);
        const ComplexMatrix S0 = RandomS(n, 13u + n);
        CNetworkTerminalData* p = TerminalPoint(sol, 1e9, &zr);
        p->SetSMatrix(new ComplexMatrix(S0), false);
        const ComplexMatrix Y = *p->GetYMatrix(true);
        const ComplexMatrix Z = *p->GetZMatrix(true);
        EXPECT_LT(RelDiff(MultiplyMatrices(Y, Z), Identity(n)), 1e-11) << n;
        CNetworkTerminalData* fromY = TerminalPoint(sol, 2e9, &zr);
        fromY->SetYMatrix(new ComplexMatrix(Y), false);
        EXPECT_LT(RelDiff(*fromY->GetSMatrix(true), S0), 1e-11) << n;
        CNetworkTerminalData* fromZ = TerminalPoint(sol, 3e9, &zr);
        fromZ->SetZMatrix(new ComplexMatrix(Z), false);
        EXPECT_LT(RelDiff(*fromZ->GetSMatrix(true), S0), 1e-11) << n;
    }
}

TEST(TerminalConversion, WithoutReferenceMatrix)
{
    CNetworkTerminalSolution sol;
    TerminalSolution(sol, 2);
    const ComplexMatrix S = RandomS(2, 4);
    CNetworkTerminalData* p = TerminalPoint(sol, 1e9, nullptr);
    p->SetSMatrix(new ComplexMatrix(S), false);
    ComplexMatrix IplusS = Identity(2), IminusS = Identity(2);
    IplusS += S;
    IminusS -= S;
    // Without a reference, Y is formed as if every terminal had the reference 1, that is (I + S)⁻¹
    // · (I − S).
    EXPECT_LT(RelDiff(*p->GetYMatrix(true), MultiplyMatrices(Inverse(IplusS), IminusS)), 1e-12);
    CNetworkTerminalData* q = TerminalPoint(sol, 2e9, nullptr);
    // The matrix S merely supplies numbers for a Y here. The two directions differ: Y is derived
    // from S without a reference, but S from Y is refused with null.
    q->SetYMatrix(new ComplexMatrix(S), false);
    EXPECT_EQ(q->GetSMatrix(true), nullptr);
    EXPECT_EQ(q->GetQuantityValue(kNQ_S, 0, 0), AComplex());
    // With a reference but nothing else, S is zero.
    ComplexMatrix zr = Identity(2);
    CNetworkTerminalData* r = TerminalPoint(sol, 3e9, &zr);
    ASSERT_NE(r->GetSMatrix(true), nullptr);
    EXPECT_EQ(MaxAbs(*r->GetSMatrix(false)), 0.0);
    // A reference matrix LAPACK cannot take gives no S.
    ComplexMatrix bad = Identity(2);
    bad[0][1] = AComplex(std::nan(""), 0);
    CNetworkTerminalData* s = TerminalPoint(sol, 4e9, &bad);
    s->SetYMatrix(new ComplexMatrix(S), false);
    EXPECT_EQ(s->GetSMatrix(true), nullptr);
}

TEST(TerminalEdit, RenormalizeDiagonalEntries)
{
    CNetworkTerminalSolution sol;
    TerminalSolution(sol, 2);
    ComplexMatrix zr = Identity(2);
    zr[0][0] = 50;
    zr[1][1] = 50;
    // One coupling element sits off the diagonal, so the test can tell whether renormalising
    // touches more than the diagonal.
    zr[0][1] = AComplex(2, 1);
    CNetworkTerminalData* p = TerminalPoint(sol, 1e9, &zr);
    const ComplexMatrix S0 = RandomS(2, 21);
    p->SetSMatrix(new ComplexMatrix(S0), false);
    // Y is copied out before the change, as it serves as the fixed description of the network
    // while S and the references move.
    const ComplexMatrix Y = *p->GetYMatrix(true);
    // The first element stays 0, which means keep the present value. The diagonal therefore goes
    // from {50, 50} to {50, 75}.
    ComplexVector z(2);
    z[1] = AComplex(75);
    ASSERT_TRUE(p->Renormalize(z));
    const ComplexMatrix& R = *p->GetPortImpedanceMatrix();
    ExpectC(R[0][0], AComplex(50));
    ExpectC(R[1][1], AComplex(75));
    ExpectC(R[0][1], AComplex(2, 1));
    EXPECT_FALSE(p->IsSDerived());  // the stored S stays stored: the point keeps its data when written
    // The new S describes the same network: its Y is unchanged.
    CNetworkTerminalData* check = TerminalPoint(sol, 2e9, &R);
    // A separate point with the new S and the new references has no older Y to fall back on, so
    // its Y really comes from these two. A match shows that they belong together.
    check->SetSMatrix(new ComplexMatrix(*p->GetSMatrix(false)), false);
    EXPECT_LT(RelDiff(*check->GetYMatrix(true), Y), 1e-11);
    EXPECT_FALSE(p->Renormalize(ComplexVector(3)));
    ASSERT_TRUE(p->RenormalizeToMatrix(zr));
    EXPECT_LT(RelDiff(*p->GetSMatrix(false), S0), 1e-11);
    EXPECT_FALSE(p->RenormalizeToMatrix(Identity(3)));
}

TEST(TerminalEdit, DeembedByDelayAndDistance)
{
    CNetworkTerminalSolution sol;
    TerminalSolution(sol, 2);
    CNetworkTerminalData* p = TerminalPoint(sol, 250e6, nullptr);
    p->SetSMatrix(new ComplexMatrix(2, 2, AComplex(1)), false);
    ComplexVector tau(2);
    tau[0] = AComplex(1e-9);
    // This succeeds although the point has no Gamma, unlike the modal case. 1 ns at 250 MHz is a
    // quarter period, so terminal 0 gets the factor j and terminal 1, with delay 0, gets 1; S(0,0)
    // becomes j · j = −1 and the coupling elements become j.
    ASSERT_TRUE(p->DeembedByDelay(tau));
    const ComplexMatrix& S = *p->GetSMatrix(false);
    ExpectC(S[0][0], AComplex(-1));
    ExpectC(S[0][1], AComplex(0, 1));
    ExpectC(S[1][0], AComplex(0, 1));
    ExpectC(S[1][1], AComplex(1));
    EXPECT_FALSE(p->DeembedByDelay(ComplexVector(3)));
    EXPECT_FALSE(p->DeembedByDistance(ComplexVector(2), true, true));  // the base answer for terminal data

    // Distance through a Gamma matrix: diagonal Gamma j·β relative to k, lossless.
    CNetworkTerminalData* q = TerminalPoint(sol, 1e9, nullptr);
    q->SetSMatrix(new ComplexMatrix(2, 2, AComplex(1)), false);
    EXPECT_FALSE(q->DeembedTerminalsByDistance(ComplexVector(2), true));  // no Gamma
    ComplexMatrix gamma(2, 2);
    // The real part of 0.5 stands for loss. It must not show in the result, since the lossless
    // call keeps only the phase: |S(0,0)| stays 1 and only the sign turns after a quarter
    // wavelength each way.
    gamma[0][0] = AComplex(0.5, 1);
    gamma[1][1] = AComplex(0.5, 1);
    q->SetGamma(&gamma, true);
    const double lambda = 299792458.0 / 1e9;
    ComplexVector d(2);
    d[0] = AComplex(lambda / 4);
    ASSERT_TRUE(q->DeembedTerminalsByDistance(d, true));
    ExpectC((*q->GetSMatrix(false))[0][0], AComplex(-1), 1e-9);
    // The second distance was left at 0, so this element must come through unchanged.
    ExpectC((*q->GetSMatrix(false))[1][1], AComplex(1), 1e-12);
}

TEST(TerminalEdit, CopiesAndSetters)
{
    CNetworkTerminalSolution sol;
    TerminalSolution(sol, 2);
    ComplexMatrix zr = Identity(2);
    CNetworkTerminalData* p = TerminalPoint(sol, 1e9, &zr);
    p->SetSMatrix(new ComplexMatrix(RandomS(2, 1)), false);
    p->SetTransform(new ComplexMatrix(Identity(2)), false);
    CNetworkTerminalData copy(*p);
    // A copy keeps the owner of its source but is not entered by the test as a point of the
    // solution; it gets its own reference matrix, as the pointer check below shows.
    EXPECT_EQ(copy.GetOwner(), &sol);
    ASSERT_NE(copy.GetPortImpedanceMatrix(), nullptr);
    EXPECT_NE(copy.GetPortImpedanceMatrix(), p->GetPortImpedanceMatrix());
    EXPECT_EQ(copy.GetTransform(), nullptr);  // the transform is not copied
    ComplexMatrix* mine = new ComplexMatrix(2, 2, AComplex(3));
    // With false the object itself is taken over, as the equal pointer shows, so the test does not
    // delete it.
    copy.SetGamma(mine, false);
    EXPECT_EQ(copy.GetGammaMatrix(), mine);
    ComplexMatrix other(2, 2, AComplex(4));
    // With true the values are written into the matrix already held: the pointer stays the same
    // and its elements turn from 3 to 4. Pointers fetched earlier thus see the new values, and
    // other remains the test's own.
    copy.SetGamma(&other, true);
    EXPECT_EQ(copy.GetGammaMatrix(), mine);
    EXPECT_EQ((*mine)[1][1], AComplex(4));
    // Null clears Gamma even with the copy flag set. From here on mine must not be used again.
    copy.SetGamma(nullptr, true);
    EXPECT_EQ(copy.GetGammaMatrix(), nullptr);
}

}  // namespace
