/*
 * Exercises the post-processing setup of a network solution: when it counts as active, how default
 * and local impedances combine, how it is written to a block and read back, and how it fills a
 * point's port impedances. Two kinds of size run through the tests: some lists have one entry per
 * port, others one per mode of each port. Local values take precedence over defaults, and the last
 * test shows that explicitly set entries are also kept when impedances are taken from the data.
 */
#include <gtest/gtest.h>

#include "network/NetworkPostprocSetup.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"

using namespace nettest;

namespace {

using PpSetup = CNetworkPostprocSetup;

// Mode counts 1 and 2 mean two ports and a matrix size of 1 + 2 = 3. The renormalisation flags are
// held per port, the impedance kinds per matrix entry.
TEST(PostprocSetup, ConstructedFromModeCounts)
{
    PpSetup s(std::vector<int>{1, 2});
    EXPECT_EQ(s.mNumPorts, 2);
    EXPECT_EQ(s.mMatrixSize, 3);
    EXPECT_EQ(s.Modes, (std::vector<int>{1, 2}));
    EXPECT_EQ(s.DoPortRenorm, (std::vector<bool>{false, false}));
    EXPECT_EQ(s.PortCharImpeds, (std::vector<int>{PpSetup::kZpi, PpSetup::kZpi, PpSetup::kZpi}));
    EXPECT_FALSE(s.IsActive());
}

// A setup is active only when a setting would change the results. A multiplier of exactly 1, DC
// snapping without extrapolation, and DoRenorm on a setup without entries all leave it inactive.
TEST(PostprocSetup, ActivationRules)
{
    struct Case {
        const char* what;
        void (*change)(PpSetup&);
        bool sized;
        bool active;
    };
    const Case cases[] = {
        {"default, DoRenorm, no entries", [](PpSetup& s) { s.DoRenorm = true; }, false, false},
        {"nothing changed", [](PpSetup&) {}, true, false},
        {"UseZpiOnly false", [](PpSetup& s) { s.UseZpiOnly = false; }, true, true},
        {"multiplier exactly 1", [](PpSetup& s) { s.ImpedMultiplier = 1.0; }, true, false},
        {"multiplier 2", [](PpSetup& s) { s.ImpedMultiplier = 2.0; }, true, true},
        {"terminal output", [](PpSetup& s) { s.IsModal = false; }, true, true},
        {"DC snapping alone", [](PpSetup& s) { s.DoDCSnapping = true; }, true, false},
        {"extrapolation to DC", [](PpSetup& s) { s.ExtrapToDC = true; }, true, true},
        {"local distances", [](PpSetup& s) { s.SetLocal({}, {{0, 0.01}}); }, true, true},
    };
    for (const Case& c : cases) {
        PpSetup s = c.sized ? PpSetup(std::vector<int>{1, 1}) : PpSetup();
        c.change(s);
        EXPECT_EQ(s.IsActive(), c.active) << c.what;
    }
}

TEST(PostprocSetup, EffectiveImpedancesAndLocalSettings)
{
    PpSetup s(std::vector<int>{1, 1});
    EXPECT_EQ(s.GetRenormImpedances(), nullptr);
    ComplexVector defaults(2, AComplex(50));
    s.SetDefaults(true, &defaults, nullptr);
    EXPECT_TRUE(s.DoRenorm);
    // Without local impedances the stored default vector itself is returned, as the equal pointers
    // show.
    EXPECT_EQ(s.GetRenormImpedances(), s.DefaultImpeds);
    s.SetLocal({{1, AComplex(75)}}, {});
    // A zero entry means that no local impedance is given, so the merged result takes 50 from the
    // defaults at index 0 and the local 75 at index 1.
    s.Impeds->Fill(AComplex());
    (*s.Impeds)[1] = AComplex(75);
    const ComplexVector* eff = s.GetRenormImpedances();
    ASSERT_NE(eff, nullptr);
    ExpectC((*eff)[0], AComplex(50), 0);
    ExpectC((*eff)[1], AComplex(75), 0);
    // Empty lists leave no local settings at all.
    s.SetLocal({}, {});
    EXPECT_EQ(s.Impeds, nullptr);
    EXPECT_EQ(s.Dists, nullptr);
    // Out-of-range indexes are reported and skipped.
    {
        brv::ScopedAssertCapture capture;
        // Each index breaks a different bound: -1 the lower one, 2 the matrix size of 2, and 5 the
        // port count of 2.
        s.SetLocal({{-1, AComplex(1)}, {2, AComplex(1)}}, {{5, 1.0}});
        EXPECT_TRUE(capture.Has("0 <= renormImpeds[i].first"));
        EXPECT_TRUE(capture.Has("renormImpeds[i].first < mMatrixSize"));
        EXPECT_TRUE(capture.Has("deembedDists[i].first < mNumPorts"));
    }
    // Default distances of the wrong size are ignored, and the earlier ones go.
    RealVector dists(2, 0.5);
    s.SetDefaults(true, nullptr, &dists);
    EXPECT_TRUE(s.DoDeembed);
    RealVector wrong(3, 0.5);
    s.SetDefaults(true, nullptr, &wrong);
    EXPECT_EQ(s.DefaultDists, nullptr);
    EXPECT_FALSE(s.DoDeembed);
}

// Fills defaults, local values, flags, kinds and a differential pair with distinct values, so one
// that is lost or mixed up in a round trip shows. The pair's terminals 1 and 2 are the two entries
// of the second port, since the first port uses only entry 0.
PpSetup FullSetup()
{
    PpSetup s(std::vector<int>{1, 2});
    ComplexVector z(3, AComplex(50, -1));
    RealVector d(2, 0.25);
    s.SetDefaults(true, &z, &d);
    s.PortImpeds = new ComplexVector(3, AComplex(40, 2));
    s.SetLocal({{2, AComplex(75, 3)}}, {{1, 0.125}});
    s.DoPortRenorm[1] = true;
    s.PortCharImpeds = {PpSetup::kZpi, PpSetup::kZpv, PpSetup::kZvi};
    s.ImpedMultiplier = 0.5;
    s.LosslessDeembed = false;
    auto* pair = new CKreltDifferentialPair();
    pair->PortName = AString(L"P2");
    pair->DiffName = AString(L"Diff");
    pair->CommonName = AString(L"Comm");
    pair->PosTerminalIndex = 1;
    pair->NegTerminalIndex = 2;
    s.DiffPairs.push_back(pair);
    return s;
}

TEST(PostprocSetup, PersistenceRoundTrips)
{
    PpSetup s = FullSetup();
    for (bool dc : {false, true}) {
        s.ExtrapToDC = dc;
        s.DoDCSnapping = dc;
        s.DCSnapTolerance = dc ? 1e-3 : 0.0;
        io::CBlock block(AString(L"Postprocessing"));
        ASSERT_TRUE(s.Write(block));
        // The tolerance key is written only when DC snapping is on, so its absence has to be read
        // as off.
        EXPECT_EQ(block.FindValue(AString(L"DCSnapTolerance")) != nullptr, dc);
        PpSetup r(std::vector<int>{1, 2});
        r.DoDCSnapping = true;  // reading without DC keys resets the DC values
        r.DCSnapTolerance = 7;
        ASSERT_EQ(r.Read(block), 0);
        EXPECT_TRUE(r.IsEqual(s));
        EXPECT_EQ(r.DoDCSnapping, dc);
        EXPECT_EQ(r.DCSnapTolerance, dc ? 1e-3 : 0.0);
        ASSERT_NE(r.Impeds, nullptr);
        ExpectC((*r.Impeds)[2], AComplex(75, 3), 0);
        ASSERT_NE(r.Dists, nullptr);
        EXPECT_EQ((*r.Dists)[1], 0.125);
        ASSERT_EQ(r.DiffPairs.size(), 1u);
        // The pairs are compared by content, because reading creates new pair objects.
        EXPECT_TRUE(r.DiffPairs[0]->IsEqual(*s.DiffPairs[0]));
        io::CBlock again(AString(L"Postprocessing"));
        ASSERT_TRUE(r.Write(again));
        // Writing what was read must give the same block again, which also covers items that
        // IsEqual might pass over.
        EXPECT_TRUE(again == block);
    }
    // A copy equals; without pairs no "DiffPairs" block is written.
    PpSetup copy(s);
    EXPECT_TRUE(copy.IsEqual(s));
    copy.RemoveDifferentialPairs();
    // Removing the pairs from the copy must not reach into the original; with shared pairs the two
    // would not differ in this way.
    EXPECT_FALSE(copy.IsEqual(s));
    io::CBlock block;
    copy.Write(block);
    EXPECT_FALSE(block.FindBlock(AString(L"DiffPairs")));
}

TEST(PostprocSetup, DamagedBlocks)
{
    PpSetup s = FullSetup();
    io::CBlock good;
    s.Write(good);
    // Builds a copy of the good block without the named item, matching names regardless of case,
    // so each damaged input differs in one place only.
    auto without = [&](const wchar_t* key) {
        io::CBlock b;
        for (auto it = good.begin(); it != good.end(); ++it)
            if (!io::CBlock::Item(it)->Name().EqualsNoCase(AString(key)))
                b.Append(*it);
        return b;
    };
    for (const wchar_t* key : {L"Modes", L"DoPortRenorm", L"PortCharImpeds"}) {
        PpSetup r(std::vector<int>{1, 2});
        EXPECT_EQ(r.Read(without(key)), -1) << AString(key).c_str();
    }
    // Items longer than the counts are cut, shorter ones padded; indexes stay in range.
    io::CBlock b = without(L"Impeds");
    b = [&] {
        io::CBlock c;
        for (auto it = b.begin(); it != b.end(); ++it) {
            const AString& name = io::CBlock::Item(it)->Name();
            if (!name.EqualsNoCase(AString(L"DefaultDists")) && !name.EqualsNoCase(AString(L"PortCharImpeds")) &&
                !name.EqualsNoCase(AString(L"Modes")))
                c.Append(*it);
        }
        return c;
    }();
    // Ten numbers are five complex values, of which the matrix size keeps three; entry 2 comes
    // from the fifth and sixth numbers, 5 + j6.
    netio::WriteUnnamed(b, L"Impeds", std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    netio::WriteUnnamed(b, L"DefaultDists", std::vector<double>{0.5});
    netio::WriteUnnamed(b, L"Modes", std::vector<int>{1});
    netio::WriteUnnamed(b, L"PortCharImpeds",
                        std::vector<AString>{AString(L"zpi"), AString(L"Zpv"), AString(L"Zvi")});
    PpSetup r(std::vector<int>{1, 2});
    ASSERT_EQ(r.Read(b), 0);
    ASSERT_EQ(r.Impeds->Size(), 3);
    ExpectC((*r.Impeds)[2], AComplex(5, 6), 0);
    ASSERT_EQ(r.DefaultDists->Size(), 2);
    EXPECT_EQ((*r.DefaultDists)[1], 0.0);
    // Kind names match with case, so "zpi" is dropped and only two of the three kinds remain.
    // Asking for the missing index 2 gives the default kind Zpi.
    EXPECT_EQ(r.PortCharImpeds, (std::vector<int>{PpSetup::kZpv, PpSetup::kZvi}));  // "zpi" skipped
    EXPECT_EQ(r.GetModes(1), 0);
    EXPECT_EQ(r.GetCharImpedanceKind(2), PpSetup::kZpi);
    io::CBlock rewritten;
    EXPECT_TRUE(r.Write(rewritten));  // short lists are written to the counts
    PpSetup again(std::vector<int>{1, 2});
    ASSERT_EQ(again.Read(rewritten), 0);
    EXPECT_EQ(again.PortCharImpeds.size(), 3u);
    // Counts that are not counts refuse the read before anything is sized by them.
    io::CBlock huge(good);
    huge.Clear();
    // The size is refused before any allocation depends on it, and the setup keeps its matrix size
    // of 0.
    netio::WriteValue(huge, L"MatrixSize", 1 << 30);
    PpSetup h;
    EXPECT_EQ(h.Read(huge), -1);
    EXPECT_EQ(h.mMatrixSize, 0);
    // Pair terminal indexes outside the impedances change nothing.
    PpSetup p = FullSetup();
    p.DiffPairs[0]->PosTerminalIndex = 99;
    p.DiffPairs[0]->NegTerminalIndex = -4;
    // A copy of the values, since removing pairs may change the impedances in place.
    const ComplexVector before(*p.Impeds);
    p.RemoveDifferentialPairs();
    EXPECT_TRUE(p.DiffPairs.empty());
    ExpectC((*p.Impeds)[2], before[2], 0);
}

// A modal point with characteristic impedances, as field-solver points have them.
class CharImpedancePoint : public CNetworkModalData {
public:
    CharImpedancePoint(CNetworkDataSolution* owner) : CNetworkModalData(owner, 1e9) {}
    const ComplexVector* GetCharImpedance(int kind) const override
    {
        // Only Zpi and Zpv have data. Any other kind gives null, which the test uses to stop the
        // walk over the entries.
        return kind == CNetworkPostprocSetup::kZpi ? &zpi : kind == CNetworkPostprocSetup::kZpv ? &zpv : nullptr;
    }
    ComplexVector zpi{3, AComplex(30, 1)};
    ComplexVector zpv{3, AComplex(60, 2)};
};

// Impedances are copied from the point's characteristic ones, scaled by the multiplier, into the
// port impedances and into the defaults of ports that are not fixed. The steps build on one
// another: later expectations depend on what earlier calls left in the setup and the point.
TEST(PostprocSetup, PortImpedancesFromCharacteristicImpedances)
{
    ModalTestSolution sol(3);
    // A plain modal point has none: nothing changes.
    CNetworkModalData* plain = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9));
    PpSetup s(std::vector<int>{1, 2});
    s.ApplyPortImpedances(plain);
    EXPECT_EQ(plain->GetPortImpedance(), nullptr);

    CharImpedancePoint point(&sol);
    ComplexVector defaults(3, AComplex(50));
    s.SetDefaults(true, &defaults, nullptr);
    s.DoPortRenorm = {false, true};
    s.PortCharImpeds = {PpSetup::kZpi, PpSetup::kZpv, PpSetup::kZvi};  // no Zvi: entry 2 stops the walk
    s.ImpedMultiplier = 2.0;
    s.ApplyPortImpedances(&point);
    ASSERT_NE(point.GetPortImpedance(), nullptr);
    // Entry 0 uses Zpi, 2 * (30 + j1) = 60 + j2, and entry 1 uses Zpv, 2 * (60 + j2) = 120 + j4.
    // Entry 2 asks for Zvi, which has no data, and stays zero.
    ExpectC((*point.GetPortImpedance())[0], AComplex(60, 2), 0);
    ExpectC((*point.GetPortImpedance())[1], AComplex(120, 4), 0);
    ExpectC((*point.GetPortImpedance())[2], AComplex(0), 0);
    // Port 1 follows the data, port 2 keeps its fixed defaults.
    ExpectC((*s.DefaultImpeds)[0], AComplex(60, 2), 0);
    ExpectC((*s.DefaultImpeds)[1], AComplex(50), 0);
    // Entries without a local impedance are renormalised to their own port impedance.
    s.SetLocal({{1, AComplex(75)}}, {});
    s.PortCharImpeds = {PpSetup::kZpi, PpSetup::kZpi, PpSetup::kZpi};
    s.ImpedMultiplier = 1.0;
    s.ApplyPortImpedances(&point);
    ExpectC((*s.Impeds)[0], AComplex(30, 1), 0);
    ExpectC((*s.Impeds)[1], AComplex(75), 0);
    ExpectC((*s.Impeds)[2], AComplex(30, 1), 0);
    // A copy (as a solution holds one) marks the same entries explicit.
    PpSetup copy(s);
    // Overwrites every value, so the result depends on the marks alone: entry 0 is taken from the
    // point again, while entry 1 is explicit and keeps the 1.
    copy.Impeds->Fill(AComplex(1));
    copy.ApplyPortImpedances(&point);
    ExpectC((*copy.Impeds)[0], AComplex(30, 1), 0);
    ExpectC((*copy.Impeds)[1], AComplex(1), 0);
    // A terminal setup leaves the point alone.
    s.IsModal = false;
    // The changed data would give 1 if it were applied; the port impedance must still show the 30
    // + j1 of the previous call.
    point.zpi.Fill(AComplex(1));
    s.ApplyPortImpedances(&point);
    ExpectC((*point.GetPortImpedance())[0], AComplex(30, 1), 0);
}

}  // namespace
