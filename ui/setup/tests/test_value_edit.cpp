#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "netlist/BasicProductNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "platform/host/values/Variable.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "ui/setup/ValueEdit.h"
#include "ui/setup/ValueParam.h"

namespace {

enum { IDC_A = 1001, IDC_UNIT_A = 1002, IDC_B = 1003, IDC_UNIT_B = 1004, IDC_OTHER = 1010, IDC_PLAIN = 1020 };
enum { IDD_FIELDS = 900, IDD_PLAIN = 901 };

const ControlResource kFieldControls[] = {
    {-1, ControlKind::Static, L"Frequency"}, {IDC_A, ControlKind::Edit, L""},
    {IDC_UNIT_A, ControlKind::DropList, L""}, {-1, ControlKind::Static, L"Length"},
    {IDC_B, ControlKind::Edit, L""},         {IDC_UNIT_B, ControlKind::DropList, L""},
    {IDC_OTHER, ControlKind::PushButton, L"Other"}, {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kPlainControls[] = {
    {IDC_PLAIN, ControlKind::Edit, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kDialogs[] = {
    {IDD_FIELDS, L"Fields", kFieldControls, TARVIC_COUNT(kFieldControls)},
    {IDD_PLAIN, L"Plain", kPlainControls, TARVIC_COUNT(kPlainControls)},
};
const ResourceTable kResources{nullptr, 0, kDialogs, TARVIC_COUNT(kDialogs), nullptr, 0};
AFX_MODULE_STATE g_state{L"fields", nullptr, &kResources, nullptr, false};

// Design variables: w and x are plain numbers.
class TestDesign : public IValueDesign {
public:
    TestDesign()
    {
        design.AddVariable(L"w", 3.0);
        design.AddVariable(L"x", 2.0);
    }
    IVariableServer* GetProjectVariableServer() override { return &project; }
    IVariableServer* GetEditorVariableServer() override { return &design; }
    IVariableServer* GetHierarchyVariableServer() override { return nullptr; }
    VariableServer* GetDesignVariables() override { return &design; }
    VariableServer* GetProjectVariables() override { return &project; }
    bool GetParseErrorText(AString&) override { return false; }
    VariableServer design, project;
};

// Two fields (a frequency that may be empty and a length that may not), their unit boxes,
// another button, OK and Cancel; the dialog is the validator of both.
class CFieldDlg : public CDialog, public CValueValidation {
public:
    explicit CFieldDlg(IValueDesign* design, CWnd* parent = nullptr)
        : CDialog(IDD_FIELDS, parent), CValueValidation(design)
    {
    }

    CValueEdit m_editA, m_editB;
    CUnitCombo m_unitA, m_unitB;
    AString m_textA, m_textB;
    std::function<void(CFieldDlg&)> m_init;  // runs at the end of OnInitDialog

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_editA.AttachUnitCombo(&m_unitA, Units::kFrequency);
        m_editA.SetRange(this, L"Frequency", 0, 1e30, true, false, true, Units::kFrequency);
        m_editA.SetValueText(m_textA);
        m_editB.AttachUnitCombo(&m_unitB, Units::kLength);
        m_editB.SetRange(this, L"Length", 0, 1e30, true, false, false, Units::kLength);
        m_editB.SetValueText(m_textB);
        if (m_init) m_init(*this);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, IDC_A, m_editA);
        DDX_Control(dx, IDC_UNIT_A, m_unitA);
        DDX_Control(dx, IDC_B, m_editB);
        DDX_Control(dx, IDC_UNIT_B, m_unitB);
    }
    void OnOK() override
    {
        if (!m_editA.Validate() || !m_editB.Validate()) return;
        m_editA.GetValueText(m_textA);
        m_editB.GetValueText(m_textB);
        EndDialog(IDOK);
    }
};

class ValueFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Value::InitializeValues();
        m_previous = CValueValidation::SetMessageBoxHandler([this](const AString& text) { m_messages.push_back(text); });
    }
    void TearDown() override { CValueValidation::SetMessageBoxHandler(m_previous); }

    // Runs the field dialog with one script; answers its record.
    UiDialogRecord Run(CFieldDlg& dlg, const wchar_t* script)
    {
        AFX_MANAGE_STATE(&g_state);
        CScriptedUiDriver driver;
        CScopedUiDriver scope(&driver);
        EXPECT_TRUE(driver.AddScript(script)) << AString(script).UTF8();
        dlg.DoModal();
        return driver.Records().at(0);
    }
    // Runs the field dialog with code acting on it while it is open.
    void RunWith(CFieldDlg& dlg, const std::function<void(CFieldDlg&)>& body)
    {
        AFX_MANAGE_STATE(&g_state);
        CFunctionUiDriver driver([&](CDialog&) { body(dlg); });
        CScopedUiDriver scope(&driver);
        dlg.DoModal();
    }

    TestDesign m_design;
    std::vector<AString> m_messages;
    CValueValidation::MessageBoxHandler m_previous;
};

TEST_F(ValueFieldTest, StoredTextComposesValueAndUnit)
{
    struct Case {
        const wchar_t* script;
        const wchar_t* textA;
        const wchar_t* textB;
        const wchar_t* unitA;  // the box's unit afterwards
    } cases[] = {
        {L"text 1001=1; select 1002=GHz; click 1", L"1GHz", L"1mm", L"GHz"},
        {L"text 1003=2*w; select 1004=mm; click 1", L"", L"(2*w)mm", L""},
        {L"text 1003=2*w; select 1004=; click 1", L"", L"2*w", L""},
        {L"text 1001=; click 1", L"", L"1mm", L""},
        {L"select 1002=MHz; text 1001=2GHz; click 1", L"2GHz", L"1mm", L"GHz"},
        {L"text 1001= 2.5 ; select 1002=kHz; click 1", L"2.5kHz", L"1mm", L"kHz"},
        // A scale letter without unit is the SI value of the box's kind, in the unit that
        // keeps it exact; never composed with the box's scaled unit.
        {L"text 1001=3G; select 1002=GHz; click 1", L"3GHz", L"1mm", L"GHz"},
        {L"text 1001=3m; select 1002=GHz; click 1", L"3e-3Hz", L"1mm", L"Hz"},
        {L"select 1004=mm; text 1003=3n; click 1", L"", L"3nm", L""},
        {L"select 1004=um; text 1003=3m; click 1", L"", L"3mm", L""},
    };
    for (const Case& c : cases) {
        CFieldDlg dlg(&m_design);
        dlg.m_textB = L"1mm";
        const UiDialogRecord r = Run(dlg, c.script);
        SCOPED_TRACE(AString(c.script).UTF8());
        EXPECT_EQ(r.result, IDOK);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_EQ(dlg.m_textA, c.textA);
        EXPECT_EQ(dlg.m_textB, c.textB);
        EXPECT_EQ(dlg.m_unitA.GetSelectedUnit(), c.unitA);
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(ValueFieldTest, StoredTextIsShownSplit)
{
    CFieldDlg dlg(&m_design);
    dlg.m_textA = L"3GHz";
    dlg.m_textB = L"(x)mm";
    RunWith(dlg, [](CFieldDlg& d) {
        EXPECT_EQ(d.m_editA.GetWindowText(), L"3");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"GHz");
        EXPECT_EQ(d.m_editB.GetWindowText(), L"x");
        EXPECT_EQ(d.m_unitB.GetSelectedUnit(), L"mm");
        // A text that does not parse is shown as it is, with the empty unit, and reported.
        EXPECT_FALSE(d.m_editA.SetValueText(L"1+*2"));
        EXPECT_EQ(d.m_editA.GetWindowText(), L"1+*2");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"");
        AString text;
        EXPECT_FALSE(d.m_editA.GetValueText(text));
        EXPECT_EQ(text, L"1+*2");
        SValueParam p;
        EXPECT_TRUE(d.m_editB.GetValue(p));
        EXPECT_EQ(p.m_strValue, L"(x)mm");
        p.m_strValue = L"7kHz";
        EXPECT_TRUE(d.m_editA.SetValue(p));
        EXPECT_EQ(d.m_editA.GetWindowText(), L"7");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"kHz");
        // A stored unit of another kind stays with its number, with the empty unit: never
        // shown in a unit whose name begins like it (mH is no MHz) nor in the default unit.
        for (const wchar_t* stored : {L"7um", L"3mH", L"5ns", L"(2*x)F"}) {
            SCOPED_TRACE(AString(stored).UTF8());
            EXPECT_FALSE(d.m_editA.SetValueText(stored));
            EXPECT_EQ(d.m_editA.GetWindowText(), AString(stored));
            EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"");
            EXPECT_FALSE(d.m_editA.GetValueText(text));
            EXPECT_EQ(text, AString(stored));
        }
    });
    EXPECT_TRUE(m_messages.empty());  // showing and composing never show a message
}

TEST_F(ValueFieldTest, FocusLossChecksExceptTowardCancel)
{
    struct Case {
        const wchar_t* script;
        size_t messages;
        int focus;
        std::vector<int> red;
        int result;
    } cases[] = {
        // Toward Cancel: no check, the dialog ends.
        {L"text 1001=1+*2; click 2", 0, IDCANCEL, {}, IDCANCEL},
        // Toward the unit box or any other control: one check; red, the focus stays.
        {L"text 1001=1+*2; focus 1002", 1, IDC_A, {IDC_A}, IDCANCEL},
        {L"text 1001=1+*2; focus 1010", 1, IDC_A, {IDC_A}, IDCANCEL},
        // OK swallowed by the failed check.
        {L"text 1001=1+*2; click 1", 1, IDC_A, {IDC_A}, IDCANCEL},
        // Leaving a red field again without typing: no second message, the focus goes.
        {L"text 1001=1+*2; focus 1010; focus 1010", 1, IDC_OTHER, {IDC_A}, IDCANCEL},
        // One typed character clears the red.
        {L"text 1001=1+*2; focus 1010; type 1001=5", 1, IDC_A, {}, IDCANCEL},
        // The failed text is selected: typing replaces it; a new check, a new message.
        {L"text 1001=1+*2; focus 1010; type 1001=+; focus 1010", 2, IDC_A, {IDC_A}, IDCANCEL},
        {L"text 1001=1+*2; focus 1010; type 1001=5; focus 1010", 1, IDC_OTHER, {}, IDCANCEL},
        // An empty text the range refuses fails without red.
        {L"text 1003=; focus 1010", 1, IDC_B, {}, IDCANCEL},
        {L"text 1003=; focus 1010; focus 1010", 2, IDC_B, {}, IDCANCEL},
        // A valid text: no message, the focus moves on.
        {L"text 1001=5; focus 1010", 0, IDC_OTHER, {}, IDCANCEL},
        // A range error counts as a failure too.
        {L"text 1003=-1; focus 1004", 1, IDC_B, {IDC_B}, IDCANCEL},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        CFieldDlg dlg(&m_design);
        dlg.m_textB = L"1mm";
        const UiDialogRecord r = Run(dlg, c.script);
        SCOPED_TRACE(AString(c.script).UTF8());
        EXPECT_EQ(m_messages.size(), c.messages);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(r.red, c.red);
        EXPECT_EQ(r.result, c.result);
    }
}

TEST_F(ValueFieldTest, FailedCheckSelectsTheTextAndShowsTheValidatorsError)
{
    CFieldDlg dlg(&m_design);
    dlg.m_textB = L"1mm";
    const UiDialogRecord r = Run(dlg, L"text 1003=5GHz; focus 1010");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], L"Invalid unit type.");
    EXPECT_EQ(r.red, std::vector<int>{IDC_B});
    int a = -1, b = -1;
    dlg.m_editB.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 4);
    EXPECT_GE(dlg.m_editB.GetScrollIntoViewCount(), 1);
    const CWnd::PaintedColors& p = dlg.m_editB.GetPaintedColors();
    EXPECT_EQ(p.text, RGB(255, 0, 0));
    EXPECT_EQ(p.bkMode, TRANSPARENT);
    EXPECT_EQ(p.background, GetSysColor(COLOR_WINDOW));
}

// Field A with a range of any unit type (or of the box's own) paired to a box of one kind:
// a typed unit the box does not list is refused and stays as typed, never swapped for the
// box's default unit nor for a unit whose name begins like it (F is no fah, fs or ft; H no
// Hz; mH no MHz; S no s); the box's own units (in any case), a bare number, an expression
// and an allowed empty text pass and are stored as composed.
TEST_F(ValueFieldTest, UnitsTheBoxDoesNotListAreRefused)
{
    const int any = Units::kAnyUnit;
    struct Case {
        int unitType;
        bool unitlessTemperature;
        const wchar_t* script;
        const wchar_t* stored;  // nullptr: refused
        int rangeType = Units::kAnyUnit;
    } cases[] = {
        {Units::kTime, false, L"text 1001=3GHz; focus 1010", nullptr},
        {Units::kFrequency, false, L"text 1001=1ns; focus 1010", nullptr},
        {Units::kFrequency, false, L"text 1001=5mm; focus 1010", nullptr},
        {Units::kTemperature, false, L"text 1001=3GHz; focus 1010", nullptr},
        {Units::kTemperature, true, L"text 1001=5cel; focus 1010", nullptr},
        {Units::kTemperature, false, L"text 1001=3F; focus 1010", nullptr},
        {Units::kTime, false, L"text 1001=3F; focus 1010", nullptr},
        {Units::kTime, false, L"text 1001=3F; focus 1010", nullptr, Units::kTime},
        {Units::kLength, false, L"text 1001=3F; focus 1010", nullptr},
        {Units::kFrequency, false, L"text 1001=3H; focus 1010", nullptr},
        {Units::kFrequency, false, L"text 1001=3mH; focus 1010", nullptr},
        {Units::kTime, false, L"text 1001=3S; focus 1010", nullptr},
        {Units::kTime, false, L"text 1001=(2*x)S; focus 1010", nullptr},
        {Units::kTime, false, L"text 1001=2ns; focus 1010", L"2ns"},
        {Units::kTime, false, L"text 1001=3s; focus 1010", L"3s"},
        {Units::kTime, false, L"select 1002=ns; text 1001=2; focus 1010", L"2ns"},
        {Units::kFrequency, false, L"select 1002=GHz; text 1001=2*x; focus 1010", L"(2*x)GHz"},
        {Units::kFrequency, false, L"text 1001=3ghz; focus 1010", L"3GHz"},
        {Units::kFrequency, false, L"text 1001=3mhz; focus 1010", L"3MHz"},
        {Units::kTemperature, false, L"text 1001=3kel; focus 1010", L"3kel"},
        {Units::kTemperature, false, L"select 1002=fah; text 1001=3; focus 1010", L"3fah"},
        {Units::kTemperature, false, L"select 1002=; text 1001=3; focus 1010", L"3"},
        {Units::kTime, false, L"text 1001=; focus 1010", L""},
        {Units::kTemperature, true, L"text 1001=5; focus 1010", L"5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.script).UTF8() + " in a box of type " + std::to_string(c.unitType) +
                     (c.rangeType == any ? "" : ", a range of its type"));
        m_messages.clear();
        CFieldDlg dlg(&m_design);
        dlg.m_textB = L"1mm";
        dlg.m_init = [&c](CFieldDlg& d) {
            d.m_editA.AttachUnitCombo(&d.m_unitA, c.unitType, c.unitlessTemperature);
            d.m_editA.SetRange(&d, L"Start", -1e30, 1e30, false, false, true, c.rangeType);
        };
        const UiDialogRecord r = Run(dlg, c.script);
        AString text;
        const bool composed = dlg.m_editA.GetValueText(text);
        if (!c.stored) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], L"Invalid unit type.");
            EXPECT_EQ(r.red, std::vector<int>{IDC_A});
            EXPECT_EQ(r.focus, IDC_A);
            EXPECT_FALSE(composed);
            EXPECT_EQ(AString(L"text 1001=") + dlg.m_editA.GetWindowText() + L"; focus 1010", AString(c.script));
            continue;
        }
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(r.focus, IDC_OTHER);
        EXPECT_TRUE(composed);
        EXPECT_EQ(text, c.stored);
    }
}

TEST_F(ValueFieldTest, NoCheckRunsInsideAnother)
{
    // Field B holds an invalid text already; field A fails while the focus moves to B. The
    // focus coming back to A takes it from B, whose own check must not run.
    CFieldDlg dlg(&m_design);
    dlg.m_textB = L"1+*2";
    const UiDialogRecord r = Run(dlg, L"text 1001=1+*2; focus 1003");
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(r.focus, IDC_A);
    EXPECT_EQ(r.red, std::vector<int>{IDC_A});
    EXPECT_FALSE(CValueEdit::IsCheckRunning());
}

TEST_F(ValueFieldTest, QuietValidatorsAndCopiedRanges)
{
    // With the validator's messages off a failed field turns red but lets the focus go.
    {
        CFieldDlg dlg(&m_design);
        dlg.m_textB = L"1mm";
        dlg.m_bShowMessages = false;
        const UiDialogRecord r = Run(dlg, L"text 1001=1+*2; focus 1010");
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(r.focus, IDC_OTHER);
        EXPECT_EQ(r.red, std::vector<int>{IDC_A});
    }
    // With validation off anything passes, as typed.
    {
        CFieldDlg dlg(&m_design);
        dlg.m_bValidationOn = false;
        const UiDialogRecord r = Run(dlg, L"text 1003=; text 1001=1+*2; click 1");
        EXPECT_EQ(r.result, IDOK);
        EXPECT_EQ(dlg.m_textA, L"1+*2");
        EXPECT_TRUE(m_messages.empty());
    }
    // A range copied from another, renamed, names the field in its messages; without a
    // validator nothing is checked.
    {
        CFieldDlg dlg(&m_design);
        dlg.m_init = [](CFieldDlg& d) {
            SValueRange range;
            range.Init(L"Width", 1, 10, true, true, false, Units::kLength);
            d.m_editB.SetRangeFrom(&d, &range);
            EXPECT_EQ(d.m_editB.m_dMax, 10);
            d.m_editB.SetRangeName(L"Gap");
            d.m_editA.SetRangeFrom(nullptr, nullptr);
            EXPECT_EQ(d.m_editA.m_strName, L"Frequency");  // no range given: kept
        };
        const UiDialogRecord r = Run(dlg, L"text 1001=1+*2; focus 1003; focus 1010");
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], L"'Gap' is empty.");
        EXPECT_EQ(r.red, std::vector<int>{});
    }
}

TEST_F(ValueFieldTest, TabAndEnterMoveOnAndPassOverTheUnitBox)
{
    struct Case {
        const wchar_t* script;
        int focus;
    } cases[] = {
        // The check rewrote the text (the typed unit went into the box): over the box.
        {L"select 1002=MHz; text 1001=2GHz; tab", IDC_B},
        // An empty field: over the box.
        {L"text 1001=; tab", IDC_B},
        // Unchanged: onto the box.
        {L"select 1002=GHz; text 1001=5; tab", IDC_UNIT_A},
        // Enter acts as Tab in the edit and in the box.
        {L"text 1001=; enter", IDC_B},
        {L"select 1002=GHz; text 1001=5; enter", IDC_UNIT_A},
        {L"focus 1002; enter", IDC_B},
        {L"focus 1002; tab", IDC_B},
        // Shift+Tab goes back, its check does not skip anything.
        {L"text 1003=7; shift+tab", IDC_UNIT_A},
        // A failed check keeps the focus whatever the key.
        {L"text 1001=1+*2; tab", IDC_A},
        {L"text 1001=1+*2; enter", IDC_A},
    };
    for (const Case& c : cases) {
        CFieldDlg dlg(&m_design);
        dlg.m_textB = L"1mm";
        const UiDialogRecord r = Run(dlg, c.script);
        SCOPED_TRACE(AString(c.script).UTF8());
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_EQ(dlg.m_editA.GetTabDirection(), kTabNone);  // cleared by each focus loss
    }
}

TEST_F(ValueFieldTest, TabTargetsInTheParentOrTheParentsParent)
{
    // Targets in the dialog itself.
    {
        CFieldDlg dlg(&m_design);
        dlg.m_textB = L"1mm";
        dlg.m_init = [](CFieldDlg& d) {
            d.m_editB.SetPrevCtrlID(IDC_OTHER);
            d.m_unitA.SetNextCtrlID(IDOK);
        };
        UiDialogRecord r = Run(dlg, L"focus 1003; shift+tab");
        EXPECT_EQ(r.focus, IDC_OTHER);
        CFieldDlg dlg2(&m_design);
        dlg2.m_textB = L"1mm";
        dlg2.m_init = dlg.m_init;
        int defId = 0;
        RunWith(dlg2, [&](CFieldDlg& d) {
            d.FocusControl(IDC_UNIT_A);
            d.PressKey(VK_TAB);
            EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDOK));
            defId = d.GetDefID();
            d.FocusControl(IDC_B);
            EXPECT_EQ(d.GetDefID(), IDOK);
            d.PressKey(VK_TAB, true);  // Shift+Tab from B to the other button
            EXPECT_EQ(d.GetDefID(), IDC_OTHER);  // the dialog was told: the button is the default
        });
        EXPECT_EQ(defId, IDOK);
    }
    // A target the dialog does not hold but its parent window does (a field dialog opened
    // over the plain dialog), and a target nobody holds (the key is swallowed).
    {
        AFX_MANAGE_STATE(&g_state);
        CDialog outer(IDD_PLAIN);
        int outerFocus = 0, outerDefId = 0, afterSwallow = 0, afterParent = 0;
        CFunctionUiDriver driver([&](CDialog& d) {
            if (&d == &outer) {
                CFieldDlg inner(&m_design, &outer);
                inner.m_textB = L"1mm";
                inner.m_init = [](CFieldDlg& f) {
                    f.m_editA.SetPrevCtrlID(555);
                    f.m_editB.SetPrevCtrlID(IDC_PLAIN);
                };
                inner.DoModal();
                outerFocus = outer.GetFocusedControl() ? outer.GetFocusedControl()->GetDlgCtrlID() : 0;
                outerDefId = outer.GetDefID();
                return;
            }
            d.FocusControl(IDC_A);
            d.PressKey(VK_TAB, true);
            afterSwallow = d.GetFocusedControl()->GetDlgCtrlID();
            d.FocusControl(IDC_B);
            d.PressKey(VK_TAB, true);
            afterParent = d.GetFocusedControl()->GetDlgCtrlID();
        });
        CScopedUiDriver scope(&driver);
        outer.DoModal();
        EXPECT_EQ(afterSwallow, IDC_A);
        EXPECT_EQ(afterParent, IDC_B);  // the focus went to the other window
        EXPECT_EQ(outerFocus, IDC_PLAIN);
        EXPECT_EQ(outerDefId, IDOK);
    }
}

TEST_F(ValueFieldTest, DisableAndEnableKeepTextAndUnit)
{
    CFieldDlg dlg(&m_design);
    dlg.m_textA = L"5GHz";
    dlg.m_textB = L"1mm";
    RunWith(dlg, [](CFieldDlg& d) {
        const int countA = d.m_unitA.GetCount();
        d.m_editA.Disable(true);
        EXPECT_FALSE(d.m_editA.IsWindowEnabled());
        EXPECT_FALSE(d.m_unitA.IsWindowEnabled());
        EXPECT_EQ(d.m_editA.GetWindowText(), L"");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"");
        EXPECT_EQ(d.m_unitA.GetCount(), countA);  // its first entry is empty already
        d.m_editA.Disable(true);                   // a second call keeps the first saved state
        d.m_editA.Enable(true);
        EXPECT_TRUE(d.m_editA.IsWindowEnabled());
        EXPECT_TRUE(d.m_unitA.IsWindowEnabled());
        EXPECT_EQ(d.m_editA.GetWindowText(), L"5");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"GHz");
        AString text;
        EXPECT_TRUE(d.m_editA.GetValueText(text));
        EXPECT_EQ(text, L"5GHz");

        // Without clear the text stays and nothing is kept to restore.
        d.m_editA.Disable(false);
        EXPECT_EQ(d.m_editA.GetWindowText(), L"5");
        d.m_editA.Enable(true);
        EXPECT_EQ(d.m_editA.GetWindowText(), L"5");
        EXPECT_TRUE(d.m_unitA.IsWindowEnabled());

        // Hidden together.
        d.m_editB.ShowWindow(SW_HIDE);
        EXPECT_FALSE(d.m_unitB.IsWindowVisible());
        d.m_editB.ShowWindow(SW_SHOW);
        EXPECT_TRUE(d.m_unitB.IsWindowVisible());
    });
}

TEST_F(ValueFieldTest, UnitBoxEntries)
{
    CFieldDlg dlg(&m_design);
    dlg.m_textB = L"1mm";
    RunWith(dlg, [](CFieldDlg& d) {
        // Every list starts with the empty entry, then the type's units in order.
        std::vector<AString> frequency{L""};
        Units::GetTypeChoices(Units::kFrequency, frequency);
        EXPECT_EQ(d.m_unitA.Items(), frequency);

        // A box filled without its empty entry gets one inserted while disabled, and loses
        // it again when enabled; the selection comes back.
        d.m_unitB.ResetContent();
        d.m_unitB.FillUnits(Units::kLength, false, false);
        const std::vector<AString> lengths = d.m_unitB.Items();
        ASSERT_FALSE(lengths.empty());
        EXPECT_NE(lengths[0], L"");
        d.m_unitB.SelectUnit(L"1", L"mil");
        d.m_unitB.Disable(true);
        EXPECT_TRUE(d.m_unitB.HasInsertedEmptyEntry());
        EXPECT_EQ(d.m_unitB.GetCount(), static_cast<int>(lengths.size()) + 1);
        EXPECT_EQ(d.m_unitB.GetSelectedUnit(), L"");
        d.m_unitB.Enable(true);
        EXPECT_FALSE(d.m_unitB.HasInsertedEmptyEntry());
        EXPECT_EQ(d.m_unitB.Items(), lengths);
        EXPECT_EQ(d.m_unitB.GetSelectedUnit(), L"mil");
        EXPECT_TRUE(d.m_unitB.IsWindowEnabled());

        // Unitless temperatures: only the empty entry.
        d.m_editB.AttachUnitCombo(&d.m_unitB, Units::kTemperature, true);
        EXPECT_EQ(d.m_unitB.Items(), std::vector<AString>{L""});
        EXPECT_TRUE(d.m_unitB.IsWindowEnabled());
        d.m_unitB.SelectUnit(L"5", L"cel");  // no such entry: the default, the empty one
        EXPECT_EQ(d.m_unitB.GetSelectedUnit(), L"");
        // With units, temperatures select their default unit.
        d.m_unitB.FillUnits(Units::kTemperature, true, false);
        EXPECT_EQ(d.m_unitB.GetSelectedUnit(), Units::GetUnitString(Units::GetDefaultUnits(Units::kTemperature)));
        // An unknown unit selects the default, and so does the beginning of an entry's name
        // or a unit of another kind; a unit is found by its whole name in any case.
        d.m_unitA.SelectUnit(L"1", L"parsec");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"Hz");
        d.m_unitA.SelectUnit(L"1", L"g");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"Hz");
        d.m_unitA.SelectUnit(L"1", L"mH");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"Hz");
        EXPECT_FALSE(d.m_unitA.OffersUnit(L"mH"));
        d.m_unitA.SelectUnit(L"1", L"ghz");
        EXPECT_EQ(d.m_unitA.GetSelectedUnit(), L"GHz");
        EXPECT_TRUE(d.m_unitA.OffersUnit(L"mhz"));
        EXPECT_TRUE(d.m_unitA.OffersUnit(L""));
        // A box of a type without units is empty but for its entry, and stays usable.
        CUnitCombo& any = d.m_unitA;
        any.FillUnits(Units::kAnyUnit, true, false);
        EXPECT_EQ(any.Items(), std::vector<AString>{L""});
        // An empty list with nothing to offer is disabled.
        any.FillUnits(Units::kAnyUnit, false, false);
        any.ResetContent();
        any.FillUnits(Units::kUnitless, false, false);
        EXPECT_FALSE(any.IsWindowEnabled());
        any.Enable(true);  // the inserted entry goes, the list is empty again: stays disabled
        EXPECT_FALSE(any.IsWindowEnabled());
        EXPECT_EQ(any.GetCount(), 0);
    });
}

// A dialect that marks the texts it formats and formats "skip" to nothing.
class CMarkingNetlist : public BasicProductNetlist {
public:
    CMarkingNetlist() : BasicProductNetlist(nullptr) {}
    AString FormatValueText(const AString& text) override { return text == L"skip" ? AString() : L"<" + text + L">"; }
};

TEST(ValueParam, NetlistText)
{
    VariableServer variables;
    variables.AddVariable(L"x", 2.0);
    SValueParam p;
    p.SetName(L"f", true, false);
    p.SetDefaultText(L"1GHz");
    EXPECT_TRUE(p.m_bFlag1);
    EXPECT_FALSE(p.m_bFlag2);
    EXPECT_EQ(p.m_strDefault, L"1GHz");
    EXPECT_EQ(p.m_strValue, L"");  // the default text is not the value
    struct Case {
        const wchar_t* value;
        const wchar_t* text;
    } cases[] = {
        {L"", L""},
        {L"  ", L""},
        {L"1GHz", L" f=1GHz"},
        {L" 2.5 ", L" f=2.5"},
        {L"x", L" f={x}"},
        {L"2*x", L" f={2*x}"},
        {L"(x)mm", L" f={(x)*1mm}"},
        {L"1+*", L" f={1+*}"},
        // An unparsed text stays one item: no line break, no brace of its own.
        {L"1+\n.end", L" f={1+_.end}"},
        {L"a}b{c", L" f={a)b(c}"},
    };
    {
        VariableNameSpace scope(&variables, 1, 1);
        for (const Case& c : cases) {
            p.m_strValue = c.value;
            EXPECT_EQ(p.GetNetlistText(), c.text) << AString(c.value).UTF8();
        }
    }
    // Without the caller's variables an expression over them does not parse: braces as typed.
    p.m_strValue = L"(x)mm";
    EXPECT_EQ(p.GetNetlistText(), L" f={(x)mm}");

    CMarkingNetlist dialect;
    p.m_strValue = L"(x)mm";
    EXPECT_EQ(p.GetNetlistText(&dialect), L" f=<(x)mm>");
    p.m_strValue = L"skip";
    EXPECT_EQ(p.GetNetlistText(&dialect), L"");
    p.m_strValue = L"a\r\nb";
    EXPECT_EQ(p.GetNetlistText(&dialect), L" f=<a__b>");
}

TEST(ValueParam, EmptyNameIsReportedAndWritten)
{
    brv::ScopedAssertCapture asserts;
    SValueParam p;
    p.m_strValue = L"1GHz";
    EXPECT_EQ(p.GetNetlistText(), L" =1GHz");
    EXPECT_TRUE(asserts.Has("!name.empty()", "ValueEdit"));
    EXPECT_EQ(FormatParamAssignment(L"", L""), L"");
}

TEST(ValueParam, ComposeAndSplit)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* unit;
        const wchar_t* composed;
    } cases[] = {
        {L"1", L"GHz", L"1GHz"}, {L"2*w", L"mm", L"(2*w)mm"}, {L"2*w", L"", L"2*w"},
        {L"", L"GHz", L""},      {L"-1.5e3", L"", L"-1.5e3"}, {L"1", L"", L"1"},
        // A scale letter is read in SI units, never scaled by the box's unit once more.
        {L"3G", L"GHz", L"3GHz"}, {L"3n", L"mm", L"3nm"},    {L"-3m", L"GHz", L"-3e-3Hz"},
        {L"3G", L"um", L"3e9meter"},
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeValueText(c.text, c.unit), c.composed) << AString(c.text).UTF8();
    AString text = L" 3mm ", unit;
    EXPECT_TRUE(SplitValueUnit(text, unit));
    EXPECT_EQ(text, L"3");
    EXPECT_EQ(unit, L"mm");
    text = L" 1+* ";
    unit = L"kHz";
    EXPECT_FALSE(SplitValueUnit(text, unit));
    EXPECT_EQ(text, L"1+*");
    EXPECT_EQ(unit, L"kHz");
}

// A plain edit bound to a FloatValue.
class CPlainDlg : public CDialog {
public:
    CPlainDlg() : CDialog(IDD_PLAIN) {}
    FloatValue m_value;
    bool m_disable = false;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_disable) GetDlgItem(IDC_PLAIN)->EnableWindow(FALSE);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_ValueText(dx, IDC_PLAIN, m_value); }
};

TEST(ValueText, DataExchangeOfAFloatValue)
{
    Value::InitializeValues();
    AFX_MANAGE_STATE(&g_state);
    const AString longText = AString(210, L'0') + L"5GHz";
    struct Case {
        FloatValue start;
        bool disable;
        AString script;
        double si;         // the value afterwards (SI)
        int units;         // its unit afterwards
        int result;
        size_t boxes;
        AString shown;     // the text the control showed when handed over
    } cases[] = {
        {FloatValue(2e9, Units::kGHz), false, L"text 1020=3GHz; click 1", 3e9, Units::kGHz, IDOK, 0, L"2GHz"},
        {FloatValue(2e9, Units::kGHz), false, L"text 1020=5MHz; click 1", 5e6, Units::kMHz, IDOK, 0, L"2GHz"},
        // A disabled control leaves the value.
        {FloatValue(2e9, Units::kGHz), true, L"click 1", 2e9, Units::kGHz, IDOK, 0, L"2GHz"},
        // A value of no unit type fails at once, without a message.
        {FloatValue(1.0, Units::kNoneUnit), false, L"text 1020=2; click 1", 1.0, Units::kNoneUnit, IDCANCEL, 0, L"1"},
        // A bad text, or a unit of another type: the error box, the value as it was.
        {FloatValue(2e9, Units::kGHz), false, L"text 1020=1+*; click 1", 2e9, Units::kGHz, IDCANCEL, 1, L"2GHz"},
        {FloatValue(2e9, Units::kGHz), false, L"text 1020=5mm; click 1", 2e9, Units::kGHz, IDCANCEL, 1, L"2GHz"},
        // A long text is read whole, not cut.
        {FloatValue(2e9, Units::kGHz), false, L"text 1020=" + longText + L"; click 1", 5e9, Units::kGHz, IDOK, 0,
         L"2GHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.UTF8());
        CScriptedUiDriver driver;
        CScopedUiDriver scope(&driver);
        ASSERT_TRUE(driver.AddScript(c.script));
        CPlainDlg dlg;
        dlg.m_value = c.start;
        dlg.m_disable = c.disable;
        EXPECT_EQ(dlg.DoModal(), c.result);
        const UiDialogRecord& r = driver.Records().at(0);
        EXPECT_EQ(r.texts.at(IDC_PLAIN), c.shown);
        EXPECT_DOUBLE_EQ(dlg.m_value.GetValue(), c.si);
        EXPECT_EQ(dlg.m_value.GetUnits(), c.units);
        ASSERT_EQ(r.messageBoxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_NE(r.messageBoxes[0].find(L"Invalid Value: "), AString::npos);
            EXPECT_NE(r.messageBoxes[0].find(AString(c.script.substr(10, c.script.find(L';') - 10))), AString::npos);
            EXPECT_EQ(r.focus, IDC_PLAIN);  // the focus went back to the control
        }
    }
}

} // namespace
