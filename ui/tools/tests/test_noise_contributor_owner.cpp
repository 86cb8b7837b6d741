// The owner of a setup's noise-contributor viewer: first show opens, later shows bring the
// viewer back pointed at the new setup, refresh and close reach only an open viewer, and
// an owner that goes closes its viewer.
#include <gtest/gtest.h>

#include "platform/host/core/Assert.h"
#include "ui/tools/NoiseContributorDlgOwner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

OrvelSimulationSetup* SetupNo(int n) { return reinterpret_cast<OrvelSimulationSetup*>(static_cast<intptr_t>(n)); }

struct ViewerLog {
    std::vector<std::string> calls;
    int alive = 0;
};

class FakeViewer : public INoiseContributorViewer {
public:
    FakeViewer(NoiseContributorDlgOwner* owner, ViewerLog* log, bool reportsClose)
        : m_owner(owner), m_log(log), m_reportsClose(reportsClose)
    {
        ++m_log->alive;
    }
    ~FakeViewer() override { --m_log->alive; }
    void ShowOnTop() override { m_log->calls.push_back("show"); }
    void Retarget(OrvelSimulationSetup* setup) override
    {
        m_log->calls.push_back("retarget " + std::to_string(reinterpret_cast<intptr_t>(setup)));
    }
    void Refresh() override { m_log->calls.push_back("refresh"); }
    void RequestClose() override
    {
        m_log->calls.push_back("close");
        if (!m_reportsClose) return;  // a broken viewer: its window stays
        m_owner->OnViewerClosed(this);
        delete this;
    }

private:
    NoiseContributorDlgOwner* m_owner;
    ViewerLog* m_log;
    bool m_reportsClose;
};

class TestOwner : public NoiseContributorDlgOwner {
public:
    explicit TestOwner(ViewerLog* log, bool reportsClose = true) : m_log(log), m_reportsClose(reportsClose) {}
    ~TestOwner() override { CloseDlg(); }
    std::vector<intptr_t> made;

protected:
    INoiseContributorViewer* CreateViewer(IDesignInstance*, OrvelSimulationSetup* setup, bool) override
    {
        made.push_back(reinterpret_cast<intptr_t>(setup));
        return new FakeViewer(this, m_log, m_reportsClose);
    }

private:
    ViewerLog* m_log;
    bool m_reportsClose;
};

TEST(NoiseContributorDlgOwner, OpensOnceThenBringsBackAndRetargets)
{
    ViewerLog log;
    {
        TestOwner owner(&log);
        owner.RefreshDlg();  // nothing open: nothing to refresh
        EXPECT_TRUE(log.calls.empty());

        EXPECT_TRUE(owner.ShowDlg(nullptr, SetupNo(1), true));
        EXPECT_TRUE(owner.ShowDlg(nullptr, SetupNo(2), true));
        owner.RefreshDlg();
        EXPECT_EQ(owner.made, (std::vector<intptr_t>{1}));
        EXPECT_EQ(log.calls, (std::vector<std::string>{"show", "show", "retarget 2", "refresh"}));

        // The user closes the window: the next show opens a new viewer.
        log.calls.clear();
        owner.CloseDlg();
        EXPECT_FALSE(owner.HasDlg());
        EXPECT_EQ(log.alive, 0);
        owner.CloseDlg();
        owner.RefreshDlg();
        EXPECT_EQ(log.calls, (std::vector<std::string>{"close"}));
        EXPECT_TRUE(owner.ShowDlg(nullptr, SetupNo(3), false));
        EXPECT_EQ(owner.made, (std::vector<intptr_t>{1, 3}));
        EXPECT_EQ(log.alive, 1);
    }
    // The owner that goes closes its viewer.
    EXPECT_EQ(log.alive, 0);
    EXPECT_EQ(log.calls.back(), "close");
}

TEST(NoiseContributorDlgOwner, ViewerThatDoesNotCloseIsReportedAndForgotten)
{
    ViewerLog log;
    brv::ScopedAssertCapture asserts;
    TestOwner owner(&log, false);
    ASSERT_TRUE(owner.ShowDlg(nullptr, SetupNo(1), true));
    INoiseContributorViewer* stuck = owner.GetDlg();
    owner.CloseDlg();
    EXPECT_TRUE(asserts.Has("mNoiseContributorDlg == 0", "NoiseContributorDlgOwner"));
    EXPECT_FALSE(owner.HasDlg());
    owner.RefreshDlg();  // never reaches the stuck viewer again
    EXPECT_EQ(log.calls, (std::vector<std::string>{"show", "close"}));
    delete stuck;
}

TEST(NoiseContributorDlgOwner, WithoutAViewerWindowShowFails)
{
    NoiseContributorDlgOwner owner;
    EXPECT_FALSE(owner.ShowDlg(nullptr, SetupNo(1), true));
    EXPECT_FALSE(owner.HasDlg());
}

}  // namespace
