// The sweep editor played by a scripted user: kinds, fields and buttons, the lines of
// "Sweep Values", the checks of Add and OK, and the variables it offers.
#include <gtest/gtest.h>

#include <functional>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "platform/host/values/Variable.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/HB1ToneSetup.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/AddEditSweepDlg.h"

namespace {

using D = CAddEditSweepDlg;

// A design with a frequency variable "fr", a length "w" and a variable named like a keyword.
class SweepDesign : public IValueDesign {
public:
    // The variables give two unit kinds, so a test can type a value of the wrong kind for either
    // one. LIN also stands in the keyword list that Run passes, which is why the editor has to
    // leave it out of the names it offers.
    SweepDesign()
    {
        design.AddVariable(L"fr", L"1GHz", Units::kGHz);
        design.AddVariable(L"w", L"2mm", Units::kMilliMeter);
        design.AddVariable(L"LIN", 1.0);
    }
    IVariableServer* GetProjectVariableServer() override { return &project; }
    IVariableServer* GetEditorVariableServer() override { return &design; }
    IVariableServer* GetHierarchyVariableServer() override { return nullptr; }
    VariableServer* GetDesignVariables() override { return &design; }
    VariableServer* GetProjectVariables() override { return &project; }
    bool GetParseErrorText(AString&) override { return false; }
    // The getters hand out the addresses of these members, so the object must outlive each dialog
    // built on it. As a fixture member it outlives the local dialog in Run.
    VariableServer design, project;
};

class AddEditSweepDlgTest : public SetupsDesktopTest {
protected:
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    // Declared after the state because it is initialised with its address; members are destroyed
    // in reverse order, so the state is still alive when this one goes.
    AFX_MAINTAIN_STATE2 current{&state};
    SweepDesign values;

    // Runs the editor on the design (preset with `preset` when given) with the user's
    // steps; answers how it ended, the result text and the message boxes shown.
    struct Outcome {
        // Starts at 0, which is neither IDOK nor IDCANCEL.
        int result = 0;
        AString name;
        AString text;
        std::vector<AString> boxes;
    };
    // DoModal hands the dialog to the driver, which plays the user's steps on it. Name and text
    // are read from the dialog object after it has ended, so they show what a caller of the editor
    // would get.
    Outcome Run(const std::function<void(CDialog&)>& user, const wchar_t* presetName = nullptr,
                const wchar_t* presetText = nullptr)
    {
        CFunctionUiDriver driver([&](CDialog& dlg) {
            user(dlg);
            // A refused OK leaves the dialog open, and this then ends it. In the tables below
            // IDCANCEL therefore means that no step managed to close the editor.
            if (!dlg.HasEnded()) dlg.EndDialog(IDCANCEL);
        });
        CScopedUiDriver scope(&driver);
        D dlg(&values, nullptr, true, {L"LIN", L"LINC", L"DEC", L"OCT", L"ESTP"});
        // The preset has to be set before DoModal, since the steps expect the fields and lines to
        // be filled when they start.
        if (presetName) dlg.SetSweep(presetName, presetText, false);
        // The desktop keeps its boxes from one run to the next within a test. Remembering the
        // count lets the loop below copy only those shown by this run: with 2 boxes before and 3
        // after, only index 2 is taken.
        const size_t asked = desktop.GetAskedBoxes().size();
        Outcome out;
        out.result = static_cast<int>(dlg.DoModal());
        out.name = dlg.GetVariableName();
        out.text = dlg.GetSweepText();
        for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i) out.boxes.push_back(desktop.GetAskedBoxes()[i].text);
        return out;
    }
};

// Typing must be accepted by the control; on failure the control id is printed, as the helper's
// own line would not tell which field it was.
void Type(CDialog& dlg, int id, const wchar_t* text) { EXPECT_TRUE(dlg.TypeText(id, text)) << id; }

// Each case gets a new editor, so no field or line carries over. The result text is the lines of
// "Sweep Values" joined by single spaces.
TEST_F(AddEditSweepDlgTest, AddsLinesAndChecksFields)
{
    struct Case {
        const char* what;
        std::function<void(CDialog&)> steps;
        int result;
        const wchar_t* text;
        // Null when the case must show no message box at all; otherwise exactly one box with this
        // text is expected.
        const wchar_t* box;
    };
    const Case cases[] = {
        {"linear count",
         [](CDialog& d) {
             d.SelectItem(D::IDC_VARIABLE, L"fr");
             // The kind radios have consecutive ids: the single value at +0, the linear step (LIN)
             // at +1 and the linear count (LINC) at +2.
             d.ClickButton(D::IDC_KIND_SINGLE + 2);
             Type(d, D::IDC_START, L"1");
             d.SelectItem(D::IDC_START_UNIT, L"GHz");
             Type(d, D::IDC_STOP, L"2");
             d.SelectItem(D::IDC_STOP_UNIT, L"GHz");
             Type(d, D::IDC_COUNT, L"11");
             EXPECT_TRUE(d.ClickButton(D::IDC_ADD));
             d.ClickButton(IDOK);
         },
         IDOK, L"LINC 1GHz 2GHz 11", nullptr},
        {"unit typed into the value",
         [](CDialog& d) {
             d.SelectItem(D::IDC_VARIABLE, L"fr");
             d.ClickButton(D::IDC_KIND_SINGLE + 2);
             // MHz is chosen first so that the test can tell a replaced unit from a kept one:
             // typing 1GHz must leave 1 in the field and move the box from MHz to GHz.
             d.SelectItem(D::IDC_START_UNIT, L"MHz");
             Type(d, D::IDC_START, L"1GHz");
             Type(d, D::IDC_STOP, L"2GHz");
             EXPECT_EQ(d.GetDlgItemText(D::IDC_START), L"1");
             EXPECT_EQ(d.GetDlgItemText(D::IDC_START_UNIT), L"GHz");
             Type(d, D::IDC_COUNT, L"11");
             d.ClickButton(D::IDC_ADD);
             d.ClickButton(IDOK);
         },
         IDOK, L"LINC 1GHz 2GHz 11", nullptr},
        {"linear step and a single value",
         [](CDialog& d) {
             // Neither a kind nor a unit is chosen here. The editor takes a step at once, giving
             // LIN, and the values get meter although the variable itself was given in mm.
             d.SelectItem(D::IDC_VARIABLE, L"w");
             Type(d, D::IDC_START, L"1");
             Type(d, D::IDC_STOP, L"2");
             Type(d, D::IDC_STEP, L"0.5");
             d.ClickButton(D::IDC_ADD);
             d.ClickButton(D::IDC_KIND_SINGLE);
             EXPECT_FALSE(d.GetDlgItem(D::IDC_STOP)->IsWindowEnabled());
             // The single value becomes a line of its own without a keyword. Joined, the text
             // stays unambiguous because LIN takes exactly three values, which leaves 3meter as a
             // separate point.
             Type(d, D::IDC_START, L"3");
             d.ClickButton(D::IDC_ADD);
             d.ClickButton(IDOK);
         },
         IDOK, L"LIN 1meter 2meter 0.5meter 3meter", nullptr},
        {"step bigger than the range",
         [](CDialog& d) {
             // The step of 2 exceeds the span of 1, so Add shows the box and writes no line. OK is
             // not pressed, and Run closes the editor.
             Type(d, D::IDC_START, L"0");
             Type(d, D::IDC_STOP, L"1");
             Type(d, D::IDC_STEP, L"2");
             d.ClickButton(D::IDC_ADD);
             EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUES), L"");
         },
         IDCANCEL, L"", L"Step size is bigger than sweep size."},
        {"positive step over a falling range",
         [](CDialog& d) {
             // The span is -1 and the step +0.1, so stepping would move away from the stop value.
             // The size alone would fit; it is the sign that gets this refused, with the same
             // message.
             Type(d, D::IDC_START, L"1");
             Type(d, D::IDC_STOP, L"0");
             Type(d, D::IDC_STEP, L"0.1");
             d.ClickButton(D::IDC_ADD);
         },
         IDCANCEL, L"", L"Step size is bigger than sweep size."},
        {"a single value naming a variable",
         [](CDialog& d) {
             // Text typed straight into the lines does not pass through Add, so OK has to check
             // it. A variable's name is refused as a single value even though w exists in the
             // design.
             Type(d, D::IDC_VALUES, L"w");
             d.ClickButton(IDOK);
         },
         IDCANCEL, L"", L"Invalid sweep"},
        {"a segment of two values",
         [](CDialog& d) {
             Type(d, D::IDC_VALUES, L"LIN 1 2");
             d.ClickButton(IDOK);
         },
         IDCANCEL, L"", L"Invalid sweep"},
        {"an empty line passes",
         [](CDialog& d) {
             // The blank line adds nothing to the result, and the lower-case keyword is accepted
             // and kept in the case it was typed.
             Type(d, D::IDC_VALUES, L"1\r\n\r\nlinc 2 3 4\r\n");
             d.ClickButton(IDOK);
         },
         IDOK, L"1 linc 2 3 4", nullptr},
        {"dB values",
         [](CDialog& d) {
             Type(d, D::IDC_VALUES, L"LIN -10dB 10dB 1db");
             d.ClickButton(IDOK);
         },
         IDOK, L"LIN -10dB 10dB 1db", nullptr},
    };
    for (const Case& c : cases) {
        const Outcome out = Run(c.steps);
        EXPECT_EQ(out.result, c.result) << c.what;
        EXPECT_EQ(out.text, AString(c.text)) << c.what;
        if (c.box) {
            // Stops the test on a wrong count, because the next line would otherwise index an
            // empty vector.
            ASSERT_EQ(out.boxes.size(), 1u) << c.what;
            EXPECT_EQ(out.boxes[0], AString(c.box)) << c.what;
        } else {
            EXPECT_TRUE(out.boxes.empty()) << c.what;
        }
    }
}

// A value typed with a unit of another kind than the variable's is refused at Add and kept
// as typed, never given the unit box's default unit; a dB value passes as typed.
TEST_F(AddEditSweepDlgTest, UnitsOfAnotherKindAreRefused)
{
    std::vector<AString> shown;
    // Unit errors are reported through this handler and not as desktop boxes. The lambda refers to
    // the local vector, so the previous handler must be back in place before the test returns.
    const auto previous = CValueValidation::SetMessageBoxHandler([&](const AString& t) { shown.push_back(t); });
    struct Case {
        const char* what;
        const wchar_t* variable;
        int kind;  // radio position
        const wchar_t* start;
        const wchar_t* stop;
        const wchar_t* third;  // step or count
        int refused;           // the field refused, 0 for none
        const wchar_t* text;
    };
    // The last case shows the unit's spelling being normalised: 2ghz is stored as 2GHz. The dB
    // texts stay as typed.
    const Case cases[] = {
        {"a time as a frequency", L"fr", 2, L"1ns", L"2", L"11", D::IDC_START, L""},
        {"a length as a frequency", L"fr", 2, L"1", L"5mm", L"11", D::IDC_STOP, L""},
        {"a frequency as a length step", L"w", 1, L"1", L"2", L"3GHz", D::IDC_STEP, L""},
        {"a single time value", L"fr", 0, L"3ns", nullptr, nullptr, D::IDC_START, L""},
        {"dB values", L"fr", 1, L"0dB", L"10dB", L"1dB", 0, L"LIN 0dB 10dB 1dB"},
        {"the variable's own unit", L"fr", 2, L"1GHz", L"2ghz", L"11", 0, L"LINC 1GHz 2GHz 11"},
    };
    for (const Case& c : cases) {
        shown.clear();
        AString kept;
        const Outcome out = Run([&](CDialog& d) {
            d.SelectItem(D::IDC_VARIABLE, c.variable);
            d.ClickButton(D::IDC_KIND_SINGLE + c.kind);
            Type(d, D::IDC_START, c.start);
            if (c.stop) Type(d, D::IDC_STOP, c.stop);
            if (c.third) Type(d, c.kind == 1 ? D::IDC_STEP : D::IDC_COUNT, c.third);
            d.ClickButton(D::IDC_ADD);
            // Read between Add and OK, while the dialog is still open, to see whether the refused
            // Add altered the field.
            if (c.refused) kept = d.GetDlgItemText(c.refused);
            d.ClickButton(IDOK);
        });
        EXPECT_EQ(out.text, AString(c.text)) << c.what;
        if (!c.refused) {
            EXPECT_EQ(out.result, IDOK) << c.what;
            EXPECT_TRUE(shown.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(out.result, IDCANCEL) << c.what;
        // Exactly one message is expected for Add and OK together.
        EXPECT_EQ(shown, std::vector<AString>{L"Invalid unit type."}) << c.what;
        // Finds the text typed into the refused field. For the 5mm case that is the stop field,
        // which must still read 5mm, with the unit neither split off nor replaced.
        const wchar_t* typed = c.refused == D::IDC_START ? c.start : c.refused == D::IDC_STOP ? c.stop : c.third;
        EXPECT_EQ(kept, AString(typed)) << c.what;
    }
    // The loop uses only EXPECT checks, so a failed case still gets here and the handler is
    // restored.
    CValueValidation::SetMessageBoxHandler(previous);
}

// The preset text is split by keyword: LIN takes its three values, 3GHz stands alone, and DEC with
// only two values still gets a line.
TEST_F(AddEditSweepDlgTest, EditingShowsLinesAndRemoveFillsFields)
{
    const Outcome out = Run(
        [](CDialog& d) {
            EXPECT_FALSE(d.GetDlgItem(D::IDC_VARIABLE)->IsWindowEnabled());
            EXPECT_EQ(d.GetDlgItemText(D::IDC_VARIABLE), L"fr");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUES), L"LIN 1GHz 2GHz 0.5GHz\r\n3GHz\r\nDEC 1 2\r\n");
            // A failed ASSERT leaves only this lambda; Run then cancels the dialog and the checks
            // after Run still execute.
            ASSERT_TRUE(d.FocusControl(D::IDC_VALUES));
            // The caret chooses the line that Remove works on. Position 0 lies in the LIN line,
            // whose values and kind go back into the fields for editing.
            static_cast<CEdit*>(d.GetDlgItem(D::IDC_VALUES))->SetSel(0, 0);
            ASSERT_TRUE(d.ClickButton(D::IDC_REMOVE));
            EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUES), L"3GHz\r\nDEC 1 2\r\n");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_START), L"1");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_START_UNIT), L"GHz");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_STOP), L"2");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_STEP), L"0.5");
            EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_KIND_SINGLE + 1), BST_CHECKED);
            // The incomplete segment is kept and refused, not lost.
            d.ClickButton(IDOK);
            EXPECT_FALSE(d.HasEnded());
            ASSERT_TRUE(d.FocusControl(D::IDC_VALUES));
            // "3GHz" and its line break take positions 0 to 5, so 6 is the first character of the
            // DEC line.
            static_cast<CEdit*>(d.GetDlgItem(D::IDC_VALUES))->SetSel(6, 6);
            ASSERT_TRUE(d.ClickButton(D::IDC_DELETE));
            EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUES), L"3GHz\r\n");
            d.ClickButton(IDOK);
        },
        L"fr", L"LIN 1GHz 2GHz 0.5GHz 3GHz DEC 1 2");
    EXPECT_EQ(out.result, IDOK);
    EXPECT_EQ(out.name, L"fr");
    EXPECT_EQ(out.text, L"3GHz");
    // One box only: it comes from the first OK, while the OK after Delete passes.
    EXPECT_EQ(out.boxes, std::vector<AString>{L"Invalid sweep"});
}

TEST_F(AddEditSweepDlgTest, ReservedNamesAreLeftOutAndReportedOnce)
{
    std::vector<AString> offered;
    Run([&](CDialog& d) { offered = static_cast<CComboBox*>(d.GetDlgItem(D::IDC_VARIABLE))->Items(); });
    EXPECT_EQ(offered, (std::vector<AString>{L"fr", L"w"}));
    EXPECT_EQ(Messages().CountById(kHostMsgReservedSweepVariable, 0), 1u);
}

TEST_F(AddEditSweepDlgTest, ProductEditorOffersIntrinsicsAndTemperatureStepsWithoutUnit)
{
    // Project, design and setup are declared in this order because each is given a pointer to the
    // one before; they are destroyed in reverse.
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    CHB1ToneSetup setup(&design);
    std::vector<AString> variables, startUnits, stepUnits;
    // This and the kind start with values the checks below reject, so the test fails if the driver
    // never runs.
    bool exponentialShown = true;
    int kind = 0;
    CFunctionUiDriver driver([&](CDialog& d) {
        variables = static_cast<CComboBox*>(d.GetDlgItem(D::IDC_VARIABLE))->Items();
        startUnits = static_cast<CComboBox*>(d.GetDlgItem(D::IDC_START_UNIT))->Items();
        stepUnits = static_cast<CComboBox*>(d.GetDlgItem(D::IDC_STEP_UNIT))->Items();
        exponentialShown = d.GetDlgItem(D::IDC_KIND_EXPONENTIAL)->IsWindowVisible();
        kind = static_cast<D&>(d).GetCheckedRadioButton(D::IDC_KIND_SINGLE, D::IDC_KIND_EXPONENTIAL);
        d.EndDialog(IDCANCEL);
    });
    CScopedUiDriver scope(&driver);
    COrvelAddEditSweepDlg dlg(&setup, nullptr, false, {});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_FALSE(variables.empty());
    EXPECT_EQ(variables[0], L"Temp");
    EXPECT_GT(startUnits.size(), 1u);
    // The only entry is the empty one, so no unit can be picked for a step, while the start value
    // has several to choose from.
    EXPECT_EQ(stepUnits, std::vector<AString>{AString()});
    EXPECT_FALSE(exponentialShown);
    // This editor opens on the linear count, unlike the one in Run, which takes a step without any
    // radio being clicked.
    EXPECT_EQ(kind, D::IDC_KIND_SINGLE + 2);
}

// These functions are static and work on plain text, so neither a dialog nor the fixture is
// needed.
TEST(SweepEditorText, LinesAndNumbers)
{
    // The double space separates like a single one, and 5 gets its own line because LIN is
    // complete after 0.1.
    EXPECT_EQ(D::FormatSweepLines(L"LIN 1 2 0.1 5  linc 1 2 3"), L"LIN 1 2 0.1\r\n5\r\nlinc 1 2 3\r\n");
    EXPECT_EQ(D::FormatSweepLines(L"OCT 1 2"), L"OCT 1 2\r\n");
    EXPECT_EQ(D::FormatSweepLines(L""), L"");
    AString number, unit;
    EXPECT_TRUE(D::SplitNumberAndUnit(L"1.5GHz", number, unit));
    EXPECT_EQ(number, L"1.5");
    EXPECT_EQ(unit, L"GHz");
    EXPECT_TRUE(D::SplitNumberAndUnit(L"-3", number, unit));
    EXPECT_EQ(number, L"-3");
    // The unit still held GHz from the first call, so this shows that a number without a unit
    // clears it.
    EXPECT_EQ(unit, L"");
    EXPECT_FALSE(D::SplitNumberAndUnit(L"w", number, unit));
    // A failed split clears the number too; it does not leave the -3 of the call before.
    EXPECT_EQ(number, L"");
}

} // namespace
