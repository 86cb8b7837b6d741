/*
 * Exercises failed checks from the macro or direct call through to whoever receives the report: a
 * capture object, an installed handler or the default output. Silenced sites, the ignore-all
 * switch, the handler and the shown count outlive a single test, so tests that change them put
 * them back or compare against a count taken beforehand. A site is a source name together with a
 * line number.
 */
#include <gtest/gtest.h>

#include "platform/host/core/Assert.h"

namespace {

int SafeDivide(int a, int b) {
    // The macro yields the value of its condition and execution goes on after a failure, so the
    // early return is what prevents a division by zero.
    if (!BRV_ASSERT(b != 0)) return 0;
    return a / b;
}

bool CheckAt(bool ok) { return BRV_ASSERT_SRC("DataBlock", ok); }

}  // namespace

TEST(Assert, ReportsSourceLineAndExpressionAndContinues) {
    brv::ScopedAssertCapture capture;
    EXPECT_EQ(SafeDivide(6, 3), 2);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(SafeDivide(6, 0), 0);
    // Fatal on mismatch, because the lines below index the first report.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].source, "test_assert");
    EXPECT_EQ(capture.Reports()[0].expression, "b != 0");
    EXPECT_GT(capture.Reports()[0].line, 0);
    EXPECT_FALSE(CheckAt(false));
    EXPECT_TRUE(capture.Has("ok", "DataBlock"));
    EXPECT_FALSE(capture.Has("ok", "Other"));
    BRV_FAIL("VectorDeltaStateNoOrder", "it_find != mSourceVector.end()");
    EXPECT_EQ(capture.Count("it_find != mSourceVector.end()", "VectorDeltaStateNoOrder"), 1u);
}

TEST(Assert, SilencingPerSiteAndGlobally) {
    // Starts with no silenced sites; one left by an earlier test would swallow the calls counted
    // here.
    brv::ResetAssertSites();
    int calls = 0;
    brv::AssertHandler previous = brv::SetAssertHandler([&](const brv::AssertReport&) {
        ++calls;
        return brv::AssertAnswer::IgnoreSite;
    });
    for (int i = 0; i < 3; ++i) ProcessAssertFailure_G("Site", 10, "x");
    ProcessAssertFailure_G("Site", 11, "y");
    EXPECT_EQ(calls, 2);  // each site reported once, then silenced
    EXPECT_TRUE(brv::IsAssertSiteSilenced("Site", 10));
    brv::SetAssertHandler(std::move(previous));
    brv::ResetAssertSites();

    brv::ScopedAssertCapture capture;
    IgnoreAllAsserts_G(true);
    EXPECT_TRUE(AreAllAssertsIgnored_G());
    ProcessAssertFailure_G("Site", 12, "z");
    IgnoreAllAsserts_G(false);
    // Ignoring everything did not silence this site for good: the same failure is captured once
    // the switch is off again.
    ProcessAssertFailure_G("Site", 12, "z");
    EXPECT_EQ(capture.Count(), 1u);
    brv::SilenceAssertSite("Site", 12);
    ProcessAssertFailure_G("Site", 12, "z");
    EXPECT_EQ(capture.Count(), 1u);
    brv::ResetAssertSites();
}

TEST(Assert, CapturesNestAndRestore) {
    brv::ScopedAssertCapture outer;
    {
        brv::ScopedAssertCapture inner;
        ProcessAssertFailure_G("A", 1, "inner");
        EXPECT_EQ(inner.Count(), 1u);
    }
    // The inner capture is gone by now, so reports go to the outer one again, which never received
    // "inner".
    ProcessAssertFailure_G("A", 2, "outer");
    ASSERT_EQ(outer.Count(), 1u);
    EXPECT_EQ(outer.Reports()[0].expression, "outer");
    EXPECT_EQ(brv::AssertSourceName("/x/y/OrvelSimDesign.cpp"), "OrvelSimDesign");
    EXPECT_EQ(brv::AssertSourceName("C:\\src\\DataBlock.h"), "DataBlock");
}

TEST(Assert, ShownChecksAreCountedCapturedAndSilencedOnesNot) {
    brv::ResetAssertSites();
    // The count runs on for the whole process, so only differences from this value are tested.
    const size_t before = brv::GetShownAssertCount();
    {
        brv::ScopedAssertCapture capture;
        ProcessAssertFailure_G("Captured", 1, "taken");
    }
    brv::SilenceAssertSite("Quiet", 2);
    ProcessAssertFailure_G("Quiet", 2, "silenced");
    EXPECT_EQ(brv::GetShownAssertCount(), before);

    // The default handler shows the check (on the error output) and counts it.
    testing::internal::CaptureStderr();
    ProcessAssertFailure_G("Shown", 3, "a == b");
    ProcessAssertFailure_G("Shown", 4, "c != d");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "Assertion failed: Shown(3): a == b\nAssertion failed: Shown(4): c != d\n");
    EXPECT_EQ(brv::GetShownAssertCount(), before + 2);
    EXPECT_EQ(brv::GetLastShownAssertText(), "Shown(4): c != d");
    brv::ResetAssertSites();
}
