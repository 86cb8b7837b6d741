/*
 * Checks how network solutions, their data points, matrix entries, noise records and complex
 * matrices are written to blocks and read back. The round trip tests build an object, write it to
 * a block, in some cases pass that block through the text and binary forms, read it into a new
 * object and compare. The others parse handwritten block text to fix the rules for short, damaged,
 * duplicate or absent items. A recurring distinction is between a read that takes everything and
 * answers 0 and one that drops a part, answers 1 and keeps the rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "network/NetworkQuantityKind.h"
#include "network/NoiseData.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"
#include "platform/host/nport/NportDataObject.h"

using namespace nettest;

namespace {

// Uses EXPECT because the ASSERT macros need a function that returns void. After a failed parse
// the test therefore goes on with whatever the block holds, and the message shows the offending
// text.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message << "\n" << text;
    return block;
}

// An absent name gives null, and ReadBlock answers false for null. Tests can therefore pass the
// result straight on: a missing block shows up as a failed read.
const io::CBlock_item* Nested(const io::CBlock& block, const wchar_t* name)
{
    return block.FindItem(AString(name));
}

// ---------------------------------------------------------------- complex block forms

TEST(ComplexBlockForm, VectorAndMatrixRoundTrip)
{
    ComplexVector v(3);
    // The values are picked to break an inexact form: 1/3 has no finite decimal expansion, the
    // exponents lie near the ends of the double range, and -0.0 differs from 0.0 by its sign bit
    // alone.
    v[0] = AComplex(1.0 / 3.0, -2e-300);
    v[1] = AComplex(-0.0, 1e300);
    v[2] = AComplex(5, 6);
    ComplexMatrix m(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = AComplex(i + 0.1 * j, 1.0 / (1 + i + j));
    io::CBlock block(AString(L"top"));
    // Written without a name, the vector is stored as 'vector', which is the name looked up below.
    v.WriteBlock(block);
    m.WriteBlock(block, L"M");
    for (bool binary : {false, true}) {
        io::CBlock back;
        if (binary)
            ASSERT_TRUE(io::ReadBlockBinary(io::WriteBlockBinary(block), back).ok);
        else
            ASSERT_TRUE(io::ReadBlockText(io::WriteBlockText(block), back).ok);
        ComplexVector v2(3);
        ASSERT_TRUE(v2.ReadBlock(Nested(back, L"vector")));
        // Compares bytes because == would accept 0.0 for -0.0. The matrix check further down also
        // relies on the six elements lying in one contiguous run.
        EXPECT_EQ(std::memcmp(v2.Data(), v.Data(), sizeof(AComplex) * 3), 0);
        ComplexMatrix m2(2, 3);
        ASSERT_TRUE(m2.ReadBlock(Nested(back, L"M")));
        EXPECT_EQ(std::memcmp(m2.Data(), m.Data(), sizeof(AComplex) * 6), 0);
    }
}

TEST(ComplexBlockForm, ReadRules)
{
    io::CBlock top = Parse(
        "{ 'top'\n"
        " { 'short'\n n=3\n { 'r0'\n c(1, 2)\n } 'r0'\n } 'short'\n"
        " { 'three'\n n=3\n { 'r0'\n c(1, 2)\n c(3, 4)\n c(5, 6)\n } 'r0'\n } 'three'\n"
        " { 'single'\n { 'r0'\n c(2)\n } 'r0'\n } 'single'\n"
        " { 'badItem'\n { 'r0'\n c('x', 1)\n } 'r0'\n } 'badItem'\n"
        " { 'noRow'\n n=1\n } 'noRow'\n"
        " { 'bare'\n } 'bare'\n"
        " { 'm22'\n m=2\n n=2\n { 'r0'\n c(1, 0)\n } 'r0'\n { 'r1'\n c(0, 1)\n c(7, 7)\n } 'r1'\n } 'm22'\n"
        " { 'm22missingRow'\n m=2\n n=2\n { 'r0'\n c(1, 0)\n } 'r0'\n } 'm22missingRow'\n"
        "} 'top'\n");
    // The targets start with 9s, so an element the read filled can be told from one it left alone.
    // Here the third element must become 0 rather than keep its 9.
    ComplexVector three(3, AComplex(9, 9));
    ASSERT_TRUE(three.ReadBlock(Nested(top, L"short")));  // fewer items than n: the rest are 0
    EXPECT_EQ(three[0], AComplex(1, 2));
    EXPECT_EQ(three[2], AComplex());
    // Three items do not fit a vector of two. The read is refused and the target keeps its old
    // values instead of taking the first two.
    ComplexVector two(2, AComplex(9, 9));
    EXPECT_FALSE(two.ReadBlock(Nested(top, L"three")));
    EXPECT_EQ(two[1], AComplex(9, 9));
    ComplexVector one(1, AComplex(0, 5));
    ASSERT_TRUE(one.ReadBlock(Nested(top, L"single")));
    EXPECT_EQ(one[0], AComplex(2, 5));  // a single argument keeps the imaginary part
    EXPECT_FALSE(one.ReadBlock(Nested(top, L"badItem")));
    EXPECT_FALSE(one.ReadBlock(Nested(top, L"noRow")));
    EXPECT_FALSE(one.ReadBlock(nullptr));
    EXPECT_FALSE(one.ReadBlock(top.FindItem(AString(L"nothing"))));

    // The 'bare' block has neither sizes nor rows. That is enough for a 1 x 0 matrix, which has no
    // elements to fill, but not for a 2 x 2 one.
    ComplexMatrix oneByZero(1, 0);
    EXPECT_TRUE(oneByZero.ReadBlock(Nested(top, L"bare")));
    ComplexMatrix square(2, 2);
    EXPECT_FALSE(square.ReadBlock(Nested(top, L"bare")));
    // Row r0 holds one of its two items, so [0][1] becomes 0, the same rule as for a short vector.
    ASSERT_TRUE(square.ReadBlock(Nested(top, L"m22")));
    EXPECT_EQ(square[0][1], AComplex());
    EXPECT_EQ(square[1][0], AComplex(0, 1));
    EXPECT_EQ(square[1][1], AComplex(7, 7));
    // A short row is filled up with zeros, but a row that is absent altogether makes the read
    // fail.
    ComplexMatrix other(2, 2);
    EXPECT_FALSE(other.ReadBlock(Nested(top, L"m22missingRow")));
    // The shape has to agree with the target: a 2 x 2 block does not resize a 3 x 3 matrix, nor
    // does it overwrite its corner.
    ComplexMatrix wrongShape(3, 3, AComplex(4));
    EXPECT_FALSE(wrongShape.ReadBlock(Nested(top, L"m22")));
    EXPECT_EQ(wrongShape[0][0], AComplex(4));
}

// ---------------------------------------------------------------- matrix entries and noise

TEST(MatrixEntry, MatchingRules)
{
    // With no entry names set, port name and mode decide together: 'P1' and 'p1' agree because
    // case is ignored, but mode 1 against mode 2 is no match.
    NetworkMatrixEntry e;
    e.Mode = 2;
    e.PortName = AString(L"P1");
    NetworkMatrixEntry q;
    q.Mode = 2;
    q.PortName = AString(L"p1");
    EXPECT_TRUE(e.Matches(q));
    q.Mode = 1;
    EXPECT_FALSE(e.Matches(q));
    NetworkMatrixEntry named(AString(L"Port1:1"), 0);
    // An equal entry name is enough by itself. The different port name and mode 7 do not prevent
    // the match, and case is ignored here too.
    NetworkMatrixEntry byName;
    byName.ModalEntryName = AString(L"PORT1:1");
    byName.PortName = AString(L"other");
    byName.Mode = 7;
    EXPECT_TRUE(named.Matches(byName));
    EXPECT_FALSE(named.Matches(NetworkMatrixEntry()));
    NetworkMatrixEntry byModeName;
    byModeName.ModeName = AString(L"even");
    byModeName.PortName = AString(L"x");
    NetworkMatrixEntry target;
    target.ModeName = AString(L"EVEN");
    target.PortName = AString(L"X");
    EXPECT_TRUE(target.Matches(byModeName));
    // This query leaves ModeName empty while the target still carries 'EVEN'. The two match all
    // the same, so an empty mode name in the query does not rule a target out.
    NetworkMatrixEntry byTerminal;
    byTerminal.TerminalName = AString(L"t1");
    byTerminal.PortName = AString(L"x");
    target.TerminalName = AString(L"T1");
    EXPECT_TRUE(target.Matches(byTerminal));
}

TEST(MatrixEntry, PersistsAllFields)
{
    // The second argument comes back as Mode 3 and the third as MatrixIndex 7. The remaining names
    // are set one by one, so that a field lost in Write or Read shows up as a difference.
    NetworkMatrixEntry e(AString(L"A"), 3, 7);
    e.ModeName = AString(L"m");
    e.TerminalName = AString(L"t");
    e.ParameterName = AString(L"p");
    e.TerminalEntryName = AString(L"A_t");
    io::CBlock_func f(AString(L"Port"));
    ASSERT_TRUE(e.Write(f));
    NetworkMatrixEntry r;
    EXPECT_EQ(r.Read(f), 0);
    EXPECT_EQ(r.ModalEntryName, e.ModalEntryName);
    EXPECT_EQ(r.TerminalEntryName, e.TerminalEntryName);
    EXPECT_EQ(r.PortName, e.PortName);
    EXPECT_EQ(r.Mode, 3);
    EXPECT_EQ(r.ModeName, e.ModeName);
    EXPECT_EQ(r.TerminalName, e.TerminalName);
    EXPECT_EQ(r.ParameterName, e.ParameterName);
    EXPECT_EQ(r.MatrixIndex, 7u);
}

TEST(NoiseDataTest, BlockFormAndRecords)
{
    CNoiseDataSolution noise;
    io::CBlock empty(AString(L"NoiseSolution"));
    ASSERT_TRUE(noise.Write(empty));
    EXPECT_EQ(empty.Size(), 1u);
    // The higher frequency goes in first, so the lookups by frequency below do not depend on
    // records being added in ascending order.
    noise.GetOrCreateNoiseData(2e9)->SetValues(1.5, 0.3, 45, 20);
    noise.GetOrCreateNoiseData(1e9)->SetValues(1.0, 0.2, -30, 10);
    CNoiseData probe(nullptr, 1e9);
    probe.SetValues(9, 9, 9, 9);
    // A record at 1e9 already exists, so the call returns that one unchanged: Fmin is still 1.0,
    // not the probe's 9. The probe is a local object and stays outside the solution.
    CNoiseData* existing = noise.AddNoiseData(&probe);
    double fmin, mag, ang, rn;
    existing->GetValues(fmin, mag, ang, rn);
    EXPECT_EQ(fmin, 1.0);
    noise.SetNoiseSolutionType(CNoiseDataSolution::kNoiseFigure);
    io::CBlock block(AString(L"NoiseSolution"));
    ASSERT_TRUE(noise.Write(block));
    io::CBlock back;
    ASSERT_TRUE(io::ReadBlockText(io::WriteBlockText(block), back).ok);
    CNoiseDataSolution read;
    EXPECT_EQ(read.Read(back), 0);
    EXPECT_EQ(read.GetNoiseSolutionType(), CNoiseDataSolution::kNoiseFigure);
    ASSERT_EQ(read.Records().size(), 2u);
    read.GetNoiseData(2e9)->GetValues(fmin, mag, ang, rn);
    EXPECT_EQ(fmin, 1.5);
    EXPECT_EQ(rn, 20.0);
    // A record read from a block points to the solution that now holds it, not to the one it was
    // written from.
    EXPECT_EQ(read.GetNoiseData(2e9)->GetOwner(), &read);
    EXPECT_TRUE(read.RemoveNoiseData(1e9));
    EXPECT_FALSE(read.RemoveNoiseData(1e9));

    // The child blocks carry three different names, yet each is read as a record, so the name does
    // not matter. The second repeats frequency 1: the earlier record wins with Fmin 2, the later
    // one is dropped, and Read answers 1.
    io::CBlock dup = Parse(
        "{ 'NoiseSolution'\n NoiseSolutionType='NoiseResistance'\n { 'Frequencies'\n"
        "  { 'DataPoint'\n Frequency=1\n Fmin=2\n } 'DataPoint'\n"
        "  { 'Other'\n Frequency=1\n Fmin=3\n } 'Other'\n"
        "  { 'x'\n Frequency=5\n Fmin=1\n GoptMag=2\n GoptAng=3\n } 'x'\n"
        " } 'Frequencies'\n} 'NoiseSolution'\n");
    CNoiseDataSolution d;
    EXPECT_EQ(d.Read(dup), 1);
    ASSERT_EQ(d.Records().size(), 2u);
    d.GetNoiseData(1)->GetValues(fmin, mag, ang, rn);
    EXPECT_EQ(fmin, 2.0);
    d.GetNoiseData(5)->GetValues(fmin, mag, ang, rn);
    EXPECT_EQ(rn, 0.0);  // absent: stays 0
    CNoiseDataSolution copy(d);
    EXPECT_EQ(copy.Records().size(), 2u);
}

// ---------------------------------------------------------------- solutions

// A terminal solution with every kind of stored item.
std::unique_ptr<CNetworkTerminalSolution> FullTerminalSolution()
{
    auto sol = std::make_unique<CNetworkTerminalSolution>();
    sol->PortNames() = {AString(L"A"), AString(L"B")};
    sol->PortModes() = {2, 1};
    sol->PortTerminals() = {AString(L"A_1"), AString(L"A_2"), AString(L"B_1")};
    // Has to follow the three lists it builds from. Port A has two modes and port B one, which
    // makes three entries, one for each terminal name, and so a matrix size of 3.
    sol->BuildMatrixEntries();
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    sol->SetName(AString(L"Setup1 : Sweep \"quoted\""));
    sol->SetAdaptivePass(4);
    const int n = sol->GetMatrixSize();
    for (int k = 0; k < 3; ++k) {
        // The added 0.125 is exact in a double, so a text form that rounds the frequency to whole
        // hertz would fail the round trip.
        CNetworkTerminalData* p = static_cast<CNetworkTerminalData*>(sol->GetOrCreateDataPoint(1e9 * (k + 1) + 0.125));
        p->SetSMatrix(new ComplexMatrix(RandomS(n, 50u + k)), false);
        ComplexMatrix zr = Identity(n);
        for (int i = 0; i < n; ++i)
            zr[i][i] = AComplex(50, 1.0 / 3.0);
        // `zr` is a local that ends with this iteration, so it is passed with true, while the
        // matrices made with new are passed with false and are not deleted here.
        p->SetPortImpedance(&zr, true);
        p->SetGamma(new ComplexMatrix(RandomMatrix(n, 9u + k)), false);
        p->SetTransform(new ComplexMatrix(Identity(n)), false);
        // The middle point alone gets a Z matrix of its own. It must survive a round trip, unlike
        // the Y matrix derived on the next step.
        if (k == 1)
            p->SetZMatrix(new ComplexMatrix(RandomMatrix(n, 3)), false);
        p->GetYMatrix(true);  // derived: not written
    }
    CNoiseDataSolution* noise = sol->CreateNoiseSolution();
    noise->GetOrCreateNoiseData(1e9)->SetValues(1, 2, 3, 4);
    return sol;
}

io::CBlock WriteSolution(CNetworkDataSolution& sol, bool withInterpolated = false)
{
    io::CBlock block(sol.GetItemName());
    EXPECT_TRUE(sol.Write(block, withInterpolated));
    return block;
}

TEST(SolutionPersistence, TerminalRoundTripsExactlyInTextAndBinary)
{
    auto sol = FullTerminalSolution();
    const io::CBlock block = WriteSolution(*sol);
    // The solution has matrix entries, so the block carries Ports and no EnergyError. A solution
    // without entries writes the error instead.
    EXPECT_EQ(block.FindValue(AString(L"EnergyError")), nullptr);
    ASSERT_NE(block.FindItem(AString(L"Ports")), nullptr);
    for (bool binary : {false, true}) {
        io::CBlock back;
        if (binary)
            ASSERT_TRUE(io::ReadBlockBinary(io::WriteBlockBinary(block), back).ok);
        else
            ASSERT_TRUE(io::ReadBlockText(io::WriteBlockText(block), back).ok);
        std::unique_ptr<CNetworkDataSolution> read(CreateNetworkSolution(back));
        ASSERT_NE(read, nullptr);
        // The factory picks the class from the ObjectType in the block. The cast confirms that a
        // terminal solution came out, and `read` remains the owner.
        auto* terminal = dynamic_cast<CNetworkTerminalSolution*>(read.get());
        ASSERT_NE(terminal, nullptr);
        EXPECT_EQ(terminal->GetSolutionType(), CNetworkDataSolution::kKreltInterpolatingSweep);
        EXPECT_EQ(terminal->GetName(), sol->GetName());
        EXPECT_EQ(terminal->GetAdaptivePass(), 4);
        EXPECT_EQ(terminal->GetMatrixSize(), 3);
        EXPECT_EQ(terminal->GetNumFrequencies(), 3);
        ASSERT_NE(terminal->GetNoiseSolution(), nullptr);
        // Written again, the block is the same item for item, doubles bit for bit, except
        // that the port names are now one per matrix entry.
        io::CBlock again = WriteSolution(*terminal);
        io::CBlock expected(block.Name());
        for (auto it = block.begin(); it != block.end(); ++it) {
            // Everything but PortNames is copied as it was. The written list was A, B; with two
            // modes on A and one on B, the list written after a read is A, A, B.
            if (io::CBlock::Item(it)->Name() == AString(L"PortNames")) {
                io::CBlock_func names(AString(L"PortNames"));
                names << io::CBlock_value(AString(L"A")) << io::CBlock_value(AString(L"A"))
                      << io::CBlock_value(AString(L"B"));
                expected << names;
            } else {
                expected.Append(*it);
            }
        }
        EXPECT_TRUE(again == expected) << io::WriteBlockText(again) << "\n----\n" << io::WriteBlockText(expected);
        // This is the middle point, so its stored Z has to be present, while its Y was derived
        // before writing and has to be absent.
        CNetworkTerminalData* p = static_cast<CNetworkTerminalData*>(terminal->FindDataPoint(2e9 + 0.125, 0, false));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetYMatrix(false), nullptr);  // derived matrices are not written
        ASSERT_NE(p->GetZMatrix(false), nullptr);
        EXPECT_EQ(p->GetDataType(), CNetworkData::kNone);
    }
    // After a read the port names are one per entry.
    io::CBlock back;
    ASSERT_TRUE(io::ReadBlockText(io::WriteBlockText(block), back).ok);
    CNetworkTerminalSolution read;
    read.Read(back);
    ASSERT_EQ(read.PortNames().size(), 3u);
    EXPECT_EQ(read.PortNames()[1], AString(L"A"));
    // The modes remain one per port, here 2 and 1, while names and terminals have one element per
    // matrix entry. Code that walks these lists together must not assume equal lengths.
    EXPECT_EQ(read.PortModes().size(), 2u);
    EXPECT_EQ(read.PortTerminals().size(), 3u);
}

TEST(SolutionPersistence, EntriesEnergyErrorAndWords)
{
    // No ports are set, so there are no matrix entries. In that state the energy error is written
    // and read back, and the Ports block is left out.
    CNetworkTerminalSolution sol;
    sol.SetEnergyError(0.0125);
    sol.SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    io::CBlock block = WriteSolution(sol);
    EXPECT_EQ(block.FindItem(AString(L"Ports")), nullptr);
    AString word;
    ASSERT_TRUE(block.FindValue(AString(L"SolutionType"))->Value().Query(word));
    EXPECT_EQ(word, AString(L"KreltInterpolatingSweep"));
    ASSERT_TRUE(block.FindValue(AString(L"ObjectType"))->Value().Query(word));
    EXPECT_EQ(word, AString(L"Terminal"));
    CNetworkTerminalSolution read;
    EXPECT_EQ(read.Read(block), 0);
    EXPECT_EQ(read.GetEnergyError(), 0.0125);
    // Ties the enum value to the number 6, so reordering the enumerators would show up here.
    EXPECT_EQ(read.GetSolutionType(), 6);

    io::CBlock both = Parse(
        "{ 'SolutionData'\n ObjectType='Terminal'\n EnergyError=0.5\n"
        " { 'Ports'\n Port(PortName='a', TerminalEntryName='a1', MatrixIndex=1)\n"
        "  junk=1\n Port(PortName='b', TerminalEntryName='b1', MatrixIndex=2)\n } 'Ports'\n"
        "} 'SolutionData'\n");
    CNetworkTerminalSolution r2;
    // With both present the ports win and the energy error stays 0. The stray 'junk' value between
    // the ports is skipped without making the read partial.
    EXPECT_EQ(r2.Read(both), 0);
    EXPECT_EQ(r2.GetMatrixSize(), 2);
    EXPECT_EQ(r2.GetEnergyError(), 0.0);
    EXPECT_NE(r2.FindMatrixEntryByName(AString(L"b1")), nullptr);
    EXPECT_EQ(r2.FindMatrixEntryByName(AString(L"B1")), nullptr);  // terminal lookup is exact
    // The argument is the position counted from 0, not the stored MatrixIndex. Position 1 is 'b1',
    // although the entry with MatrixIndex 1 is 'a1'.
    EXPECT_EQ(r2.GetMatrixEntryName(1), AString(L"b1"));
    // Must be in place before the call below: position 2 is one past the last of two entries,
    // which raises a check and gives an empty name.
    brv::ScopedAssertCapture capture;
    EXPECT_EQ(r2.GetMatrixEntryName(2), AString());
    EXPECT_TRUE(capture.Has("(matrix_index < m_MatrixEntries.size())", "NetworkTerminalSolution"));
}

TEST(SolutionPersistence, DamagedPointsAreDroppedOrPartlyRead)
{
    // One port means that each matrix has to be 1 x 1. The first point has a 2 x 2 S matrix ahead
    // of a good Y, the second repeats its frequency, and the third has an unknown data type and an
    // unreadable impedance.
    io::CBlock block = Parse(
        "{ 'SolutionData'\n ObjectType='Terminal'\n"
        " { 'Ports'\n Port(PortName='a', TerminalEntryName='a')\n } 'Ports'\n"
        " { 'Frequencies'\n"
        "  { 'DataPoint'\n Frequency=1e9\n"
        "   { 'SMatrix'\n m=2\n n=2\n } 'SMatrix'\n"
        "   { 'YMatrix'\n m=1\n n=1\n { 'r0'\n c(1, 0)\n } 'r0'\n } 'YMatrix'\n"
        "  } 'DataPoint'\n"
        "  { 'DataPoint'\n Frequency=1e9\n } 'DataPoint'\n"
        "  { 'DataPoint'\n Frequency=2e9\n DataType='Bogus'\n"
        "   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c(0.5, 0)\n } 'r0'\n } 'SMatrix'\n"
        "   { 'PortImpedance'\n m=1\n n=1\n { 'r0'\n c('bad')\n } 'r0'\n } 'PortImpedance'\n"
        "  } 'DataPoint'\n"
        "  notablock=3\n"
        " } 'Frequencies'\n"
        "} 'SolutionData'\n");
    CNetworkTerminalSolution sol;
    EXPECT_EQ(sol.Read(block), 1);  // the duplicate frequency was dropped
    ASSERT_EQ(sol.GetNumFrequencies(), 2);
    CNetworkData* first = sol.FindDataPoint(1e9, 0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSMatrix(false), nullptr);  // wrong size: dropped, and Y was not read
    EXPECT_EQ(first->GetYMatrix(false), nullptr);
    auto* second = static_cast<CNetworkTerminalData*>(sol.FindDataPoint(2e9, 0, false));
    // Parts read before the damaged one are kept: S was good and stays, the impedance is dropped,
    // and the unknown data type word falls back to kNone.
    ASSERT_NE(second->GetSMatrix(false), nullptr);
    EXPECT_EQ(second->GetPortImpedanceMatrix(), nullptr);
    EXPECT_EQ(second->GetDataType(), CNetworkData::kNone);

    // A point read on its own reports the dropped part.
    io::CBlockPtr pointBlock = block.FindBlock(AString(L"Frequencies"));
    CNetworkTerminalData lone(&sol, 0);
    // Item 2, counted from 0, is the 2e9 point with the unreadable impedance.
    EXPECT_EQ(lone.Read(static_cast<const io::CBlock&>(*pointBlock->ItemAt(2))), 1);
}

// A solution block of one port with two points, the second as `second` gives it.
std::string OnePortSolution(const std::string& second)
{
    // The first point is sound, so a result that differs between cases comes from `second`. That
    // text is placed directly after the opening line of its point and has to end with a newline.
    return "{ 'SolutionData'\n ObjectType='Terminal'\n"
           " { 'Ports'\n Port(PortName='a', TerminalEntryName='a')\n } 'Ports'\n"
           " { 'Frequencies'\n"
           "  { 'DataPoint'\n Frequency=1e9\n"
           "   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c(0.5, 0.25)\n } 'r0'\n } 'SMatrix'\n"
           "  } 'DataPoint'\n"
           "  { 'DataPoint'\n" +
           second +
           "  } 'DataPoint'\n"
           " } 'Frequencies'\n"
           "} 'SolutionData'\n";
}

TEST(SolutionPersistence, APointWhoseMatrixOrFrequencyDoesNotReadMakesTheReadPartial)
{
    const std::string matrix = "   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c(0.125, -0.5)\n } 'r0'\n } 'SMatrix'\n";
    // `read` and `taken` can differ. A point without an S matrix reads as whole and is kept, yet
    // the library refuses the block, because it needs that matrix at each point.
    struct Case {
        const char* what;
        std::string second;
        int read;     // what the solution's read answers
        int points;   // the points kept
        bool taken = false;  // whether N-port data take the block
    };
    // An unreadable matrix costs the point that matrix but not its place, so two points remain. An
    // unreadable or missing frequency costs the point itself, leaving one. '1e999' counts as
    // unreadable because the largest double is about 1.8e308.
    const Case cases[] = {
        {"whole", " Frequency=2e9\n" + matrix, io::kReadOK, 2, true},
        // Below the normal range a number is a number, as a value and as a text.
        {"tiny values", " Frequency=1e-310\n   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c(1e-310, 0)\n } 'r0'\n } 'SMatrix'\n",
         io::kReadOK, 2, true},
        {"tiny texts", " Frequency='2e-310'\n   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c('1e-310', '-0.5')\n } 'r0'\n } 'SMatrix'\n",
         io::kReadOK, 2, true},
        // A point of N-port data carries its S matrix: without one its values would be made up.
        {"no matrix", " Frequency=2e9\n", io::kReadOK, 2},
        {"only a Y matrix", " Frequency=2e9\n   { 'YMatrix'\n m=1\n n=1\n { 'r0'\n c(0.125, -0.5)\n } 'r0'\n } 'YMatrix'\n",
         io::kReadOK, 2},
        {"a text beyond the largest number",
         " Frequency=2e9\n   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c('1e999', 0)\n } 'r0'\n } 'SMatrix'\n",
         io::kReadPartDropped, 2},
        {"matrix of another size",
         " Frequency=2e9\n   { 'SMatrix'\n m=2\n n=2\n { 'r0'\n c(1, 0)\n c(1, 0)\n } 'r0'\n"
         " { 'r1'\n c(1, 0)\n c(1, 0)\n } 'r1'\n } 'SMatrix'\n",
         io::kReadPartDropped, 2},
        {"a text entry", " Frequency=2e9\n   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c('x', 0)\n } 'r0'\n } 'SMatrix'\n",
         io::kReadPartDropped, 2},
        {"a missing row", " Frequency=2e9\n   { 'SMatrix'\n m=1\n n=1\n } 'SMatrix'\n", io::kReadPartDropped, 2},
        {"no frequency", matrix, io::kReadPartDropped, 1},
        {"a text frequency", " Frequency='fast'\n" + matrix, io::kReadPartDropped, 1},
    };
    for (const Case& c : cases) {
        const io::CBlock block = Parse(OnePortSolution(c.second));
        CNetworkTerminalSolution sol;
        EXPECT_EQ(sol.Read(block), c.read) << c.what;
        EXPECT_EQ(sol.GetNumFrequencies(), c.points) << c.what;
        EXPECT_EQ(sol.FindDataPoint(0.0, 0, false), nullptr) << c.what << ": no point made up at 0 Hz";
        // The library that imports N-port data takes only a whole read, and no negative frequency.
        AString error;
        const auto taken = GetNetworkSolutionLibrary()->ReadSolution(block, error);
        EXPECT_EQ(taken != nullptr, c.taken) << c.what << ": " << error.UTF8();
    }
    // The tiny values read as given.
    CNetworkTerminalSolution tiny;
    // Takes the 'tiny texts' case by its position, so a row inserted ahead of it in the table
    // would change what is tested here.
    ASSERT_EQ(tiny.Read(Parse(OnePortSolution(cases[2].second))), io::kReadOK);
    CNetworkData* point = tiny.FindDataPoint(2e-310, 0, false);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->GetSMatrix(false), nullptr);
    EXPECT_EQ((*point->GetSMatrix(false))(0, 0).re, 1e-310);
    EXPECT_EQ((*point->GetSMatrix(false))(0, 0).im, -0.5);
    AString error;
    // The block is complete, with a good matrix at -2e9, so the sign of the frequency is the one
    // reason for refusing it.
    EXPECT_EQ(GetNetworkSolutionLibrary()->ReadSolution(Parse(OnePortSolution(" Frequency=-2e9\n" + matrix)), error),
              nullptr);
    EXPECT_EQ(error, AString(L"The network solution holds a negative frequency (-2000000000 Hz)"));
}

TEST(SolutionPersistence, ModalPointVectorsAndTransform)
{
    ModalTestSolution sol(2);
    CNetworkModalData* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9));
    p->SetSMatrix(new ComplexMatrix(RandomS(2, 8)), false);
    // A modal point takes its impedance and Gamma as vectors with one value per entry, where a
    // terminal point takes full matrices.
    p->SetPortImpedance(new ComplexVector(2, AComplex(50, 3)), false);
    p->SetGamma(new ComplexVector(2, AComplex(0.1, 30)), false);
    p->SetTransformMatrix(Identity(2));
    // Derives Z before writing, so that the check below can show that Write leaves it out.
    p->GetZMatrix(true);
    io::CBlock block(AString(L"DataPoint"));
    ASSERT_TRUE(p->Write(block));
    EXPECT_EQ(block.FindItem(AString(L"ZMatrix")), nullptr);
    // Starts at frequency 0, so the 1e9 seen after the read can only come from the block.
    CNetworkModalData back(&sol, 0);
    EXPECT_EQ(back.Read(block), 0);
    EXPECT_EQ(back.GetFrequency(), 1e9);
    io::CBlock again(AString(L"DataPoint"));
    ASSERT_TRUE(back.Write(again));
    EXPECT_TRUE(again == block);

    // A bad Gamma is dropped, the transform after it is still read.
    io::CBlock damaged = Parse(
        "{ 'DataPoint'\n Frequency=5\n"
        " { 'Gamma'\n n=3\n { 'r0'\n } 'r0'\n } 'Gamma'\n"
        " { 'TerminalTransform'\n m=2\n n=2\n { 'r0'\n c(1,0)\n } 'r0'\n { 'r1'\n c(0,0)\n c(1,0)\n } 'r1'\n } 'TerminalTransform'\n"
        "} 'DataPoint'\n");
    CNetworkModalData d(&sol, 0);
    // Gamma has n=3 for a solution of two entries, which makes the read partial. Row r0 of the
    // transform is one item short, which is allowed, so that matrix still counts as read.
    EXPECT_EQ(d.Read(damaged), 1);
    EXPECT_EQ(d.GetGamma(), nullptr);
    ASSERT_NE(d.GetTransformMatrix(), nullptr);
    // Interpolated points write their data type.
    d.SetDataType(CNetworkData::kInterpolated);
    io::CBlock interp(AString(L"DataPoint"));
    ASSERT_TRUE(d.Write(interp));
    AString word;
    interp.FindValue(AString(L"DataType"))->Value().Query(word);
    EXPECT_EQ(word, AString(L"Interpolated"));
}

TEST(SolutionFactory, KnownAndUnknownTypes)
{
    // An unknown word, the word 'None' and, further down, a block with no ObjectType at all lead
    // to the same null result, so callers have to test the pointer.
    for (const char* type : {"None", "Nonsense"}) {
        io::CBlock b = Parse(std::string("{ 'SolutionData'\n ObjectType='") + type + "'\n} 'SolutionData'\n");
        EXPECT_EQ(CreateNetworkSolution(b), nullptr) << type;
    }
    io::CBlock krelt = Parse("{ 'SolutionData'\n ObjectType='KreltTerminal'\n} 'SolutionData'\n");
    std::unique_ptr<CNetworkDataSolution> kreltTerminal(CreateNetworkSolution(krelt));
    ASSERT_NE(kreltTerminal, nullptr);
    EXPECT_EQ(kreltTerminal->GetObjectType(), CNetworkDataSolution::kObjectKreltTerminal);
    io::CBlock none = Parse("{ 'SolutionData'\n} 'SolutionData'\n");
    EXPECT_EQ(CreateNetworkSolution(none), nullptr);
    io::CBlock terminal = Parse("{ 'SolutionData'\n ObjectType='Terminal'\n Name='x'\n} 'SolutionData'\n");
    std::unique_ptr<CNetworkDataSolution> s(CreateNetworkSolution(terminal));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetObjectType(), CNetworkDataSolution::kObjectTerminal);
    EXPECT_EQ(s->GetName(), AString(L"x"));
    // The clone is a separate object with an owner of its own, so both pointers free what they
    // hold.
    std::unique_ptr<CNetworkDataSolution> clone(s->Clone());
    EXPECT_EQ(clone->GetName(), AString(L"x"));
    io::CBlock modal = Parse("{ 'SolutionData'\n ObjectType='Modal'\n} 'SolutionData'\n");
    std::unique_ptr<CNetworkDataSolution> m(CreateNetworkSolution(modal));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetObjectType(), CNetworkDataSolution::kObjectModal);
}

}  // namespace

TEST(SolutionPersistence, MatricesWithoutTheirValuesAreRefusedBeforeAnythingIsSetAside)
{
    // 256 ports: a matrix whose rows are empty, or missing, would take 1 MiB for a few
    // kilobytes of text. Small matrices may still leave trailing values out.
    auto text = [](int ports, const std::string& rows) {
        std::string t = "{ 'SolutionData'\n ObjectType='Terminal'\n { 'Ports'\n";
        for (int i = 0; i < ports; ++i)
            t += " Port(PortName='p" + std::to_string(i) + "', TerminalEntryName='p" + std::to_string(i) + "')\n";
        t += " } 'Ports'\n { 'Frequencies'\n  { 'DataPoint'\n Frequency=1e9\n";
        t += "   { 'SMatrix'\n m=" + std::to_string(ports) + "\n n=" + std::to_string(ports) + "\n" + rows;
        return t + "   } 'SMatrix'\n  } 'DataPoint'\n } 'Frequencies'\n} 'SolutionData'\n";
    };
    auto emptyRows = [](int n) {
        std::string rows;
        for (int i = 0; i < n; ++i)
            rows += "{ 'r" + std::to_string(i) + "'\n} 'r" + std::to_string(i) + "'\n";
        return rows;
    };
    // At 16 bytes per complex value, 256 x 256 elements come to 1,048,576 bytes. The limit for
    // empty rows lies between 16 x 16 = 256 elements, still read as zeros, and 17 x 17 = 289,
    // refused. With 16 ports and 15 rows the missing row is the reason, not the size.
    struct Case {
        int ports;
        std::string rows;
        bool read;
    } cases[] = {{256, emptyRows(256), false}, {256, "", false}, {17, emptyRows(17), false},
                 {16, emptyRows(15), false},   {16, emptyRows(16), true}};
    for (const Case& c : cases) {
        CNetworkTerminalSolution sol;
        sol.Read(Parse(text(c.ports, c.rows)));
        // The point stays in the solution whether or not its matrix was accepted, so the S matrix
        // pointer is what tells the cases apart.
        ASSERT_EQ(sol.GetNumFrequencies(), 1) << c.ports;
        CNetworkData* point = sol.FindDataPoint(1e9, 0, false);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->GetSMatrix(false) != nullptr, c.read) << c.ports << " ports, " << c.rows.size() << " bytes of rows";
    }
}
