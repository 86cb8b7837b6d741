// The plot control: the chain of matching elements a user builds (where each starts, ids,
// current element, clearing), the events it sends, and the trace keys it hands out.
#include "platform/host/report/Plot2d.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the plot's owner and keeps what the plot sends, in order, so a test can check both
// the number of events and their contents. Of a gamma cursor event only the type is kept; the four
// coordinates are dropped.
struct Recorder : IPlot2dEvents {
    std::vector<PlotElement> elements;
    std::vector<std::pair<float, short>> values;
    std::vector<short> cursorTypes;
    std::vector<long> removed;
    void OnPlotValue(float value, short kind) override { values.emplace_back(value, kind); }
    void OnPlotElement(long id, short kind, short index, float a, float b, float fromR, float fromX) override
    {
        elements.push_back(PlotElement{id, kind, index, a, b, fromR, fromX});
    }
    void OnPlotGammaCursor(short type, float, float, float, float) override { cursorTypes.push_back(type); }
    void OnPlotTraceRemoved(long key) override { removed.push_back(key); }
};

TEST(Plot2d, TheUserBuildsAChainThatStartsWhereTheLastElementEnds)
{
    CPlot2d plot;
    Recorder events;
    plot.SetEventSink(&events);
    EXPECT_FALSE(plot.UserClickImpedance(1, 0));  // not in new-match mode
    plot.SetMapToolMode(CPlot2d::kModeNewMatch, 0);
    // The start point is itself an element. One click and three placements therefore give the four
    // events counted below, with the start at position 0.
    ASSERT_TRUE(plot.UserClickImpedance(0.5f, -0.5f));
    // The second argument picks the kind of element that the next UserPlaceElement call adds, so
    // the mode is set again before each placement.
    plot.SetMapToolMode(CPlot2d::kModePlace, 4);  // series inductor
    ASSERT_TRUE(plot.UserPlaceElement(0, 0.5f));
    plot.SetMapToolMode(CPlot2d::kModePlace, 6);  // transformer
    ASSERT_TRUE(plot.UserPlaceElement(2, 0));
    plot.SetMapToolMode(CPlot2d::kModePlace, 8);  // shunt capacitor
    ASSERT_TRUE(plot.UserPlaceElement(0, 1));
    ASSERT_EQ(events.elements.size(), 4u);
    EXPECT_FLOAT_EQ(events.elements[1].fromR, 0.5f);
    EXPECT_FLOAT_EQ(events.elements[1].fromX, -0.5f);
    // The series inductor adds reactance only: 0.5 - j0.5 plus j0.5 gives 0.5 + j0, where the
    // transformer starts.
    EXPECT_FLOAT_EQ(events.elements[2].fromR, 0.5f);
    EXPECT_FLOAT_EQ(events.elements[2].fromX, 0.0f);
    EXPECT_FLOAT_EQ(events.elements[3].fromR, 1.0f);  // 0.5 doubled by the transformer
    EXPECT_EQ(events.elements[3].index, 3);
    float r = 0, x = 0;
    // The shunt capacitor adds j1 to the admittance at its start point. That point is 1 + j0, so
    // the admittance becomes 1 + j1, and its inverse is (1 - j1) / 2 = 0.5 - j0.5.
    plot.GetChainEnd(r, x);  // 1 / (1 + j1)
    EXPECT_NEAR(r, 0.5, 1e-6);
    EXPECT_NEAR(x, -0.5, 1e-6);

    PlotElement current;
    // The caller gets a copy. Changing b has no effect on the chain until SetCurrentElement hands
    // the copy back, and the current element here is the last one placed.
    ASSERT_TRUE(plot.GetCurrentElement(current));
    current.b = 2;
    EXPECT_TRUE(plot.SetCurrentElement(current));
    EXPECT_FLOAT_EQ(plot.GetElements().back().b, 2.0f);
    // Elements are found by id, not by position. The first placed element becomes kind 3, and an
    // id that no element has changes nothing and returns false.
    EXPECT_TRUE(plot.UpdateElement(events.elements[1].id, 3, 1, 0, -1));
    EXPECT_FALSE(plot.UpdateElement(999, 3, 1, 0, -1));
    // Emptied first, so the four events counted next can only come from ReportAllElements.
    events.elements.clear();
    plot.ReportAllElements(1);
    ASSERT_EQ(events.elements.size(), 4u);
    EXPECT_EQ(events.elements[1].kind, 3);
    EXPECT_TRUE(plot.DeleteLastElement());
    EXPECT_EQ(plot.GetElements().size(), 3u);
    // Clear mode acts at once, without a click. After it there is no current element and nothing
    // left to delete, and both calls say so by returning false.
    plot.SetMapToolMode(CPlot2d::kModeClear, 0);
    EXPECT_TRUE(plot.GetElements().empty());
    EXPECT_FALSE(plot.GetCurrentElement(current));
    EXPECT_FALSE(plot.DeleteLastElement());
}

TEST(Plot2d, PicksCursorAndTraceKeysReachTheOwnerThroughDriverTexts)
{
    CPlot2d plot;
    Recorder events;
    plot.SetEventSink(&events);
    EXPECT_FALSE(plot.OnDriverText(L"pick 2"));
    // The number given with the mode comes back as the kind of the reported value, here 5. Before
    // this call the same sort of text is refused.
    plot.SetMapToolMode(CPlot2d::kModePick, 5);
    EXPECT_TRUE(plot.OnDriverText(L"pick 2.5"));
    ASSERT_EQ(events.values.size(), 1u);
    EXPECT_EQ(events.values[0].second, 5);
    EXPECT_FALSE(plot.OnDriverText(L"wave 1"));

    float x = 0, y = 0;
    EXPECT_FALSE(plot.OnDriverText(L"cursor 2 0.1 0.1"));
    // The returned point is the polar value 0.5 at 90 degrees: x = 0.5 cos 90 = 0 and y = 0.5 sin
    // 90 = 0.5.
    plot.StartGammaCursor(0.2f, 0.5f, 90.0f, 0.1f, 0.3f, 0.0f, x, y);
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(y, 0.5, 1e-6);
    // Type 2 leaves the cursor running and type 4 ends it, so the type 3 text that follows is
    // refused and sends no event.
    EXPECT_TRUE(plot.OnDriverText(L"cursor 2 0.1 0.1"));
    EXPECT_TRUE(plot.OnDriverText(L"cursor 4 0.1 0.1"));
    EXPECT_FALSE(plot.OnDriverText(L"cursor 3 0.1 0.1"));  // placed: the cursor is gone
    EXPECT_EQ(events.cursorTypes, (std::vector<short>{2, 4}));

    Trace* a = reinterpret_cast<Trace*>(&events);  // keys only: never read through
    const long key = plot.AttachTrace(a);
    // Attaching a trace again returns the key it already has and makes no second one.
    EXPECT_EQ(plot.AttachTrace(a), key);
    // Adds a second key under the same trace, which is the one deleted by text below. The first
    // key stays until DeleteTrace.
    EXPECT_TRUE(plot.DrawLastTraceElement(a, true));
    EXPECT_EQ(plot.GetTraceKeys(a).size(), 2u);
    EXPECT_EQ(plot.GetUpdateCount(), 1);
    EXPECT_TRUE(plot.OnDriverText(AString::Format(L"delete %ld", plot.GetTraceKeys(a)[1])));
    EXPECT_EQ(events.removed.size(), 1u);
    EXPECT_FALSE(plot.UserDeleteTrace(999));
    EXPECT_TRUE(plot.DeleteTrace(key));
    EXPECT_TRUE(plot.GetAttachedTraces().empty());
}

const ControlResource kControls[] = {{CPlot2d::kControlId, ControlKind::Custom, L""}};
const DialogResource kDialogs[] = {{73, L"Chart", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"chart", nullptr, &kResources, nullptr, false};

TEST(Plot2d, TheWrapperTakesTheWindowsPlaceForTheChart)
{
    CDialog dlg(73);
    CPlotWrapper wrapper(&dlg, 4, AString());
    EXPECT_FALSE(wrapper.CreatePlot());  // no window yet
    AFX_MAINTAIN_STATE2 state(&g_state);
    // The driver's function runs inside DoModal, when the dialog has its window and CreatePlot can
    // succeed. It must end the dialog itself, or DoModal would not return.
    CFunctionUiDriver driver([&](CDialog& d) {
        EXPECT_TRUE(wrapper.CreatePlot());
        EXPECT_FALSE(wrapper.CreatePlot());
        EXPECT_EQ(d.GetDlgItem(CPlot2d::kControlId), wrapper.GetPlot());
        wrapper.GetPlot()->SetMapToolMode(CPlot2d::kModeNewMatch, 0);
        // Typed text reaches the plot through the dialog by control id, which shows that the plot
        // really took over the place of the custom control.
        EXPECT_TRUE(d.TypeText(CPlot2d::kControlId, L"start 1 0"));
        EXPECT_EQ(wrapper.GetPlot()->GetElements().size(), 1u);
        d.EndDialog(IDOK);
    });
    CScopedUiDriver scope(&driver);
    dlg.DoModal();
}

} // namespace
