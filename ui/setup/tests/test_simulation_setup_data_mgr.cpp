// The process-wide store of remembered sweeps: found by the exact variable name, replaced
// by a second remember, independent of the caller's definition, and never part of a
// saved design.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/core/Block.h"
#include "platform/host/design/Project.h"
#include "platform/host/values/Sweep.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/SimulationSetupDataMgr.h"

namespace {

class SimulationSetupDataMgrTest : public SetupsDesktopTest {
protected:
    void TearDown() override
    {
        SimulationSetupDataMgr::Instance().Clear();
        SetupsDesktopTest::TearDown();
    }
};

TEST_F(SimulationSetupDataMgrTest, RemembersOneSweepPerExactName)
{
    SimulationSetupDataMgr& store = SimulationSetupDataMgr::Instance();
    EXPECT_EQ(&store, &SimulationSetupDataMgr::Instance());
    SweepDefinition freq(L"F", L"LIN 1GHz 2GHz 0.1GHz", 3);
    freq.SetOffset(true);
    store.RememberSweep(freq);
    // The caller's definition stays its own.
    freq.SetSweepText(L"changed");

    const SweepDefinition* kept = store.FindSweep(L"F");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetVariableName(), AString(L"F"));
    EXPECT_EQ(kept->GetSweepText(), AString(L"LIN 1GHz 2GHz 0.1GHz"));
    EXPECT_TRUE(kept->IsOffset());
    // The sync group belongs to the setup the sweep came from.
    EXPECT_EQ(kept->GetSyncNumber(), 0);
    EXPECT_EQ(store.FindSweep(L"f"), nullptr);
    EXPECT_EQ(store.FindSweep(L"F "), nullptr);

    SweepDefinition again(L"F", L"DEC 1MHz 1GHz 10");
    store.RememberSweep(again);
    store.RememberSweep(SweepDefinition(L"f", L"1GHz"));
    EXPECT_EQ(store.GetCount(), 2u);
    EXPECT_EQ(store.FindSweep(L"F"), kept);
    EXPECT_EQ(kept->GetSweepText(), AString(L"DEC 1MHz 1GHz 10"));
    EXPECT_FALSE(kept->IsOffset());
    EXPECT_EQ(store.FindSweep(L"f")->GetSweepText(), AString(L"1GHz"));
}

TEST_F(SimulationSetupDataMgrTest, NeverWrittenIntoAProject)
{
    CProject project{L"P"};
    COrvelSimDesign design(nullptr, &project, L"Amp", true);
    design.SetDesktop(&desktop);
    SimulationSetupDataMgr::Instance().RememberSweep(SweepDefinition(L"Pin", L"LIN -20 10 0.5"));
    io::CBlock block(L"Design");
    ASSERT_TRUE(design.WriteItem(block, false, 0));
    const std::string text = io::WriteBlockText(block);
    EXPECT_EQ(text.find("Pin"), std::string::npos);
    EXPECT_EQ(text.find("LIN -20"), std::string::npos);
}

}  // namespace
