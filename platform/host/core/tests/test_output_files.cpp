/*
 * Checks which paths a command may write to: Refusal gives an empty text for a path that may be
 * written, and otherwise a text with the path and the reason. Some reasons come from the disk,
 * where project files, their results folders and the files they name are found. Others come from
 * objects such as KeptFile or DesignFileSource and hold only while these live, which is why the
 * tests check again after a block ends. The kind of output counts too, as a project may replace a
 * project file where a plain file may not.
 */
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/tests/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using outputfiles::OutputKind;
using outputfiles::Refusal;

class OutputFiles : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Write("p.tvproj", "{ 'TarvicProject'\n} 'TarvicProject'\n");
        // The results folder goes with p.tvproj by the shared stem "p".
        Write("p.results/D.sol", "solutions\n");
        Write("p.results/D/run/r.sdf", "result\n");
        Write("notes.txt", "notes\n");
        Write("data/load.s2p", "! data\n");
    }
    std::string At(const std::string& relative) const { return (m_dir / relative).string(); }
};

TEST_F(OutputFiles, AnyProjectsFilesAreRefusedByEveryName)
{
    fs::create_directories(m_dir / "q");
    // The link's target is read from the folder q, hence the "..". Neither name in q looks
    // protected: one leads to a solution file and the other is a second name of the project file,
    // so a check of the path's text alone would miss both.
    fs::create_symlink("../p.results/D.sol", m_dir / "q/link");
    fs::create_hard_link(m_dir / "p.tvproj", m_dir / "q/hard");
    struct Case {
        const char* output;
        const char* says;
    } cases[] = {
        {"p.tvproj", "is a project file"},
        {"q/../p.tvproj", "is a project file"},
        {"q/hard", "is a project file"},
        {"p.tvproj.lock", "is the lock file of the project"},
        {"p.results/D.sol", "is a solution file in the results folder of the project"},
        {"q/link", "is a solution file in the results folder of the project"},
        {"p.results/D/run/r.sdf", "lies in the results folder of the project"},
        {"p.results/new.csv", "lies in the results folder of the project"},
        {"p.results", "is the results folder of the project"},
    };
    for (const Case& c : cases) {
        const std::string why = Refusal(At(c.output));
        // The message must quote the path as it was asked for, not the file it leads to: "q/link"
        // is reported under that name.
        std::string expected(1, '\'');
        expected.append(At(c.output)).append("' ").append(c.says);
        EXPECT_NE(why.find(expected), std::string::npos) << c.output << ": " << why;
    }
    // A file that already exists is not refused for that alone.
    EXPECT_EQ(Refusal(At("notes.txt")), "");
    EXPECT_EQ(Refusal(At("new.s2p")), "");
}

TEST_F(OutputFiles, KeptFilesAreRefusedWhileKept)
{
    {
        const outputfiles::KeptFile script(At("notes.txt"), "the design script being run");
        // With the last argument true the entry covers a folder and what lies in it, even a file
        // that does not exist yet.
        const outputfiles::KeptFile folder(At("data"), "the data folder", true);
        EXPECT_NE(Refusal(At("notes.txt")).find("is the design script being run"), std::string::npos);
        EXPECT_NE(Refusal(At("data/new.txt")).find("lies in the data folder"), std::string::npos);
    }
    // Both entries ended with the block, so the same paths are free again.
    EXPECT_EQ(Refusal(At("notes.txt")), "");
    EXPECT_EQ(Refusal(At("data/new.txt")), "");
}

TEST_F(OutputFiles, AProjectSavedAsAnotherMayReplaceAProjectFileOnly)
{
    // While this lives, a plain output to p.tvproj is refused as the project file of this command,
    // but saving a project there is allowed.
    const outputfiles::KeptProject project(At("p.tvproj"));
    EXPECT_EQ(Refusal(At("p.tvproj"), OutputKind::kProject), "");
    EXPECT_EQ(Refusal(At("other.tvproj"), OutputKind::kProject), "");
    EXPECT_NE(Refusal(At("p.tvproj")).find("is the project file of this command"), std::string::npos);
    // Saving as a project opens the way to project files only, not to the results.
    EXPECT_NE(Refusal(At("p.results/D.sol"), OutputKind::kProject).find("is a solution file"), std::string::npos);
    // Beside it, a project of another name would share its results folder.
    EXPECT_NE(Refusal(At("p.xml"), OutputKind::kProject).find("has the results folder of the project"),
              std::string::npos);
}

TEST_F(OutputFiles, FilesTheDesignNamesAreRefusedToEveryOutputWhileNoted)
{
    // No DesignFileNotes object lives yet, so this note is not kept. The last check inside the
    // block shows it.
    outputfiles::NoteDesignFile(At("notes.txt"), "noted while no netlist is made");
    {
        const outputfiles::DesignFileNotes netlist;
        outputfiles::NoteDesignFile(At("data/load.s2p"), "N-port data 'Load'");
        // The path takes a detour through "..", and still matches the noted file. The clause about
        // the netlist is expected for this kind of output.
        EXPECT_NE(Refusal(At("data/../data/load.s2p"), OutputKind::kNetlist)
                      .find("is a file the design names (N-port data 'Load'), which its netlist reads"),
                  std::string::npos);
        for (const OutputKind kind : {OutputKind::kFile, OutputKind::kProject})
            EXPECT_NE(Refusal(At("data/load.s2p"), kind).find("is a file the design names (N-port data 'Load')"),
                      std::string::npos);
        EXPECT_EQ(Refusal(At("notes.txt"), OutputKind::kNetlist), "");
    }
    // The notes end with the object that collected them.
    EXPECT_EQ(Refusal(At("data/load.s2p"), OutputKind::kNetlist), "");
}

// A file a project in its folder or a folder above names is its designs' to read, whatever
// command writes: by a name relative to the project, after "$projectdir/", or absolute.
TEST_F(OutputFiles, AFileAProjectNamesIsRefusedThoughNoCommandOpensIt)
{
    Write("sub/deep/other.txt", "other\n");
    Write("sub/deep/kept.txt", "kept\n");
    struct Case {
        const char* names;
        const char* output;
        bool refused;
    } cases[] = {
        {"File='data/load.s2p'", "data/load.s2p", true},
        {"File='$projectdir/data/load.s2p'", "data/../data/load.s2p", true},
        {"File='sub/deep/other.txt'", "sub/deep/other.txt", true},
        {"File='deep/other.txt'", "sub/deep/other.txt", false},  // the project's folder reads it elsewhere
        {"File='data/load.s2p'", "sub/deep/kept.txt", false},
        {"File='data/new.s2p'", "data/new.s2p", false},  // no such file: nothing to lose
    };
    for (const Case& c : cases) {
        // Each round writes q.tvproj anew, so the project names just one file at a time.
        Write("q.tvproj", std::string("{ 'TarvicProject'\n\t") + c.names + "\n} 'TarvicProject'\n");
        const std::string refusal = Refusal(At(c.output));
        // A case that expects no refusal proves only that this reason is absent, as the test looks
        // for its words and not for an empty text.
        EXPECT_EQ(refusal.find("is a file the project " + At("q.tvproj") + " names") != std::string::npos, c.refused)
            << c.names << " " << c.output << ": " << refusal;
    }
    // The absolute name is known only at run time, so this case stands outside the table.
    Write("q.tvproj", "{ 'TarvicProject'\n\tFile='" + At("sub/deep/other.txt") + "'\n} 'TarvicProject'\n");
    EXPECT_NE(Refusal(At("sub/deep/other.txt"), OutputKind::kProject).find("is a file the project"), std::string::npos);
}

// The designs a command has open name their files as they stand at each check, on the thread
// that opened them; a netlist made to learn them knows it is one, and writes through no check.
TEST_F(OutputFiles, ADesignFileSourceNotesItsFilesAtEachCheck)
{
    // The source's function holds this by reference, so a change here counts from the next check
    // on.
    std::string named = At("data/load.s2p");
    int notes = 0;
    bool notingSeen = false;
    std::string nested;
    {
        // The function runs inside Refusal. The check it makes itself gets an empty answer and
        // does not call the function again; otherwise it would recurse without end and the count
        // below would not be 1.
        const outputfiles::DesignFileSource source([&] {
            ++notes;
            notingSeen = outputfiles::NotingDesignFiles();
            nested = Refusal(At("data/load.s2p"));
            outputfiles::NoteDesignFile(named, "N-port data 'Load'");
        });
        EXPECT_NE(Refusal(At("data/load.s2p")).find("is a file the design names"), std::string::npos);
        EXPECT_EQ(notes, 1);
        EXPECT_TRUE(notingSeen);
        EXPECT_EQ(nested, "");
        EXPECT_FALSE(outputfiles::NotingDesignFiles());
        // The design names another file now: the first may be written.
        named = At("notes.txt");
        EXPECT_EQ(Refusal(At("data/load.s2p"), OutputKind::kProject), "");
        EXPECT_NE(Refusal(At("notes.txt"), OutputKind::kProject).find("is a file the design names"), std::string::npos);
        // Another thread's checks leave the source alone.
        std::string other;
        // The join comes before the result is read, so the two threads never use it at the same
        // time.
        std::thread([&] { other = Refusal(At("notes.txt")); }).join();
        EXPECT_EQ(other, "");
        // The three calls are the first check and the two after the name changed. The nested check
        // and the other thread's added none.
        EXPECT_EQ(notes, 3);
    }
    // The source is gone, so its function is not called and the count stays at 3.
    EXPECT_EQ(Refusal(At("notes.txt")), "");
    EXPECT_EQ(notes, 3);
}

}  // namespace
