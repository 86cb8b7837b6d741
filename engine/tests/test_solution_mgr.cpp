// The design's solution manager: its "SolutionManager" part kept across read and write.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"

namespace {

// Checks three sides of the solution manager: its design block survives a read and a write,
// choosing best variations after an edit either invalidates or drops the quantity catalogues, and
// a solution lists its variations by version. The first two tests build a project and designs in
// memory and drive a manager directly; the last needs only a bare solution. Projects are declared
// before the designs that point at them, so they are destroyed after them.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so do
    // not compile in a function that returns one.
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

}  // namespace

TEST(SolutionMgr, StoredPartReadsAndWritesBackWhole)
{
    const io::CBlock stored = Parse(R"(
{ 'SolutionManager'
  { 'Collections'
    id=3
  } 'Collections'
  NextUniqueID=41
  { 'OutputVariables'
    gain='dB(S21)'
  } 'OutputVariables'
  { 'SimDataExtractors'
    { 'Extractor'
      Setup='LNA1'
    } 'Extractor'
  } 'SimDataExtractors'
  Version=2
} 'SolutionManager'
)");
    CProject project{L"P"};
    COrvelSimDesign design(nullptr, &project, L"D", true);
    OrvelSimSolutionMgr& mgr = *design.GetSolutionMgr();
    AString name;
    OrvelSolutionMgr::GetBlockName(name);
    EXPECT_EQ(name, AString(L"SolutionManager"));
    EXPECT_EQ(mgr.ReadFromDesignBlock(stored, false), io::kReadOK);
    // The stored 41 counts as already used, so the first id fetched after the read is 42.
    EXPECT_EQ(mgr.FetchNextUniqueID(), 42);
    ASSERT_NE(mgr.FindOutputVariable(AString(L"gain")), nullptr);

    io::CBlock written(name);
    EXPECT_TRUE(mgr.WriteToDesignBlock(written, false));
    // The output variables, the items nothing reads in stored order, then the extractors;
    // the id server goes with the solution file.
    ASSERT_EQ(written.Size(), 4u);
    EXPECT_EQ(written.ItemAt(0)->Name(), AString(L"OutputVariables"));
    EXPECT_EQ(written.ItemAt(1)->Name(), AString(L"Collections"));
    EXPECT_EQ(written.ItemAt(2)->Name(), AString(L"Version"));
    EXPECT_EQ(written.ItemAt(3)->Name(), AString(L"SimDataExtractors"));
    // No setup named LNA1 is ever added to this design, yet the extractor's block for it is
    // carried through.
    EXPECT_NE(io::WriteBlockText(written).find("Setup='LNA1'"), std::string::npos);

    COrvelSimDesign other(nullptr, &project, L"E", true);
    OrvelSimSolutionMgr& again = *other.GetSolutionMgr();
    again.ReadFromDesignBlock(written, false);
    io::CBlock second(name);
    again.WriteToDesignBlock(second, false);
    // Compared with the first written block, not the stored one, since the first write already
    // reordered the items and left out NextUniqueID.
    EXPECT_EQ(io::WriteBlockText(second), io::WriteBlockText(written));

    // Nothing written into the extractors: no "SimDataExtractors" sub-block.
    COrvelSimDesign fresh(nullptr, &project, L"F", false);
    io::CBlock none(name);
    EXPECT_TRUE(fresh.GetSolutionMgr()->WriteToDesignBlock(none, true));
    EXPECT_FALSE(none.FindBlock(AString(L"SimDataExtractors")));
    // Without a design nothing is written.
    OrvelSimSolutionMgr lone(nullptr);
    io::CBlock nothing(name);
    EXPECT_FALSE(lone.WriteToDesignBlock(nothing, false));
    EXPECT_TRUE(nothing.Empty());
}

TEST(SolutionMgr, SelectBestVariationsAfterAnEdit)
{
    // Per case: the solved variations each setup's solution offers, in setup order.
    struct Case {
        const char* what;
        std::vector<std::vector<const wchar_t*>> offered;
        // False only for a manager with no setups. When it is true, exactly one of the next two
        // flags is set.
        bool answer;
        bool invalidated;
        bool catalogsDropped;
    };
    // The design has variables x and y. In these cases the first key of the first setup that
    // offers one decides: "x='1' y='2'" names both, so the incomplete "x='3'" after it changes
    // nothing, while "x='1'" in first place invalidates. Names match whatever their case, as X=1
    // Y=2 shows.
    const Case cases[] = {
        {"no setup", {}, false, false, false},
        {"nothing solved", {{}, {}}, true, false, true},
        {"every variable named", {{L"x='1' y='2'", L"x='3'"}}, true, false, true},
        {"a variable not named", {{L"x='1'", L"x='1' y='2'"}}, true, true, false},
        {"first solving setup decides", {{}, {L"y=2"}, {L"x=1 y=2"}}, true, true, false},
        {"later setups not asked", {{L"X=1 Y=2"}, {L"x=1"}}, true, false, true},
    };
    for (const Case& c : cases) {
        CProject project{L"P"};
        auto design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"D", false);
        PropList vars;
        for (const wchar_t* v : {L"x", L"y"}) vars.AddValue(AString(v), AString(L"1"));
        design->GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
        design->CreateDesignInstance(nullptr, nullptr, 0, 0);  // the catalogue walks it
        // A manager separate from the design's own, so it holds only the setups added below.
        OrvelSimSolutionMgr mgr(design.get());
        int n = 0;
        for (const auto& keys : c.offered) {
            auto* setup = new OrvelSimulationSetup(&mgr, AString::Format(L"LNA%d", ++n));
            for (const wchar_t* key : keys) setup->GetSolution()->AddAvailableVariation(AString(key), 1);
            // Gives each setup a catalogue of type 0, so that dropping it shows as type -1.
            setup->BuildQuantityCatalog(0, false);
            mgr.AddSimulation(setup, nullptr);
        }
        EXPECT_EQ(mgr.SelectBestVariations(nullptr), c.answer) << c.what;
        EXPECT_EQ(mgr.GetInvalidationCount(), c.invalidated ? 1 : 0) << c.what;
        if (c.invalidated) {
            EXPECT_EQ(mgr.GetLastInvalidationMask(), 0xffffu) << c.what;
        }
        // The drop reaches every setup, including those that offer nothing or were not asked.
        for (const auto& setup : mgr.GetSimulationSetups()) {
            EXPECT_EQ(setup->GetCatalogRemovalCount(), c.catalogsDropped ? 1 : 0) << c.what;
            EXPECT_EQ(setup->GetCatalogType(), c.catalogsDropped ? -1 : 0) << c.what;
        }
    }
}

TEST(SolutionMgr, AvailableVariationsByVersion)
{
    OrvelBaseSolution solution(nullptr, AString(L"s"));
    solution.AddAvailableVariation(AString(L"x=1"), 1);
    solution.AddAvailableVariation(AString(L"x=2"), 2);
    solution.AddAvailableVariation(AString(L"x=3"), 1);
    std::vector<AString> keys;
    solution.ListAvailableVariations(keys, 1);
    EXPECT_EQ(keys, (std::vector<AString>{AString(L"x=1"), AString(L"x=3")}));
    keys.clear();
    // The invalid id acts as a wildcard and lists the variations of all versions.
    solution.ListAvailableVariations(keys, id::invalidID);
    EXPECT_EQ(keys.size(), 3u);
    ASSERT_NE(solution.GetBestVariation(AString(L"x=2"), false), nullptr);
    EXPECT_EQ(*solution.GetBestVariation(AString(L"x=2"), false), AString(L"x=2"));
    // An unknown key gives null; no other variation is put in its place.
    EXPECT_EQ(solution.GetBestVariation(AString(L"x=4"), false), nullptr);
}
