/*
 * Checks what a reporter answers after it has been filled by hand. The item tests cover reading a
 * text as a number and choosing a unit. The last test fills one ScriptedReporter step by step,
 * with pages, items, tabs and sub-sweeps, and its later checks rely on what the earlier steps put
 * in.
 */
#include <gtest/gtest.h>

#include "platform/host/report/Reporter.h"

namespace {

TEST(ReporterItem, TextsAsIntegersAndNumbers)
{
    struct Case {
        const wchar_t* text;
        bool isInteger;
        int integer;
        bool isNumber;
        double number;
    };
    // An integer must use up the whole text apart from blanks around it and must fit an int:
    // 99999999999 is too large for 32 bits and counts only as a number. Trailing letters spoil
    // both readings, and so do 1e999, which overflows a double, and nan.
    for (const Case& c : std::initializer_list<Case>{
             {L"12", true, 12, true, 12},
             {L" -3 ", true, -3, true, -3},
             {L"0", true, 0, true, 0},
             {L"", false, 0, false, 0},
             {L"   ", false, 0, false, 0},
             {L"2.5", false, 0, true, 2.5},
             {L"1e-9", false, 0, true, 1e-9},
             {L"12abc", false, 0, false, 0},
             {L"5ns", false, 0, false, 0},
             {L"99999999999", false, 0, true, 99999999999.0},
             {L"1e999", false, 0, false, 0},
             {L"nan", false, 0, false, 0},
         }) {
        ReporterItem item;
        item.SetText(c.text);
        // No case holds -77, so finding it afterwards proves that a refused text leaves the output
        // variable untouched.
        int i = -77;
        double d = -77;
        EXPECT_EQ(item.GetIntegerText(i), c.isInteger) << AString(c.text).UTF8();
        EXPECT_EQ(i, c.isInteger ? c.integer : -77) << AString(c.text).UTF8();
        EXPECT_EQ(item.GetNumberText(d), c.isNumber) << AString(c.text).UTF8();
        EXPECT_EQ(d, c.isNumber ? c.number : -77) << AString(c.text).UTF8();
    }
}

TEST(ReporterItem, UnitSelectionWrittenAsIndexReadAsName)
{
    ReporterItem item;
    EXPECT_TRUE(item.GetUnitName().IsEmpty());  // no unit type
    item.SetUnitType(Units::kTime);
    // The index is a position among the units of the item's type, here time, and not a unit code.
    item.SetUnitIndex(Units::GetTypeIndex(Units::kNanoSec));
    // The name is turned back into a unit code before comparing, so the test does not depend on
    // how the name is spelled.
    EXPECT_EQ(Units::GetFullUnitType(item.GetUnitName(), Units::kUnitless), Units::kNanoSec);
    EXPECT_TRUE(item.SelectUnit(L"PS"));
    EXPECT_EQ(item.GetUnitIndex(), Units::GetTypeIndex(Units::kPicoSec));
    // GHz is no unit of time, so it is refused and the earlier choice of picoseconds stays.
    EXPECT_FALSE(item.SelectUnit(L"GHz"));
    EXPECT_EQ(item.GetUnitIndex(), Units::GetTypeIndex(Units::kPicoSec));
    // The setter raises no complaint about an index outside the type's units; the empty name is
    // how a caller notices.
    item.SetUnitIndex(1000);
    EXPECT_TRUE(item.GetUnitName().IsEmpty());
    item.SetUnitIndex(-1);
    EXPECT_TRUE(item.GetUnitName().IsEmpty());
}

TEST(ScriptedReporter, PagesItemsTabsAndSubsweeps)
{
    ScriptedReporter r;
    EXPECT_EQ(r.GetReportType(), AString(L"Standard"));
    r.SetReportType(L"Eye Diagram");
    r.SetDomain(rep::kDomainTime);
    r.Set3D(true);
    EXPECT_EQ(r.GetReportType(), AString(L"Eye Diagram"));
    EXPECT_EQ(r.GetDomain(), rep::kDomainTime);
    EXPECT_TRUE(r.Is3D());

    // Pages by number, each with its items; absent pages and items are null.
    EXPECT_EQ(r.GetPage(11), nullptr);
    ReporterPage& eye = r.AddPage(11, 2, SimValueContext(1, 12));
    // The kind 0 and the empty context of this second call are ignored: the checks below still
    // find kind 2 and calculation type 12.
    EXPECT_EQ(&r.AddPage(11, 0, SimValueContext()), &eye);  // made once
    eye.SetComponentPage(4);
    eye.AddItem(28).SetText(L"1e-9");
    eye.AddItem(29).SetFlag(true);
    eye.AddItem(17).SetNames({L"V(a)", L"V(b)"});
    ReporterPage* page = r.GetPage(11);
    ASSERT_EQ(page, &eye);
    EXPECT_EQ(page->GetKind(), 2);
    EXPECT_EQ(page->GetSimValueContext().GetCalculationType(), 12);
    EXPECT_EQ(page->GetComponentPage(), 4);
    EXPECT_TRUE(page->GetItem(29)->GetFlag());
    EXPECT_EQ(page->GetItem(17)->GetNames().size(), 2u);
    EXPECT_EQ(page->GetItem(30), nullptr);
    // Making an item unavailable keeps it on the page, so the caller can still fetch it and ask.
    page->MakeUnavailable(28);
    page->MakeUnavailable(30);  // no such item: nothing made
    EXPECT_FALSE(page->GetItem(28)->IsAvailable());
    EXPECT_EQ(page->GetItem(30), nullptr);
    // Items on the reporter itself are apart from the pages'.
    r.GetItems().AddItem(4).SetText(L"3");
    EXPECT_EQ(eye.GetItem(4), nullptr);
    EXPECT_EQ(r.GetItems().GetItem(4)->GetText(), AString(L"3"));

    // Tabs hand out copies the caller owns.
    TraceComponent x(L"Time", 0, 26, false, Units::kNoUnit);
    r.AddTabComponent(IReporter::kXAxis, x);
    r.AddTabComponent(IReporter::kYAxis, TraceComponent(L"V(a)", 0, 17, false, Units::kNoUnit));
    r.AddTabComponent(IReporter::kYAxis, TraceComponent(L"V(b)", 0, 17, false, Units::kNoUnit));
    r.SetTabContext(IReporter::kYAxis, SimValueContext(2));
    ReporterTab xs = r.GetXTab();
    ASSERT_EQ(xs.components.size(), 1u);
    EXPECT_TRUE(xs.components[0]->IsSameAs(x));
    // The change goes to the caller's copy. The next GetXTab must still say "Time", which shows
    // that the reporter kept its own component.
    xs.components[0]->SetQuantityName(L"changed");
    EXPECT_EQ(r.GetXTab().components[0]->GetQuantityName(), AString(L"Time"));
    ReporterTab ys = r.GetYTab();
    EXPECT_EQ(ys.components.size(), 2u);
    EXPECT_EQ(ys.context.GetDomainID(), 2);
    EXPECT_TRUE(r.GetZTab().components.empty());

    // Sub-sweeps for a context: the domain's own, else the general ones.
    r.SetSubsweeps({Subsweep{L"F", {1e9, 2e9}, nullptr}});
    r.SetSubsweeps(rep::kDomainTime, {Subsweep{L"Time", {0, 1e-9, 2e-9}, nullptr}});
    EXPECT_EQ(r.GetSubsweeps(SimValueContext(rep::kDomainTime)).front().name, AString(L"Time"));
    // The sweep domain has no list of its own and falls back to the general one. The lists differ
    // in length, two values against three, so the size tells which was returned.
    EXPECT_EQ(r.GetSubsweeps(SimValueContext(rep::kDomainSweep)).front().values.size(), 2u);
}

}  // namespace
