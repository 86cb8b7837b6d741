// The design's solution manager: its "SolutionManager" part kept across read and write.
#include <gtest/gtest.h>

#include "engine/OrvelSimSolutionMgr.h"

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

}  // namespace

TEST(SolutionMgr, StoredPartReadsAndWritesBackWhole)
{
    const io::CBlock stored = Parse(R"(
$begin 'SolutionManager'
  $begin 'Collections'
    id=3
  $end 'Collections'
  $begin 'SimDataExtractors'
    $begin 'Extractor'
      Setup='LNA1'
    $end 'Extractor'
  $end 'SimDataExtractors'
  Version=2
$end 'SolutionManager'
)");
    OrvelSimSolutionMgr mgr(nullptr);
    AString name;
    OrvelSolutionMgr::GetBlockName(name);
    EXPECT_EQ(name, AString(L"SolutionManager"));
    EXPECT_EQ(mgr.ReadFromDesignBlock(stored, false), io::kReadOK);

    io::CBlock written(name);
    EXPECT_TRUE(mgr.WriteToDesignBlock(written, false));
    // The collections in stored order, then the extractors.
    ASSERT_EQ(written.Size(), 3u);
    EXPECT_EQ(written.ItemAt(0)->Name(), AString(L"Collections"));
    EXPECT_EQ(written.ItemAt(1)->Name(), AString(L"Version"));
    EXPECT_EQ(written.ItemAt(2)->Name(), AString(L"SimDataExtractors"));
    EXPECT_NE(io::WriteBlockText(written).find("Setup='LNA1'"), std::string::npos);

    OrvelSimSolutionMgr again(nullptr);
    again.ReadFromDesignBlock(written, false);
    io::CBlock second(name);
    again.WriteToDesignBlock(second, false);
    EXPECT_EQ(io::WriteBlockText(second), io::WriteBlockText(written));

    // An empty manager writes nothing and fills no extractor block.
    OrvelSimSolutionMgr empty(nullptr);
    io::CBlock none(name);
    EXPECT_FALSE(empty.WriteToDesignBlock(none, false));
    io::CBlock extractors(L"SimDataExtractors");
    EXPECT_FALSE(empty.DesignFileWrite(extractors));
    EXPECT_TRUE(extractors.Empty());
}
