/*
 * Checks what a quota progress monitor tells the display attached to its desktop, and how it
 * behaves with no display or no desktop. A recording display turns the calls it gets into lines of
 * text, so one comparison covers the order of open, updates and close together with the fraction
 * and message in them. Cancellation travels the other way, from the display back through
 * IsCancelled.
 */
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/ProgressMonitor.h"

#include <gtest/gtest.h>

#include <limits>

TEST(QuotaProgressMonitor, ShowsOneCaptionFromOpenToCloseWithTheFractionKeptInRange)
{
    CDesktop desktop;
    CRecordingProgressDisplay display;
    desktop.SetProgressDisplay(&display);
    {
        // The monitor gets a scope of its own because the close line is expected from its
        // destruction, before the lines are read.
        CQuotaProgressMonitor monitor(&desktop, L"Updating reports...");
        monitor.SetProgress(0.5);
        monitor.SetMessage(L"HB1");
        monitor.SetProgressAndMessage(3.0, L"done");
        monitor.SetProgressAndMessage(-1.0, L"back");
        monitor.SetProgressAndMessage(std::numeric_limits<double>::quiet_NaN(), L"nan");
        EXPECT_FALSE(monitor.IsCancelled());
        display.RequestCancel();
        EXPECT_TRUE(monitor.IsCancelled());
    }
    EXPECT_EQ(display.GetLines(),
              (std::vector<AString>{L"open Updating reports...", L"update Updating reports... 0.500 ",
                                    L"update Updating reports... 0.500 HB1", L"update Updating reports... 1.000 done",
                                    L"update Updating reports... 0.000 back", L"update Updating reports... 0.000 nan",
                                    L"close Updating reports..."}));
}

TEST(QuotaProgressMonitor, WithoutADisplayNothingIsShownAndNothingIsCancelled)
{
    CDesktop desktop;
    CQuotaProgressMonitor monitor(&desktop, L"Run");
    monitor.SetProgressAndMessage(0.25, L"x");
    EXPECT_DOUBLE_EQ(monitor.GetFraction(), 0.25);
    EXPECT_EQ(monitor.GetText(), L"x");
    EXPECT_FALSE(monitor.IsCancelled());
    CQuotaProgressMonitor orphan(nullptr, L"Run");
    orphan.SetProgress(0.5);
    EXPECT_FALSE(orphan.IsCancelled());

    // A display's stop button pressed at an update.
    CRecordingProgressDisplay display;
    desktop.SetProgressDisplay(&display);
    display.RequestCancelAtUpdate(2);
    // Opening must not count as an update: the stop belongs to the second SetProgress, so the
    // first still reports no cancel.
    CQuotaProgressMonitor shown(&desktop, L"Run");
    shown.SetProgress(0.1);
    EXPECT_FALSE(shown.IsCancelled());
    shown.SetProgress(0.2);
    EXPECT_TRUE(shown.IsCancelled());
    EXPECT_EQ(display.GetUpdateCount(), 2);
}
