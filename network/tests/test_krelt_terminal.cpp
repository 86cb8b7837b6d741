// Field-solver terminal points: their conversion from modal points against closed forms,
// differential pairs, renormalisation and persistence of the transformation matrices.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "krelt_fixtures.h"
#include "network/KreltTerminalData.h"
#include "network/NetworkPostprocSetup.h"
#include "network_test_util.h"

namespace {

double MaxDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        return 1e300;
    double d = 0.0;
    for (int i = 0; i < a.Size(); ++i)
        d = std::max(d, ComplexAbs(a.Data()[i] - b.Data()[i]));
    return d;
}

ComplexMatrix Hermitian(const ComplexMatrix& A)
{
    ComplexMatrix H(A.Cols(), A.Rows());
    for (int i = 0; i < A.Rows(); ++i)
        for (int j = 0; j < A.Cols(); ++j)
            H(j, i) = ComplexConj(A(i, j));
    return H;
}

ComplexMatrix Eye(int n)
{
    ComplexMatrix I;
    I.SetIdentity(n);
    return I;
}

// A field-solver modal point of a 3-terminal solution with well conditioned T and P.
struct ModalFixture {
    std::unique_ptr<CKreltModalSolution> sol = nettest::KreltSolution(3);
    CKreltModalData* point = nullptr;
    ComplexMatrix T = AddComplexMatrices(Eye(3), nettest::RandomMatrix(3, 11, 0.2));
    ComplexMatrix P = AddComplexMatrices(Eye(3), nettest::RandomMatrix(3, 12, 0.2));
    ComplexMatrix S = nettest::RandomS(3, 13);
    explicit ModalFixture(bool withS = true)
    {
        point = static_cast<CKreltModalData*>(sol->GetOrCreateDataPoint(2e9));
        point->SetTerminalTMatrix(&T, true);
        point->SetTerminalPMatrix(&P, true);
        if (withS)
            point->SetSMatrix(&S, true);
    }
};

}  // namespace

TEST(KreltTerminalData, ConversionMatchesClosedForms)
{
    ModalFixture m;
    CKreltTerminalData t(m.point);
    EXPECT_EQ(t.GetFrequency(), 2e9);
    // R = (T^H)^-1·P^H, port impedances T·R^-1.
    const ComplexMatrix R = MultiplyMatrices(Inverse(Hermitian(m.T)), Hermitian(m.P));
    ASSERT_NE(t.GetPortImpedanceMatrix(), nullptr);
    EXPECT_LT(MaxDiff(*t.GetPortImpedanceMatrix(), MultiplyMatrices(m.T, Inverse(R))), 1e-12);
    // Y = R(I+S)^-1(I-S)T^-1 and Z = T(I-S)^-1(I+S)R^-1 are inverses of one another.
    ASSERT_NE(t.GetYMatrix(false), nullptr);
    ASSERT_NE(t.GetZMatrix(false), nullptr);
    EXPECT_LT(MaxDiff(MultiplyMatrices(*t.GetYMatrix(false), *t.GetZMatrix(false)), Eye(3)), 1e-12);
    const ComplexMatrix plus = AddComplexMatrices(Eye(3), m.S), minus = SubtractComplexMatrices(Eye(3), m.S);
    const ComplexMatrix Y = MultiplyMatrices(MultiplyMatrices(R, MultiplyMatrices(Inverse(plus), minus)), Inverse(m.T));
    EXPECT_LT(MaxDiff(*t.GetYMatrix(false), Y), 1e-12);
    // The terminal S refers to 50 Ω on every terminal: Z from it at 50 Ω is the terminal Z.
    ASSERT_NE(t.GetSMatrix(true), nullptr);
    CKreltTerminalData copy(t);
    ASSERT_TRUE(copy.ComputeZFromS(ComplexVector(3, AComplex(50.0))));
    EXPECT_LT(MaxDiff(*copy.GetZMatrix(false), *t.GetZMatrix(false)) / 50.0, 1e-10);
    ASSERT_NE(copy.GetTMatrix(), nullptr);
    EXPECT_EQ(MaxDiff(*copy.GetTMatrix(), m.T), 0.0);
}

TEST(KreltTerminalData, ModalPointWithoutSGivesNoNetworkMatrices)
{
    ModalFixture m(false);
    CKreltTerminalData t(m.point);
    EXPECT_NE(t.GetTMatrix(), nullptr);
    EXPECT_NE(t.GetPMatrix(), nullptr);
    EXPECT_NE(t.GetPortImpedanceMatrix(), nullptr);
    EXPECT_EQ(t.GetSMatrix(true), nullptr);
    EXPECT_EQ(t.GetYMatrix(true), nullptr);
    EXPECT_EQ(t.GetZMatrix(true), nullptr);
    // Without T or P (or with ones of another size) nothing is converted.
    m.point->SetTerminalTMatrix(nullptr, false);
    CKreltModalData bare(m.sol.get(), 1e9);
    CKreltTerminalData none(&bare);
    EXPECT_EQ(none.GetTMatrix(), nullptr);
    EXPECT_EQ(none.GetPortImpedanceMatrix(), nullptr);
}

TEST(KreltTerminalData, DifferentialPairRows)
{
    ModalFixture m;
    CKreltDifferentialPair pair;
    pair.PosTerminalIndex = 0;
    pair.NegTerminalIndex = 1;
    CKreltDifferentialPair outside;
    outside.PosTerminalIndex = 2;
    outside.NegTerminalIndex = 7;
    CKreltTerminalData t(m.point, ComplexVector(3, AComplex(50.0)), {&pair, &outside});
    ASSERT_NE(t.GetTMatrix(), nullptr);
    const ComplexMatrix& T = *t.GetTMatrix();
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(ComplexAbs(T(0, c) - (m.T(0, c) - m.T(1, c))), 1e-14);
        EXPECT_LT(ComplexAbs(T(1, c) - 0.5 * (m.T(0, c) + m.T(1, c))), 1e-14);
        EXPECT_EQ(T(2, c), m.T(2, c));
    }
    // The network matrices follow the transformed T: Y·Z stays the identity.
    EXPECT_LT(MaxDiff(MultiplyMatrices(*t.GetYMatrix(false), *t.GetZMatrix(false)), Eye(3)), 1e-12);
}

TEST(KreltTerminalData, RenormalizeReferenceThereAndBack)
{
    ModalFixture m;
    CKreltTerminalData t(m.point);
    const ComplexMatrix S0 = *t.GetSMatrix(false);
    ComplexVector z50(3, AComplex(50.0)), z1(3);
    z1[0] = AComplex(75.0, 5.0), z1[1] = AComplex(25.0), z1[2] = AComplex(100.0, -10.0);
    ASSERT_TRUE(t.RenormalizeReference(z50, z50));
    EXPECT_LT(MaxDiff(*t.GetSMatrix(false), S0), 1e-12);
    ASSERT_TRUE(t.RenormalizeReference(z50, z1));
    EXPECT_GT(MaxDiff(*t.GetSMatrix(false), S0), 1e-3);
    ASSERT_TRUE(t.RenormalizeReference(z1, z50));
    EXPECT_LT(MaxDiff(*t.GetSMatrix(false), S0), 1e-12);
    const ComplexMatrix before = *t.GetSMatrix(false);
    EXPECT_FALSE(t.RenormalizeReference(z50, ComplexVector(2, AComplex(50.0))));
    EXPECT_FALSE(t.RenormalizeReference(ComplexVector(1, AComplex(50.0)), z50));
    EXPECT_EQ(MaxDiff(*t.GetSMatrix(false), before), 0.0);
    CKreltTerminalData empty;
    EXPECT_FALSE(empty.RenormalizeReference(z50, z50));
}

TEST(KreltTerminalData, MatricesRoundTripAndBadBlocksDropThem)
{
    ModalFixture m;
    CKreltTerminalData t(m.point);
    t.SetOwner(m.sol.get());
    EXPECT_EQ(t.GetQuantityValue(512, 1, 2), m.T(1, 2));
    EXPECT_EQ(t.GetQuantityValue(1024, 2, 0), m.P(2, 0));
    EXPECT_TRUE(t.SetMatrixValue(1024, AComplex(9.0, 1.0), 0, 0));
    EXPECT_FALSE(t.SetMatrixValue(16, AComplex(1.0), 0, 0));
    io::CBlock block(t.GetItemName());
    ASSERT_TRUE(t.Write(block));
    CKreltTerminalData back(m.sol.get(), 0.0);
    EXPECT_EQ(back.Read(block), io::kReadOK);
    ASSERT_NE(back.GetTMatrix(), nullptr);
    ASSERT_NE(back.GetPMatrix(), nullptr);
    EXPECT_LT(MaxDiff(*back.GetTMatrix(), m.T), 1e-15);
    EXPECT_EQ((*back.GetPMatrix())(0, 0), AComplex(9.0, 1.0));
    // A TMatrix of another size than the solution's: dropped, the read says so.
    ComplexMatrix wide(4, 4, AComplex(1.0));
    io::CBlock bad(t.GetItemName());
    CKreltTerminalData small(m.sol.get(), 0.0);
    small.SetMatrixValue(1, AComplex(0.1), 0, 0);
    ASSERT_TRUE(small.Write(bad));
    wide.WriteBlock(bad, L"TMatrix");
    CKreltTerminalData dropped(m.sol.get(), 0.0);
    EXPECT_EQ(dropped.Read(bad), io::kReadPartDropped);
    EXPECT_EQ(dropped.GetTMatrix(), nullptr);
}
