// The design's port and source managers: lookups, port numbering and their stored parts.
#include <gtest/gtest.h>

#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"

#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// A design block whose "portmgr" holds ports of the given names and "pnum" texts.
io::CBlock Ports(const std::vector<std::pair<const char*, const char*>>& ports)
{
    std::string text = "$begin 'Design'\n$begin 'portmgr'\n";
    for (const auto& [name, pnum] : ports) {
        text += "$begin 'port'\nName='" + std::string(name) + "'\n";
        if (pnum) text += std::string("pnum=") + pnum + "\n";
        text += "$end 'port'\n";
    }
    text += "$end 'portmgr'\n$end 'Design'\n";
    return Parse(text);
}

std::vector<AString> Names(const std::vector<CCSPort*>& ports)
{
    std::vector<AString> names;
    for (const CCSPort* p : ports) names.push_back(p->GetName());
    return names;
}

}  // namespace

TEST(PortMgr, NumberingRules)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> ports;
        bool complete;      // numbers are exactly 1..N
        int nextFree;       // smallest positive number not in use
        std::vector<const wchar_t*> byNumber;
    };
    const Case cases[] = {
        {{}, true, 1, {}},
        {{{"P2", "'2'"}, {"P1", "1"}}, true, 3, {L"P1", L"P2"}},
        {{{"A", "'1'"}, {"B", "'3'"}}, false, 2, {L"A", L"B"}},              // a gap
        {{{"A", "1"}, {"B", "1"}}, false, 2, {L"A", L"B"}},                  // a duplicate, list order kept
        {{{"A", "'x'"}, {"B", "1"}}, false, 2, {L"A", L"B"}},                // not a number counts as 0
        {{{"A", nullptr}, {"B", "'2'"}, {"C", "-1"}}, false, 1, {L"C", L"A", L"B"}},
        {{{"A", "2147483647"}}, false, 1, {L"A"}},
    };
    for (const Case& c : cases) {
        COrvelSimPortMgr mgr(nullptr);
        mgr.ReadFromDesignBlock(Ports(c.ports));
        std::vector<CCSPort*> sorted;
        EXPECT_EQ(mgr.GetPortsByNumber(sorted), c.complete) << c.ports.size();
        EXPECT_EQ(mgr.GetNextFreePortNumber(), c.nextFree);
        std::vector<AString> expected(c.byNumber.begin(), c.byNumber.end());
        EXPECT_EQ(Names(sorted), expected);
    }
    // The list itself keeps its stored order.
    COrvelSimPortMgr mgr(nullptr);
    mgr.ReadFromDesignBlock(Ports({{"P2", "'2'"}, {"P1", "1"}}));
    EXPECT_EQ(Names(mgr.GetPorts()), (std::vector<AString>{L"P2", L"P1"}));
}

TEST(PortMgr, LookupsAndPortProperties)
{
    COrvelSimPortMgr mgr(nullptr);
    mgr.ReadFromDesignBlock(Parse(R"(
$begin 'Design'
  $begin 'portmgr'
    $begin 'port'
      Name='In'
      pnum='1'
      rz='50'
      iz=-5.5
      term='"50":Amp'
      RefImpedance='50'
      source1='V1'
      source2=''
      Source3='V3'
      sourceX='not a source'
    $end 'port'
    $begin 'port'
      Name='Out'
      pnum=2
      ry=0.02
    $end 'port'
    $begin 'port'
      Name='OUT'
      pnum=3
      rz='fifty'
    $end 'port'
  $end 'portmgr'
$end 'Design'
)"));
    ASSERT_EQ(mgr.GetPorts().size(), 3u);
    EXPECT_NE(dynamic_cast<COrvelSimPort*>(mgr.GetPorts()[0]), nullptr);
    auto out = mgr.FindPortByName(L"out");
    ASSERT_NE(out, mgr.GetPorts().end());
    EXPECT_EQ(out - mgr.GetPorts().begin(), 1);  // the first of the two ignoring case
    EXPECT_EQ(mgr.FindPortByName(L"Nowhere"), mgr.GetPorts().end());

    const CCSPort* in = mgr.GetPorts()[0];
    double r = 0, x = 0;
    EXPECT_TRUE(in->GetImpedance(r, x));
    EXPECT_EQ(r, 50.0);
    EXPECT_EQ(x, -5.5);
    EXPECT_FALSE(in->GetAdmittance(r, x));
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(in->GetTerm(), AString(L"\"50\":Amp"));
    EXPECT_EQ(in->GetRefImpedanceText(), AString(L"50"));
    EXPECT_EQ(in->GetSourceCount(), 2);
    EXPECT_EQ(in->GetSourceName(0), AString(L"V1"));
    EXPECT_EQ(in->GetSourceName(1), AString(L"V3"));
    EXPECT_EQ(in->GetSourceName(2), AString());

    double g = 0, b = 1;
    EXPECT_TRUE(mgr.GetPorts()[1]->GetAdmittance(g, b));
    EXPECT_EQ(g, 0.02);
    EXPECT_EQ(b, 0.0);
    EXPECT_TRUE(mgr.GetPorts()[1]->GetTerm().empty());
    EXPECT_FALSE(mgr.GetPorts()[2]->GetImpedance(r, x));  // not a number
}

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
    ASSERT_EQ(mgr.GetSources().size(), 2u);
    auto v1 = mgr.FindSource(L"v1");
    ASSERT_NE(v1, mgr.GetSources().end());
    EXPECT_EQ((*v1)->GetNoiseBlockName(), AString(L"Hot"));
    EXPECT_EQ((*v1)->GetModulationName(), AString(L"QPSK"));
    EXPECT_TRUE(mgr.GetSources()[1]->GetNoiseBlockName().empty());
    EXPECT_EQ(mgr.FindSource(L"V9"), mgr.GetSources().end());
    EXPECT_FALSE(mgr.IsNameFree(L"i2"));
    EXPECT_TRUE(mgr.IsNameFree(L"V9"));
}

TEST(Managers, StoredPartsRoundTripWithWhatTheyDoNotModel)
{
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
  $begin 'portmgr'
    $begin 'port'
      Name='P1'
      pnum=1
      lp(1, 2)
    $end 'port'
    $begin 'Layout'
      x=1
    $end 'Layout'
    $begin 'port'
      Name='P2'
      pnum='2'
    $end 'port'
    note='kept'
  $end 'portmgr'
$end 'Design'
)");
    COrvelSimSourceMgr sources(nullptr);
    COrvelSimPortMgr ports(nullptr);
    sources.ReadFromDesignBlock(design);
    ports.ReadFromDesignBlock(design);
    io::CBlock written(L"Design");
    sources.WriteToDesignBlock(written);
    ports.WriteToDesignBlock(written);
    // Sources and ports first, in list order, then the other items in theirs.
    const std::string text = io::WriteBlockText(written);
    for (const char* kept : {"kind='sine'", "deep=1.25", "wave(1, 'x', a=2)", "counter=7", "lp(1, 2)", "Layout", "note='kept'"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;

    COrvelSimSourceMgr sources2(nullptr);
    COrvelSimPortMgr ports2(nullptr);
    sources2.ReadFromDesignBlock(written);
    ports2.ReadFromDesignBlock(written);
    EXPECT_EQ(ports2.GetPorts().size(), 2u);
    io::CBlock again(L"Design");
    sources2.WriteToDesignBlock(again);
    ports2.WriteToDesignBlock(again);
    EXPECT_EQ(io::WriteBlockText(again), text);

    // Reading replaces the lists; an absent part reads as empty and is written empty.
    ports2.ReadFromDesignBlock(Parse("$begin 'Design'\n$end 'Design'\n"));
    EXPECT_TRUE(ports2.GetPorts().empty());
    io::CBlock empty(L"Design");
    ports2.WriteToDesignBlock(empty);
    const io::CBlockPtr part = empty.FindBlock(L"portmgr");
    ASSERT_TRUE(part && empty.Found());
    EXPECT_TRUE(part->Empty());
}
