// Noise tables of port sources: noise files read into points and written as list text,
// their failures and limits, and inline noise texts quoted for the statement.
#include <gtest/gtest.h>

#include "netlist/SourceNoiseData.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignMgr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Gives each test a scratch directory and a message window. A test writes its input with Write,
// reads it through a CSourceNoiseData that posts into m_messages, and checks the result with
// Posted.
class NoiseFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep test processes running side by side out
        // of each other's files.
        m_dir = std::filesystem::temp_directory_path() /
                ("tarvic_noise_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    AString Write(const std::string& name, const std::string& text)
    {
        const auto path = m_dir / name;
        // Binary mode keeps line ends exactly as the test spells them. The temporary stream closes
        // at the end of this statement, so the text is on disk before the path is returned, and a
        // second call with the same name replaces the earlier text.
        std::ofstream(path, std::ios::binary) << text;
        return AString::FromUTF8(path.string());
    }
    // Indexes of the messages posted, in order.
    std::vector<int> Posted() const
    {
        std::vector<int> ids;
        for (const auto& m : m_messages.GetMessages()) ids.push_back(m.GetMessage().GetIndex());
        return ids;
    }

    std::filesystem::path m_dir;
    MessageWindow m_messages;
};

TEST_F(NoiseFileTest, ReadsTables)
{
    using Points = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        Points points;
        const char* listText;
        std::vector<int> messages;
    };
    // Points are expected in hertz: under "# MHz" the pair "1 2e-20" becomes 1 * 1e6 = 1e6 with
    // its density unscaled. A bad token anywhere drops the whole table, so "1 2\n3" yields no
    // points although its first pair is complete. Text that breaks the format posts 24006, while a
    // file with nothing but comments posts 24005; a header alone counts as a valid empty table.
    const Case cases[] = {
        {"header only", "#GHz\n", true, {}, "", {}},
        {"unit after lone #", "# MHz\n1 2e-20\n2 3e-20\n", true, {{1e6, 2e-20}, {2e6, 3e-20}},
         "1000000,2e-20,2000000,3e-20", {}},
        {"no header is hertz, commas and comments", "! noise\n1e9, 1e-20 ; first\n* skipped 5 5\n2e9,2e-20\n", true,
         {{1e9, 1e-20}, {2e9, 2e-20}}, "1000000000,1e-20,2000000000,2e-20", {}},
        {"#GHz attached", "#GHz 1.5 4e-21", true, {{1.5e9, 4e-21}}, "1500000000,4e-21", {}},
        {"a frequency without its density is no table", "1 2\n3", false, {}, "", {24006}},
        {"a lone frequency is no table", "1e9\n", false, {}, "", {24006}},
        {"a density with a unit is none", "1e9 5ns\n", false, {}, "", {24006}},
        {"a density with a scale letter", "1e9 3n\n", true, {{1e9, 3e-9}}, "1000000000,3e-09", {}},
        {"density is a plain number", "#GHz 1 2\n3 abc", false, {}, "", {24006}},
        {"first pair not a number", "1 abc\n", false, {}, "", {24006}},
        {"unknown header unit", "#furlongs 1 2", false, {}, "", {24006}},
        {"only comments", "! nothing here\n", false, {}, "", {24005}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window outlives the loop pass, so without this the messages of earlier cases would
        // be counted again.
        m_messages.Clear();
        // The paths here are absolute, so no design manager is needed to resolve them.
        CSourceNoiseData data(nullptr, &m_messages);
        const AString path = Write("n.txt", c.text);
        EXPECT_EQ(data.ReadFile(path), c.ok);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(data.GetPoints().size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(data.GetPoints()[i].first, c.points[i].first);
            EXPECT_DOUBLE_EQ(data.GetPoints()[i].second, c.points[i].second);
        }
        EXPECT_EQ(data.GetDataText(), AString(c.listText));
        EXPECT_EQ(Posted(), c.messages);
        // The message names the file.
        if (!c.messages.empty()) {
            EXPECT_EQ(m_messages.GetMessages()[0].GetMessage().GetArguments().at(0), path);
        }
    }
}

TEST_F(NoiseFileTest, QuotedPathAndRereadReplacesTable)
{
    // The header and two pairs share one line, and kHz scales 2 and 4 to 2000 and 4000.
    const AString path = Write("q.txt", "#kHz 2 1e-19 4 2e-19");
    CSourceNoiseData data(nullptr, &m_messages);
    ASSERT_TRUE(data.ReadFile(AString(L"\"") + path + AString(L"\"")));
    EXPECT_EQ(data.GetDataText(), AString(L"2000,1e-19,4000,2e-19"));
    // A failed read leaves no stale points behind.
    EXPECT_FALSE(data.ReadFile(path + AString(L".missing")));
    EXPECT_TRUE(data.GetPoints().empty());
    // One entry for two reads: the successful one posted nothing.
    EXPECT_EQ(Posted(), std::vector<int>{24005});
}

TEST_F(NoiseFileTest, RefusesWhatIsNotASmallRegularFile)
{
    const AString empty = Write("empty.txt", "");
    const AString big = Write("big.txt", "");
    // Grows the file to one byte over the limit without having to write that much text.
    std::filesystem::resize_file(std::filesystem::path(big.UTF8()), CSourceNoiseData::kMaxFileBytes + 1);
    // Besides the two files these are a directory, a device that never reaches its end, an empty
    // name, and a pair of quotes with nothing between them.
    const AString cases[] = {empty, big, AString::FromUTF8(m_dir.string()), AString(L"/dev/zero"), AString(), AString(L"\"\"")};
    for (const AString& path : cases) {
        SCOPED_TRACE(path.UTF8());
        m_messages.Clear();
        CSourceNoiseData data(nullptr, &m_messages);
        EXPECT_FALSE(data.ReadFile(path));
        EXPECT_TRUE(data.GetPoints().empty());
        EXPECT_EQ(Posted(), std::vector<int>{24005});
    }
}

// A noise file named relative to the project, or with a location prefix, is read from the
// project folder wherever the program runs; a missing one is told with its full path.
TEST_F(NoiseFileTest, NamesAreResolvedAgainstTheProjectFolder)
{
    Write("noise.csv", "1e9 1e-20\n2e9 3e-20\n");
    CDesignMgr mgr;
    mgr.SetProjectDir(AString::FromUTF8(m_dir.string()));
    const auto cwd = std::filesystem::current_path();
    // Moves to the parent of the project folder, where a plain "noise.csv" would not be found, so
    // a successful read shows that the project folder was used.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    struct Case {
        const wchar_t* name;
        bool read;
    };
    // The prefix is matched in either letter case, with either slash, and inside quotes.
    const Case cases[] = {{L"noise.csv", true}, {L"$projectdir/noise.csv", true}, {L"\"$PROJECTDIR\\noise.csv\"", true},
                          {L"other.csv", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        m_messages.Clear();
        CSourceNoiseData data(&mgr, &m_messages);
        EXPECT_EQ(data.ReadFile(c.name), c.read);
        EXPECT_EQ(data.GetDataText(), c.read ? AString(L"1000000000,1e-20,2000000000,3e-20") : AString());
        if (c.read) continue;
        ASSERT_EQ(Posted(), std::vector<int>{24005});
        // The only argument is the joined path, not the bare name passed to ReadFile.
        EXPECT_EQ(m_messages.GetMessages()[0].GetMessage().GetArguments(),
                  std::vector<AString>{AString::FromUTF8((m_dir / "other.csv").string())});
    }
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(cwd);
}

TEST(QuoteNoiseDataText, QuotesWhatIsNotANumber)
{
    // Each piece between commas is judged alone: numbers stay bare with their blanks, empty pieces
    // stay empty, and the rest goes into single quotes. In the injection case the inner quote is
    // dropped and the line break becomes a blank, giving one quoted piece, while the 2 after the
    // comma stays a number.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L""},
        {L"1e9,1e-20,fmax", L"1e9,1e-20,'fmax'"},
        {L"1e9, 2e-20", L"1e9, 2e-20"},
        {L"f0*2,n0", L"'f0*2','n0'"},
        // Quotes and line breaks cannot end the expression or the statement.
        {L"x'] .end\nR1 a b 1,2", L"'x] .end R1 a b 1',2"},
        {L"1,,2", L"1,,2"},
        {L"1\n,2", L"1 ,2"},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(QuoteNoiseDataText(in), AString(expected)) << AString(in).UTF8();
}

}  // namespace
