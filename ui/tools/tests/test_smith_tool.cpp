// The Smith tool window on solved linear network analyses: the frequency list, the readouts
// at the chosen frequency, typed frequencies, the solution change that asks for a run, the
// pages on the tab control, and the matching elements kept through a frequency change.
#include "extract/tests/report_fixture.h"

#include "platform/host/report/Plot2d.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Trace.h"
#include "platform/mfc/UiDriver.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/LNASetup.h"
#include "ui/tools/SmithDisplayTab.h"
#include "ui/tools/SmithMatching.h"
#include "ui/tools/SmithTool.h"

namespace {

// Runs the Smith tool as a modal dialog on analyses with prepared results and operates it as a
// user would. SolvedLNA adds a setup and solves it with a small data shape; Run makes a report
// from the first extractor, opens the tool on it and calls the test's function from inside
// DoModal. That function selects, types and clicks by control id, and sends chart actions such as
// "start", "place", "pick" or "delete" as text to control 2929. It also has to end the dialog. The
// last two tests need no dialog and check the export plan and the readout texts directly.
class SmithToolTest : public ReportFixture {
protected:
    // A solved two-port linear network analysis over 1, 2 and 3 GHz (K = 1.5, 2.5, 3.5;
    // FMIN = 1.2, 1.3, 1.4), with or without noise.
    OrvelSimDataExtractor* SolvedLNA(const wchar_t* name, bool noise)
    {
        OrvelBaseSolution* solution = AddSetup<CLNASetup>(name, {{L"F", L"LIN 1GHz 3GHz 1GHz"}});
        // Noise is switched on the setup before solving, so the solved data and the tool's noise
        // readouts agree with it.
        if (auto* setup = dynamic_cast<CLNASetup*>(DataBlockOf(solution))) setup->SetNoise(noise);
        smallsig::Shape shape;
        shape.ports = {"In", "Out"};
        // The same three points as the sweep text of the setup above; the port names match those
        // placed in SetUp.
        shape.frequencies = {1e9, 2e9, 3e9};
        EXPECT_NE(Solve(solution, shape), nullptr);
        return solution ? solution->GetDataExtractor() : nullptr;
    }

    // Runs the product's tool with the function as the user.
    INT_PTR Run(const std::vector<OrvelSimDataExtractor*>& extractors, std::function<void(CSmithTool&)> user)
    {
        // The list must not be empty, since its first extractor makes the report on which the tool
        // draws.
        Report2D* report = extractors.front()->CreateSParameterSmithReport(instance, nullptr);
        EXPECT_NE(report, nullptr);
        // Must precede the tool's constructor: it makes the product's module state current until
        // the function returns, so the dialog finds its resources in that module.
        AFX_MANAGE_STATE(instance->GetModuleState());
        CTarvicSmithTool tool(extractors, report, instance, nullptr);
        // The driver gets a plain CDialog, but the test's function needs the tool itself, so the
        // lambda ignores its argument and passes the captured tool. The reference stays valid
        // because DoModal returns before tool goes out of scope.
        CFunctionUiDriver driver([&](CDialog&) { user(tool); });
        CScopedUiDriver scope(&driver);
        return tool.DoModal();
    }

    void SetUp() override
    {
        ReportFixture::SetUp();
        // Both ports are needed for the K, FMIN and gain readouts; one test deletes Out to show
        // them go bare.
        PlacePort(L"In", L"1");
        PlacePort(L"Out", L"2");
    }
};

TEST_F(SmithToolTest, ReadoutsFollowTheChosenAndTypedFrequency)
{
    OrvelSimDataExtractor* lna = SolvedLNA(L"LNA1", true);
    ASSERT_NE(lna, nullptr);
    const INT_PTR result = Run({lna}, [&](CSmithTool& tool) {
        EXPECT_EQ(tool.GetDlgItemText(1440), L"ZRef: 50.00+j0.00");
        auto* frequencies = dynamic_cast<CComboBox*>(tool.GetDlgItem(1427));
        ASSERT_NE(frequencies, nullptr);
        EXPECT_EQ(frequencies->Items(), (std::vector<AString>{L"1GHz", L"2GHz", L"3GHz"}));
        // No frequency has been chosen yet, so the tool opens on the first entry, 1 GHz, with K =
        // 1.5.
        EXPECT_EQ(tool.GetDlgItemText(1443), L"K: 1.50");
        EXPECT_EQ(tool.GetDlgItemText(1442), L"FMIN: 0.79dB");  // 10·log10(1.2)
        // Only the name is compared. With K above 1 it is GMAX; the number is left out because it
        // follows from the S-parameters of the prepared data.
        EXPECT_EQ(tool.GetDlgItemText(1441).Left(5), L"GMAX:");
        EXPECT_FALSE(tool.GetDlgItem(1430)->IsWindowEnabled());
        EXPECT_EQ(dynamic_cast<CComboBox*>(tool.GetDlgItem(1430))->Items(), (std::vector<AString>{L"Amp"}));

        ASSERT_TRUE(tool.SelectItem(1427, L"2GHz"));
        EXPECT_EQ(tool.GetDlgItemText(1443), L"K: 2.50");
        // A value typed in another unit selects its entry.
        ASSERT_TRUE(tool.TypeText(1427, L"3000MHz"));
        // Typed text takes effect on Return, and 3000MHz is matched to 3GHz by value, not by
        // spelling.
        ASSERT_TRUE(tool.PressKey(VK_RETURN));
        EXPECT_EQ(frequencies->GetCurSel(), 2);
        EXPECT_EQ(tool.GetDlgItemText(1443), L"K: 3.50");
        EXPECT_DOUBLE_EQ(tool.GetCurrentFrequency(), 3e9);
        // One the sweep does not hold is refused and the selected entry shows again.
        ASSERT_TRUE(tool.TypeText(1427, L"5GHz"));
        ASSERT_TRUE(tool.PressKey(VK_RETURN));
        EXPECT_EQ(frequencies->GetWindowText(), L"3GHz");
        // Return in the frequency field must only commit the text; it must not press the dialog's
        // default button and close the tool.
        EXPECT_FALSE(tool.HasEnded());
        // Typed characters select the first entry that begins with them.
        ASSERT_TRUE(tool.TypeChars(1427, L"1"));
        EXPECT_EQ(frequencies->GetWindowText(), L"1GHz");
        ASSERT_TRUE(tool.TypeChars(1427, L"x"));
        // The "x" replaces the part that was filled in after the typed "1". No entry begins with
        // "1x", so the text stays as typed.
        EXPECT_EQ(frequencies->GetWindowText(), L"1x");
        tool.ClickButton(1501);
    });
    EXPECT_EQ(result, IDOK);
    // Read after the dialog has ended. The typed 5GHz is what raised the message, and no later
    // step asks another.
    ASSERT_FALSE(desktop.GetAskedBoxes().empty());
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Invalid frequency input.");
    EXPECT_EQ(desktop.GetAskedBoxes().back().type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(SmithToolTest, WithoutNoiseOrWithoutTwoPortsTheReadoutsStayBare)
{
    OrvelSimDataExtractor* quiet = SolvedLNA(L"Quiet", false);
    ASSERT_NE(quiet, nullptr);
    Run({quiet}, [&](CSmithTool& tool) {
        EXPECT_EQ(tool.GetDlgItemText(1442), L"FMIN: <NA>");
        EXPECT_FALSE(tool.IsNoiseEnabled());
        // The noise circle is not offered; the entries after it keep their kinds.
        auto* circles = dynamic_cast<CComboBox*>(tool.GetDisplayTab()->GetDlgItem(1431));
        ASSERT_NE(circles, nullptr);
        ASSERT_EQ(circles->GetCount(), 8);
        // With the noise entry gone, position 6 holds kind 7. Code must therefore read the kind
        // from the item data and never from the position in the list.
        EXPECT_EQ(reinterpret_cast<intptr_t>(circles->GetItemDataPtr(6)), 7);
        tool.EndDialog(IDOK);
    });
    // One port less: no readouts, greyed.
    AString out, err;
    // Deletes the port by script between two runs, so the second tool is built on the same
    // extractor but a design with one port.
    ASSERT_TRUE(design->GetScriptModule(L"Port")->RunScriptCommand(L"DeletePort", {ScriptArgInfo(AString(), L"Out")},
                                                                  out, err))
        << err.UTF8();
    Run({quiet}, [&](CSmithTool& tool) {
        // Without two ports each readout keeps its label, has no value, not even <NA>, and is
        // disabled.
        for (const auto& [id, text] : {std::pair{1443, L"K:"}, {1442, L"FMIN:"}, {1441, L"GMAX:"}}) {
            EXPECT_EQ(tool.GetDlgItemText(id), text);
            EXPECT_FALSE(tool.GetDlgItem(id)->IsWindowEnabled());
        }
        // The button that adds circle traces is off as well, since the circles need a two-port.
        EXPECT_FALSE(tool.GetDisplayTab()->GetDlgItem(1455)->IsWindowEnabled());
        tool.EndDialog(IDOK);
    });
}

TEST_F(SmithToolTest, ASolutionWithoutDataAsksForARun)
{
    OrvelSimDataExtractor* solved = SolvedLNA(L"Solved", true);
    OrvelBaseSolution* unsolved = AddSetup<CLNASetup>(L"Unsolved", {{L"F", L"LIN 1GHz 2GHz 1GHz"}});
    ASSERT_NE(unsolved, nullptr);
    OrvelSimDataExtractor* other = unsolved->GetDataExtractor();
    // The answer is queued before Run because the question comes up inside DoModal, where the test
    // cannot step in.
    desktop.QueueMessageBoxAnswer(IDNO);
    Run({solved, other}, [&](CSmithTool& tool) {
        // Counted just before the change, so boxes shown earlier do not matter and exactly one new
        // question is required.
        const size_t before = desktop.GetAskedBoxes().size();
        ASSERT_TRUE(tool.SelectItem(1502, L"Unsolved"));
        ASSERT_EQ(desktop.GetAskedBoxes().size(), before + 1);
        EXPECT_EQ(desktop.GetAskedBoxes().back().type, MB_YESNO | MB_ICONQUESTION);
        // The choice of solution stands even when the run is declined; only the frequency list is
        // left as it was, with 3 entries instead of the 2 of the unsolved sweep.
        EXPECT_EQ(tool.GetCurrentExtractor(), other);
        // Declined: the frequencies stay those of the solved one.
        EXPECT_EQ(dynamic_cast<CComboBox*>(tool.GetDlgItem(1427))->GetCount(), 3);
        tool.EndDialog(IDOK);
    });
}

TEST_F(SmithToolTest, PagesAndMatchingElementsThroughAFrequencyChange)
{
    OrvelSimDataExtractor* lna = SolvedLNA(L"LNA1", true);
    ASSERT_NE(lna, nullptr);
    Run({lna}, [&](CSmithTool& tool) {
        CSmithDisplayTab* display = tool.GetDisplayTab();
        CSmithMatchingTab* matching = tool.GetMatchingTab();
        ASSERT_TRUE(display && matching);
        EXPECT_TRUE(display->IsWindowVisible());
        EXPECT_FALSE(matching->IsWindowVisible());
        ASSERT_TRUE(tool.SelectItem(1439, L"Matching"));
        EXPECT_FALSE(display->IsWindowVisible());
        EXPECT_TRUE(matching->IsWindowVisible());
        // Nothing to edit yet; the line and stub buttons are never offered.
        EXPECT_FALSE(matching->GetDlgItem(1465)->IsWindowEnabled());

        ASSERT_TRUE(tool.ClickButton(1466));  // New Match
        // The chart takes the start point as normalized values: 1 - 0.5j times 50 ohms gives the
        // 50.00-25.00j shown next.
        ASSERT_TRUE(tool.TypeText(2929, L"start 1 -0.5"));
        EXPECT_EQ(matching->GetDlgItemText(1465), L"Z0=50.00-25.00j");
        EXPECT_TRUE(matching->GetDlgItem(1483)->IsWindowEnabled());
        EXPECT_FALSE(matching->GetDlgItem(1485)->IsWindowEnabled());
        EXPECT_FALSE(matching->GetDlgItem(1486)->IsWindowEnabled());
        ASSERT_TRUE(tool.ClickButton(1483));  // SHUNTCAP
        // A shunt capacitor placed at susceptance 1 has C = 1/(2π·1e9·50) = 3.18 pF at the current
        // 1 GHz.
        ASSERT_TRUE(tool.TypeText(2929, L"place 0 1"));
        EXPECT_EQ(matching->GetDlgItemText(1465), L"C1=3.18pF");
        EXPECT_EQ(matching->GetDlgItemText(1434), L"0.0+1.00j");
        // A typed nominal value moves the element.
        ASSERT_TRUE(tool.TypeText(1465, L"C1=1pF"));
        // Typing only marks the page as having pending edits; the element on the chart follows on
        // Return.
        EXPECT_FALSE(matching->AreEditsApplied());
        ASSERT_TRUE(tool.PressKey(VK_RETURN));
        EXPECT_TRUE(matching->AreEditsApplied());
        EXPECT_EQ(matching->GetDlgItemText(1465), L"C1=1.00pF");
        // 2π·1e9·1e-12·50 = 0.314159. The element holds this normalized susceptance, not the
        // capacitance.
        EXPECT_NEAR(tool.GetPlot()->GetElements().back().b, 0.314159, 1e-5);
        // At twice the frequency the same capacitor has twice the susceptance.
        ASSERT_TRUE(tool.SelectItem(1427, L"2GHz"));
        // The nominal 1 pF is kept and b is computed anew for 2 GHz: 2·0.314159 = 0.628318.
        // Keeping b instead would silently turn the part into 0.5 pF.
        EXPECT_NEAR(tool.GetPlot()->GetElements().back().b, 0.628318, 1e-5);
        // The start point is an impedance and not a part, so a change of frequency leaves it
        // alone.
        EXPECT_FLOAT_EQ(tool.GetPlot()->GetElements().front().a, 1.0f);
        // Clear removes the elements and greys the fields.
        ASSERT_TRUE(tool.ClickButton(1436));
        EXPECT_TRUE(tool.GetPlot()->GetElements().empty());
        EXPECT_FALSE(matching->GetDlgItem(1465)->IsWindowEnabled());
        tool.EndDialog(IDOK);
    });
}

TEST_F(SmithToolTest, TheMatchingNetworkBecomesANewDesign)
{
    OrvelSimDataExtractor* lna = SolvedLNA(L"LNA1", true);
    ASSERT_NE(lna, nullptr);
    // Set inside the dialog's function and read after Run has returned, as the new design outlives
    // the tool.
    COrvelSimDesign* exported = nullptr;
    Run({lna}, [&](CSmithTool& tool) {
        ASSERT_TRUE(tool.SelectItem(1439, L"Matching"));
        ASSERT_TRUE(tool.ClickButton(1466));
        ASSERT_TRUE(tool.TypeText(2929, L"start 0.5 -0.5"));
        ASSERT_TRUE(tool.ClickButton(1483));  // SHUNTCAP
        ASSERT_TRUE(tool.TypeText(2929, L"place 0 1"));
        ASSERT_TRUE(tool.ClickButton(1479));  // SERIESIND
        ASSERT_TRUE(tool.TypeText(2929, L"place 0 0.5"));
        ASSERT_TRUE(tool.ClickButton(1469));  // Export
        // The export belongs to the product's own matching page, so the page has to be cast to
        // that class before GetExportedDesign can be called.
        auto* matching = dynamic_cast<CTarvicSmithMatchingTab*>(tool.GetMatchingTab());
        ASSERT_NE(matching, nullptr);
        exported = matching->GetExportedDesign();
        EXPECT_FALSE(matching->IsCollecting());
        tool.EndDialog(IDOK);
    });
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(desktop.GetAskedBoxes().back().text,
              exported->GetName() + L" : SubCircuit has been inserted in the project tree");
    const CCircuit& schematic = exported->GetSchematic();
    IComponent* cap = schematic.FindComponent(L"C1");
    // The numbers run along the chain and not for each kind of part: the inductor is the second
    // element, hence L2 and not L1.
    IComponent* ind = schematic.FindComponent(L"L2");
    ASSERT_TRUE(cap && ind);
    EXPECT_EQ(cap->GetDefinition()->GetDefName(), L"CAP_");
    EXPECT_EQ(cap->GetProps().Find(L"C")->GetText(), L"3.18pF");
    EXPECT_EQ(ind->GetDefinition()->GetDefName(), L"IND_");
    // In series: the capacitor stands on the chain with its second pin grounded; the ports
    // sit at both ends.
    EXPECT_EQ(cap->GetPinNet(1), L"0");
    EXPECT_EQ(cap->GetPinNet(0), ind->GetPinNet(0));
    IComponent* port1 = schematic.FindComponent(L"Port1");
    IComponent* port2 = schematic.FindComponent(L"Port2");
    ASSERT_TRUE(port1 && port2);
    EXPECT_EQ(port1->GetPinNet(0), cap->GetPinNet(0));
    EXPECT_EQ(port2->GetPinNet(0), ind->GetPinNet(1));
    // The inductor lies between the ports; were both on one net, it would be shorted out.
    EXPECT_NE(port2->GetPinNet(0), port1->GetPinNet(0));
    ASSERT_NE(schematic.FindComponent(L"gnd_1"), nullptr);
    EXPECT_EQ(schematic.FindComponent(L"gnd_1")->GetDefinition()->GetDefName(), L"ground_earth");
    // One shunt part needs one ground symbol, and the series inductor must not add a second.
    EXPECT_EQ(schematic.FindComponent(L"gnd_2"), nullptr);
}

TEST_F(SmithToolTest, DisplayTabCirclesGridsAndMarkers)
{
    OrvelSimDataExtractor* lna = SolvedLNA(L"LNA1", true);
    ASSERT_NE(lna, nullptr);
    Run({lna}, [&](CSmithTool& tool) {
        CSmithDisplayTab* display = tool.GetDisplayTab();
        CPlot2d* plot = tool.GetPlot();
        ASSERT_TRUE(display && plot);
        // Circle values: a step list, none for a falling list (then one circle at 0 dB).
        ASSERT_TRUE(tool.SetCheckState(1495, BST_CHECKED));
        ASSERT_TRUE(tool.TypeText(1437, L"1"));
        ASSERT_TRUE(tool.TypeText(1493, L"3"));
        ASSERT_TRUE(tool.TypeText(1429, L"1"));
        std::vector<float> values;
        // The fields hold start 1, stop 3 and step 1, and the stop value is included, giving 1, 2,
        // 3.
        ASSERT_TRUE(display->GetCircleValues(values));
        EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(display->GetCircleExpression(2), L"GPCS(gain=2dB)");
        ASSERT_TRUE(tool.TypeText(1493, L"0"));
        // An empty list is still a success: the call returns true and clears what the vector held
        // from the call before.
        ASSERT_TRUE(display->GetCircleValues(values));
        EXPECT_TRUE(values.empty());
        ASSERT_TRUE(tool.TypeText(1429, L"0"));  // a zero step gives none, not an endless list
        ASSERT_TRUE(display->GetCircleValues(values));
        EXPECT_TRUE(values.empty());
        // The stability circle takes no values: one KCS trace whatever the fields hold.
        ASSERT_TRUE(tool.SelectItem(1431, L"Stability K (S-plane)"));
        EXPECT_FALSE(display->GetDlgItem(1437)->IsWindowEnabled());
        EXPECT_EQ(display->GetCircleExpression(5), L"KCS");
        // The report already has traces of its own, so the later checks are made relative to this
        // count.
        const size_t before = tool.GetReport()->GetTraces().size();
        ASSERT_TRUE(tool.ClickButton(1455));
        ASSERT_EQ(display->GetAddedTraces().size(), 1u);
        EXPECT_EQ(tool.GetReport()->GetTraces().size(), before + 1);
        EXPECT_EQ(display->GetAddedTraces()[0]->GetYComponent()->GetQuantityName(), L"KCS");
        // A trace the user deletes on the chart leaves the report.
        ASSERT_TRUE(tool.TypeText(2929, AString::Format(L"delete %ld", plot->GetTraceKeys(display->GetAddedTraces()[0])[0])));
        EXPECT_TRUE(display->GetAddedTraces().empty());
        EXPECT_EQ(tool.GetReport()->GetTraces().size(), before);

        // Grids, and the conjugate and Z/Y tools.
        ASSERT_TRUE(tool.ClickButton(1438));
        // The three flags start opposite to the expected result, so a call that wrote nothing
        // would fail the check.
        bool z = false, y = false, polar = true;
        plot->GetGridVisibility(z, y, polar);
        EXPECT_TRUE(z && y && !polar);
        ASSERT_TRUE(tool.ClickButton(1458));
        EXPECT_EQ(plot->GetTransformsApplied(), (std::vector<int>{1}));

        // Markers: picked on the chart, or typed.
        ASSERT_TRUE(tool.ClickButton(1446));  // R
        EXPECT_EQ(plot->GetMapToolMode(), CPlot2d::kModePick);
        // Control 2929 acts as the chart: picking the value 2 shows 2·50 = 100 ohms beside the
        // normalized number.
        ASSERT_TRUE(tool.TypeText(2929, L"pick 2"));
        EXPECT_EQ(display->GetDlgItemText(1433), L"R = 2.000 (100.00Ohm)");
        EXPECT_TRUE(display->IsMarkerFromChart());
        // Typing takes the marker over from the chart, so the next click on the R button draws a
        // circle from the text instead of entering the pick mode.
        ASSERT_TRUE(tool.TypeText(1433, L"50ohm"));
        EXPECT_FALSE(display->IsMarkerFromChart());
        ASSERT_TRUE(tool.ClickButton(1446));
        ASSERT_EQ(plot->GetGridCircles().size(), 1u);
        EXPECT_FLOAT_EQ(plot->GetGridCircles()[0].value, 1.0f);  // 50 ohms against 50
        // A letter before "=" names the kind of circle, and Return draws it without a button. A
        // number without a unit is taken as normalized, so 2 stays 2.
        ASSERT_TRUE(tool.TypeText(1433, L"G=2"));
        ASSERT_TRUE(tool.PressKey(VK_RETURN));
        ASSERT_EQ(plot->GetGridCircles().size(), 2u);
        EXPECT_EQ(plot->GetGridCircles()[1].kind, CSmithDisplayTab::kMarkerG);
        EXPECT_FLOAT_EQ(plot->GetGridCircles()[1].value, 2.0f);
        ASSERT_TRUE(tool.TypeText(1433, L"X=abc"));
        // Unreadable text is reported on the page and adds no circle: the count stays at 2.
        ASSERT_TRUE(tool.PressKey(VK_RETURN));
        EXPECT_EQ(display->GetDlgItemText(1444), L"Incorrect format");
        EXPECT_EQ(plot->GetGridCircles().size(), 2u);
        // Closing the window takes the page's traces out of the report again.
        ASSERT_TRUE(tool.ClickButton(1455));
        EXPECT_EQ(tool.GetReport()->GetTraces().size(), before + 1);
        EXPECT_TRUE(tool.CloseByUser());
        EXPECT_EQ(tool.GetReport()->GetTraces().size(), before);
    });
}

TEST_F(SmithToolTest, APlacedGammaCursorDrawsTheMappingTraces)
{
    OrvelSimDataExtractor* lna = SolvedLNA(L"LNA1", true);
    ASSERT_NE(lna, nullptr);
    Run({lna}, [&](CSmithTool& tool) {
        CSmithDisplayTab* display = tool.GetDisplayTab();
        ASSERT_NE(display, nullptr);
        // The mismatch field is enabled only by a mapping that uses it, here after the choice of
        // Mismatch (S->L).
        EXPECT_FALSE(display->GetDlgItem(1425)->IsWindowEnabled());
        ASSERT_TRUE(tool.SelectItem(1428, L"Mismatch (S->L)"));
        EXPECT_TRUE(display->GetDlgItem(1425)->IsWindowEnabled());
        ASSERT_TRUE(tool.TypeText(1435, L"3"));
        ASSERT_TRUE(tool.TypeText(1425, L"1"));
        // Calls the handler directly with the gamma 0.3 - 0.1j in place of a cursor placed by
        // mouse. Gain and mismatch must be typed before, because the traces are made from the
        // fields during this call.
        display->OnGammaCursor(4, 0.3f, -0.1f, 0, 0);
        std::vector<AString> names;
        for (const Trace* t : display->GetAddedTraces()) names.push_back(t->GetYComponent()->GetQuantityName());
        // The order is that of adding. Only the MCL trace carries the mismatch of 1 dB, and the
        // two gain circles do not depend on gamma.
        EXPECT_EQ(names, (std::vector<AString>{L"RHOL(gamma=0.300-j0.100 gain=3dB)",
                                               L"MCL(gamma=0.300-j0.100 gain=3dB mismatch=1dB)", L"GACL(gain=3dB)",
                                               L"GACS(gain=3dB)"}));
        // Esc leaves the chart's tools and empties the fields.
        display->OnCancel();
        EXPECT_EQ(display->GetDlgItemText(1435), L"");
        EXPECT_EQ(tool.GetPlot()->GetMapToolMode(), CPlot2d::kModeNone);
        tool.EndDialog(IDOK);
    });
}

TEST(SmithExportPlan, LinesTransformersAndShuntParts)
{
    // These rows use the member order kind, index, a, b, fromR, fromX, with the index second,
    // unlike the Element() helper of the arithmetic tests.
    const std::vector<MatchElement> chain{
        {kMatchStart, 0, 1, 0, 1, 0},          {kMatchSeriesLine, 1, 1.2f, 50, 1, 0},
        {kMatchTransformer, 2, 4, 0, 1, 0},    {kMatchShuntRes, 3, 0.5f, 0, 4, 0},
        {kMatchShuntInd, 4, 0, -1, 4, 0},
    };
    const std::vector<MatchExportPart> parts = CTarvicSmithMatchingTab::PlanExport(chain, MatchArithmetic(), 1e9);
    // Five elements give four parts, because the start point is no component. An ASSERT, since the
    // parts are indexed below.
    ASSERT_EQ(parts.size(), 4u);
    const MatchExportPart& line = parts[0];
    EXPECT_EQ(line.component, L"TRL_T");
    ASSERT_EQ(line.properties.size(), 3u);
    EXPECT_EQ(line.properties[0], (std::pair<AString, AString>{L"Z0", L"50.0Ohm"}));
    // Half of the line's 1.2 rad, 0.6 rad = 34.4 degrees. An angle describes a line only at one
    // frequency, so F goes with it as the third property.
    EXPECT_EQ(line.properties[1], (std::pair<AString, AString>{L"NL", L"34.4 deg"}));
    EXPECT_EQ(line.properties[2].first, L"F");
    EXPECT_EQ(line.properties[2].second, L"1GHz");
    EXPECT_EQ(line.outPin, 2);
    EXPECT_EQ(line.groundedPins, (std::vector<int>{1, 3}));
    EXPECT_DOUBLE_EQ(line.x, 0.0508);
    EXPECT_EQ(parts[1].component, L"VCVS_Transformer");
    EXPECT_EQ(parts[1].properties[0], (std::pair<AString, AString>{L"TURN_RATIO", L"0.50"}));
    EXPECT_EQ(parts[1].groundedPins, (std::vector<int>{2, 3}));
    // Each x continues from the part before it, so the transformer stands 0.02032 to the right of
    // the line.
    EXPECT_DOUBLE_EQ(parts[1].x, 0.0508 + 0.02032);
    EXPECT_EQ(parts[2].component, L"RES_");
    EXPECT_DOUBLE_EQ(parts[2].rotation, 1.5707963);
    // The shunt resistor and the shunt inductor are turned by a quarter turn in opposite
    // directions, so rotation and grounded pin have to be chosen together for each kind.
    EXPECT_DOUBLE_EQ(parts[3].rotation, -1.5707963);
    EXPECT_DOUBLE_EQ(parts[3].y, -0.02032);
    EXPECT_EQ(parts[3].groundedPins, (std::vector<int>{1}));
    // A shunt part enters and leaves the chain by the same pin, so the next part connects to the
    // same node.
    EXPECT_EQ(parts[3].inPin, parts[3].outPin);
}

TEST(SmithToolTexts, ReadoutFormats)
{
    struct Case {
        AString text;
        const wchar_t* expected;
    };
    // Gains and noise figures are power ratios: 10·log10(100) = 20 dB, and 1.0 gives 0 dB. K reads
    // Inf when it is huge or negative, a negative FMIN leaves the bare label, and 1e-9 is already
    // shown as infinite. A circuit name gets quotes only if it needs them, as with the blank in
    // Low Noise.
    const Case cases[] = {
        {CSmithTool::FormatK(1.5), L"K: 1.50"},
        {CSmithTool::FormatK(2e10), L"K: Inf"},
        {CSmithTool::FormatK(-0.1), L"K: Inf"},
        {CSmithTool::FormatFmin(1.0), L"FMIN: 0.00dB"},
        {CSmithTool::FormatFmin(-1.0), L"FMIN:"},
        {CSmithTool::FormatFmin(1e-9), L"FMIN: InfdB"},
        {CSmithTool::FormatGain(L"MSG", 100.0), L"MSG: 20.00dB"},
        {CSmithTool::FormatGain(L"GMAX", 2e10), L"GMAX: InfdB"},
        {CSmithTool::GainName(2e10, 1), L"GMAX"},
        {CSmithTool::GainName(0.8, 1), L"MSG"},
        {CSmithTool::GainName(0.8, 2), L"GMAX"},
        {CSmithTool::QuoteCircuitName(L"Low Noise"), L"\"Low Noise\""},
        {CSmithTool::QuoteCircuitName(L"LNA"), L"LNA"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
