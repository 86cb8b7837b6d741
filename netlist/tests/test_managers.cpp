// The design's source manager: lookups, names and its stored part.
#include <gtest/gtest.h>

#include "netlist/CSSourceMgr.h"

#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    // A parse error is recorded as a failure but does not stop the test, which goes on with
    // whatever was read.
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

}  // namespace

TEST(SourceMgr, LookupsAndNames)
{
    COrvelSimSourceMgr mgr(nullptr);
    mgr.ReadFromDesignBlock(Parse(R"(
$begin 'Design'
  $begin 'sourcemgr'
    $begin 'source'
      Name='V1'
      noise='Hot'
      mod='QPSK'
    $end 'source'
    $begin 'source'
      Name='I2'
    $end 'source'
  $end 'sourcemgr'
$end 'Design'
)"));
    // Stops the test on a wrong count, because the lines below index the list and dereference a
    // lookup.
    ASSERT_EQ(mgr.GetSources().size(), 2u);
    // Lookup ignores case: "v1" finds the source stored as V1.
    auto v1 = mgr.FindSource(L"v1");
    ASSERT_NE(v1, mgr.GetSources().end());
    EXPECT_EQ((*v1)->GetNoiseBlockName(), AString(L"Hot"));
    EXPECT_EQ((*v1)->GetModulationName(), AString(L"QPSK"));
    // A source stored without a noise item reads as an empty name, not as an error.
    EXPECT_TRUE(mgr.GetSources()[1]->GetNoiseBlockName().empty());
    EXPECT_EQ(mgr.FindSource(L"V9"), mgr.GetSources().end());
    // Name checks ignore case as well, so i2 is taken by I2.
    EXPECT_FALSE(mgr.IsNameFree(L"i2"));
    EXPECT_TRUE(mgr.IsNameFree(L"V9"));
}

TEST(Managers, StoredPartsRoundTripWithWhatTheyDoNotModel)
{
    // The manager has no accessor used here for kind, Extra, wave or counter; they stand for
    // content it must carry through unchanged, both inside a source and beside it.
    const io::CBlock design = Parse(R"(
$begin 'Design'
  $begin 'sourcemgr'
    $begin 'source'
      Name='V1'
      kind='sine'
      $begin 'Extra'
        deep=1.25
      $end 'Extra'
      wave(1, 'x', a=2)
    $end 'source'
    counter=7
  $end 'sourcemgr'
$end 'Design'
)");
    COrvelSimSourceMgr sources(nullptr);
    sources.ReadFromDesignBlock(design);
    io::CBlock written(L"Design");
    sources.WriteToDesignBlock(written);
    // Sources first, in list order, then the other items in theirs.
    const std::string text = io::WriteBlockText(written);
    for (const char* kept : {"kind='sine'", "deep=1.25", "wave(1, 'x', a=2)", "counter=7"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;

    COrvelSimSourceMgr sources2(nullptr);
    sources2.ReadFromDesignBlock(written);
    EXPECT_EQ(sources2.GetSources().size(), 1u);
    io::CBlock again(L"Design");
    sources2.WriteToDesignBlock(again);
    // Writing may settle the order of items once; after that, reading and writing must reproduce
    // the text exactly.
    EXPECT_EQ(io::WriteBlockText(again), text);

    // Reading replaces the list; an absent part reads as empty and is written empty.
    sources2.ReadFromDesignBlock(Parse("$begin 'Design'\n$end 'Design'\n"));
    EXPECT_TRUE(sources2.GetSources().empty());
    io::CBlock empty(L"Design");
    sources2.WriteToDesignBlock(empty);
    const io::CBlockPtr part = empty.FindBlock(L"sourcemgr");
    ASSERT_TRUE(part && empty.Found());
    EXPECT_TRUE(part->Empty());
}
