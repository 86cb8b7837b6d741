// The workspace conversion paths against the general ones written out here: dense products
// with the matrix square roots of the eigen-decomposition and a column-by-column solve
// through LUFactor/LUSolve.
#include <gtest/gtest.h>

#include <cmath>

#include "network/ComplexEigen.h"
#include "network/ConversionKernels.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalData.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"

using namespace nettest;
using network_convert::Diagonal;

namespace {

// X := A⁻¹·B column by column; zero when A is singular.
ComplexMatrix GeneralSolve(const ComplexMatrix& A, const ComplexMatrix& B)
{
    const int n = A.Rows();
    ComplexMatrix X(n, B.Cols());
    // LUFactor works in place, so it gets a copy. One factorisation then serves every column of B.
    ComplexMatrix lu(A);
    IndexVector piv(n);
    if (LUFactor(lu, piv) != 0)
        return X;
    for (int c = 0; c < B.Cols(); ++c) {
        ComplexVector b(n);
        for (int i = 0; i < n; ++i)
            b[i] = B[i][c];
        // LUSolve replaces b by the solution, which is why each column is copied out and back.
        LUSolve(lu, piv, b);
        for (int i = 0; i < n; ++i)
            X[i][c] = b[i];
    }
    return X;
}

// (I + s·M)⁻¹·(I − s·M)
ComplexMatrix GeneralCayley(const ComplexMatrix& M, double s)
{
    // With s = 1 this turns S into the normalised admittance, with s = -1 into the normalised
    // impedance. For S = 0.5 that is 0.5/1.5 = 1/3 and 1.5/0.5 = 3. The form with s = 1 is its own
    // inverse: 1/3 gives (2/3)/(4/3) = 0.5 again.
    const int n = M.Rows();
    ComplexMatrix A(n, n), B(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const AComplex v = s * M[i][j];
            A[i][j] = (i == j ? AComplex(1) : AComplex()) + v;
            B[i][j] = (i == j ? AComplex(1) : AComplex()) - v;
        }
    return GeneralSolve(A, B);
}

// A failed root is recorded as a test failure, but r is still returned and the caller goes on.
ComplexMatrix Root(const ComplexMatrix& zr, double p)
{
    ComplexMatrix r;
    EXPECT_TRUE(p == 0.5 ? ComplexMatrixSqrt(zr, r) : ComplexMatrixPower(zr, r, p));
    return r;
}

// Matrix products do not commute, so for a full reference r has to stand on both sides of m in
// this order.
ComplexMatrix Sandwiched(const ComplexMatrix& r, const ComplexMatrix& m)
{
    return MultiplyMatrices(MultiplyMatrices(r, m), r);
}

// Terminal forms: Y = Zr^-1/2·y·Zr^-1/2, Z = Zr^1/2·z·Zr^1/2, S from Y through Zr^1/2.
ComplexMatrix GeneralY(const ComplexMatrix& S, const ComplexMatrix& zr)
{
    // One terminal with S = 0.5 at 50 ohms: the normalised value 1/3 is divided by √50 twice,
    // giving 1/150 siemens. GeneralZ gives 3·50 = 150 ohms for the same point.
    return Sandwiched(Root(zr, -0.5), GeneralCayley(S, 1.0));
}
ComplexMatrix GeneralZ(const ComplexMatrix& S, const ComplexMatrix& zr)
{
    return Sandwiched(Root(zr, 0.5), GeneralCayley(S, -1.0));
}
ComplexMatrix GeneralSFromY(const ComplexMatrix& Y, const ComplexMatrix& zr)
{
    // Y is normalised with the reference that S shall refer to, so another reference here yields
    // the renormalised S.
    return GeneralCayley(Sandwiched(Root(zr, 0.5), Y), 1.0);
}

// Gives the caller's solution n terminals named T0 to T(n-1) and returns that same object. The
// entries are made with new and not deleted here.
CNetworkTerminalSolution& Terminals(CNetworkTerminalSolution& sol, int n)
{
    std::vector<NetworkMatrixEntry*> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back(new NetworkMatrixEntry(AString(L"T" + std::to_wstring(i)), 0));
    sol.SetMatrixEntries(entries, false);
    return sol;
}

// The kinds differ in what the workspace can reuse: a diagonal needs no matrix decomposition, a
// constant full matrix can share its roots between points, a varying one cannot.
enum class Reference { kDiagonal, kFullConstant, kFullVarying };

// The reference matrix of point k: complex diagonal, or full (the same at every point, or not).
ComplexMatrix ReferenceMatrix(Reference kind, int n, int k)
{
    // Seed 77 ignores k, so the constant kind repeats its matrix at every point, while 100 + k
    // changes it. The random part is scaled by 3, small beside the diagonal of 40 and more added
    // below.
    ComplexMatrix zr = kind == Reference::kDiagonal
                           ? ComplexMatrix(n, n)
                           : RandomMatrix(n, kind == Reference::kFullConstant ? 77u : 100u + k, 3.0);
    for (int i = 0; i < n; ++i)
        zr[i][i] += AComplex(40.0 + 3 * i, i % 2 ? -6.0 : 4.0);
    return zr;
}

const char* Name(Reference kind)
{
    return kind == Reference::kDiagonal ? "diagonal" : kind == Reference::kFullConstant ? "full" : "varying";
}

// Relative to the largest element of the expected matrix, since RelDiff divides by it; about 450
// times the double rounding unit of 2.2e-16.
constexpr double kTol = 1e-13;

TEST(ConversionKernels, TerminalPathsMatchTheGeneralForms)
{
    for (int n : {1, 2, 3, 4, 7, 16}) {
        for (Reference kind : {Reference::kDiagonal, Reference::kFullConstant, Reference::kFullVarying}) {
            SCOPED_TRACE(testing::Message() << n << " terminals, " << Name(kind));
            CNetworkTerminalSolution sol;
            Terminals(sol, n);
            ComplexVector z(n);
            for (int i = 0; i < n; ++i)
                z[i] = AComplex(25.0 + 5 * i, -3.0 * (i % 3));
            for (int k = 0; k < 3; ++k) {
                const ComplexMatrix zr = ReferenceMatrix(kind, n, k);
                const ComplexMatrix S = RandomS(n, 10u * n + k);
                // Each k uses four points, at this frequency and 1, 2 and 3 Hz above it, so that
                // each conversion starts from its own set of held matrices.
                auto* p = static_cast<CNetworkTerminalData*>(sol.GetOrCreateDataPoint(1e9 * (k + 1)));
                // Addresses of locals are passed with true and matrices made by new with false;
                // the test deletes neither kind itself.
                p->SetPortImpedance(const_cast<ComplexMatrix*>(&zr), true);
                p->SetSMatrix(new ComplexMatrix(S), false);
                const ComplexMatrix Y = GeneralY(S, zr);
                EXPECT_LT(RelDiff(*p->GetYMatrix(true), Y), kTol);
                EXPECT_LT(RelDiff(*p->GetZMatrix(true), GeneralZ(S, zr)), kTol);

                // S from Y, and from Z, on points holding only that matrix.
                auto* fromY = static_cast<CNetworkTerminalData*>(sol.GetOrCreateDataPoint(1e9 * (k + 1) + 1));
                fromY->SetPortImpedance(const_cast<ComplexMatrix*>(&zr), true);
                fromY->SetYMatrix(new ComplexMatrix(Y), false);
                EXPECT_LT(RelDiff(*fromY->GetSMatrix(true), GeneralSFromY(Y, zr)), kTol);
                auto* fromZ = static_cast<CNetworkTerminalData*>(sol.GetOrCreateDataPoint(1e9 * (k + 1) + 2));
                fromZ->SetPortImpedance(const_cast<ComplexMatrix*>(&zr), true);
                // GetZMatrix(false) is dereferenced at once, so it has to follow the
                // GetZMatrix(true) above, which made p derive its Z.
                fromZ->SetZMatrix(new ComplexMatrix(*p->GetZMatrix(false)), false);
                // This S has been through two conversions, S to Z and back, so the bound is ten
                // times looser.
                EXPECT_LT(RelDiff(*fromZ->GetSMatrix(true), S), 1e-12);

                // Renormalisation from S alone (no Y held) and with Y held.
                ComplexMatrix zr2(zr);
                // Just the diagonal is replaced: a full reference keeps its off-diagonal elements
                // when it is renormalised.
                for (int i = 0; i < n; ++i)
                    zr2[i][i] = z[i];
                // Y does not depend on the reference, so it links the two. With S = 0 at 50 ohms
                // and 75 as the new reference, Y = 1/50, the normalised value is 1.5 and S' = (1 −
                // 1.5)/(1 + 1.5) = -0.2.
                const ComplexMatrix S2 = GeneralSFromY(GeneralY(S, zr), zr2);
                auto* cold = static_cast<CNetworkTerminalData*>(sol.GetOrCreateDataPoint(1e9 * (k + 1) + 3));
                cold->SetPortImpedance(const_cast<ComplexMatrix*>(&zr), true);
                cold->SetSMatrix(new ComplexMatrix(S), false);
                ASSERT_TRUE(cold->Renormalize(z));
                EXPECT_LT(RelDiff(*cold->GetSMatrix(false), S2), kTol);
                // The comparison is strict, so a bound of 0 could never pass; this tiny one
                // demands a difference of zero.
                EXPECT_LT(RelDiff(*cold->GetPortImpedanceMatrix(), zr2), 0.0 + 1e-300);
                // After renormalising, S counts as data of the point and not as derived from
                // another matrix.
                EXPECT_FALSE(cold->IsSDerived());
                ASSERT_TRUE(p->Renormalize(z));  // Y held
                EXPECT_LT(RelDiff(*p->GetSMatrix(false), S2), kTol);
                // The held Y must survive the change of reference, because it describes the
                // network itself.
                EXPECT_LT(RelDiff(*p->GetYMatrix(false), Y), kTol);
            }
            // A full reference that stays the same is decomposed once per root, not per point.
            if (kind == Reference::kFullConstant && n > 1) {
                // The new reference is the same at all three points too, so its root is computed
                // once. One terminal is left out because a 1 by 1 matrix is diagonal anyway.
                EXPECT_EQ(sol.GetWorkspace().RootComputations(), 3);  // Zr^1/2, Zr^-1/2, and the renormalised one's root
            } else if (kind == Reference::kDiagonal) {
                EXPECT_EQ(sol.GetWorkspace().RootComputations(), 0);
            }
        }
    }
}

TEST(ConversionKernels, ModalPathsMatchTheGeneralForms)
{
    for (int n : {1, 2, 3, 4, 7, 16}) {
        SCOPED_TRACE(testing::Message() << n << " ports");
        ModalTestSolution sol(n);
        ComplexVector zp(n), z(n);
        for (int i = 0; i < n; ++i) {
            zp[i] = AComplex(45.0 + i, i % 2 ? -7.0 : 2.0);
            z[i] = AComplex(20.0 + 4 * i, 1.5 * i);
        }
        // Modal points hold their reference as a vector; the general forms need it as a matrix.
        const ComplexMatrix zr = Diagonal(zp);
        const ComplexMatrix S = RandomS(n, 500u + n);
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9));
        p->SetPortImpedance(new ComplexVector(zp), false);
        p->SetSMatrix(new ComplexMatrix(S), false);
        const ComplexMatrix Y = GeneralY(S, zr);
        EXPECT_LT(RelDiff(*p->GetYMatrix(true), Y), kTol);
        EXPECT_LT(RelDiff(*p->GetZMatrix(true), GeneralZ(S, zr)), kTol);
        auto* fromY = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(2e9));
        fromY->SetPortImpedance(new ComplexVector(zp), false);
        fromY->SetYMatrix(new ComplexMatrix(Y), false);
        EXPECT_LT(RelDiff(*fromY->GetSMatrix(true), GeneralSFromY(Y, zr)), kTol);

        // Y from the old reference is reused, normalised now with z.
        const ComplexMatrix S2 = GeneralSFromY(Y, Diagonal(z));
        auto* cold = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(3e9));
        cold->SetPortImpedance(new ComplexVector(zp), false);
        cold->SetSMatrix(new ComplexMatrix(S), false);
        ASSERT_TRUE(cold->Renormalize(z));
        EXPECT_EQ(cold->GetYMatrix(false), nullptr);  // S to S' without a Y
        EXPECT_LT(RelDiff(*cold->GetSMatrix(false), S2), kTol);
        // The new reference must be stored exactly as given, hence the zero tolerance.
        ExpectC((*cold->GetPortImpedance())[n - 1], z[n - 1], 0.0);
        // p has derived Y and Z by now, so this takes the route with Y held, unlike cold.
        ASSERT_TRUE(p->Renormalize(z));
        EXPECT_LT(RelDiff(*p->GetSMatrix(false), S2), kTol);
        // And back again.
        ASSERT_TRUE(cold->Renormalize(zp));
        // Going from zp to z and back to zp must restore the S that the point began with.
        EXPECT_LT(RelDiff(*cold->GetSMatrix(false), S), kTol);
    }
}

TEST(ConversionKernels, SingularRenormalisationKeepsTheGeneralAnswer)
{
    // S = −1: I + S is singular. The general path answers: Y zero (reported), S' = I.
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "modal");
        ModalTestSolution msol(1);
        CNetworkTerminalSolution tsol;
        Terminals(tsol, 1);
        CNetworkData* p = terminal ? static_cast<CNetworkData*>(tsol.GetOrCreateDataPoint(1e9))
                                   : msol.GetOrCreateDataPoint(1e9);
        if (terminal)
            static_cast<CNetworkTerminalData*>(p)->SetPortImpedance(new ComplexMatrix(1, 1, AComplex(50)), false);
        else
            static_cast<CNetworkModalData*>(p)->SetPortImpedance(new ComplexVector(1, AComplex(50)), false);
        p->SetSMatrix(new ComplexMatrix(1, 1, AComplex(-1)), false);
        // The capture is made after the point is set up, so it records what the renormalisation
        // and the checks after it report.
        brv::ScopedAssertCapture capture;
        // Renormalize still returns true for a singular system; the failure shows in
        // IsDerivationSingular and in the report.
        ASSERT_TRUE(p->Renormalize(ComplexVector(1, AComplex(75))));
        EXPECT_TRUE(p->IsDerivationSingular(kNQ_Y));
        EXPECT_TRUE(capture.Has("derivation of Y: singular system"));
        // With Y = 0 the normalised value is 0 for any reference, so S' = (1 − 0)/(1 + 0) = 1
        // whatever the new impedance is.
        ExpectC((*p->GetSMatrix(false))[0][0], AComplex(1));
    }
    // S = 0 renormalised from 50 to −50 Ω: I + ȳ' is exactly singular; S' is zero and reported.
    ModalTestSolution sol(1);
    auto* q = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9));
    q->SetPortImpedance(new ComplexVector(1, AComplex(50)), false);
    q->SetSMatrix(new ComplexMatrix(1, 1), false);
    brv::ScopedAssertCapture capture;
    // S = 0 at 50 ohms means Y = 1/50. Normalised with -50 that is -1, and 1 + (-1) = 0 cannot be
    // inverted.
    ASSERT_TRUE(q->Renormalize(ComplexVector(1, AComplex(-50))));
    EXPECT_TRUE(q->IsDerivationSingular(kNQ_S));
    EXPECT_TRUE(capture.Has("derivation of S: singular system"));
    ExpectC((*q->GetSMatrix(false))[0][0], AComplex(0), 0.0);
}

TEST(ConversionKernels, SweepConvertsInOneCall)
{
    const int n = 5;
    ModalTestSolution sol(n);
    std::vector<ComplexMatrix> expected;
    for (int k = 0; k < 20; ++k) {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e8 * (k + 1)));
        // The imaginary part grows with k, so a sweep that reused the reference of one point for
        // the next would give wrong results.
        p->SetPortImpedance(new ComplexVector(n, AComplex(50.0, k)), false);
        p->SetSMatrix(new ComplexMatrix(RandomS(n, 900u + k)), false);
        // The expected Z is worked out before the sweep, from the S and reference that the point
        // holds.
        expected.push_back(GeneralZ(*p->GetSMatrix(false), Diagonal(*p->GetPortImpedance())));
    }
    ASSERT_TRUE(sol.DeriveAll(kNQ_Z, false));
    int k = 0;
    // The points were created in rising frequency, so the iteration order matches the order of
    // expected.
    for (auto it = sol.DataPointsBegin(); it != sol.DataPointsEnd(); ++it, ++k)
        EXPECT_LT(RelDiff(*it->second->GetZMatrix(false), expected[static_cast<size_t>(k)]), kTol);
    // The port impedance is not a quantity that can be derived, so the call is refused.
    EXPECT_FALSE(sol.DeriveAll(kNQ_PortImpedance, false));
    // A point holding nothing to derive from fails the sweep; the others still convert.
    sol.GetOrCreateDataPoint(5e9);
    EXPECT_FALSE(sol.DeriveAll(kNQ_Y, false));
    // The return value speaks for the whole sweep: it is false because of the point at 5 GHz, yet
    // the first point has its Y.
    EXPECT_NE(sol.DataPointsBegin()->second->GetYMatrix(false), nullptr);
}

TEST(ConversionKernels, SolveSplitAgreesWithTheGeneralSolve)
{
    network_convert::ConversionWorkspace ws;
    for (int n : {1, 2, 5, 16}) {
        for (int m : {1, 3, 20}) {
            SCOPED_TRACE(testing::Message() << n << "x" << m);
            const ComplexMatrix A = RandomMatrix(n, 3u * n + m);
            ComplexMatrix B(n, m);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < m; ++j)
                    B[i][j] = AComplex(i - j, 0.5 * (i + j));
            // The workspace is shared by all sizes, so room for n by n and n by m values is
            // reserved before the planes are filled. Either can be the larger: 16 by 16 against 16
            // by 1, or 1 by 1 against 1 by 20.
            ws.Reserve(n, m);
            // Planes 0 and 1 take the real and imaginary parts of A, planes 2 and 3 those of B, in
            // the element order of Data().
            for (int k = 0; k < n * n; ++k) {
                ws.Plane(0)[k] = A.Data()[k].re;
                ws.Plane(1)[k] = A.Data()[k].im;
            }
            for (int k = 0; k < n * m; ++k) {
                ws.Plane(2)[k] = B.Data()[k].re;
                ws.Plane(3)[k] = B.Data()[k].im;
            }
            // The solution replaces B in planes 2 and 3, from where X is read below. A and B
            // themselves stay intact for the general solve.
            ASSERT_EQ(network_convert::SolveSplit(ws.Plane(0), ws.Plane(1), ws.Plane(2), ws.Plane(3), n, m), 0);
            ComplexMatrix X(n, m);
            for (int k = 0; k < n * m; ++k)
                X.Data()[k] = AComplex(ws.Plane(2)[k], ws.Plane(3)[k]);
            EXPECT_LT(RelDiff(X, GeneralSolve(A, B)), 1e-13);
        }
    }
    // A zero column is singular: X stays zero.
    ComplexMatrix A = RandomMatrix(3, 5);
    // A column of zeros offers no pivot, so the matrix has no inverse whatever the other elements
    // are.
    for (int i = 0; i < 3; ++i)
        A[i][1] = AComplex();
    ComplexMatrix X;
    EXPECT_EQ(SolveLinear(A, Identity(3), X), 1);
    EXPECT_EQ(MaxAbs(X), 0.0);
}

}  // namespace
