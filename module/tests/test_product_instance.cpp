// The product's design instance: its instance data (the DC display options), menus,
// clipboard and view hooks, script object, the design option commands and the DC bias
// display.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "ui/tools/DCDisplayOption.h"

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

class ProductInstanceTest : public ::testing::Test {
protected:
    ProductInstanceTest() : project(L"P")
    {
        tree().InsertItem(&project, nullptr);
        design = MakeDesign(L"Amp");
        instance = Instantiate(*design);
    }
    ~ProductInstanceTest() override { designs.clear(); }

    COrvelSimDesign* MakeDesign(const wchar_t* name, bool toBeRead = false)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, toBeRead));
        designs.back()->SetDesktop(&desktop);
        return designs.back().get();
    }
    COrvelSimDesignInstance* Instantiate(COrvelSimDesign& d)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        EXPECT_NE(i, nullptr);
        if (i && tree().InsertItem(i, &project)) i->OnInsertItem();
        return i;
    }
    CProjectTree& tree() { return *desktop.GetProjectTree(); }
    COrvelDCDisplayOption& Options(COrvelSimDesignInstance* i)
    {
        auto* o = dynamic_cast<COrvelDCDisplayOption*>(i->GetDCDisplayOptions());
        EXPECT_NE(o, nullptr);
        return *o;
    }
    std::string Saved(COrvelSimDesign& d)
    {
        io::CBlock block(L"Design");
        d.WriteItem(block, false, 0);
        return io::WriteBlockText(block);
    }
    // A design read from the text, as the host reopens a project.
    COrvelSimDesign* Reopen(const std::string& text)
    {
        COrvelSimDesign* d = MakeDesign(L"", true);
        EXPECT_EQ(d->ReadItem(Parse(text), 0, nullptr), io::kReadOK);
        EXPECT_EQ(d->GetDesignInstances().size(), 1u);
        return d;
    }
    COrvelSimDesignInstance* FirstInstance(COrvelSimDesign* d)
    {
        return d->GetDesignInstances().empty()
                   ? nullptr
                   : dynamic_cast<COrvelSimDesignInstance*>(d->GetDesignInstances()[0].get());
    }

    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* design;
    COrvelSimDesignInstance* instance;
};

TEST_F(ProductInstanceTest, DCDisplayOptionsSurviveSaveAndReopenButNotTheShownFlag)
{
    COrvelDCDisplayOption& o = Options(instance);
    o.m_useDefault = false;
    o.m_showCurrents = false;
    o.m_voltagePrecision = 6;
    o.m_voltageColor = 4242;
    o.m_fontFace = L"Courier";
    o.m_fontSize = 12;
    o.m_showProbesOnly = true;
    o.m_showTopLevelResults = false;
    o.m_useExistingDCSetup = true;
    o.m_dcSetupName = L"DC1";
    o.m_sweepValues = {{L"Vdd", L"3.3"}, {L"Vg", L"-0.5"}};
    instance->SetBiasShown(true);

    const std::string first = Saved(*design);
    EXPECT_NE(first.find("DCDisplayOption"), std::string::npos);
    COrvelSimDesign* again = Reopen(first);
    COrvelSimDesignInstance* reopened = FirstInstance(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->GetBiasShown()) << "a reopened instance starts with the display off";
    const COrvelDCDisplayOption& r = Options(reopened);
    EXPECT_FALSE(r.m_useDefault);
    EXPECT_FALSE(r.m_showCurrents);
    EXPECT_EQ(r.m_voltagePrecision, 6);
    EXPECT_EQ(r.m_voltageColor, 4242u);
    EXPECT_EQ(r.m_fontFace, L"Courier");
    EXPECT_EQ(r.m_fontSize, 12);
    EXPECT_TRUE(r.m_showProbesOnly);
    EXPECT_FALSE(r.m_showTopLevelResults);
    EXPECT_TRUE(r.m_useExistingDCSetup);
    EXPECT_EQ(r.m_dcSetupName, L"DC1");
    EXPECT_EQ(r.m_sweepValues, o.m_sweepValues);
    EXPECT_TRUE(r == o);
    // Write, read, write gives the same text.
    EXPECT_EQ(Saved(*again), first);
}

TEST_F(ProductInstanceTest, InstanceBlockWithoutDCDisplayOptionKeepsTheDefaults)
{
    desktop.SetRegistryInt(0, kTarvicBiasDisplaySection, L"Voltage Precision", 5);
    COrvelSimDesign* d = MakeDesign(L"Fresh");
    COrvelSimDesignInstance* fresh = Instantiate(*d);
    EXPECT_EQ(Options(fresh).m_voltagePrecision, 5) << "a new instance starts from the desktop defaults";

    io::CBlock own(fresh->GetInstanceBlockName());
    EXPECT_EQ(fresh->ReadInstanceData(own), io::kReadMissing);
    EXPECT_EQ(Options(fresh).m_voltagePrecision, 5);
    // The instance's whole read is not spoilt by an older block without the options.
    EXPECT_EQ(fresh->Read(own), io::kReadOK);

    std::string text = Saved(*d);
    const size_t at = text.find("$begin 'DCDisplayOption'");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find("$end 'DCDisplayOption'") + 23 - at);
    COrvelSimDesign* old = Reopen(text);
    EXPECT_EQ(Options(FirstInstance(old)).m_voltagePrecision, 5);
}

}  // namespace
