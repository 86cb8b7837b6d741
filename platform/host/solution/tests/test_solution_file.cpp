// The design's solution file: variation blocks and definitions kept in a working copy,
// written as the solution file only by UpdateOriginal, safely, and read back as it was.
#include <gtest/gtest.h>

#include "platform/host/core/tests/TempFolderTest.h"
#include "platform/host/solution/SolutionFileManager.h"
#include "platform/host/values/VariableValues.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Supplies managers, keys and blocks in the shapes the tests share. The base class brings the test
// folder m_dir and the helpers Name, Read and Write, which take paths relative to it.
class SolutionFile : public TempFolderTest {
protected:
    // A manager on the solution file of design "Amp" in the project's results folder.
    std::unique_ptr<SolutionFileManager> Manager() const
    {
        auto manager = std::make_unique<SolutionFileManager>();
        // The working copy lies one folder below the solution file, in a folder named after the
        // design. The tests that look for leftover files count on both places.
        manager->SetFileNames(Name("amp.results/Amp.sol"), Name("amp.results/Amp/Amp.sol.working"));
        return manager;
    }

    // Packs the four parts into the one string that names a variation block. The defaults let a
    // test spell out just the parts that matter to it.
    static AString Key(int setup, const wchar_t* variation, int solution = 1, int version = 0)
    {
        return SolutionVariationKey(setup, AString(variation), solution, version).Pack();
    }
    // The value is a double so that a test can check that it survives the text form exactly.
    static io::CBlock KeyBlock(const AString& key, double value)
    {
        io::CBlock keyBlock(key);
        keyBlock << io::CBlock_named_value(AString(L"File"), io::CBlock_value(AString(L"DV1_S1_V0.cir")));
        keyBlock << io::CBlock_named_value(AString(L"Value"), io::CBlock_value(value));
        return keyBlock;
    }
    // The container a finished run stores: the key block, then the two definitions.
    static io::CBlock Container(const AString& key, double value)
    {
        // The name Container never shows up in an index: SaveBlocks files the nested key block
        // under its own name, the packed key.
        io::CBlock container(L"Container");
        const io::CBlock keyBlock = KeyBlock(key, value);
        io::CBlock solution(L"SolutionDef1");
        solution << io::CBlock_named_value(AString(L"AlterName"), io::CBlock_value(AString()));
        io::CBlock setup(L"SetupDef1");
        setup << io::CBlock_named_value(AString(L"DefaultSol"), io::CBlock_value(1L));
        container << keyBlock << solution << setup;
        return container;
    }
    static std::list<AString> Index(const SolutionFileManager& manager, bool solutionFile)
    {
        // ASSERT macros need a function that returns void, so a failed listing is recorded with
        // EXPECT_EQ and the caller goes on with whatever was collected.
        std::list<AString> keys;
        EXPECT_EQ(manager.IndexKeyList(keys, solutionFile), 0);
        return keys;
    }

};

}  // namespace

TEST_F(SolutionFile, SavedReopenedAndSavedAgainGivesTheSameText)
{
    // The keys cover a doubled quote inside a value, an empty variation, and solution and version
    // numbers other than the defaults.
    const AString k1 = Key(1, L"w='1.5mm' l='it''s'"), k2 = Key(2, L"", 3, 2), k3 = Key(1, L"w='2mm'");
    {
        // The manager gets a scope of its own because closing it removes the working copy, which
        // is checked right after the block.
        auto manager = Manager();
        // There is no solution file yet; opening counts as a success with nothing stored, not as
        // an error.
        ASSERT_EQ(manager->Open(false), 0);
        EXPECT_FALSE(manager->IsRecovered());
        ASSERT_EQ(manager->SaveBlocks(Container(k2, 0.1)), 0);
        ASSERT_EQ(manager->SaveBlocks(Container(k1, 1.0 / 3.0)), 0);
        io::CBlock single(k3);
        single << io::CBlock_named_value(AString(L"File"), io::CBlock_value(AString(L"DV2_S1_V0.cir")));
        ASSERT_EQ(manager->SaveSingleBlock(single), 0);
        io::CBlock def(L"SetupDef2");
        def << io::CBlock_named_value(AString(L"DefaultSol"), io::CBlock_value(4L));
        ASSERT_EQ(manager->SaveDefinition(def), 0);
        // The id is not used here. The call puts a variation id into the file, so that the text
        // comparison at the end covers ids as well.
        manager->GetVariationID(AString(L"w='1.5mm' l='it''s'"));
        ASSERT_EQ(manager->UpdateOriginal(), 0) << manager->Error();
    }
    const std::string first = Read("amp.results/Amp.sol");
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(fs::exists(m_dir / "amp.results/Amp/Amp.sol.working"));

    auto manager = Manager();
    ASSERT_EQ(manager->Open(false), 0) << manager->Error();
    // Keys in name order; blocks and definitions as stored (doubles bit for bit).
    std::list<AString> expected{k1, k2, k3};
    // The blocks were saved in the order k2, k1, k3, so the index is compared with a sorted list
    // and not with the order of saving.
    expected.sort();
    EXPECT_EQ(Index(*manager, false), expected);
    EXPECT_EQ(Index(*manager, true), expected);
    io::CBlock loaded(k1);
    ASSERT_EQ(manager->LoadSingleBlock(loaded), 0);
    // 1.0 / 3.0 has no finite decimal form, so writing it with too few digits would make this
    // exact comparison fail.
    EXPECT_EQ(loaded, KeyBlock(k1, 1.0 / 3.0));
    io::CBlock def(L"SetupDef2");
    ASSERT_EQ(manager->LoadDefinition(def), 0);
    long solution = 0;
    ASSERT_TRUE(def.FindValue(AString(L"DefaultSol"))->Value().Query(solution));
    EXPECT_EQ(solution, 4);
    io::CBlock missing(Key(9, L""));
    // The block is filled beforehand to show that a load that finds nothing also empties it, so a
    // caller cannot go on with items from an earlier load.
    missing << io::CBlock_named_value(AString(L"stale"), io::CBlock_value(1));
    EXPECT_EQ(manager->LoadSingleBlock(missing), SolutionFileManager::kNotFound);
    EXPECT_TRUE(missing.Empty());

    // Nothing changed since the file was read, so the new text must match byte for byte. An
    // unstable order or number format would show up here.
    ASSERT_EQ(manager->UpdateOriginal(), 0);
    EXPECT_EQ(Read("amp.results/Amp.sol"), first);
}

// Stored blocks come back item for item (kinds, names, values, doubles bit for bit, nested
// blocks), from the working copy and after the file is read again, and do not follow later
// changes of the block that was handed in.
TEST_F(SolutionFile, StoredBlocksComeBackAsTheyWere)
{
    // The items include kinds that are easily confused once written as text: a bare word beside a
    // string, and unsigned, long and int numbers. The string holds a quote, a line break and a
    // letter outside ASCII, and 0.1 + 0.2 is not the same double as 0.3, so rounding on the way
    // would be noticed.
    io::CBlock def(L"SolutionDef7");
    def << io::CBlock_named_value(AString(L"Word"), io::CBlock_value(AString(L"FFT"), io::CToken::kWord))
        << io::CBlock_named_value(AString(L"Text"), io::CBlock_value(AString(L"it's\nΩ")))
        << io::CBlock_named_value(AString(L"Empty"), io::CBlock_value(AString()))
        << io::CBlock_named_value(AString(L"U"), io::CBlock_value(7u))
        << io::CBlock_named_value(AString(L"L"), io::CBlock_value(-9L))
        << io::CBlock_named_value(AString(L"I"), io::CBlock_value(3))
        << io::CBlock_named_value(AString(L"B"), io::CBlock_value(true))
        << io::CBlock_named_value(AString(L"D"), io::CBlock_value(0.1 + 0.2));
    io::CBlock_func f(L"Solutions");
    // A function item may mix a plain value with a named one, and both must come back in their
    // places.
    f << io::CBlock_value(2L) << io::CBlock_named_value(AString(L"Alter"), io::CBlock_value(AString(L"R1=50")));
    def << f;
    io::CBlock nested(L"Sweep");
    nested << io::CBlock_named_value(AString(L"Data"), io::CBlock_value(AString(L"LIN 0 1 0.1")));
    // Nothing has no items: an empty nested block must come back as present instead of being
    // dropped.
    def << nested << io::CBlock(L"Nothing");
    // Copied before def is changed further down; both loads are compared with this state.
    const io::CBlock expected = def;

    auto manager = Manager();
    ASSERT_EQ(manager->Open(false), 0);
    ASSERT_EQ(manager->SaveDefinition(def), 0);
    // If the manager shared storage with def instead of keeping its own copy, Later would turn up
    // in the block loaded next.
    def << io::CBlock_named_value(AString(L"Later"), io::CBlock_value(1));
    io::CBlock back(L"SolutionDef7");
    ASSERT_EQ(manager->LoadDefinition(back), 0);
    EXPECT_EQ(back, expected);
    ASSERT_EQ(manager->UpdateOriginal(), 0) << manager->Error();

    auto reopened = Manager();
    ASSERT_EQ(reopened->Open(false), 0) << reopened->Error();
    io::CBlock read(L"SolutionDef7");
    ASSERT_EQ(reopened->LoadDefinition(read), 0);
    EXPECT_EQ(read, expected);
    // Equal text from both managers shows that reading the file rebuilds the state it was written
    // from, beyond the one definition compared above.
    EXPECT_EQ(reopened->WriteText(), manager->WriteText());
}

TEST_F(SolutionFile, DeletedBlocksStayInTheSolutionFileUntilUpdateOriginal)
{
    const AString keep = Key(1, L"x='1'"), old = Key(1, L"x='2'", 1, 0);
    auto manager = Manager();
    ASSERT_EQ(manager->Open(false), 0);
    ASSERT_EQ(manager->SaveBlocks(Container(keep, 1)), 0);
    ASSERT_EQ(manager->SaveBlocks(Container(old, 2)), 0);
    ASSERT_EQ(manager->UpdateOriginal(), 0);

    // The second key was never stored. Deleting an unknown key is no error, so a caller need not
    // compare its list with the index first.
    ASSERT_EQ(manager->DeleteOldBlocks({old, Key(7, L"never stored")}), 0);
    EXPECT_EQ(Index(*manager, false), std::list<AString>{keep});
    // The two keys differ only in '1' and '2', which puts keep before old in the sorted index.
    EXPECT_EQ(Index(*manager, true), (std::list<AString>{keep, old}));

    ASSERT_EQ(manager->UpdateOriginal(), 0);
    EXPECT_EQ(Index(*manager, true), std::list<AString>{keep});
    // A second manager has to read the file from disk, so this shows that the deletion reached it
    // and not just the first manager's index.
    auto reopened = Manager();
    ASSERT_EQ(reopened->Open(false), 0);
    EXPECT_EQ(Index(*reopened, false), std::list<AString>{keep});
}

TEST_F(SolutionFile, AWriteThatFailsHalfWayKeepsTheOldSolutionFileWhole)
{
    auto manager = Manager();
    ASSERT_EQ(manager->Open(false), 0);
    ASSERT_EQ(manager->SaveBlocks(Container(Key(1, L"a='1'"), 1)), 0);
    ASSERT_EQ(manager->UpdateOriginal(), 0);
    const std::string before = Read("amp.results/Amp.sol");

    // Enough new blocks to pass the file-size limit set below half-way through the write.
    io::CBlock big(Key(1, L"a='2'"));
    // At roughly eight characters or more for a point, 2000 of them come to about 16000, well
    // above the 8192 required below.
    for (int i = 0; i < 2000; ++i) big << io::CBlock_named_value(AString(L"Point"), io::CBlock_value(i * 0.25));
    ASSERT_EQ(manager->SaveSingleBlock(big), 0);
    // Guards the test itself: the limit is set 4096 bytes above the old size, and if the new text
    // fitted under it, the write would succeed and prove nothing.
    ASSERT_GT(manager->WriteText().size(), before.size() + 8192);

    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file-size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write call fails with an error instead, and the manager gets to report
    // it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = before.size() + 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked only after the limit and the handler are restored. An
    // assertion that returned early here would leave the limit in force for the tests that follow.
    const int result = manager->UpdateOriginal();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, SolutionFileManager::kWriteFailed);
    EXPECT_FALSE(manager->Error().empty());
    EXPECT_EQ(Read("amp.results/Amp.sol"), before);
    // Nothing but the solution file and the design's folder may remain: the partly written file
    // has to be gone after the failure.
    for (const auto& entry : fs::directory_iterator(m_dir / "amp.results"))
        EXPECT_TRUE(entry.path().filename() == "Amp.sol" || entry.path().filename() == "Amp") << entry.path();
    // The working copy still holds the new block, and a later write succeeds.
    EXPECT_EQ(Index(*manager, false).size(), 2u);
    ASSERT_EQ(manager->UpdateOriginal(), 0);
    EXPECT_EQ(Index(*manager, true).size(), 2u);
}

TEST_F(SolutionFile, ADamagedFileListsNothingAndIsKeptAsideWhenReplaced)
{
    // The texts break the format in different places: no block at all, a wrong outer block, blocks
    // that are never closed, a plain value where Keys holds blocks, a negative variation id, and
    // text where the last id should be a number.
    const char* damaged[] = {
        "garbage",
        "{ 'Project'\n} 'Project'\n",
        "{ 'SolutionFile'\n{ 'Keys'\n",
        "{ 'SolutionFile'\n{ 'Keys'\nx=1\n} 'Keys'\n} 'SolutionFile'\n",
        "{ 'SolutionFile'\n{ 'VariationIDs'\nID('a', -3)\n} 'VariationIDs'\n} 'SolutionFile'\n",
        "{ 'SolutionFile'\nLastVariationID='many'\n} 'SolutionFile'\n",
    };
    for (const char* text : damaged) {
        Write("amp.results/Amp.sol", text);
        auto manager = Manager();
        EXPECT_EQ(manager->Open(false), SolutionFileManager::kDamaged) << text;
        EXPECT_TRUE(manager->IsDamaged());
        std::list<AString> keys;
        // Both listings fail instead of succeeding with an empty list, so damage cannot be
        // mistaken for a design without solutions.
        EXPECT_NE(manager->IndexKeyList(keys, false), 0) << text;
        EXPECT_NE(manager->IndexKeyList(keys, true), 0) << text;
        EXPECT_TRUE(keys.empty());
    }
    // The next save keeps the damaged file beside the new one.
    auto manager = Manager();
    // The text written last in the loop is still on disk. Open fails on it, yet the manager goes
    // on to accept new blocks.
    EXPECT_NE(manager->Open(false), 0);
    ASSERT_EQ(manager->SaveBlocks(Container(Key(1, L""), 1)), 0);
    ASSERT_EQ(manager->UpdateOriginal(), 0);
    // Index 5 is the last entry of the array, the one left on disk by the loop, so it has to move
    // along when a text is added at the end.
    EXPECT_EQ(Read("amp.results/Amp.sol.damaged"), damaged[5]);
    // A successful save ends the damaged state, and the index of the solution file can be listed
    // again.
    EXPECT_FALSE(manager->IsDamaged());
    EXPECT_EQ(Index(*manager, true).size(), 1u);
}

TEST_F(SolutionFile, VariationIdsStayWithTheirKeysAcrossReopening)
{
    long a = 0, b = 0;
    {
        auto manager = Manager();
        ASSERT_EQ(manager->Open(false), 0);
        a = manager->GetVariationID(AString(L"w='1mm'"));
        b = manager->GetVariationID(AString(L"w='2mm'"));
        EXPECT_NE(a, b);
        EXPECT_EQ(manager->GetVariationID(AString(L"w='1mm'")), a);
        // FindVariationID only looks a key up and answers 0 for one it does not know, whereas
        // GetVariationID hands out an id. A real id therefore cannot be 0.
        EXPECT_EQ(manager->FindVariationID(AString(L"w='3mm'")), 0);
        // The ids must be written before the scope ends: closing removes the working copy, so the
        // next manager can learn them from the solution file alone.
        ASSERT_EQ(manager->UpdateOriginal(), 0);
    }
    auto manager = Manager();
    ASSERT_EQ(manager->Open(false), 0);
    EXPECT_EQ(manager->FindVariationID(AString(L"w='1mm'")), a);
    // This is the first GetVariationID call of the new session, so ids counted afresh in the order
    // of asking would not give b here.
    EXPECT_EQ(manager->GetVariationID(AString(L"w='2mm'")), b);
    const long c = manager->GetVariationID(AString(L"w='3mm'"));
    EXPECT_GT(c, std::max(a, b));  // never one given before
}

TEST_F(SolutionFile, AWorkingCopyLeftBehindCanBeRecovered)
{
    {
        auto manager = Manager();
        ASSERT_EQ(manager->Open(false), 0);
        ASSERT_EQ(manager->SaveBlocks(Container(Key(1, L"saved='1'"), 1)), 0);
        ASSERT_EQ(manager->UpdateOriginal(), 0);
        // No UpdateOriginal follows, so this second block exists in the working copy only.
        ASSERT_EQ(manager->SaveBlocks(Container(Key(1, L"unsaved='1'"), 1)), 0);
        // The session ends without closing: its working copy stays.
        fs::copy_file(m_dir / "amp.results/Amp/Amp.sol.working", m_dir / "left.working");
    }
    EXPECT_FALSE(fs::exists(m_dir / "amp.results/Amp/Amp.sol.working"));  // a closed manager removes it
    // The copy was set aside because closing the manager removes the real one. Moving it back
    // leaves the folder as a session that ended abruptly would.
    fs::rename(m_dir / "left.working", m_dir / "amp.results/Amp/Amp.sol.working");

    auto manager = Manager();
    EXPECT_TRUE(manager->CanRecover());
    ASSERT_EQ(manager->Open(true), 0);
    EXPECT_TRUE(manager->IsRecovered());
    // The recovered state holds both blocks, the one that was saved and the one that never reached
    // the solution file.
    EXPECT_EQ(Index(*manager, false).size(), 2u);
    // Opening the same manager again without recovery returns it to the solution file: the unsaved
    // block is gone and the recovered mark is cleared.
    ASSERT_EQ(manager->Open(false), 0);
    EXPECT_FALSE(manager->IsRecovered());
    EXPECT_EQ(Index(*manager, false), std::list<AString>{Key(1, L"saved='1'")});
}

TEST_F(SolutionFile, WritesLeftByEndedProcessesGoAtTheNextSave)
{
    // A process that ended: its id names no running process any more.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips destructors and exit handlers, so the child neither cleans up the parent's test
    // folder nor prints its buffered output a second time.
    if (child == 0) ::_exit(0);
    // Until it is waited for, an ended child remains as a zombie whose id still exists, and its
    // files would look like those of a running process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The parent's id stands for another process that is still running, whose unfinished writes
    // must be left alone.
    const std::string ended = std::to_string(child), running = std::to_string(::getppid());

    struct Case {
        std::string name;  // below the project's folder
        bool removed;
    };
    // A name counts only if it matches as a whole: a dot, the target file's name, a process id, a
    // number, a hex part such as 0123abcd, then .tmp. The names that stay belong to a running
    // process, lack the middle parts, have xyz for the hex part, go on after .tmp, belong to
    // Other.sol, or name Amp.sol in the folder of the working copy.
    const Case cases[] = {
        {"amp.results/Amp/.Amp.sol.working." + ended + ".0.0123abcd.tmp", true},
        {"amp.results/.Amp.sol." + ended + ".12.deadbeef.tmp", true},
        {"amp.results/Amp/.Amp.sol.working." + running + ".0.0123abcd.tmp", false},
        {"amp.results/.Amp.sol." + running + ".1.00000000.tmp", false},
        {"amp.results/Amp/.Amp.sol.working." + ended + ".tmp", false},
        {"amp.results/Amp/.Amp.sol.working." + ended + ".0.xyz.tmp", false},
        {"amp.results/Amp/.Amp.sol.working." + ended + ".0.0123abcd.tmp.kept", false},
        {"amp.results/.Other.sol." + ended + ".0.0123abcd.tmp", false},
        {"amp.results/Amp/.Amp.sol." + ended + ".0.0123abcd.tmp", false},
    };
    for (const Case& c : cases) {
        // No manager has run yet, so the folders have to be made here.
        fs::create_directories((m_dir / c.name).parent_path());
        std::ofstream(m_dir / c.name) << "cut short";
    }
    // A folder of such a name is no write of the solution file.
    fs::create_directories(m_dir / ("amp.results/.Amp.sol." + ended + ".2.0badcafe.tmp"));

    auto manager = Manager();
    ASSERT_EQ(manager->Open(false), 0);
    // Storing a block writes the working copy and UpdateOriginal writes the solution file, so by
    // the checks below both have been written and the leftovers of either must be gone.
    ASSERT_EQ(manager->SaveBlocks(Container(Key(1, L"x='1'"), 1)), 0);
    ASSERT_EQ(manager->UpdateOriginal(), 0);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(m_dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(m_dir / ("amp.results/.Amp.sol." + ended + ".2.0badcafe.tmp")));
}

TEST_F(SolutionFile, WithoutFileNamesEverythingStaysInMemoryAndSavingSaysWhy)
{
    SolutionFileManager manager;
    // Recovery is asked for although there is no name to recover from; this still opens, with
    // nothing stored.
    ASSERT_EQ(manager.Open(true), 0);
    EXPECT_FALSE(manager.CanRecover());
    ASSERT_EQ(manager.SaveBlocks(Container(Key(1, L""), 1)), 0);
    EXPECT_EQ(Index(manager, false).size(), 1u);
    // Only the step that needs a file fails. The block stored above was accepted and listed
    // without one.
    EXPECT_EQ(manager.UpdateOriginal(), SolutionFileManager::kNoFile);
    EXPECT_FALSE(manager.Error().empty());
    // A container without a key block, a block without a name: refused.
    io::CBlock empty(L"Container");
    // The container is not empty. It is refused because it holds a plain value and no nested key
    // block.
    empty << io::CBlock_named_value(AString(L"x"), io::CBlock_value(1));
    EXPECT_EQ(manager.SaveBlocks(empty), SolutionFileManager::kBadBlock);
    EXPECT_EQ(manager.SaveSingleBlock(io::CBlock()), SolutionFileManager::kBadBlock);
    EXPECT_EQ(manager.SaveDefinition(io::CBlock()), SolutionFileManager::kBadBlock);
}

TEST(SolutionFileSeeds, TheValidSeedReadsWithItsKeysAndIds)
{
    // Binary mode hands the bytes to ReadText as they are, line ends included.
    std::ifstream in(std::string(TARVIC_FOLDER_DIR) + "/fuzz/seeds/solution_file/valid.sol", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // No file names are set: ReadText takes its input from a string, so the seed needs no results
    // folder.
    SolutionFileManager manager;
    ASSERT_EQ(manager.ReadText(s.str()), 0) << manager.Error();
    std::list<AString> keys;
    ASSERT_EQ(manager.IndexKeyList(keys, false), 0);
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(manager.FindVariationID(AString(L"w='1mm'")), 1);
    // These numbers belong to the seed: a new key gets one past the last id handed out, here 4
    // after 3. Changing the seed's ids means changing them here too.
    EXPECT_EQ(manager.GetVariationID(AString(L"new")), 4);  // after the last one handed out
}
