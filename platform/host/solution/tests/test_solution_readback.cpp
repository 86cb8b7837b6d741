// Reading the solution file back: setups, solutions and variations recreated through the
// manager's, the setup's and the solution's creators (a product's where it overrides them,
// the host's bases elsewhere), a save and reopen that gives the same tables and blocks,
// orphans and bad blocks dropped with their read answer; and the version and listing rules
// of a solution as a table.
#include <gtest/gtest.h>

#include "platform/host/design/Project.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/solution/SolutionVariation.h"
#include "platform/host/values/VariableValues.h"
#include "platform/host/solution/tests/solution_test_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <typeinfo>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The setup reports this name as its type and the manager matches it when setups are recreated.
// Both must use the same text, or a saved product setup would go to the host's base creator.
const wchar_t* const kProductType = L"ProductSetup";

// A product's variation: one more block item of its own.
struct ProductVariation : HFSolutionVariation {
    using HFSolutionVariation::HFSolutionVariation;
    AString file;
    // The base checks the block first, and if it rejects it, file is left alone. A missing File
    // item turns even a good base answer into kReadPartDropped; otherwise the base's answer is
    // passed on, so a part it dropped is still reported.
    io::ReadError ReadVariationDataBlock(const io::CBlock& block) override
    {
        const io::ReadError base = HFSolutionVariation::ReadVariationDataBlock(block);
        if (base != io::kReadOK && base != io::kReadPartDropped) return base;
        const io::CBlock_named_value* item = block.FindValue(AString(L"File"));
        if (!item) return io::kReadPartDropped;
        item->Value().Query(file);
        return base;
    }
    // The base writes its items first and File follows. If the base fails, this class adds nothing
    // and passes the failure on.
    bool WriteVariationDataBlock(io::CBlock& block) override
    {
        if (!HFSolutionVariation::WriteVariationDataBlock(block)) return false;
        block << io::CBlock_named_value(AString(L"File"), io::CBlock_value(file));
        return true;
    }
};

struct ProductSolution : HFSolution {
    using HFSolution::HFSolution;
    // Variations read from the file come through this creator too, which is what gives them the
    // product's class and its File item. An existing one is returned, so reading twice doubles
    // nothing.
    BaseSolutionVariation* CreateSolutionVariation(const AString& key, long versionID) override
    {
        if (BaseSolutionVariation* existing = GetBaseSolutionVariation(key, versionID)) return existing;
        return AdoptVariation(new ProductVariation(this, key, versionID));
    }
};

struct ProductSetup : HFSimulationSetup {
    using HFSimulationSetup::HFSimulationSetup;
    AString GetSimSetupTypeName() const override { return AString(kProductType); }
    // Each call makes the new solution the default, so with several solutions the default moves
    // along. The saved default is 10 and not 11, and Dump prints it, so a reopen has to end up on
    // 10.
    BaseSolution* CreateSolution(long id, long versionID) override
    {
        auto* solution = new ProductSolution(this, id, versionID);
        SetDefaultSolution(solution);
        return solution;
    }
};

// The product's manager: makes its own setups, the host's base makes the plain ones.
struct ProductManager : HierarchySolutionManager {
    using HierarchySolutionManager::HierarchySolutionManager;
    BaseSimulationSetup* CreateSimulationSetup(long id, long versionID, const AString& typeName) override
    {
        // The comparison ignores case. Any other type name goes to the host's base, which may
        // answer with a setup or refuse, as the case with an unknown type shows.
        if (!typeName.EqualsNoCase(AString(kProductType)))
            return HierarchySolutionManager::CreateSimulationSetup(id, versionID, typeName);
        auto* setup = new ProductSetup(this, id, versionID);
        // The setup goes in with an empty name and null is returned if the manager does not take
        // it. Dump prints both the table's name and the setup's own, so reading has to fill in
        // both.
        return AddSimulationSetup(id, AString(), setup, versionID) ? setup : nullptr;
    }
};

// Everything the tables hold, one line per object, classes included.
std::string Dump(const BaseSolutionManager& manager)
{
    // The text is compared only with other dumps from the same run, so the compiler's spelling of
    // class names does not matter. Including them shows an object that came back as a base class
    // although its data is right.
    std::ostringstream out;
    for (int table = 0; table < BaseSolutionManager::kTableCount; ++table) {
        for (const auto& [id, entry] : manager.GetSetupTable(table)) {
            const BaseSimulationSetup* setup = entry.setup;
            out << "setup " << table << ' ' << id << ' ' << entry.name.UTF8() << ' ' << setup->GetName().UTF8()
                << " v" << setup->GetVersionID() << ' ' << setup->GetSimSetupTypeName().UTF8() << ' '
                << typeid(*setup).name() << " default "
                << (setup->GetDefaultSolution() ? setup->GetDefaultSolution()->GetID() : -1) << '\n';
            for (const auto& [solutionID, solution] : setup->GetSolutions()) {
                out << " solution " << solutionID << ' ' << solution->GetName().UTF8() << " v"
                    << solution->GetVersionID() << " alias " << solution->GetAliasVersion() << ' '
                    << typeid(*solution).name() << '\n';
                for (const auto& [index, variation] : solution->GetVariationTable()) {
                    out << "  variation " << index.GetVariation().UTF8() << " v" << index.GetVersionID() << ' '
                        << variation->IsVariationValid() << ' ' << typeid(*variation).name();
                    // The product's extra item is printed where the variation is of that class;
                    // for the host's variations the cast gives null and the line ends without it.
                    if (auto* product = dynamic_cast<const ProductVariation*>(variation.get()))
                        out << ' ' << product->file.UTF8();
                    out << '\n';
                }
            }
        }
    }
    return out.str();
}

class SolutionReadback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project's file name decides where results go: amp.tvp in this folder with a design
        // called Amp gives amp.results/Amp.sol, the path SavedText reads. It has to be set before
        // a manager saves.
        m_dir = FreshTestFolder("solread_");
        project.SetFileName(LongFileName(AString::FromUTF8((m_dir / "amp.tvp").string())));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Two setups (the product's in the main table, a plain one in the second), three
    // solutions, five variations at versions 2 and 3, one of them invalidated; saved.
    void BuildAndSave(ProductManager& manager)
    {
        manager.InitializeFromDesign(true);
        auto* product = new ProductSetup(&manager, 1, 3);
        ASSERT_TRUE(manager.AddSimulationSetup(1, AString(L"HB1"), product, 3));
        product->SetName(AString(L"HB1"));
        auto* plain = new BaseSimulationSetup(&manager, 2, 2);
        // Placed in the second table so that the reopen also has to restore which table a setup
        // belongs to, and not just the setup.
        ASSERT_TRUE(manager.AddSimulationSetup(2, AString(L"DC1"), plain, 2, BaseSolutionManager::kSecondTable));
        plain->SetName(AString(L"DC1"));

        auto* main = new ProductSolution(product, 10, 3);
        main->SetName(AString(L"HB1"));
        // An alias that differs from the version, 7 against 3, so that mixing up the two on
        // reading would show in the dump.
        main->SetAliasVersion(7);
        auto* alter = new ProductSolution(product, 11, 2);
        alter->SetName(AString(L"HB1_alt1"));
        auto* dc = new BaseSolution(plain, 12, 2);
        dc->SetName(AString(L"DC1"));
        ASSERT_TRUE(product->AddSolution(main, nullptr));
        ASSERT_TRUE(product->AddSolution(alter, nullptr));
        ASSERT_TRUE(plain->AddSolution(dc, nullptr));
        product->SetDefaultSolution(main);

        // Solution 10 has one key at versions 2 and 3 and another at 3 alone, so both parts of the
        // index matter. Solution 12 belongs to the plain setup and covers the host's own classes.
        const std::pair<BaseSolution*, std::pair<const wchar_t*, long>> variations[] = {
            {main, {L"w='1mm'", 2}}, {main, {L"w='1mm'", 3}}, {main, {L"w='2mm'", 3}},
            {alter, {L"w='1mm'", 2}}, {dc, {L"", 2}},
        };
        for (const auto& [solution, kv] : variations) {
            BaseSolutionVariation* variation = solution->CreateSolutionVariation(AString(kv.first), kv.second);
            // Null for the variation of the plain solution, which has no file. For the others the
            // version goes into the text, so version 3 gives DV1_S10_V3.cir and a swap of versions
            // would be visible.
            if (auto* p = dynamic_cast<ProductVariation*>(variation))
                p->file = AString::Format(L"DV1_S10_V%ld.cir", kv.second);
            // Picks the one variation of solution 11, so the dump holds both valid and invalid
            // entries and the flag has to survive the round trip.
            if (kv.second == 2 && solution == alter) variation->NonUndoableInvalidate();
            // Each variation's block is stored on its own first; the save of the whole file comes
            // after the loop, so that the blocks are part of it.
            ASSERT_EQ(variation->StoreVariationBlock(), SolutionFileManager::kOK);
        }
        ASSERT_EQ(manager.SaveSolutionFile(), SolutionFileManager::kOK);
    }
    // Read as binary so that two saves are compared byte for byte. A file that cannot be opened
    // gives an empty string, which the round-trip test rules out before comparing.
    std::string SavedText() const
    {
        std::ifstream in(m_dir / "amp.results/Amp.sol", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
    // The design takes a pointer to the project, so the project is declared first and destroyed
    // last.
    CProject project{L"Project1"};
    PlainDesign design{&project, L"Amp"};
};

TEST_F(SolutionReadback, SaveAndReopenGivesTheSameTablesAndBlocks)
{
    // These outlive the inner block, at whose end the first manager is destroyed. The second one
    // therefore has nothing but the file to build its tables from.
    std::string before, text;
    {
        ProductManager manager(&design);
        BuildAndSave(manager);
        before = Dump(manager);
        text = SavedText();
    }
    ASSERT_FALSE(text.empty());
    ProductManager reopened(&design);
    reopened.InitializeFromDesign(true);
    // The block passed in has no items, so the setups, solutions and variations found afterwards
    // come from the solution file.
    ASSERT_EQ(reopened.BuildUtilityCollections(io::CBlock(L"SolutionManager"), false), io::kReadOK);
    EXPECT_EQ(Dump(reopened), before);
    ASSERT_EQ(reopened.GetSetupTable(BaseSolutionManager::kSecondTable).size(), 1u);
    EXPECT_NE(reopened.GetISolutionByID(12, false, true), nullptr);  // registered with the manager

    // Saved again, the file is the same text.
    ASSERT_EQ(reopened.SaveSolutionFile(), SolutionFileManager::kOK);
    EXPECT_EQ(SavedText(), text);

    // Reading again keeps what is there: nothing doubled.
    EXPECT_EQ(reopened.ReadSolutionDefinitions(), io::kReadOK);
    EXPECT_EQ(Dump(reopened), before);
}

// Whatever cannot be recreated is dropped with the read answer; the rest is read.
TEST_F(SolutionReadback, OrphansAndBadBlocksAreDropped)
{
    {
        ProductManager manager(&design);
        BuildAndSave(manager);
    }
    // The damage function works on the file through a manager that is then thrown away; the check
    // function sees a different manager that has read the damaged file.
    struct Case {
        const char* what;
        std::function<void(SolutionFileManager&)> damage;
        std::function<void(ProductManager&)> check;
    };
    // The block's name is the packed key, and its items repeat the variation key. With rightItems
    // false the item says x, so name and content disagree. VersionID and Valid are left out, which
    // reading accepts.
    auto variation = [](int setup, const wchar_t* key, int solution, int version, bool rightItems) {
        io::CBlock block(SolutionVariationKey(setup, AString(key), solution, version).Pack());
        block << io::CBlock_named_value(AString(L"VariationKey"), io::CBlock_value(AString(rightItems ? key : L"x")));
        block << io::CBlock_named_value(AString(L"File"), io::CBlock_value(AString(L"f")));
        return block;
    };
    const Case cases[] = {
        {"a variation of a solution that no longer exists",
         [&](SolutionFileManager& f) { f.SaveSingleBlock(variation(1, L"w='9mm'", 99, 3, true)); },
         [](ProductManager& m) { EXPECT_EQ(m.GetISolutionByID(99, true, true), nullptr); }},
        {"a variation of a setup that no longer exists",
         [&](SolutionFileManager& f) { f.SaveSingleBlock(variation(5, L"w='9mm'", 10, 3, true)); },
         [](ProductManager& m) {
             // Solution 10 does exist, but under setup 1, while the block names setup 5. The
             // variation must not be attached to it just because the solution id matches.
             auto* s = dynamic_cast<BaseSolution*>(m.GetISolutionByID(10, false, false));
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->GetBaseSolutionVariation(AString(L"w='9mm'"), 3), nullptr);
         }},
        {"a variation block of another variation's items",
         [&](SolutionFileManager& f) { f.SaveSingleBlock(variation(1, L"w='9mm'", 10, 3, false)); },
         [](ProductManager& m) {
             // The block's name points at an existing setup and solution, so the mismatch of its
             // items alone has to keep the variation out. The neighbour w='1mm' at version 3 shows
             // that the solution's other blocks are still read.
             auto* s = dynamic_cast<BaseSolution*>(m.GetISolutionByID(10, false, false));
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->GetBaseSolutionVariation(AString(L"w='9mm'"), 3), nullptr);
             EXPECT_NE(s->GetBaseSolutionVariation(AString(L"w='1mm'"), 3), nullptr);
         }},
        {"a solution listed without its block",
         [](SolutionFileManager& f) {
             io::CBlock block(BaseSimulationSetup::DefinitionBlockName(1));
             f.LoadDefinition(block);
             // The old list is left out while copying and a new one appended, so the block does
             // not end up with two Solutions items. The new list names 10 and 11, which have
             // blocks, and 13, which has none.
             io::CBlock listed(block.Name());
             for (auto it = block.begin(); it != block.end(); ++it)
                 if (!io::CBlock::Item(it)->Name().EqualsNoCase(AString(L"Solutions"))) listed.Append(*it);
             listed << (io::CBlock_func(AString(L"Solutions")) << io::CBlock_value(10L) << io::CBlock_value(11L)
                                                                  << io::CBlock_value(13L));
             f.SaveDefinition(listed);
         },
         [](ProductManager& m) {
             EXPECT_NE(m.GetISolutionByID(10, false, false), nullptr);
             EXPECT_EQ(m.GetISolutionByID(13, true, true), nullptr);
         }},
        {"a setup of a type no class makes",
         [](SolutionFileManager& f) {
             io::CBlock block(BaseSimulationSetup::DefinitionBlockName(2));
             f.LoadDefinition(block);
             // The same copy-all-but-one pattern, here for the type. The block stays complete
             // otherwise, so the unknown type is the one reason for dropping the setup.
             io::CBlock retyped(block.Name());
             for (auto it = block.begin(); it != block.end(); ++it)
                 if (!io::CBlock::Item(it)->Name().EqualsNoCase(AString(L"SetupType"))) retyped.Append(*it);
             retyped << io::CBlock_named_value(AString(L"SetupType"), io::CBlock_value(AString(L"Unknown")));
             f.SaveDefinition(retyped);
         },
         [](ProductManager& m) {
             EXPECT_EQ(m.GetISimulationSetupByID(2, true, true), nullptr);
             EXPECT_EQ(m.GetISolutionByID(12, true, true), nullptr);  // its solutions went with it
             EXPECT_NE(m.GetISimulationSetupByID(1, false, false), nullptr);
         }},
        {"a setup block naming another setup's id",
         [](SolutionFileManager& f) {
             io::CBlock block(BaseSimulationSetup::DefinitionBlockName(2));
             f.LoadDefinition(block);
             // Setup 2's block now claims id 1, which another setup already has. The id in the
             // block's name has to win over the item inside.
             io::CBlock renumbered(block.Name());
             for (auto it = block.begin(); it != block.end(); ++it)
                 if (!io::CBlock::Item(it)->Name().EqualsNoCase(AString(L"ID"))) renumbered.Append(*it);
             renumbered << io::CBlock_named_value(AString(L"ID"), io::CBlock_value(1L));
             f.SaveDefinition(renumbered);
         },
         [](ProductManager& m) {
             // Each setup keeps its own id, so neither writes over the other's definition.
             ASSERT_NE(m.GetISimulationSetupByID(2, true, true), nullptr);
             EXPECT_EQ(m.GetISimulationSetupByID(2, true, true)->GetID(), 2);
             ASSERT_NE(m.GetISimulationSetupByID(1, false, false), nullptr);
             EXPECT_EQ(m.GetISimulationSetupByID(1, false, false)->GetID(), 1);
         }},
    };
    const fs::path saved = m_dir / "amp.results/Amp.sol";
    const fs::path pristine = m_dir / "pristine.sol";
    // The copy is made before the first case and put back ahead of each one, so the damages do not
    // add up and a case can be moved or removed freely.
    fs::copy_file(saved, pristine);
    for (const Case& c : cases) {
        fs::copy_file(pristine, saved, fs::copy_options::overwrite_existing);
        {
            ProductManager damaging(&design);
            damaging.InitializeFromDesign(true);
            c.damage(damaging.GetSolutionFileManager());
            // Writes the change into the saved file. It must happen before this manager is
            // destroyed at the end of the block, since the next one reads that file.
            ASSERT_EQ(damaging.GetSolutionFileManager().UpdateOriginal(), SolutionFileManager::kOK) << c.what;
        }
        ProductManager reopened(&design);
        reopened.InitializeFromDesign(true);
        // Every row expects the same answer: something was dropped, but the reading as a whole
        // went on. Solution 11 is not the target of any row, so finding it below confirms that the
        // rest came through.
        EXPECT_EQ(reopened.BuildUtilityCollections(io::CBlock(L"SolutionManager"), false), io::kReadPartDropped)
            << c.what;
        c.check(reopened);
        EXPECT_NE(reopened.GetISolutionByID(11, false, false), nullptr) << c.what;  // the rest is read
    }
}

// The version rules of a solution: data at some versions, a current version and an alias.
TEST(SolutionVersions, ClosestWithDataAndTheAliasVersion)
{
    struct Case {
        std::vector<long> data;  // versions holding a variation
        long current;
        long alias;
        long closest;
        long reported;
    };
    // The alias is reported when the current version itself has data and an alias is set: current
    // 2 with data at 2 gives 9, while current 3 with data up to 2 gives 3. In the last row, data
    // at 4 counts as closest although it lies above current 2.
    const Case cases[] = {
        {{0, 2}, 3, 9, 2, 3},               // data at 0 and 2, current 3: closest 2, no alias
        {{0, 2}, 2, 9, 2, 9},               // current is the closest with data: the alias
        {{}, 1, 9, id::invalidID, 1},       // no data at all
        {{4}, 2, id::invalidID, 4, 2},      // no alias set
    };
    for (const Case& c : cases) {
        BaseSolution solution(nullptr, 1, c.current);
        solution.SetAliasVersion(c.alias);
        // Creating a variation is enough for a version to count as having data; no result is
        // stored.
        for (long version : c.data) solution.CreateSolutionVariation(AString(L"k"), version);
        EXPECT_EQ(solution.GetClosestVersionWithData(), c.closest) << c.current;
        EXPECT_EQ(solution.GetReportedVersion(), c.reported) << c.current;
        // The way back from a reported version: alias 9 resolves to current version 2, and a
        // version reported as it is resolves to itself.
        EXPECT_EQ(solution.ResolveReportedVersion(c.reported), c.current) << c.current;
    }
}

TEST(SolutionVersions, AvailableVariationsAndAbsentLookups)
{
    BaseSolution solution(nullptr, 1, 3);
    // Created out of key order, with b at two versions, so that both the order and the single
    // listing of b are put to the test.
    for (const auto& [key, version] : std::vector<std::pair<const wchar_t*, long>>{
             {L"b", 2}, {L"a", 3}, {L"b", 3}, {L"c", 2}})
        solution.CreateSolutionVariation(AString(key), version);
    struct Case {
        long version;
        std::list<AString> keys;
    };
    // With an invalid version the keys of all versions are merged, and b appears once although it
    // exists at 2 and 3. A given version lists its own keys, and version 5, which holds nothing,
    // gives an empty list.
    const Case cases[] = {
        {id::invalidID, {AString(L"a"), AString(L"b"), AString(L"c")}},  // each key once, in table order
        {2, {AString(L"b"), AString(L"c")}},
        {3, {AString(L"a"), AString(L"b")}},
        {5, {}},
    };
    for (const Case& c : cases) {
        std::list<AString> keys;
        solution.GetAvailableVariations(keys, c.version);
        EXPECT_EQ(keys, c.keys) << c.version;
    }
    // Both parts have to match: a exists, but at version 3 and not at 2, and d does not exist at
    // any version. The lookup answers null and does not create what is absent.
    EXPECT_EQ(solution.GetBaseSolutionVariation(AString(L"a"), 2), nullptr);
    EXPECT_EQ(solution.GetBaseSolutionVariation(AString(L"d"), 3), nullptr);
    EXPECT_NE(solution.GetBaseSolutionVariation(AString(L"a"), 3), nullptr);
}

}  // namespace
