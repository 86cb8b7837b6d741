// The codes of the design's data-block factory against the blocks it does not make by
// code: a stored load-pull tuner is read by its block name, and a stored setup whose code
// is an oscillator kind reads as that kind.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/design/Project.h"

#include <memory>
#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

std::string Saved(COrvelSimDesign& d)
{
    io::CBlock b(L"Design");
    EXPECT_TRUE(d.WriteItem(b, false, 0));
    return io::WriteBlockText(b);
}

const char* const kTunerProject = R"(
$begin 'Design'
  name='Amp'
  $begin 'ControlBlocks'
    $begin 'loadpulltunerblock'
      Name='T1'
      LoadPullTunerDatas(2, '1.5', 'a b', '7')
    $end 'loadpulltunerblock'
    $begin 'temperatureblock'
      name='Room'
      temperaturedata(0, '25cel')
    $end 'temperatureblock'
    $begin 'LOADPULLTUNERBLOCK'
      Name='T2'
      LoadPullTunerDatas(0)
    $end 'LOADPULLTUNERBLOCK'
  $end 'ControlBlocks'
$end 'Design'
)";

}  // namespace

TEST(FactoryCodes, TheTunerIsNoFactoryBlockButStoredTunersStillRoundTrip)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"Amp", true);
    // No code of the factory makes a tuner, its own code included.
    for (int code = -1; code <= 30; ++code) {
        std::unique_ptr<CDataBlock> made(d.CreateDataBlock(code));
        EXPECT_EQ(dynamic_cast<CIPortLPT*>(made.get()), nullptr) << code;
    }
    EXPECT_EQ(d.CreateDataBlock(kLoadPullTunerType), nullptr);

    ASSERT_EQ(d.ReadItem(Parse(kTunerProject), 0, nullptr), 1);  // no "SolutionManager": 1
    std::vector<CIPortLPT*> tuners;
    for (CDataBlock* b : d.GetDataBlocks())
        if (auto* t = dynamic_cast<CIPortLPT*>(b)) tuners.push_back(t);
    ASSERT_EQ(tuners.size(), 2u);
    EXPECT_EQ(tuners[0]->GetName(), AString(L"T1"));
    EXPECT_EQ(tuners[0]->GetKind(), 2);
    EXPECT_EQ(tuners[0]->GetValues().size(), 3u);
    EXPECT_EQ(tuners[0]->GetType(), kLoadPullTunerType);
    EXPECT_EQ(tuners[0]->GetOwnerDesign(), &d);
    EXPECT_EQ(tuners[1]->GetName(), AString(L"T2"));

    // Saved, reopened and saved again: the same text, the tuners under their block name.
    const std::string first = Saved(d);
    EXPECT_NE(first.find("$begin 'loadpulltunerblock'"), std::string::npos) << first;
    EXPECT_NE(first.find("LoadPullTunerDatas(2, '1.5', 'a b', '7')"), std::string::npos) << first;
    EXPECT_EQ(first.find("LOADPULLTUNERBLOCK"), std::string::npos) << first;
    COrvelSimDesign again(nullptr, &project, L"Amp", true);
    again.ReadItem(Parse(first), 0, nullptr);
    EXPECT_EQ(Saved(again), first);
}
