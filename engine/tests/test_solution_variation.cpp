// Solutions and their solved variations on a design whose project has folders on disk: file
// names, result files found in the temp folder first, lazy loading and its failures, the
// variation block, port references and cached network solutions, net voltages, and what the
// solution answers about its results and variations.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/tests/ProductDesignHelpers.h"
#include "netlist/CSPortMgr.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Sweep.h"
#include "setups/AlterDataBlock.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/tests/smallsig_fixture.h"

namespace {

namespace fs = std::filesystem;

// A text that does not parse fails the test with the reader's message, but the block is still
// returned, so the caller's checks go on with whatever was read.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// Replaces an existing file, and the stream is closed on return, so the code under test then sees
// the full content. The folder must already exist; a failed open is not noticed here.
void WriteFile(const AString& path, const std::string& text)
{
    std::ofstream out(LongFileName(path).NativePath(), std::ios::binary);
    out << text;
}

void WriteFile(const AString& path, const sdfw::bytes& bytes)
{
    std::ofstream out(LongFileName(path).NativePath(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty string, so a check for absence has to use Exists
// instead.
std::string ReadFile(const AString& path)
{
    std::ifstream in(LongFileName(path).NativePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Also true for a folder of that name, which matters where a test puts a folder in a file's place.
bool Exists(const AString& path) { return fs::exists(LongFileName(path).NativePath()); }

// A saved project in a folder of its own, with a design of two ports and a linear network
// analysis "LNA1" swept over 1, 2 and 3 GHz; the design's results and temp folders exist.
class SolutionVariationTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        static int counter = 0;
        // Process number and counter together give each test a folder of its own, both for tests
        // of one process and for test processes running side by side.
        root = fs::temp_directory_path() /
               ("tarvic-sol-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(root);
        // The file name must be set before the design is made: the solution manager works out its
        // folders at that moment, and without a file the results folder stays empty and the check
        // below fails.
        project.SetFileName(LongFileName(AString((root / "p.tvp").string().c_str())));
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        results = Manager().GetResultsFolder().FilePath();
        temp = Manager().GetTempFolder().FilePath();
        ASSERT_FALSE(results.empty());
        // Both folder paths end in a slash and temp lies inside results. The tests rely on this
        // when they build a path by appending a file name directly.
        ASSERT_EQ(temp, results + AString(L"temp/"));
        ASSERT_TRUE(fs::is_directory(LongFileName(temp).NativePath()));
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        // Two ports, matching the two impedances of DefaultShape, so that the written result files
        // fit the design.
        PlacePort(L"P1", L"1");
        PlacePort(L"P2", L"2");
        lna = AddSetup<CLNASetup>(L"LNA1");
        lna->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"));
        // The data block and the host's simulation setup are two objects tied by this ID; the
        // default solution hangs on the host setup.
        host = dynamic_cast<OrvelSimulationSetup*>(Manager().FindSimulationSetup(lna->GetSimSetupID()));
        ASSERT_NE(host, nullptr);
        solution = host->GetSolution();
        ASSERT_NE(solution, nullptr);
    }
    void TearDown() override
    {
        // The base is torn down before the folder goes. The error code keeps a failed removal from
        // throwing, so leftovers on disk do not fail a test.
        SetupsDesktopTest::TearDown();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    OrvelSimSolutionMgr& Manager() { return *design->GetSolutionMgr(); }
    void PlacePort(const wchar_t* name, const wchar_t* number) { product_testing::PlacePort(design, name, number); }
    template <class Setup>
    Setup* AddSetup(const wchar_t* name)
    {
        return product_testing::AddSetup<Setup>(design, instance, name);
    }
    // The tests do not delete the returned variation. Where a second object of the same key is
    // needed, as when a block is read back, they build it on the stack instead of calling this.
    OrvelSolutionVariation* MakeVariation(OrvelBaseSolution* owner, const AString& key, long version)
    {
        return static_cast<OrvelSolutionVariation*>(owner->CreateSolutionVariation(key, version));
    }
    // Counts over the whole message history of the test, so expected numbers grow from step to
    // step; an unchanged number means nothing new was posted.
    size_t Posted(int id) const
    {
        size_t n = 0;
        for (const DesktopMessage& m : const_cast<SolutionVariationTest*>(this)->Messages().GetMessages())
            if (m.GetMessage().GetId() == id) ++n;
        return n;
    }
    // Counts warnings of any ID. Tests that loop over cases take the number beforehand and compare
    // the difference.
    size_t PostedWarnings() const
    {
        size_t n = 0;
        for (const DesktopMessage& m : const_cast<SolutionVariationTest*>(this)->Messages().GetMessages())
            if (m.GetMessage().GetSeverity() == BrevixMessage::kWarning) ++n;
        return n;
    }
    // A result file of the linear network analysis (two ports, 1-3 GHz) for the variation.
    void WriteResult(const AString& path, const smallsig::Shape& shape = DefaultShape())
    {
        WriteFile(path, smallsig::File(shape));
    }
    // One impedance per port, 50 ohms without a reactive part. Tests that need another grid or no
    // Y matrices start from this shape and change it.
    static smallsig::Shape DefaultShape()
    {
        smallsig::Shape shape;
        shape.impedances = {{50, 0}, {50, 0}};
        return shape;
    }

    fs::path root;
    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    // Paths with a trailing slash, as set and checked in SetUp.
    AString results, temp;
    // The chain under test: the setup's data block, the host's simulation setup for it, and the
    // default solution of that setup.
    CLNASetup* lna = nullptr;
    OrvelSimulationSetup* host = nullptr;
    OrvelBaseSolution* solution = nullptr;
};

// ---- Names and files ------------------------------------------------------------------------

TEST_F(SolutionVariationTest, FileNamesSharedWithTheDefaultSolution)
{
    OrvelSolutionVariation* own = MakeVariation(solution, L"w='1'", 0);
    // The manager numbers each variation key, and that number goes into the file name in place of
    // the key text. With number 3, solution 1 and version 0 the name would be DV3_S1_V0.cir.
    const long dv = Manager().GetVariationID(L"w='1'");
    const AString base = AString::Format(L"DV%ld_S%ld_V0.cir", dv, solution->GetID());
    EXPECT_EQ(own->GetBaseName(), base);
    EXPECT_EQ(own->GetResultsFile().FilePath(), results + base);
    EXPECT_EQ(own->GetTempFile().FilePath(), temp + base);
    // The netlist shares the temp file's path. Results sit beside it with a suffix added to the
    // full name, so the file above would have DV3_S1_V0.cir.sdf and DV3_S1_V0.cir.log.
    EXPECT_EQ(own->GetNetlistFile().FilePath(), temp + base);

    // An alteration solution's variation uses the default solution's id and version (here
    // id 4 and version 2), whatever its own.
    auto* alter = new CAlterDataBlock(design, design->GetSetupMgr());
    // The block holds one alteration and the LNA setup refers to it by name; UpdateAlterSolutions
    // then adds a second solution, which the loop below finds as the one that is not the default.
    design->GetSetupMgr()->AttachDataBlock(alter);
    alter->SetName(L"Alt");
    alter->SetAlterations({{L"a", L"x"}});
    lna->SetAlterBlockName(L"Alt");
    host->UpdateAlterSolutions(nullptr);
    solution->SetID(4);
    solution->SetVersionID(2);
    OrvelBaseSolution* alternate = nullptr;
    for (const auto& [id, s] : host->GetSolutions())
        if (s != solution) alternate = static_cast<OrvelBaseSolution*>(s);
    ASSERT_NE(alternate, nullptr);
    // Version 7 differs from the default's 2, so the V2 in the expected name can come from the
    // default solution alone.
    alternate->SetVersionID(7);
    OrvelSolutionVariation* shared = MakeVariation(alternate, L"w='1'", 7);
    EXPECT_EQ(shared->GetBaseName(), AString::Format(L"DV%ld_S4_V2.cir", dv));
}

TEST_F(SolutionVariationTest, FoldersOfADesignMadeBeforeItsProjectHadAFile)
{
    // The manager's folders are computed when the design is made; a design made before its
    // project had a file names its files beside its solution file's working copy.
    CProject later{L"Q"};
    auto* other = new COrvelSimDesign(GetProductFactory(), &later, L"Late", false);
    later.AddDesign(other);
    later.SetFileName(LongFileName(AString((root / "q.tvp").string().c_str())));
    OrvelSimSolutionMgr& manager = *other->GetSolutionMgr();
    // Still empty although the project has a file by now: setting the name later does not compute
    // the folders again.
    ASSERT_TRUE(manager.GetResultsFolder().IsEmpty());
    // Gives the manager's solution file a working copy. Its folder then stands in for the missing
    // results folder, with temp/ below it as usual.
    manager.ReSyncSolutionFileName(false);
    OrvelBaseSimulationSetup setup(&manager, 1, 0);
    auto* owner = static_cast<OrvelBaseSolution*>(setup.CreateSolution(1, 0));
    ASSERT_TRUE(setup.AddSolution(owner, nullptr));
    OrvelSolutionVariation* v = MakeVariation(owner, L"", 0);
    const AString folder = manager.GetSolutionFileManager().GetWorkingCopy().DirPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(v->GetResultsFile().FilePath(), folder + v->GetBaseName());
    EXPECT_EQ(v->GetTempFile().FilePath(), folder + AString(L"temp/") + v->GetBaseName());
}

TEST_F(SolutionVariationTest, ResultFileFromTheTempFolderFirst)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    EXPECT_FALSE(v->ResultFileExists());
    // With no file in either folder the answer is the path in the results folder, so callers get a
    // name even when nothing is there.
    EXPECT_EQ(v->GetResultFileName().FilePath(), v->GetResultsFile().FilePath() + AString(L".sdf"));

    WriteResult(v->GetResultsFile().FilePath() + AString(L".sdf"));
    WriteFile(v->GetResultsFile().FilePath() + AString(L".log"), "results log");
    EXPECT_TRUE(v->ResultFileExists());
    EXPECT_EQ(v->GetResultFileName().FilePath(), results + v->GetBaseName() + AString(L".sdf"));

    WriteResult(v->GetTempFile().FilePath() + AString(L".sdf"));
    WriteFile(v->GetTempFile().FilePath() + AString(L".log"), "temp log");
    // The results folder still holds its own copy; the temp one wins as soon as it exists, and the
    // log and the loaded data follow the same choice.
    EXPECT_EQ(v->GetResultFileName().FilePath(), temp + v->GetBaseName() + AString(L".sdf"));
    EXPECT_EQ(v->GetLogFileName().FilePath(), temp + v->GetBaseName() + AString(L".log"));
    ASSERT_NE(v->GetSolutionData(), nullptr);
    EXPECT_EQ(v->GetSolutionData()->GetPath(), temp + v->GetBaseName() + AString(L".sdf"));
}

TEST_F(SolutionVariationTest, CopiesAndDeletionsOfResultFiles)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    const AString tempFile = v->GetTempFile().FilePath(), resultsFile = v->GetResultsFile().FilePath();

    // Nothing in either folder: nothing to copy, and nothing fails.
    EXPECT_TRUE(v->CopyResultFilesToResultsFolder());
    EXPECT_FALSE(Exists(resultsFile + AString(L".sdf")));

    WriteFile(tempFile + AString(L".sdf"), "result");
    WriteFile(tempFile + AString(L".log"), "log");
    EXPECT_TRUE(v->CopyResultFilesToResultsFolder());
    EXPECT_EQ(ReadFile(resultsFile + AString(L".sdf")), "result");
    EXPECT_EQ(ReadFile(resultsFile + AString(L".log")), "log");

    // Another variation takes the temp files over; without a source result file it copies
    // nothing and says so.
    OrvelSolutionVariation* other = MakeVariation(solution, L"w='2'", 0);
    // The copies take the base name of the receiving variation, not that of the source, and stay
    // in the temp folder.
    EXPECT_TRUE(other->CopyResultFilesFrom(v));
    EXPECT_EQ(ReadFile(other->GetTempFile().FilePath() + AString(L".sdf")), "result");
    EXPECT_EQ(ReadFile(other->GetTempFile().FilePath() + AString(L".log")), "log");
    OrvelSolutionVariation* empty = MakeVariation(solution, L"w='3'", 0);
    EXPECT_FALSE(other->CopyResultFilesFrom(empty));
    EXPECT_FALSE(other->CopyResultFilesFrom(nullptr));

    // Removes the .sdf and .log from the results folder and leaves the temp copies alone, so the
    // variation can still find its result there.
    EXPECT_TRUE(v->DeleteResultFiles());
    EXPECT_FALSE(Exists(resultsFile + AString(L".sdf")));
    EXPECT_FALSE(Exists(resultsFile + AString(L".log")));
    EXPECT_TRUE(Exists(tempFile + AString(L".sdf")));

    // The bare base name without a suffix is a separate set of files; DeleteBaseNameFiles removes
    // it from both folders.
    WriteFile(resultsFile, "netlist");
    WriteFile(tempFile, "netlist");
    EXPECT_TRUE(v->DeleteBaseNameFiles());
    EXPECT_FALSE(Exists(resultsFile));
    EXPECT_FALSE(Exists(tempFile));

    // The default solution deletes its variations' base-name files; an alter solution has none.
    WriteFile(tempFile, "netlist");
    solution->DeleteNetlistFiles();
    EXPECT_FALSE(Exists(tempFile));
}

TEST_F(SolutionVariationTest, AFailedCopyToTheResultsFolderNamesTheFileAndTheCause)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    WriteFile(v->GetTempFile().FilePath() + AString(L".sdf"), "result");
    // A folder where the result file should go: the copy cannot replace it.
    const AString target = v->GetResultsFile().FilePath() + AString(L".sdf");
    fs::create_directories(LongFileName(target).NativePath());
    AString problem;
    EXPECT_FALSE(v->CopyResultFilesToResultsFolder(&problem));
    // The message is the target path in quotes, a colon and the system's text for the error, here
    // the one for "is a directory".
    EXPECT_EQ(problem, AString(L"'") + target + AString(L"': ") + AString::FromUTF8(std::strerror(EISDIR)));

    // A log that cannot follow: the result is in place all the same.
    fs::remove_all(LongFileName(target).NativePath());
    WriteFile(v->GetTempFile().FilePath() + AString(L".log"), "new log");
    const AString log = v->GetResultsFile().FilePath() + AString(L".log");
    // The inner folder keeps the log's target from being empty, so a plain remove cannot clear the
    // way. Its survival is checked at the end.
    fs::create_directories(fs::path(LongFileName(log).NativePath()) / "in the way");
    problem.clear();
    EXPECT_TRUE(v->CopyResultFilesToResultsFolder(&problem));
    EXPECT_EQ(ReadFile(target), "result");
    // A log that could not be copied is neither a failure nor put into the text; the result file
    // alone decides the answer.
    EXPECT_TRUE(problem.IsEmpty());
    EXPECT_TRUE(fs::is_directory(fs::path(LongFileName(log).NativePath()) / "in the way"));
}

// ---- Variation block ------------------------------------------------------------------------

TEST_F(SolutionVariationTest, VariationBlockRoundTripsWithNestedNetworkBlocks)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    io::CBlock plain{AString(L"V")};
    ASSERT_TRUE(v->WriteVariationDataBlock(plain));
    EXPECT_NE(plain.FindValue(AString(L"File")), nullptr);
    // The file name is written in any case, while the two nested blocks appear once there is
    // something to put in them.
    EXPECT_FALSE(plain.FindBlock(AString(L"Impedances")));
    EXPECT_FALSE(plain.FindBlock(AString(L"Cache")));

    // Two references with different port counts against one cached solution, so the sizes 2 and 1
    // below cannot be mixed up.
    PortRenormalization::ReferenceMap refs;
    refs[L"a='1'"] = std::make_unique<CNetworkModalSolution>(std::vector<AString>{L"P1", L"P2"}, std::vector<int>{1, 1});
    refs[L"a='2'"] = std::make_unique<CNetworkModalSolution>(std::vector<AString>{L"P1"}, std::vector<int>{1});
    v->SetPortImpedances(std::move(refs));
    v->CacheNetworkSolution(L"a='1'", std::make_unique<CNetworkModalSolution>(std::vector<AString>{L"P1", L"P2"},
                                                                              std::vector<int>{1, 1}));
    io::CBlock full{AString(L"V")};
    ASSERT_TRUE(v->WriteVariationDataBlock(full));
    ASSERT_TRUE(full.FindBlock(AString(L"Impedances")));
    EXPECT_EQ(full.FindBlock(AString(L"Impedances"))->Size(), 2u);
    EXPECT_EQ(full.FindBlock(AString(L"Cache"))->Size(), 1u);

    // Read into a fresh variation of the same key and version: the same block again.
    OrvelSolutionVariation copy(solution, L"", 0);
    EXPECT_EQ(copy.ReadVariationDataBlock(Parse(io::WriteBlockText(full))), io::kReadOK);
    EXPECT_EQ(copy.GetPortImpedances().size(), 2u);
    EXPECT_EQ(copy.GetNetworkCache().size(), 1u);
    io::CBlock again{AString(L"V")};
    ASSERT_TRUE(copy.WriteVariationDataBlock(again));
    // Comparing the texts covers the nested contents too, which the two size checks above do not.
    EXPECT_EQ(io::WriteBlockText(again), io::WriteBlockText(full));
}

TEST_F(SolutionVariationTest, ReadingVariationBlocks)
{
    struct Case {
        const char* what;
        std::string items;  // inside the block, after the host's items
        io::ReadError answer;
        // Whether the name computed from key, ID and version survives the read; it is replaced
        // when the stored name is accepted.
        bool baseNameKept;
        size_t impedances;
        size_t cache;
    };
    const std::string good = "{ 'k1'\n PortNames('P1')\n PortModes(1)\n} 'k1'\n";
    // The negative port count makes this nested block unreadable. It is dropped on its own, and
    // the read as a whole still answers kReadOK.
    const std::string bad = "{ 'k2'\n { 'Postprocessing'\n NumPorts=-1\n } 'Postprocessing'\n} 'k2'\n";
    // A stored name is accepted when it is a plain file name. A separator, "..", or a drive prefix
    // gets it refused, the computed name stays and the answer is kReadPartDropped. In the last
    // case the damaged block comes second under Impedances and first under Cache, which shows that
    // reading goes on after it.
    const Case cases[] = {
        {"without File", "", io::kReadPartDropped, true, 0, 0},
        {"a plain File", "File='DV9_S9_V9.cir'\n", io::kReadOK, false, 0, 0},
        {"File leading up", "File='../x'\n", io::kReadPartDropped, true, 0, 0},
        {"File absolute", "File='/tmp/x'\n", io::kReadPartDropped, true, 0, 0},
        {"File in a folder", "File='a/b'\n", io::kReadPartDropped, true, 0, 0},
        {"File of the parent", "File='..'\n", io::kReadPartDropped, true, 0, 0},
        {"File with a back-slash", "File='a\\\\b'\n", io::kReadPartDropped, true, 0, 0},
        {"File with a drive", "File='c:x'\n", io::kReadPartDropped, true, 0, 0},
        {"nested blocks, one damaged",
         "File='DV9_S9_V9.cir'\n{ 'Impedances'\n" + good + bad + "} 'Impedances'\n{ 'Cache'\n" + bad +
             good + "} 'Cache'\n",
         io::kReadOK, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvelSolutionVariation v(solution, L"", 0);
        // Taken before the read, as these are the values a refused name must leave in place.
        const AString computed = v.GetBaseName();
        const LongFileName computedResults = v.GetResultsFile();
        // The count carries over from case to case, so each case is measured against its own
        // start.
        const size_t warnings = PostedWarnings();
        const io::CBlock block = Parse("{ 'V'\n VariationKey=''\n VersionID=0\n" + c.items + "} 'V'\n");
        EXPECT_EQ(v.ReadVariationDataBlock(block), c.answer);
        EXPECT_EQ(v.GetBaseName() == computed, c.baseNameKept);
        if (c.baseNameKept) {
            EXPECT_EQ(v.GetResultsFile(), computedResults);
        } else {
            // An accepted name is joined to both folders, so results and temp paths change
            // together.
            EXPECT_EQ(v.GetResultsFile().FilePath(), results + AString(L"DV9_S9_V9.cir"));
            EXPECT_EQ(v.GetTempFile().FilePath(), temp + AString(L"DV9_S9_V9.cir"));
        }
        // A refused name is reported; a missing one is not.
        const bool refused = c.baseNameKept && c.items.find("File") != std::string::npos;
        EXPECT_EQ(PostedWarnings(), warnings + (refused ? 1 : 0));
        EXPECT_EQ(v.GetPortImpedances().size(), c.impedances);
        EXPECT_EQ(v.GetNetworkCache().size(), c.cache);
    }
    // A block of another key or version is not taken.
    OrvelSolutionVariation v(solution, L"", 0);
    // The block says version 5 and the variation is version 0, so the read stops before the file
    // name is taken.
    EXPECT_EQ(v.ReadVariationDataBlock(Parse("{ 'V'\n VersionID=5\n File='x.cir'\n} 'V'\n")), io::kReadBadData);
    EXPECT_NE(v.GetBaseName(), AString(L"x.cir"));
}

TEST_F(SolutionVariationTest, ARefusedFileNameNeverLeadsADeletionOutOfTheFolders)
{
    // A file beside the results folder that a stored "../name" would reach.
    const AString outside = AString((root / "victim.cir").string().c_str());
    // The suffixed files are needed as well, because deleting results works on .sdf and .log while
    // DeleteBaseNameFiles works on the bare name.
    WriteFile(outside, "keep");
    WriteFile(outside + AString(L".sdf"), "keep");
    WriteFile(outside + AString(L".log"), "keep");
    // One relative and one absolute name, the two ways a stored name could point away from the
    // results and temp folders.
    for (const std::string& name : {std::string("../../victim.cir"), (root / "victim.cir").string()}) {
        OrvelSolutionVariation v(solution, L"", 0);
        v.ReadVariationDataBlock(Parse("{ 'V'\n File='" + name + "'\n} 'V'\n"));
        // All three calls build their paths from the base name, so they act on the computed one
        // after the refusal and the outside files keep existing.
        v.DeleteBaseNameFiles();
        v.DeleteResultFiles();
        v.CopyResultFilesToResultsFolder();
        EXPECT_TRUE(Exists(outside));
        EXPECT_TRUE(Exists(outside + AString(L".sdf")));
        EXPECT_TRUE(Exists(outside + AString(L".log")));
    }
}

TEST_F(SolutionVariationTest, SavedBlockRestoresPortReferencesWhenThereIsNoResultFile)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"w='1'", 0);
    ASSERT_TRUE(v->EnsurePortImpedances());  // the design builds them for the LNA setup
    ASSERT_EQ(v->GetPortImpedances().size(), 1u);
    // The second object below never calls EnsurePortImpedances, so its one reference can come from
    // this saved block alone.
    ASSERT_TRUE(v->SaveVariationBlock());

    OrvelSolutionVariation restored(solution, L"w='1'", 0);
    EXPECT_EQ(restored.GetSolutionData(), nullptr);  // no result file: the block is read
    EXPECT_EQ(restored.GetPortImpedances().size(), 1u);
}

TEST_F(SolutionVariationTest, AvailableVariationsAndTheSparamDisplay)
{
    MakeVariation(solution, L"w='1'", 0);
    MakeVariation(solution, L"w='2'", 1);
    std::list<AString> keys;
    // Version 0 picks out the one variation of that version; id::invalidID further down stands for
    // every version and lists both.
    solution->GetAvailableVariations(keys, 0);
    EXPECT_EQ(keys, (std::list<AString>{L"w='1'"}));
    keys.clear();
    solution->GetAvailableVariations(keys, id::invalidID);
    EXPECT_EQ(keys.size(), 2u);

    solution->ValidateSparamDisplay();
    // A solution without a setup cannot reach a design. The call raises one assertion and returns,
    // where the solution of the fixture passes through quietly.
    OrvelBaseSolution orphan(nullptr, AString(L"o"));
    brv::ScopedAssertCapture asserts;
    orphan.ValidateSparamDisplay();
    EXPECT_EQ(asserts.Count("design", "OrvelBaseSolution"), 1u);
}

// ---- Loading --------------------------------------------------------------------------------

TEST_F(SolutionVariationTest, ADamagedResultFileIsReportedOnceUntilItChanges)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    const AString file = v->GetTempFile().FilePath() + AString(L".sdf");
    // The file exists but cannot be read as a result, which is a different failure from a missing
    // file and is reported even for a variation that was not stored.
    WriteFile(file, "not a result file");
    EXPECT_EQ(v->GetSolutionData(), nullptr);
    EXPECT_EQ(Posted(24002), 1u);
    const BrevixMessage& m = Messages().GetMessages().back().GetMessage();
    EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(m.GetLibrary(), 24000);
    EXPECT_EQ(m.GetIndex(), 3);
    EXPECT_EQ(m.GetElementKind(), 6);
    // Reports refreshing ask again: the same file is not read or reported again.
    EXPECT_EQ(v->GetSolutionData(), nullptr);
    // Asking through the solution reaches the same variation, so its memory of the failed file
    // holds on this path as well.
    EXPECT_EQ(solution->GetSolutionDataForKey(L"", 0), nullptr);
    EXPECT_EQ(Posted(24002), 1u);
    // A new run replaces the file: it is read.
    WriteResult(file);
    ASSERT_NE(v->GetSolutionData(), nullptr);
    EXPECT_EQ(Posted(24002), 1u);
    // Released before the next run; loaded again on the next request.
    v->UnloadSolutionData();
    // GetLoadedSolutionData answers with what is in memory and does not load; GetSolutionData on
    // the next line loads when needed.
    EXPECT_EQ(v->GetLoadedSolutionData(), nullptr);
    EXPECT_NE(v->GetSolutionData(), nullptr);
}

TEST_F(SolutionVariationTest, TheMissingResultFileOfAStoredVariationIsReportedOnce)
{
    // A variation that was never stored has no results to miss: nothing is posted.
    OrvelSolutionVariation* fresh = MakeVariation(solution, L"w='2'", 0);
    EXPECT_EQ(fresh->GetSolutionData(), nullptr);
    EXPECT_EQ(Posted(24002), 0u);

    OrvelSolutionVariation* v = MakeVariation(solution, L"w='1'", 0);
    // The saved block is what tells a later variation of this key that results once existed, so
    // their absence becomes worth an error.
    ASSERT_TRUE(v->SaveVariationBlock());
    OrvelSolutionVariation stored(solution, L"w='1'", 0);
    // Neither folder has the file, so this is the path in the results folder; the message must
    // name the same one.
    const AString file = stored.GetResultFileName().FilePath();
    EXPECT_EQ(stored.GetSolutionData(), nullptr);
    ASSERT_EQ(Posted(24002), 1u);
    const BrevixMessage& m = Messages().GetMessages().back().GetMessage();
    EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
    ASSERT_EQ(m.GetArguments().size(), 2u);
    EXPECT_EQ(m.GetArguments()[0], file);
    // The second argument carries the cause. Just one word of it is checked, so the rest of the
    // wording may change.
    EXPECT_NE(m.GetArguments()[1].find(L"missing"), AString::npos);
    // Asked again while the file is still missing: not reported again.
    EXPECT_EQ(stored.GetSolutionData(), nullptr);
    EXPECT_EQ(Posted(24002), 1u);
    // The file is put back: it is read.
    WriteResult(file);
    EXPECT_NE(stored.GetSolutionData(), nullptr);
    EXPECT_EQ(Posted(24002), 1u);
}

TEST_F(SolutionVariationTest, SolutionDataForKeyAtAVersionOrTheLatestOlderOne)
{
    // The current version is the upper end of the search for the latest data, so it has to lie
    // above the stored version 1.
    solution->SetVersionID(3);
    OrvelSolutionVariation* old = MakeVariation(solution, L"k", 1);
    MakeVariation(solution, L"other", 3);
    WriteResult(old->GetTempFile().FilePath() + AString(L".sdf"));
    struct Case {
        const char* what;
        const wchar_t* key;
        long version;
        bool found;
    };
    // Without a version the search goes down from the current one: for "k" it starts at 3 and ends
    // at the data of version 1. A version given outright must match exactly, so "k" at 3 finds
    // nothing although version 1 has data.
    const Case cases[] = {
        {"only an older version has data", L"k", id::invalidID, true},
        {"that version asked", L"k", 1, true},
        {"a version without the variation", L"k", 3, false},
        {"a key of no variation", L"none", id::invalidID, false},
        {"a variation without a result file", L"other", id::invalidID, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvelSolutionData* data = solution->GetSolutionDataForKey(c.key, c.version);
        EXPECT_EQ(data != nullptr, c.found);
        if (c.found) {
            // The same object the variation holds, not a second load of the file.
            EXPECT_EQ(data, old->GetLoadedSolutionData());
        }
    }
    // A solution whose current version is below every stored one finds nothing.
    solution->SetVersionID(0);
    EXPECT_EQ(solution->GetSolutionDataForKey(L"k", id::invalidID), nullptr);
}

TEST_F(SolutionVariationTest, ActiveVariationReleasesItsDataWhenReplaced)
{
    OrvelSolutionVariation* a = MakeVariation(solution, L"a='1'", 0);
    OrvelSolutionVariation* b = MakeVariation(solution, L"a='2'", 0);
    WriteResult(a->GetTempFile().FilePath() + AString(L".sdf"));
    solution->SetActiveVariation(a);
    ASSERT_NE(a->GetSolutionData(), nullptr);
    solution->SetActiveVariation(b);
    // Making another variation active unloads the data of the former one, so a pointer taken from
    // it before the switch must not be used afterwards.
    EXPECT_EQ(a->GetLoadedSolutionData(), nullptr);
    EXPECT_EQ(solution->GetActiveVariation(), b);
    // Cleared without releasing; a variation deleted while active is not followed.
    ASSERT_NE(a->GetSolutionData(), nullptr);
    solution->SetActiveVariation(a);
    solution->ClearActiveVariation();
    EXPECT_NE(a->GetLoadedSolutionData(), nullptr);
    solution->SetActiveVariation(b);
    // Deletes the active variation. The next SetActiveVariation would normally unload the former
    // one, so the solution must have forgotten the deleted object by then.
    ASSERT_TRUE(solution->DeleteVariation(L"a='2'", 0));
    solution->SetActiveVariation(a);
    EXPECT_EQ(solution->GetActiveVariation(), a);
}

// ---- Network solutions ----------------------------------------------------------------------

TEST_F(SolutionVariationTest, NetworkSolutionIsBuiltRenormalisedAndCached)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    EXPECT_EQ(v->GetNetworkSolution(L""), nullptr);  // no result file yet
    // A failed request leaves no entry behind; otherwise the null would be answered again after
    // the file below has been written.
    EXPECT_TRUE(v->GetNetworkCache().empty());

    const AString file = v->GetTempFile().FilePath() + AString(L".sdf");
    WriteResult(file);
    // The cache keeps ownership of the solution, and later requests give the same pointer until
    // the cache is cleared. The test does not touch it after the clearing below.
    CNetworkModalSolution* built = v->GetNetworkSolution(L"");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetNumPorts(), 2);
    EXPECT_EQ(built->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);
    EXPECT_EQ(solution->GetNetworkDataSolution(L"", 0), built);

    // The second request is answered from the cache: the result file is not read again.
    v->UnloadSolutionData();
    fs::remove(LongFileName(file).NativePath());
    EXPECT_EQ(v->GetNetworkSolution(L""), built);
    EXPECT_EQ(v->GetLoadedSolutionData(), nullptr);

    // Dropping the instance memory drops the cache and the references.
    EXPECT_TRUE(v->ClearInstanceMemoryData());
    EXPECT_TRUE(v->GetNetworkCache().empty());
    EXPECT_TRUE(v->GetPortImpedances().empty());
    // A locked variation keeps both.
    v->EnsurePortImpedances();
    v->CacheNetworkSolution(L"x", std::make_unique<CNetworkModalSolution>());
    v->SetLocked(true);
    // The lock makes the call answer false and leave both stores as they are, which lets a caller
    // tell a refusal from a completed clearing.
    EXPECT_FALSE(v->ClearInstanceMemoryData());
    EXPECT_EQ(v->GetNetworkCache().size(), 1u);
    EXPECT_FALSE(v->GetPortImpedances().empty());
    v->SetLocked(false);
}

TEST_F(SolutionVariationTest, NetworkSolutionOfAProjectVariableAndOfTemperatures)
{
    // The file's points are swept over "_$w" (a project variable of the key) and "Temp"; the
    // network solution of a key takes the point of the key's value and of the first temperature.
    smallsig::Shape shape = DefaultShape();
    // Two values each give four points. For the key $w='2' the wanted one is w at 2 and
    // temperature at 25, the first of its list.
    shape.grid = {{"_$w", {1, 2}}, {"Temp", {25, 75}}};
    lna->AddSweepDefinition(new SweepDefinition(L"Temp", L"25cel 75cel"));
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    WriteResult(v->GetTempFile().FilePath() + AString(L".sdf"), shape);
    desktop.SetNonInteractive(true);
    // The key writes the project variable as "$w" while the file calls it "_$w"; the lookup has to
    // bridge the two spellings.
    const AString key = L"$w='2'";
    CNetworkModalSolution* built = v->GetNetworkSolution(key);
    ASSERT_NE(built, nullptr);
    // More than one temperature is in the file and one is chosen, which is announced with this
    // message.
    EXPECT_EQ(Posted(24007), 1u);
    EXPECT_TRUE(desktop.GetAskedBoxes().empty());  // nobody to answer a box

    // Loaded apart from the variation, so the expected solution is built from the file and does
    // not lean on the cache being tested.
    OrvelSolutionData data(v->GetResultFileName().FilePath());
    ASSERT_TRUE(data.Load());
    auto expected = BuildNetworkSolution(L"LNA", L"Sweep", {{L"_$w", 2.0}, {L"Temp", 25.0}}, shape.frequencies,
                                         {L"P1", L"P2"}, design->GetUseCircuitSparamDefinition(), data);
    ASSERT_NE(expected, nullptr);
    // The map borrows the pointer and the references are applied in place, so the unique_ptr still
    // owns the changed solution.
    PortRenormalization::SolutionMap map{{key, expected.get()}};
    PortRenormalization::ApplyReferenceImpedances(map, v->GetPortImpedances());
    // The variation marks its solutions as discrete sweeps; without the same mark here the two
    // written blocks would differ.
    expected->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    io::CBlock a{AString(L"S")}, b{AString(L"S")};
    built->Write(a, false);
    expected->Write(b, false);
    EXPECT_EQ(io::WriteBlockText(a), io::WriteBlockText(b));

    // Interactive: the warning also shows a box, once for the variation.
    desktop.SetNonInteractive(false);
    ASSERT_NE(v->GetNetworkSolution(L"$w='1'"), nullptr);
    EXPECT_EQ(Posted(24007), 2u);
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(desktop.GetAskedBoxes()[0].type, 0x30u);
    // Clearing forces the solution to be built again. The message is posted a third time, but the
    // box count stays at 1, since the box is remembered by the variation and not by the cached
    // solution.
    v->ClearInstanceMemoryData();
    ASSERT_NE(v->GetNetworkSolution(L"$w='1'"), nullptr);
    EXPECT_EQ(Posted(24007), 3u);
    EXPECT_EQ(desktop.GetAskedBoxes().size(), 1u);
}

TEST_F(SolutionVariationTest, NoNetworkSolutionWithoutFrequencySweepOrReferences)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    WriteResult(v->GetTempFile().FilePath() + AString(L".sdf"));
    // Without a frequency sweep the design builds no port references either.
    lna->DeleteSweepDefinitions();
    EXPECT_EQ(v->GetNetworkSolution(L""), nullptr);
    // No references exist at this point, so there is nothing to apply and the answer is false,
    // even for an empty map.
    EXPECT_FALSE(v->RenormalizePorts(*std::make_unique<PortRenormalization::SolutionMap>()));
    // A sweep that is not the frequency gives references but no network solution.
    lna->AddSweepDefinition(new SweepDefinition(L"Temp", L"25cel"));
    EXPECT_EQ(v->GetNetworkSolution(L""), nullptr);
    EXPECT_TRUE(v->GetNetworkCache().empty());

    // Results without Y matrices give none either, and nothing is cached.
    lna->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"));
    smallsig::Shape noY = DefaultShape();
    noY.withY = false;
    OrvelSolutionVariation* w = MakeVariation(solution, L"w='1'", 0);
    WriteResult(w->GetTempFile().FilePath() + AString(L".sdf"), noY);
    {
        // Keeps assertions raised by the unusable results inside this block; their number is not
        // checked.
        brv::ScopedAssertCapture asserts;
        EXPECT_EQ(w->GetNetworkSolution(L"w='1'"), nullptr);
    }
    EXPECT_TRUE(w->GetNetworkCache().empty());

    // Solutions made elsewhere take the variation's references.
    ASSERT_TRUE(w->EnsurePortImpedances());
    CNetworkModalSolution made(std::vector<AString>{L"P1", L"P2"}, std::vector<int>{1, 1});
    made.GetOrCreateDataPoint(2e9);
    // The map uses the key of a reference the variation holds, since solutions and references are
    // paired by key. It points to a local object, which outlives the call.
    PortRenormalization::SolutionMap map{{w->GetPortImpedances().begin()->first, &made}};
    EXPECT_TRUE(w->RenormalizePorts(map));
}

TEST_F(SolutionVariationTest, PortRenormalisationNeedIsComputedOnce)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    EXPECT_FALSE(v->NeedsPortRenormalization());
    // Gives the port an impedance that calls for renormalisation. The first variation answered
    // before this change and sticks to its answer; an object made afterwards sees the new value.
    design->GetSchematic().FindComponent(AString(L"P1"))->GetProps().ChangeProp(AString(L"iz"), AString(L"1"));
    EXPECT_FALSE(v->NeedsPortRenormalization());  // kept
    OrvelSolutionVariation fresh(solution, L"x", 0);
    EXPECT_TRUE(fresh.NeedsPortRenormalization());
}

TEST_F(SolutionVariationTest, SetPortImpedancesClearsFirstOnlyWhenSomeWereHeld)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    PortRenormalization::ReferenceMap first;
    first[L"a"] = std::make_unique<CNetworkModalSolution>();
    v->SetPortImpedances(std::move(first));
    // Nothing was held before, so filling the empty store does not count as a clearing.
    EXPECT_EQ(v->GetClearCount(), 0);
    v->CacheNetworkSolution(L"a", std::make_unique<CNetworkModalSolution>());
    PortRenormalization::ReferenceMap second;
    second[L"b"] = std::make_unique<CNetworkModalSolution>();
    v->SetPortImpedances(std::move(second));
    // Cached solutions were renormalised to the old references, so replacing those has to drop the
    // cache with them.
    EXPECT_EQ(v->GetClearCount(), 1);
    EXPECT_TRUE(v->GetNetworkCache().empty());
    ASSERT_EQ(v->GetPortImpedances().size(), 1u);
    EXPECT_EQ(v->GetPortImpedances().begin()->first, AString(L"b"));
    // Locked: the old references still go (they are replaced), the cache stays.
    v->CacheNetworkSolution(L"a", std::make_unique<CNetworkModalSolution>());
    v->SetLocked(true);
    PortRenormalization::ReferenceMap third;
    third[L"c"] = std::make_unique<CNetworkModalSolution>();
    v->SetPortImpedances(std::move(third));
    EXPECT_EQ(v->GetPortImpedances().begin()->first, AString(L"c"));
    v->SetLocked(false);
}

// ---- Solutions ------------------------------------------------------------------------------

TEST_F(SolutionVariationTest, AnalysisNamesOfDefaultAndAlterationSolutions)
{
    CHB1ToneSetup* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    auto* hbHost = dynamic_cast<OrvelSimulationSetup*>(Manager().FindSimulationSetup(hb->GetSimSetupID()));
    ASSERT_NE(hbHost, nullptr);
    auto* alter = new CAlterDataBlock(design, design->GetSetupMgr());
    design->GetSetupMgr()->AttachDataBlock(alter);
    // The block's own name differs from the alteration's, which shows below that the analysis name
    // is built from "alt1" and not from "Alt".
    alter->SetName(L"Alt");
    alter->SetAlterations({{L"alt1", L"x"}});
    hb->SetAlterBlockName(L"Alt");
    hbHost->UpdateAlterSolutions(nullptr);
    std::vector<AString> names;
    for (const auto& [id, s] : hbHost->GetSolutions()) names.push_back(static_cast<OrvelSolution*>(s)->GetAnalysisName());
    // The names come in the order of the solution container, which the test does not depend on.
    std::sort(names.begin(), names.end());
    // The default solution has the bare analysis name; the altered one adds an underscore and its
    // alteration name, HB_alt1.
    EXPECT_EQ(names, (std::vector<AString>{L"HB", L"HB_alt1"}));
    EXPECT_EQ(hbHost->GetSolution()->GetGlobalSolutionName(), AString(L"HB1"));
    EXPECT_EQ(solution->GetAnalysisName(), AString(L"LNA"));

    // A setup without its data block is of no known analysis.
    OrvelBaseSimulationSetup plain(&Manager(), AString(L"plain"));
    plain.CreateDefaultSolution(L"plain");
    EXPECT_EQ(plain.GetSolution()->GetAnalysisName(), AString(L"UNKNOWN"));
    // The test deletes this default solution itself while its setup is still alive.
    delete plain.GetSolution();
}

TEST_F(SolutionVariationTest, AlterNameRoundTripsInTheDefinitionBlock)
{
    OrvelSolution written(host, 12, 3);
    written.SetAlterationName(L"alt one");
    io::CBlock block{AString(L"Solution12")};
    ASSERT_TRUE(written.WriteDefinitionBlock(block));
    // Starts with ID 0, so the 12 checked below must come from the block.
    OrvelSolution read(host, 0, 0);
    EXPECT_EQ(read.ReadDefinitionBlock(Parse(io::WriteBlockText(block))), io::kReadOK);
    EXPECT_EQ(read.GetAlterationName(), AString(L"alt one"));
    EXPECT_EQ(read.GetID(), 12);
    // A dropped host item still reads; a block without an id does not.
    EXPECT_EQ(read.ReadDefinitionBlock(Parse("{ 'S'\n ID=4\n VersionID='x'\n AlterName='a'\n} 'S'\n")),
              io::kReadOK);
    EXPECT_EQ(read.ReadDefinitionBlock(Parse("{ 'S'\n AlterName='b'\n} 'S'\n")), io::kReadMissing);
    // A block without an ID is refused as a whole: the "b" it carried did not replace the "a" of
    // the block before.
    EXPECT_EQ(read.GetAlterationName(), AString(L"a"));
}

TEST_F(SolutionVariationTest, NeedsToSimulateUnlessTheAnalysisIsDisabled)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    WriteResult(v->GetTempFile().FilePath() + AString(L".sdf"));
    ASSERT_TRUE(solution->HasVariationResultFile(L"", 0));
    // An existing result file does not make the analysis count as done; in this test it is the
    // enabled flag that turns the answer.
    EXPECT_TRUE(solution->NeedsToSimulate(L"", 0));
    lna->SetAnalysisEnabled(false);
    EXPECT_FALSE(solution->NeedsToSimulate(L"", 0));
}

TEST_F(SolutionVariationTest, ResultFilesOfInstancesKeysAndAnyVariation)
{
    instance->SetCurrentVariationKey(L"w='1'");
    EXPECT_FALSE(solution->HasResultFile(instance, 0));
    EXPECT_FALSE(solution->HasResultFile(nullptr, 0));
    OrvelSolutionVariation* v = MakeVariation(solution, L"w='1'", 0);
    // A variation alone is not enough, its file has to be on disk as well.
    EXPECT_FALSE(solution->HasResultFile(instance, 0));
    WriteResult(v->GetResultsFile().FilePath() + AString(L".sdf"));
    EXPECT_TRUE(solution->HasResultFile(instance, 0));
    // Without an instance the question widens to any variation of that version, and id::invalidID
    // widens it to any version too.
    EXPECT_TRUE(solution->HasResultFile(nullptr, 0));
    EXPECT_TRUE(solution->HasResultFile(nullptr, id::invalidID));
    EXPECT_FALSE(solution->HasResultFile(nullptr, 5));
    EXPECT_TRUE(solution->IsValidWithResultFile(L"w='1'", 0));
    EXPECT_TRUE(solution->HasVariationForInstance(instance, id::invalidID));
    solution->Invalidate();
    // The file is still in place, but results of an invalidated solution no longer count as valid.
    EXPECT_FALSE(solution->IsValidWithResultFile(L"w='1'", 0));
    // Here a null instance matches nothing, unlike in HasResultFile, where it stands for any
    // variation.
    EXPECT_EQ(solution->GetVariationForInstance(nullptr, 0), nullptr);
    EXPECT_EQ(solution->GetVariationForInstance(instance, 0), v);
}

TEST_F(SolutionVariationTest, VariationsOfSubDesignKeysAreListedAmongTheOthers)
{
    // Version 1 becomes the current one, so "old" at version 0 counts as other for its age, and
    // "a\b" at version 1 counts as other for the back-slash in its key.
    solution->SetVersionID(1);
    MakeVariation(solution, L"x='1'", 1);
    MakeVariation(solution, L"a\\b", 1);
    MakeVariation(solution, L"old", 0);
    std::list<AString> current, other;
    solution->ListCurrentVariations(current, other);
    std::vector<AString> currentKeys, otherKeys;
    for (const AString& packed : current) {
        SolutionVariationKey key;
        // The lists carry packed keys holding more than the design's part, so they are unpacked
        // before the comparison.
        ASSERT_TRUE(key.Unpack(packed));
        currentKeys.push_back(key.GetDesignVariationKey());
    }
    for (const AString& packed : other) {
        SolutionVariationKey key;
        ASSERT_TRUE(key.Unpack(packed));
        otherKeys.push_back(key.GetDesignVariationKey());
    }
    EXPECT_EQ(currentKeys, (std::vector<AString>{L"x='1'"}));
    // The order is part of the check: the entry of the older version stands first.
    EXPECT_EQ(otherKeys, (std::vector<AString>{L"old", L"a\\b"}));
}

TEST_F(SolutionVariationTest, SaveTimeCopiesAndDeletionsOnlyOfTheDefaultSolution)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    WriteFile(v->GetTempFile().FilePath() + AString(L".sdf"), "r");
    // The second entry cannot be unpacked as a key; both calls below have to pass over it and
    // still handle the first.
    const std::list<AString> keys{v->GetSolutionVariationKey().Pack(), AString(L"not a key")};
    solution->CopyCurrentResultFiles(keys);
    EXPECT_TRUE(Exists(v->GetResultsFile().FilePath() + AString(L".sdf")));
    solution->DeleteOtherResultFiles(keys);
    EXPECT_FALSE(Exists(v->GetResultsFile().FilePath() + AString(L".sdf")));

    // Renaming the folders: every variation names its files again.
    solution->RefreshVariationFileNames();
    EXPECT_EQ(v->GetResultsFile().FilePath(), results + v->GetBaseName());
}

// A data extractor whose report sweeps the test gives.
class SweepsExtractor : public OrvelSimDataExtractor {
public:
    SweepsExtractor() : OrvelSimDataExtractor(nullptr) {}
    // Hands out raw pointers to the sweeps this object owns, so they hold as long as the entries
    // of the sweeps member do.
    int GetReportSweeps(std::vector<SweepBase*>& out, int, const SimValueContext* context, int, bool) override
    {
        // Records which domain the solution asked for, or -1 when it gave no context, so the test
        // can check the request itself.
        lastDomain = context ? context->GetDomainID() : -1;
        for (const auto& s : sweeps) out.push_back(s.get());
        return static_cast<int>(out.size());
    }
    // A sweep that calls itself complex through its parameter type; GetNetVoltage refuses such a
    // sweep.
    struct Complex : Sweep {
        using Sweep::Sweep;
        int GetParameterType() const override { return 2; }
    };
    std::vector<std::unique_ptr<Sweep>> sweeps;
    int lastDomain = 0;
};

class SweepsSolution : public OrvelSolution {
public:
    SweepsSolution(OrvelBaseSimulationSetup* setup) : OrvelSolution(setup, L"net") {}
    // Puts the test's extractor in place of the solution's own, so the report sweeps are under the
    // test's control.
    OrvelSimDataExtractor* GetDataExtractor() override { return &extractor; }
    // Reads the analysis of the setup's own name (the file holds no alteration).
    AString GetAnalysisName() const override { return OrvelBaseSolution::GetAnalysisName(); }
    SweepsExtractor extractor;
};

TEST_F(SolutionVariationTest, NetVoltageForTheParentDesign)
{
    auto* owned = new SweepsSolution(host);
    ASSERT_TRUE(host->AddSolution(owned, nullptr));
    // The net voltage is looked up for the instance's current variation, so this key must equal
    // that of the variation made next.
    instance->SetCurrentVariationKey(L"");
    OrvelSolutionVariation* v = MakeVariation(owned, L"", owned->GetVersionID());
    // The variation of the default solution's files: the file of the shared base name.
    WriteResult(v->GetTempFile().FilePath() + AString(L".sdf"));
    // Neither part is 0, so the zero expected after the successful call shows that the value was
    // really written.
    std::complex<double> out(7, 7);

    EXPECT_FALSE(owned->GetNetVoltage(L"", instance, 1e9, out));
    EXPECT_FALSE(owned->GetNetVoltage(L"out", nullptr, 1e9, out));
    // No report sweeps: nothing to select the data with.
    EXPECT_FALSE(owned->GetNetVoltage(L"out", instance, 1e9, out));
    // The extractor was asked before the call gave up, and with a context of domain 3.
    EXPECT_EQ(owned->extractor.lastDomain, 3);

    owned->extractor.sweeps.push_back(std::make_unique<Sweep>(AString(L"f"), Units::kHz));
    // 2e9 is one of the three frequencies in the file, and with one plain sweep the data can be
    // selected.
    EXPECT_TRUE(owned->GetNetVoltage(L"out", instance, 2e9, out));
    EXPECT_EQ(out, std::complex<double>(0, 0));

    {
        brv::ScopedAssertCapture asserts;
        owned->extractor.sweeps.push_back(std::make_unique<SweepsExtractor::Complex>(AString(L"c"), Units::kNoUnit));
        // The plain sweep is still in the list, so the second, complex one is what makes the call
        // fail.
        EXPECT_FALSE(owned->GetNetVoltage(L"out", instance, 2e9, out));
        EXPECT_EQ(asserts.Count("Sweep variable is complex!", "OrvelBaseSolution"), 1u);
    }
    // The face a parent design asks for.
    EXPECT_EQ(owned->GetInterface(42200), static_cast<IHierarchySolution*>(owned));
    EXPECT_EQ(owned->GetInterface(kIHFSolutionInterfaceID), static_cast<IHFSolution*>(owned));
}

TEST_F(SolutionVariationTest, ModelExportOnlyForHarmonicBalanceAndLinearNetwork)
{
    OrvelSolutionVariation* v = MakeVariation(solution, L"", 0);
    (void)v;
    AString packed;
    // A linear network solution without data fails in the export, not before; an unknown
    // analysis gives no model at all.
    EXPECT_FALSE(solution->ExportModelBlock(L"", {}, packed));
    OrvelBaseSimulationSetup plain(&Manager(), AString(L"plain"));
    plain.CreateDefaultSolution(L"plain");
    EXPECT_FALSE(plain.GetSolution()->ExportModelBlock(L"", {}, packed));
    // Neither failed export wrote anything into the text.
    EXPECT_TRUE(packed.empty());
    delete plain.GetSolution();
}

TEST_F(SolutionVariationTest, VariableValuesWithoutTheSweptVariables)
{
    PropList vars;
    // The design's values are w=1 and l=2; the variation key further down gives w=3 and l=5.
    vars.AddValue(AString(L"w"), AString(L"1"));
    vars.AddValue(AString(L"l"), AString(L"2"));
    design->GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
    lna->AddSweepDefinition(new SweepDefinition(L"w", L"1 2 3"));
    OrvelSolutionVariation* v = MakeVariation(solution, L"w='3' l='5'", 0);
    VariableValues values;
    v->GetVariableValues(values);
    // w is swept by the setup, so it has no single value for the variation and is left out.
    EXPECT_EQ(values.GetVariableValue(AString(L"w")), nullptr);
    ASSERT_NE(values.GetVariableValue(AString(L"l")), nullptr);
    // The 5 of the key replaces the design's 2.
    EXPECT_DOUBLE_EQ(values.GetVariableValue(AString(L"l"))->GetValue(), 5.0);
    EXPECT_EQ(v->GetInstanceVariationKey(), AString(L"w='3' l='5'"));
    v->SetInstanceVariationKey(nullptr);
    // A null instance is ignored and the key set before stays.
    EXPECT_EQ(v->GetInstanceVariationKey(), AString(L"w='3' l='5'"));
}

// A command whose do step runs the given change.
class ChangeCommand : public BrevixCommand {
public:
    // The typed null selects the base constructor that takes a project. The change receives the
    // command itself, so it can hand it on to calls that record their undo there.
    explicit ChangeCommand(std::function<void(BrevixCommand*)> change)
        : BrevixCommand(static_cast<IProject*>(nullptr)), m_change(std::move(change)) {}
    bool DoIt() override
    {
        m_change(this);
        return true;
    }

private:
    std::function<void(BrevixCommand*)> m_change;
};

TEST_F(SolutionVariationTest, LifetimesOfSolutionsVariationsAndSetups)
{
    // A solution deleted by a command that outlives the setup, with a variation whose data is
    // loaded and active and whose references and cache are filled.
    auto* kept = new OrvelSolution(host, L"kept");
    ASSERT_TRUE(host->AddSolution(kept, nullptr));
    OrvelSolutionVariation* v = MakeVariation(kept, L"", 0);
    WriteResult(v->GetTempFile().FilePath() + AString(L".sdf"));
    // Data, references, cache and the active mark are all filled, so the deletion has each kind of
    // held memory to deal with.
    ASSERT_NE(v->GetSolutionData(), nullptr);
    ASSERT_TRUE(v->EnsurePortImpedances());
    v->CacheNetworkSolution(L"k", std::make_unique<CNetworkModalSolution>());
    kept->SetActiveVariation(v);
    // The solution is passed together with the command, which lives on after the call; kept and v
    // are not used again in this test.
    auto command = std::make_unique<ChangeCommand>([&](BrevixCommand* c) { host->DeleteSolution(kept, c); });
    ASSERT_TRUE(command->Execute());
    lna->RemoveSimulationSetup();
    // The command goes last, after the setup that held the solution has been removed. No check
    // follows, because getting through this order without a crash is what is tested.
    command.reset();

    // A variation of no solution names no files and loads nothing.
    OrvelSolutionVariation alone(nullptr, L"", 0);
    EXPECT_TRUE(alone.GetBaseName().empty());
    EXPECT_EQ(alone.GetSolutionData(), nullptr);
    EXPECT_EQ(alone.GetNetworkSolution(L""), nullptr);
    // Without an owner the copy answers false, whereas the same call on an owned variation with no
    // files answers true; deleting, on the other hand, succeeds when there is nothing to delete.
    EXPECT_FALSE(alone.CopyResultFilesToResultsFolder());
    EXPECT_TRUE(alone.DeleteBaseNameFiles());
}

}  // namespace
