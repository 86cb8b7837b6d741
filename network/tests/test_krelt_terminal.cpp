// Field-solver terminal points: their conversion from modal points against closed forms,
// differential pairs, renormalisation and persistence of the transformation matrices.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "krelt_fixtures.h"
#include "network/KreltTerminalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkInterpolateVisitors.h"
#include "network/NetworkPostprocSetup.h"
#include "network_test_util.h"

using nettest::Eye;
using nettest::MaxDiff;

namespace {

// Conjugate transpose: entry (i, j) of A lands conjugated at (j, i), so the result has the
// dimensions swapped.
ComplexMatrix Hermitian(const ComplexMatrix& A)
{
    ComplexMatrix H(A.Cols(), A.Rows());
    for (int i = 0; i < A.Rows(); ++i)
        for (int j = 0; j < A.Cols(); ++j)
            H(j, i) = ComplexConj(A(i, j));
    return H;
}

// A field-solver modal point of a 3-terminal solution with well conditioned T and P.
struct ModalFixture {
    std::unique_ptr<CKreltModalSolution> sol = nettest::KreltSolution(3);
    // Owned by sol; it stays usable as long as the fixture does.
    CKreltModalData* point = nullptr;
    // The identity plus a small random part keeps T and P invertible, which the conversion needs.
    // The fixture's own matrices remain the reference values, because the point receives copies.
    ComplexMatrix T = AddComplexMatrices(Eye(3), nettest::RandomMatrix(3, 11, 0.2));
    ComplexMatrix P = AddComplexMatrices(Eye(3), nettest::RandomMatrix(3, 12, 0.2));
    ComplexMatrix S = nettest::RandomS(3, 13);
    explicit ModalFixture(bool withS = true)
    {
        point = static_cast<CKreltModalData*>(sol->GetOrCreateDataPoint(2e9));
        point->SetTerminalTMatrix(&T, true);
        point->SetTerminalPMatrix(&P, true);
        // Without S the point still carries T and P, the case of a conversion that can give port
        // impedances but no network matrices.
        if (withS)
            point->SetSMatrix(&S, true);
    }
};

}  // namespace

TEST(KreltTerminalData, ConversionMatchesClosedForms)
{
    ModalFixture m;
    // With no references or pairs given, every terminal refers to 50 Ω and the rows of T stay as
    // they are.
    CKreltTerminalData t(m.point);
    EXPECT_EQ(t.GetFrequency(), 2e9);
    // R = (T^H)^-1·P^H, port impedances T·R^-1.
    const ComplexMatrix R = MultiplyMatrices(Inverse(Hermitian(m.T)), Hermitian(m.P));
    ASSERT_NE(t.GetPortImpedanceMatrix(), nullptr);
    // Only T and P enter here: inverting R turns T·R^-1 into T·(P^H)^-1·T^H, so S has no
    // influence.
    EXPECT_LT(MaxDiff(*t.GetPortImpedanceMatrix(), MultiplyMatrices(m.T, Inverse(R))), 1e-12);
    // Y = R(I+S)^-1(I-S)T^-1 and Z = T(I-S)^-1(I+S)R^-1 are inverses of one another.
    ASSERT_NE(t.GetYMatrix(false), nullptr);
    ASSERT_NE(t.GetZMatrix(false), nullptr);
    // In the product, T^-1·T, then (I-S)(I-S)^-1, then (I+S)^-1(I+S), and last R·R^-1 cancel. This
    // ties Z to Y, so checking Y alone against its closed form below is enough for both.
    EXPECT_LT(MaxDiff(MultiplyMatrices(*t.GetYMatrix(false), *t.GetZMatrix(false)), Eye(3)), 1e-12);
    const ComplexMatrix plus = AddComplexMatrices(Eye(3), m.S), minus = SubtractComplexMatrices(Eye(3), m.S);
    const ComplexMatrix Y = MultiplyMatrices(MultiplyMatrices(R, MultiplyMatrices(Inverse(plus), minus)), Inverse(m.T));
    EXPECT_LT(MaxDiff(*t.GetYMatrix(false), Y), 1e-12);
    // The terminal S refers to 50 Ω on every terminal: Z from it at 50 Ω is the terminal Z.
    ASSERT_NE(t.GetSMatrix(true), nullptr);
    // ComputeZFromS overwrites Z, so it runs on a copy and t keeps the Z of the conversion for
    // comparison.
    CKreltTerminalData copy(t);
    ASSERT_TRUE(copy.ComputeZFromS(ComplexVector(3, AComplex(50.0))));
    // Z is in ohms, so the difference is divided by the 50 Ω reference before it meets a tolerance
    // meant for values around one.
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
    // R is built from T and P alone, so the port impedances exist even though S, Y and Z do not.
    EXPECT_NE(t.GetPortImpedanceMatrix(), nullptr);
    EXPECT_EQ(t.GetSMatrix(true), nullptr);
    EXPECT_EQ(t.GetYMatrix(true), nullptr);
    EXPECT_EQ(t.GetZMatrix(true), nullptr);
    // Without T or P (or with ones of another size) nothing is converted.
    m.point->SetTerminalTMatrix(nullptr, false);
    // This point never receives T or P. Constructing the terminal point from it still succeeds,
    // but leaves the matrices null, so callers have to test for that.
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
    // The positive index 2 is valid but the negative index 7 is not. The pair must then be skipped
    // as a whole, which the exact check of row 2 below shows.
    outside.PosTerminalIndex = 2;
    outside.NegTerminalIndex = 7;
    // The pairs are passed as pointers to locals, so the constructor must not take ownership of
    // them.
    CKreltTerminalData t(m.point, ComplexVector(3, AComplex(50.0)), {&pair, &outside});
    ASSERT_NE(t.GetTMatrix(), nullptr);
    const ComplexMatrix& T = *t.GetTMatrix();
    for (int c = 0; c < 3; ++c) {
        // The positive terminal's row becomes the difference of the two rows and the negative
        // terminal's row their mean. Both must be computed from the original rows: using the new
        // row 0 for row 1 would give half of row 0.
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
    // A copy, since each renormalisation below rewrites the point's S.
    const ComplexMatrix S0 = *t.GetSMatrix(false);
    ComplexVector z50(3, AComplex(50.0)), z1(3);
    z1[0] = AComplex(75.0, 5.0), z1[1] = AComplex(25.0), z1[2] = AComplex(100.0, -10.0);
    // Equal old and new references must leave S alone up to rounding.
    ASSERT_TRUE(t.RenormalizeReference(z50, z50));
    EXPECT_LT(MaxDiff(*t.GetSMatrix(false), S0), 1e-12);
    ASSERT_TRUE(t.RenormalizeReference(z50, z1));
    // Guards the there-and-back check: a call that did nothing would also end at S0.
    EXPECT_GT(MaxDiff(*t.GetSMatrix(false), S0), 1e-3);
    // The caller supplies the references S currently has, so the first argument must now be z1.
    // Passing z50 again would start from the wrong references and not return to S0.
    ASSERT_TRUE(t.RenormalizeReference(z1, z50));
    EXPECT_LT(MaxDiff(*t.GetSMatrix(false), S0), 1e-12);
    const ComplexMatrix before = *t.GetSMatrix(false);
    // A wrong length in either argument is refused, and the exact comparison below shows that S
    // was not touched on the way.
    EXPECT_FALSE(t.RenormalizeReference(z50, ComplexVector(2, AComplex(50.0))));
    EXPECT_FALSE(t.RenormalizeReference(ComplexVector(1, AComplex(50.0)), z50));
    EXPECT_EQ(MaxDiff(*t.GetSMatrix(false), before), 0.0);
    // A default-constructed point has no S to renormalise, so matching lengths do not help.
    CKreltTerminalData empty;
    EXPECT_FALSE(empty.RenormalizeReference(z50, z50));
}

TEST(KreltTerminalData, MatricesRoundTripAndBadBlocksDropThem)
{
    ModalFixture m;
    CKreltTerminalData t(m.point);
    t.SetOwner(m.sol.get());
    // Selector 512 reads T and 1024 reads P, with row and column in that order.
    EXPECT_EQ(t.GetQuantityValue(512, 1, 2), m.T(1, 2));
    EXPECT_EQ(t.GetQuantityValue(1024, 2, 0), m.P(2, 0));
    // Changes P in t but not in the fixture, so finding 9+1j after the read shows that the point's
    // current state was written.
    EXPECT_TRUE(t.SetMatrixValue(1024, AComplex(9.0, 1.0), 0, 0));
    // Selector 16 is not a matrix that can be set element by element.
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
    // Gives the point some content to write while leaving it without a T, so the 4×4 matrix added
    // next is the block's only TMatrix.
    small.SetMatrixValue(1, AComplex(0.1), 0, 0);
    ASSERT_TRUE(small.Write(bad));
    wide.WriteBlock(bad, L"TMatrix");
    CKreltTerminalData dropped(m.sol.get(), 0.0);
    // The mismatch does not fail the whole read: the 4×4 matrix is left out and T stays null, so
    // later code never meets a T that does not fit three terminals.
    EXPECT_EQ(dropped.Read(bad), io::kReadPartDropped);
    EXPECT_EQ(dropped.GetTMatrix(), nullptr);
}

namespace {

// A field-solver terminal solution of ports A (terminals t1, t2 in a pair) and B (t3).
std::unique_ptr<CKreltTerminalSolution> PairedSolution()
{
    auto sol = std::make_unique<CKreltTerminalSolution>();
    // The three lists run in parallel, one element per matrix entry; port A appears twice because
    // it has two terminals.
    sol->PortNames() = {AString(L"A"), AString(L"A"), AString(L"B")};
    sol->PortModes() = {1, 1, 1};
    sol->PortTerminals() = {AString(L"t1"), AString(L"t2"), AString(L"t3")};
    auto* pair = new CKreltDifferentialPair();
    pair->PortName = AString(L"A");
    pair->DiffName = AString(L"Diff");
    pair->CommonName = AString(L"Comm");
    pair->PosTerminalIndex = 0;
    pair->NegTerminalIndex = 1;
    // The solution takes over the pair made with new.
    sol->AddDiffPair(pair);
    // Has to follow the names and the pair, as the entry names are made from them.
    sol->BuildTerminalEntries();
    ComplexVector z(3);
    // The imaginary part on entry 1 makes a loss of it in writing or reading visible.
    z[0] = AComplex(50.0), z[1] = AComplex(75.0, 5.0), z[2] = AComplex(50.0);
    sol->SetReferenceImpedance(z);
    sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    auto* p = static_cast<CKreltTerminalData*>(sol->GetOrCreateDataPoint(1e9));
    p->SetSMatrix(new ComplexMatrix(nettest::RandomS(3, 5)), false);
    // The point has no T yet, so setting elements creates it. The diagonal becomes 1, 2, 3, and
    // the round trip looks for the 3 at (2, 2).
    for (int i = 0; i < 3; ++i)
        p->SetMatrixValue(512, AComplex(1.0 + i), i, i);
    return sol;
}

// Returns null for text that does not parse; a dynamic_cast of that null is null too, so callers
// catch it with their check of the cast result.
std::unique_ptr<CNetworkDataSolution> ReadText(const std::string& text)
{
    io::CBlock b;
    if (!io::ReadBlockText(text, b).ok)
        return nullptr;
    // As a parsed text may hold the solution as its only nested block, that inner block goes to
    // the factory.
    const bool wrapped = b.Size() == 1 && b.ItemAt(0)->ItemKind() == io::CBlock_item::kBlock;
    return std::unique_ptr<CNetworkDataSolution>(
        CreateNetworkSolution(wrapped ? static_cast<const io::CBlock&>(*b.ItemAt(0)) : b));
}

}  // namespace

TEST(KreltTerminalSolution, RoundTripThroughTheFactory)
{
    auto sol = PairedSolution();
    EXPECT_EQ(sol->GetObjectType(), CNetworkDataSolution::kObjectKreltTerminal);
    ASSERT_EQ(sol->GetMatrixSize(), 3);
    // The positive terminal's entry takes the pair's DiffName and the negative one's its
    // CommonName. An entry outside a pair is named port:terminal.
    EXPECT_EQ(sol->GetMatrixEntry(0)->TerminalEntryName, AString(L"Diff"));
    EXPECT_EQ(sol->GetMatrixEntry(1)->TerminalEntryName, AString(L"Comm"));
    EXPECT_EQ(sol->GetMatrixEntry(2)->TerminalEntryName, AString(L"B:t3"));
    io::CBlock block(sol->GetItemName());
    ASSERT_TRUE(sol->Write(block, false));
    std::unique_ptr<CNetworkDataSolution> read(CreateNetworkSolution(block));
    auto* k = dynamic_cast<CKreltTerminalSolution*>(read.get());
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->GetReferenceImpedance().Size(), 3);
    EXPECT_EQ(k->GetReferenceImpedance()[0], AComplex(50.0, 0.0));
    EXPECT_EQ(k->GetReferenceImpedance()[1], AComplex(75.0, 5.0));
    EXPECT_EQ(k->GetDiffPairs().size(), 1u);
    EXPECT_EQ(k->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);  // no basis block
    ASSERT_EQ(k->GetMatrixSize(), 3);
    EXPECT_EQ(k->GetMatrixEntry(1)->TerminalEntryName, AString(L"Comm"));
    auto* q = dynamic_cast<CKreltTerminalData*>(k->FindDataPoint(1e9, 0.0, false));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetQuantityValue(512, 2, 2), AComplex(3.0));
    io::CBlock again(sol->GetItemName());
    ASSERT_TRUE(k->Write(again, false));
    EXPECT_EQ(io::WriteBlockText(again), io::WriteBlockText(block));
    // A copy keeps pairs and references; without a basis nothing is interpolated.
    std::unique_ptr<CNetworkDataSolution> clone(k->Clone());
    EXPECT_EQ(static_cast<CKreltTerminalSolution*>(clone.get())->GetDiffPairs().size(), 1u);
    CKreltInterpolateVisitor basis;
    // Without a basis the answer is null, even for a visitor that works through one.
    EXPECT_EQ(k->InterpolateAt(2e9, &basis, false), nullptr);
}

TEST(KreltTerminalSolution, OutsideReferenceListsAndPairsStayInRange)
{
    auto sol = PairedSolution();
    io::CBlock block(sol->GetItemName());
    ASSERT_TRUE(sol->Write(block, false));
    const std::string text = io::WriteBlockText(block);
    const size_t at = text.find("ReferenceImpedance(");
    ASSERT_NE(at, std::string::npos);
    // Finds the closing parenthesis, so the replacement below covers the whole list with both
    // parentheses.
    const size_t end = text.find(')', at);
    struct Case {
        const char* values;
        AComplex last;
    } cases[] = {
        {"50, 0, 75, 5, 60, 1, 99, 99, 98", AComplex(60.0, 1.0)},  // more than 2n, odd
        {"50, 0, 75", AComplex()},                                  // short and odd
        {"", AComplex()},
    };
    for (const Case& c : cases) {
        // Starts from the unmodified text each time, because at and end are positions in it and
        // would not fit a text already changed.
        std::string t = text;
        t.replace(at, end - at + 1, std::string("ReferenceImpedance(") + c.values + ")");
        auto read = ReadText(t);
        auto* k = dynamic_cast<CKreltTerminalSolution*>(read.get());
        ASSERT_NE(k, nullptr) << c.values;
        ASSERT_EQ(k->GetReferenceImpedance().Size(), 3) << c.values;
        EXPECT_EQ(k->GetReferenceImpedance()[2], c.last) << c.values;
    }
    // Pair terminal indices beyond the terminals name nothing and transform nothing.
    std::string t = text;
    const size_t pos = t.find("PosTerminalIndex=0");
    ASSERT_NE(pos, std::string::npos);
    // 18 is the length of "PosTerminalIndex=0", so just that item is replaced.
    t.replace(pos, 18, "PosTerminalIndex=9");
    auto read = ReadText(t);
    auto* k = dynamic_cast<CKreltTerminalSolution*>(read.get());
    ASSERT_NE(k, nullptr);
    // Each index is checked by itself when names are made: entry 0 falls back to port:terminal
    // because nothing valid points at it, while the valid negative index 1 still gives entry 1 the
    // name Comm.
    EXPECT_EQ(k->GetMatrixEntry(0)->TerminalEntryName, AString(L"A:t1"));
    EXPECT_EQ(k->GetMatrixEntry(1)->TerminalEntryName, AString(L"Comm"));
    EXPECT_EQ(k->GetMatrixEntry(2)->TerminalEntryName, AString(L"B:t3"));
}

TEST(KreltTerminalData, ModalPointsHoldTheirTerminalForm)
{
    ModalFixture m;
    // With false the point answers just a form it already holds, and none has been made yet; true
    // makes one and keeps it, so repeated calls give the same pointer.
    EXPECT_EQ(m.point->GetTerminalData(false), nullptr);
    CNetworkTerminalData* t = m.point->GetTerminalData(true);
    auto* krelt = dynamic_cast<CKreltTerminalData*>(t);
    ASSERT_NE(krelt, nullptr);
    EXPECT_EQ(m.point->GetTerminalData(true), t);
    EXPECT_EQ(t->GetOwner(), m.sol.get());
    // 50 Ω on every terminal: the same S as a conversion made by hand.
    CKreltTerminalData direct(m.point);
    EXPECT_EQ(MaxDiff(*t->GetSMatrix(false), *direct.GetSMatrix(false)), 0.0);
    EXPECT_EQ(t->GetQuantityValue(512, 0, 1), m.T(0, 1));
    // A held terminal copy is what MakeKreltTerminalData answers; once released, a new one
    // with pairs replaces it, and the copy a caller may still hold stays usable.
    CKreltDifferentialPair pair;
    pair.PosTerminalIndex = 1;
    pair.NegTerminalIndex = 2;
    // The pair has no effect here, since the held form is returned before any new conversion.
    EXPECT_EQ(m.point->MakeKreltTerminalData({&pair}, ComplexVector(3, AComplex(50.0)), true), t);
    // Releasing detaches the form from the point, and RetireCopy hands it to the solution, which
    // keeps it alive. Deleting it instead would leave t dangling for the check below.
    m.sol->RetireCopy(m.point->ReleasePostProcessedData());
    CNetworkTerminalData* paired = m.point->MakeKreltTerminalData({&pair}, ComplexVector(3, AComplex(50.0)), true);
    ASSERT_NE(paired, nullptr);
    EXPECT_NE(paired, t);
    // Row 1 is the pair's positive terminal, so it now holds row 1 minus row 2 of T; the retired
    // form t keeps the plain row.
    EXPECT_EQ(paired->GetQuantityValue(512, 1, 0), m.T(1, 0) - m.T(2, 0));
    EXPECT_EQ(t->GetQuantityValue(512, 1, 0), m.T(1, 0));
    // Without a TerminalTMatrix there is no terminal form.
    m.sol->RetireCopy(m.point->ReleasePostProcessedData());
    m.point->SetTerminalTMatrix(nullptr, false);
    CKreltModalData bare(m.sol.get(), 3e9);
    EXPECT_EQ(bare.MakeKreltTerminalData({}, ComplexVector(3, AComplex(50.0)), true), nullptr);
}

TEST(KreltTerminalData, SingularTransformsAreNotedNotHidden)
{
    ModalFixture m;
    // A conversion with invertible matrices notes nothing, which shows that the flags below come
    // from the zero T.
    EXPECT_FALSE(CKreltTerminalData(m.point).IsDerivationSingular(2));
    // An all-zero T has no inverse. R needs the inverse of T^H, and both Y (2) and Z (4) are built
    // with R, so both are marked singular.
    ComplexMatrix zero(3, 3);
    m.point->SetTerminalTMatrix(&zero, true);
    CKreltTerminalData t(m.point);
    EXPECT_TRUE(t.IsDerivationSingular(2));
    EXPECT_TRUE(t.IsDerivationSingular(4));
}
