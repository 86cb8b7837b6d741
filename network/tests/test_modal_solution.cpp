/*
 * Tests solutions that store network matrices by frequency: a modal kind, and a circuit kind whose
 * points use power waves. A test builds a solution from port names and mode counts, puts one kind
 * of matrix into a point and compares what the point derives with values computed outside it.
 * Lookups may pass through a postprocessing setup, which answers with a cached, changed copy of
 * the stored point; pointers are compared there as well as values. In the matrix getters, true
 * lets a missing matrix be derived, while false answers only what is already held.
 */
#include <gtest/gtest.h>

#include <memory>

#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalData.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"

using namespace nettest;
using network_convert::Diagonal;

namespace {

// Lets a test write its block with the outer braces: when the text holds exactly one item and that
// item is a block, the inner block is returned, otherwise the block as read. The size test comes
// first, so ItemAt(0) is not called for empty text. A failed read is reported with the text, but
// the function still returns what it has.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    EXPECT_TRUE(io::ReadBlockText(text, b).ok) << text;
    return b.Size() == 1 && b.ItemAt(0)->ItemKind() == io::CBlock_item::kBlock
               ? static_cast<const io::CBlock&>(*b.ItemAt(0))
               : b;
}

std::vector<AString> Names(std::initializer_list<const wchar_t*> names)
{
    std::vector<AString> out;
    for (const wchar_t* n : names)
        out.emplace_back(n);
    return out;
}

TEST(ModalSolution, EntriesFromPortsAndModes)
{
    // The second list counts modes per port, so {1, 2} gives 1 + 2 = 3 matrix entries: P1 mode 1,
    // P2 mode 1 and P2 mode 2. Modes count from 1 while matrix indices count from 0.
    CNetworkModalSolution sol(Names({L"P1", L"P2"}), {1, 2});
    ASSERT_EQ(sol.GetMatrixSize(), 3);
    EXPECT_TRUE(sol.HasHigherOrderModes());
    const struct {
        const wchar_t* port;
        int mode;
    } expected[] = {{L"P1", 1}, {L"P2", 1}, {L"P2", 2}};
    for (unsigned i = 0; i < 3; ++i) {
        const NetworkMatrixEntry* e = sol.GetMatrixEntry(i);
        EXPECT_EQ(e->PortName, AString(expected[i].port));
        EXPECT_EQ(e->ModalEntryName, AString(expected[i].port));
        EXPECT_EQ(e->Mode, expected[i].mode);
        EXPECT_EQ(e->MatrixIndex, i);
    }
    EXPECT_EQ(sol.GetNumPorts(), 2);
    EXPECT_EQ(sol.GetNumModes(1), 2);
    // Index 2 is one past the last port and gives 0 modes. The entry name one past the end also
    // has a plain answer, an empty string, but that call is reported too.
    EXPECT_EQ(sol.GetNumModes(2), 0);
    {
        brv::ScopedAssertCapture capture;
        EXPECT_EQ(sol.GetMatrixEntryName(3), AString());
        EXPECT_TRUE(capture.Has("(matrix_index < m_MatrixEntries.size())"));
    }
    // The lower-case name finds the port, and mode 0 is answered with P2's first entry, index 1.
    EXPECT_EQ(sol.FindMatrixEntry(AString(L"p2"), 0), sol.GetMatrixEntry(1));
    // Several modes per port: lookups give terminal equivalents.
    auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9));
    p->SetSMatrix(new ComplexMatrix(RandomS(3, 1)), false);
    // The terminal equivalent expected below is built through this transform, one row and column
    // per matrix entry, hence size 3 and not the port count 2.
    p->SetTransformMatrix(Identity(3));
    CNetworkData* found = sol.GetDataPoint(1e9, 0, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, p->GetTerminalData(false));
    // In higher-order mode the modes are no longer folded into terminals, and the very same lookup
    // answers null.
    sol.SetHigherOrderMode(true);
    EXPECT_EQ(sol.GetDataPoint(1e9, 0, false), nullptr);
    // Lengths that differ: reported, the shorter one used.
    brv::ScopedAssertCapture capture;
    // Two names but one mode count: only A is used, and its 2 modes make up the whole matrix size
    // of 2.
    CNetworkModalSolution odd(Names({L"A", L"B"}), {2});
    EXPECT_TRUE(capture.Has("m_PortNames.size() == m_NumberOfModes.size()"));
    EXPECT_EQ(odd.GetMatrixSize(), 2);
}

TEST(ModalSolution, PortsFromEntriesOnRead)
{
    // Every text names ports X and Y with one mode each and may add a 'Ports' block; names and
    // modes hold what must come out. Entries for A mode 1, A mode 2 and B mode 1 replace X and Y
    // by A with 2 modes and B with 1. Only neighbouring entries of one name are joined, so A, B, A
    // stays three ports.
    struct Case {
        const char* what;
        std::string ports;
        std::vector<AString> names;
        std::vector<int> modes;
    };
    const Case cases[] = {
        {"names without entries are kept", "", Names({L"X", L"Y"}), {1, 1}},
        {"entries rebuild the names",
         " { 'Ports'\n Port(PortName='A', ModalEntryName='A', Mode=1)\n"
         " Port(PortName='A', ModalEntryName='A', Mode=2)\n Port(PortName='B', ModalEntryName='B', Mode=1)\n"
         " } 'Ports'\n",
         Names({L"A", L"B"}), {2, 1}},
        {"non-adjacent entries are separate ports",
         " { 'Ports'\n Port(PortName='A')\n Port(PortName='B')\n Port(PortName='A')\n } 'Ports'\n",
         Names({L"A", L"B", L"A"}), {1, 1, 1}},
    };
    for (const Case& c : cases) {
        CNetworkModalSolution sol;
        const std::string text = "{ 'SolutionData'\n ObjectType='Modal'\n PortNames('X', 'Y')\n PortModes(1, 1)\n" +
                                 c.ports + "} 'SolutionData'\n";
        EXPECT_EQ(sol.Read(Parse(text)), io::kReadOK) << c.what;
        EXPECT_EQ(sol.PortNames(), c.names) << c.what;
        EXPECT_EQ(sol.PortModes(), c.modes) << c.what;
    }
}

// Puts points at 1 GHz, 2 GHz and so on, with vectors and matrices sized by the matrix entries,
// not by the ports. The seed moves with the point (40, 41, 42), so a lookup that returned the
// wrong frequency would show up as a different S.
CNetworkModalSolution& FillSweep(CNetworkModalSolution& sol, int points)
{
    for (int k = 0; k < points; ++k) {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9 * (k + 1)));
        p->SetSMatrix(new ComplexMatrix(RandomS(sol.GetMatrixSize(), 40u + k)), false);
        p->SetPortImpedance(new ComplexVector(sol.GetMatrixSize(), AComplex(50, -2)), false);
        p->SetGamma(new ComplexVector(sol.GetMatrixSize(), AComplex(0.5, 30)), false);
    }
    return sol;
}

// The S of a copy of the stored point renormalised to z.
ComplexMatrix Renormalized(CNetworkModalData* stored, const ComplexVector& z)
{
    // Working on a copy leaves the stored point at its first impedances, so it can serve as the
    // starting point for every later comparison. The matrix is returned by value because the copy
    // ends with this function.
    CNetworkModalData copy(*stored);
    EXPECT_TRUE(copy.Renormalize(z));
    return *copy.GetSMatrix(false);
}

TEST(ModalSolution, PostProcessedLookups)
{
    CNetworkModalSolution sol(Names({L"P1", L"P2"}), {1, 1});
    FillSweep(sol, 3);
    // The last argument, true, asks for the stored point itself and goes around the
    // postprocessing. This pointer is the yardstick for the lookups below and holds until the
    // solution is read again.
    auto* stored = static_cast<CNetworkModalData*>(sol.FindDataPoint(2e9, 0, false, true));
    // An inactive setup hands out the stored points.
    CNetworkPostprocSetup setup(std::vector<int>{1, 1});
    sol.SetPostprocessing(&setup);
    EXPECT_EQ(sol.FindDataPoint(2e9, 0, false), stored);
    // Renormalisation to {50, 75}: one cached copy, the same at every lookup.
    ComplexVector z(2, AComplex(50));
    z[1] = AComplex(75);
    setup.SetDefaults(true, &z, nullptr);
    sol.SetPostprocessing(&setup);
    CNetworkData* a = sol.FindDataPoint(2e9, 0, false);
    ASSERT_NE(a, stored);
    EXPECT_EQ(sol.FindDataPoint(2e9, 0, false), a);
    EXPECT_EQ(sol.FindDataPoint(2e9, 0, false, true), stored);
    EXPECT_LT(RelDiff(*a->GetSMatrix(false), Renormalized(stored, z)), 1e-13);

    // Lifetimes: the point handed out stays valid through every change and follows it.
    ComplexVector z2(2, AComplex(25, 5));
    sol.RenormalizeAll(z2, false);
    EXPECT_EQ(sol.FindDataPoint(2e9, 0, false), a);  // refreshed in place
    // The expected S starts from the stored point and uses z2 alone: the latest references replace
    // the earlier {50, 75}, they do not come on top of them.
    EXPECT_LT(RelDiff(*a->GetSMatrix(false), Renormalized(stored, z2)), 1e-13);
    sol.SetRenormalizationAndDeembedding({{0, AComplex(60)}}, {});
    // Only port 0 is given a reference of its own. Port 1 falls back to the 75 from the defaults
    // of the setup, not to the 25 + 5j of the call before, so the expected vector is {60, 75}.
    ComplexVector z3(z);
    z3[0] = AComplex(60);
    EXPECT_EQ(sol.FindDataPoint(2e9, 0, false), a);
    EXPECT_LT(RelDiff(*a->GetSMatrix(false), Renormalized(stored, z3)), 1e-13);
    // A setup swapped per lookup reuses the one copy: memory stays bounded.
    CNetworkPostprocSetup other(setup);
    ComplexVector z4(2, AComplex(100));
    other.SetDefaults(true, &z4, nullptr);
    for (int i = 0; i < 50; ++i) {
        // Even rounds use the other setup and odd rounds the first one, so the setup changes on
        // each of the 50 lookups. A cache that made a new copy per setup would return a pointer
        // other than a.
        sol.SetPostprocessing(i % 2 ? &setup : &other);
        EXPECT_EQ(sol.FindDataPoint(2e9, 0, false), a);
    }
    // Terminal output: another kind of copy; the modal one stays valid aside.
    ComplexMatrix T = Identity(2);
    T[0][1] = AComplex(1);
    stored->SetTransformMatrix(T);
    CNetworkPostprocSetup terminal(setup);
    terminal.IsModal = false;
    sol.SetPostprocessing(&terminal);
    CNetworkData* t = sol.FindDataPoint(2e9, 0, false);
    ASSERT_NE(dynamic_cast<CNetworkTerminalData*>(t), nullptr);
    EXPECT_NE(t, a);
    ASSERT_NE(a->GetSMatrix(false), nullptr);
    // Read drops the stored points; the copies handed out stay valid.
    io::CBlock block(sol.GetItemName());
    ASSERT_TRUE(sol.Write(block, false));
    EXPECT_EQ(sol.Read(block), io::kReadOK);
    EXPECT_EQ(sol.GetNumFrequencies(), 3);
    EXPECT_NE(a->GetSMatrix(false), nullptr);
    EXPECT_NE(t->GetSMatrix(true), nullptr);
    // De-embedding by distance through the setup.
    RealVector d(2, 0.01);
    CNetworkPostprocSetup deembed(std::vector<int>{1, 1});
    // The null in second place means no renormalisation, so de-embedding by 0.01 on both ports is
    // the only change this setup asks for.
    deembed.SetDefaults(true, nullptr, &d);
    sol.SetPostprocessing(&deembed);
    // The stored point is fetched afresh, since the Read above replaced the points and the old
    // pointer in stored must not be used any more.
    auto* s2 = static_cast<CNetworkModalData*>(sol.FindDataPoint(2e9, 0, false, true));
    CNetworkModalData check(*s2);
    ASSERT_TRUE(check.DeembedByDistance(ComplexVector(2, AComplex(0.01)), true, true));
    EXPECT_LT(RelDiff(*sol.FindDataPoint(2e9, 0, false)->GetSMatrix(false), *check.GetSMatrix(false)), 1e-15);
}

TEST(ModalSolution, PersistenceRoundTrips)
{
    CNetworkModalSolution sol(Names({L"P1", L"P2"}), {1, 2});
    FillSweep(sol, 2);
    sol.SetHigherOrderMode(true);
    // The accessor gives a reference that can be assigned to. Three names are needed, one per
    // matrix entry (1 + 2), not one per port.
    sol.PortTerminals() = Names({L"t1", L"t2", L"t3"});
    io::CBlock block(sol.GetItemName());
    ASSERT_TRUE(sol.Write(block, false));
    // The setup is written by hand into the block after the solution, as sol itself has none.
    // Reading the block must then find it and hand it to the new solution.
    CNetworkPostprocSetup setup(std::vector<int>{1, 2});
    setup.UseZpiOnly = false;
    io::CBlockPtr post{AString(L"Postprocessing")};
    setup.Write(*post);
    block << post;
    // The factory picks the class from the contents of the block, which the dynamic_cast below
    // confirms. The caller owns the result.
    std::unique_ptr<CNetworkDataSolution> read(CreateNetworkSolution(block));
    auto* m = dynamic_cast<CNetworkModalSolution*>(read.get());
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsHigherOrderMode());
    EXPECT_EQ(m->PortNames(), sol.PortNames());
    EXPECT_EQ(m->PortModes(), sol.PortModes());
    EXPECT_EQ(m->PortTerminals(), sol.PortTerminals());
    ASSERT_NE(m->GetPostprocessing(), nullptr);
    EXPECT_TRUE(m->GetPostprocessing()->IsEqual(setup));
    io::CBlock again(sol.GetItemName());
    ASSERT_TRUE(m->Write(again, false));
    io::CBlock withoutPost(sol.GetItemName());
    sol.Write(withoutPost, false);
    // m holds a setup and sol does not, yet both blocks are equal: Write called this way leaves
    // the setup out. The comparison also covers the two stored points after their way through the
    // block.
    EXPECT_TRUE(again == withoutPost);
    // A damaged setup block: its read answer, and a setup all the same.
    CNetworkModalSolution damaged;
    const std::string text =
        "{ 'SolutionData'\n ObjectType='Modal'\n PortNames('A')\n PortModes(1)\n"
        " { 'Postprocessing'\n NumPorts=1\n MatrixSize=1\n } 'Postprocessing'\n} 'SolutionData'\n";
    EXPECT_EQ(damaged.Read(Parse(text)), io::kReadBadData);
    EXPECT_NE(damaged.GetPostprocessing(), nullptr);
    std::unique_ptr<CNetworkDataSolution> clone(sol.Clone());
    EXPECT_EQ(static_cast<CNetworkModalSolution*>(clone.get())->PortTerminals(), sol.PortTerminals());
}

// ---------------------------------------------------------------- circuit data

ComplexMatrix RandomZ(int n, unsigned seed)
{
    ComplexMatrix Z = RandomMatrix(n, seed, 10.0);
    for (int i = 0; i < n; ++i)
        Z[i][i] += AComplex(60.0 + 5 * i, 3.0);
    return Z;
}

// Gives the point at f its own copy of the references and no matrix yet. Use a new frequency for
// each scenario: for a known one the existing point comes back with the matrices it holds, and
// nothing would be derived.
CCircuitNetworkModalData* CircuitPoint(CCircuitNetworkModalSolution& sol, double f, const ComplexVector& zr)
{
    auto* p = static_cast<CCircuitNetworkModalData*>(sol.GetOrCreateDataPoint(f));
    p->SetPortImpedance(new ComplexVector(zr), false);
    return p;
}

TEST(CircuitModalData, PowerWaveConversions)
{
    for (int n : {1, 2, 4, 9}) {
        SCOPED_TRACE(n);
        std::vector<AString> names;
        for (int i = 0; i < n; ++i)
            names.push_back(AString(L"P" + std::to_wstring(i)));
        CCircuitNetworkModalSolution sol(names, std::vector<int>(static_cast<size_t>(n), 1));
        ComplexVector zr(n);
        // The references alternate in sign of reactance, 30 + 9j, 37 - 12j, 44 + 9j, so a missing
        // conjugate in the power-wave formulas changes the result.
        for (int i = 0; i < n; ++i)
            zr[i] = AComplex(30.0 + 7 * i, i % 2 ? -12.0 : 9.0);
        const ComplexMatrix Z = RandomZ(n, 7u + n);
        const ComplexMatrix Y = Inverse(Z);
        const ComplexMatrix S = PowerWaveS(Z, zr);
        CCircuitNetworkModalData* fromZ = CircuitPoint(sol, 1e9, zr);
        fromZ->SetZMatrix(new ComplexMatrix(Z), false);
        EXPECT_LT(RelDiff(*fromZ->GetSMatrix(true), S), 1e-12);
        CCircuitNetworkModalData* fromY = CircuitPoint(sol, 2e9, zr);
        fromY->SetYMatrix(new ComplexMatrix(Y), false);
        EXPECT_LT(RelDiff(*fromY->GetSMatrix(true), S), 1e-12);
        EXPECT_LT(RelDiff(*fromY->GetZMatrix(true), Z), 1e-12);
        CCircuitNetworkModalData* fromS = CircuitPoint(sol, 3e9, zr);
        fromS->SetSMatrix(new ComplexMatrix(S), false);
        EXPECT_LT(RelDiff(*fromS->GetYMatrix(true), Y), 1e-12);
        EXPECT_LT(RelDiff(*fromS->GetZMatrix(true), Z), 1e-12);
        // S to Y to S.
        CCircuitNetworkModalData* back = CircuitPoint(sol, 4e9, zr);
        // Y can be fetched with false because the check on fromS above has already derived it;
        // without that step this would dereference null.
        back->SetYMatrix(new ComplexMatrix(*fromS->GetYMatrix(false)), false);
        EXPECT_LT(RelDiff(*back->GetSMatrix(true), S), 1e-13);
        // Renormalising to other complex references and back, from S alone and with Y held.
        ComplexVector z2(n);
        for (int i = 0; i < n; ++i)
            z2[i] = AComplex(75.0 - i, 20.0);
        CCircuitNetworkModalData* r = CircuitPoint(sol, 5e9, zr);
        r->SetSMatrix(new ComplexMatrix(S), false);
        ASSERT_TRUE(r->Renormalize(z2));
        EXPECT_EQ(r->GetYMatrix(false), nullptr);
        EXPECT_LT(RelDiff(*r->GetSMatrix(false), PowerWaveS(Z, z2)), 1e-12);
        ASSERT_TRUE(r->Renormalize(zr));
        EXPECT_LT(RelDiff(*r->GetSMatrix(false), S), 1e-13);
        // This is the second path: fromS still holds the Y and Z derived above, whereas r went
        // through with S alone. Both must reach the same S.
        ASSERT_TRUE(fromS->Renormalize(z2));
        EXPECT_LT(RelDiff(*fromS->GetSMatrix(false), PowerWaveS(Z, z2)), 1e-12);
    }
}

TEST(CircuitModalData, ClosedFormsAndEdges)
{
    CCircuitNetworkModalSolution sol(Names({L"a", L"b"}), {1, 1});
    const ComplexMatrix Y = Inverse(RandomZ(2, 3));
    // Y only, 50 Ω: S = (I − 50·Y)·(I + 50·Y)⁻¹; Z = Y⁻¹; Y as stored.
    CCircuitNetworkModalData* p = CircuitPoint(sol, 1e9, ComplexVector(2, AComplex(50)));
    p->SetYMatrix(new ComplexMatrix(Y), false);
    ComplexMatrix fiftyY(Y);
    for (int k = 0; k < 4; ++k)
        fiftyY.Data()[k] = 50.0 * fiftyY.Data()[k];
    const ComplexMatrix S = MultiplyMatrices(network_convert::IdentityPlus(fiftyY, -1.0), Inverse(network_convert::IdentityPlus(fiftyY, 1.0)));
    EXPECT_LT(RelDiff(*p->GetSMatrix(true), S), 1e-13);
    EXPECT_LT(RelDiff(*p->GetZMatrix(true), Inverse(Y)), 1e-13);
    // The difference must be exactly 0, not merely small: a stored Y is handed back and not
    // recomputed from the S and Z derived just before.
    EXPECT_EQ(RelDiff(*p->GetYMatrix(true), Y), 0.0);
    // S only, equal real R: Z = R·(I − S)⁻¹·(I + S), Y = Z⁻¹.
    CCircuitNetworkModalData* q = CircuitPoint(sol, 2e9, ComplexVector(2, AComplex(35)));
    q->SetSMatrix(new ComplexMatrix(S), false);
    ComplexMatrix Zs = MultiplyMatrices(Inverse(network_convert::IdentityPlus(S, -1.0)), network_convert::IdentityPlus(S, 1.0));
    for (int k = 0; k < 4; ++k)
        Zs.Data()[k] = 35.0 * Zs.Data()[k];
    EXPECT_LT(RelDiff(*q->GetZMatrix(true), Zs), 1e-13);
    EXPECT_LT(RelDiff(*q->GetYMatrix(true), Inverse(Zs)), 1e-13);
    // No S with a zero resistance or without references.
    CCircuitNetworkModalData* zero = CircuitPoint(sol, 3e9, ComplexVector(2, AComplex(0, 50)));
    zero->SetYMatrix(new ComplexMatrix(Y), false);
    EXPECT_EQ(zero->GetSMatrix(true), nullptr);
    auto* none = static_cast<CCircuitNetworkModalData*>(sol.GetOrCreateDataPoint(4e9));
    none->SetYMatrix(new ComplexMatrix(Y), false);
    EXPECT_EQ(none->GetSMatrix(true), nullptr);
    // A singular solve gives zeros, reported and remembered.
    CCircuitNetworkModalData* sing = CircuitPoint(sol, 5e9, ComplexVector(2, AComplex(50)));
    sing->SetSMatrix(new ComplexMatrix(Identity(2)), false);
    {
        brv::ScopedAssertCapture capture;
        EXPECT_EQ(MaxAbs(*sing->GetZMatrix(true)), 0.0);
        EXPECT_TRUE(sing->IsDerivationSingular(kNQ_Z));
        EXPECT_TRUE(capture.Has("derivation of Z: singular system"));
    }
    // Deriving while a terminal equivalent is cached is reported; the answer stands.
    CCircuitNetworkModalData* t = CircuitPoint(sol, 6e9, ComplexVector(2, AComplex(50)));
    t->SetYMatrix(new ComplexMatrix(Y), false);
    t->SetTransformMatrix(Identity(2));
    // The terminal equivalent has to exist before S is first asked for, or there would be nothing
    // to report. With an identity transform its S equals the modal one, so one expected matrix
    // serves both checks.
    ASSERT_NE(t->GetTerminalData(true), nullptr);
    brv::ScopedAssertCapture capture;
    EXPECT_LT(RelDiff(*t->GetSMatrix(true), S), 1e-13);
    EXPECT_TRUE(capture.Has("m_DerivedTerminalData == 0"));
    ASSERT_NE(t->GetTerminalData(false)->GetSMatrix(false), nullptr);
    EXPECT_LT(RelDiff(*t->GetTerminalData(false)->GetSMatrix(false), S), 1e-13);
}

TEST(CircuitModalData, CopiesDeriveTheirOwnS)
{
    CCircuitNetworkModalSolution sol(Names({L"a", L"b"}), {1, 1});
    CNetworkModalSolution plain(Names({L"a", L"b"}), {1, 1});
    auto* source = static_cast<CNetworkModalData*>(plain.GetOrCreateDataPoint(1e9));
    source->SetSMatrix(new ComplexMatrix(RandomS(2, 5)), false);
    source->SetPortImpedance(new ComplexVector(2, AComplex(50)), false);
    CNetworkData* copy = sol.AddDataPoint(source);
    ASSERT_NE(dynamic_cast<CCircuitNetworkModalData*>(copy), nullptr);
    // The circuit copy takes over Y and not S, because S depends on the wave definition and Y does
    // not. Its S is then derived from Y on demand.
    EXPECT_EQ(copy->GetSMatrix(false), nullptr);
    ASSERT_NE(copy->GetYMatrix(false), nullptr);
    // Real references: pseudo and power waves agree, so S comes back.
    EXPECT_LT(RelDiff(*copy->GetSMatrix(true), *source->GetSMatrix(false)), 1e-13);
    std::unique_ptr<CNetworkDataSolution> clone(sol.Clone());
    EXPECT_NE(dynamic_cast<CCircuitNetworkModalData*>(clone->FindDataPoint(1e9, 0, false)), nullptr);
}

}  // namespace
