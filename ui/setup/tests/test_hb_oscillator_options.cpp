// The harmonic-balance and oscillator option pages in the option sheet of the solution
// options dialog, played by scripts: the overrides each confirmation leaves in the set,
// the settings forced or reset with their method, the older options migrated, and the
// layout that follows the chosen method.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/core/I18n.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/SpinButton.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AnalysisOptionTable.h"
#include "ui/setup/AnalysisOptionsSheet.h"
#include "ui/setup/HBOptions.h"
#include "ui/setup/OscillatorOptions.h"

namespace {

// The solution options dialog's frame holding one option page over its frame 1533.
class COnePageOptionsDlg : public CDialog {
public:
    // The page joins the sheet before any window exists, so the sheet already holds it when
    // OnInitDialog embeds it. Callers pass the address of a page on their own stack, which has to
    // outlive this dialog.
    explicit COnePageOptionsDlg(CAnalysisOptionsPage* page) : CDialog(675) { sheet.AddPage(page); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CRect frame;
        GetDlgItem(1533)->GetWindowRect(&frame);
        // GetWindowRect gives screen coordinates, and they go to the sheet unconverted. Control
        // 1533 serves here only to mark the place and size.
        sheet.CreateEmbedded(this, frame);
        return TRUE;
    }
    void OnOK() override
    {
        // The base OnOK is not called, so the dialog ends with IDOK only when the sheet accepts
        // its page. After a refusal it stays open, and a script that has nothing more to do then
        // leaves DoModal with IDCANCEL.
        if (sheet.OnOK())
            EndDialog(IDOK);
    }
    CAnalysisOptionsSheet sheet;
};

// "name=value" of every override of the set, in the set's order, joined by blanks.
std::string OverridesText(const CAnalysisOptions& options)
{
    std::string text;
    // The order is part of what the tests compare. An override already in the set keeps its place
    // and a new one goes to the end: with osc_freq_swp_end stored beforehand, the forced start and
    // step count are expected after it.
    for (const auto& o : options.GetOverrides()) {
        if (!text.empty())
            text += ' ';
        text += o->GetName().UTF8();
        text += '=';
        text += o->GetValueText().UTF8();
    }
    return text;
}

// One override given to the set before the page opens: "name=value" with the kind of
// the option's prototype (a bool as 0 or 1).
void Preset(CAnalysisOptions& options, const std::string& item)
{
    // Only the first '=' splits the item, so a value may contain further ones.
    const size_t eq = item.find('=');
    const AString name(item.substr(0, eq));
    const AString text(item.substr(eq + 1));
    const CAnalysisOptions::OptionValue* prototype = options.FindPrototype(name);
    // A fatal assertion leaves only this helper, not the test that called it. A misspelled option
    // name is reported, and the run goes on without that override.
    ASSERT_NE(prototype, nullptr) << item;
    double number = 0;
    bool set = false;
    // SetValue is overloaded on the type of the value, so the text is converted to the prototype's
    // kind before the call.
    switch (prototype->GetKind()) {
    case CAnalysisOptions::kBoolKind: set = options.SetValue(name, text == L"1", true); break;
    // std::stoi throws on text that does not start with a number and ignores whatever follows the
    // digits, so the items must hold plain integers here.
    case CAnalysisOptions::kIntKind: set = options.SetValue(name, std::stoi(text.UTF8()), true); break;
    // IsNumber fills the number and has to run before SetValue reads it, which the && guarantees.
    // Text that is no number leaves the flag false and fails the assertion below.
    case CAnalysisOptions::kRealKind: set = text.IsNumber(number) && options.SetValue(name, number, true); break;
    case CAnalysisOptions::kKeyKind: set = options.SetValue(name, CString(i18n::CStr(text)), true); break;
    // The remaining kinds are built from the text itself, so a unit written in it is kept:
    // osc_freq_swp_end=4.5GHz is expected back as 4.5GHz, not as a plain number.
    default: set = options.SetValue(name, Value(text, Units::kNoUnit), true); break;
    }
    ASSERT_TRUE(set) << item;
}

// A scripted run of a page: the set before, the scripts, the set after.
struct PageCase {
    const char* what;
    std::vector<std::string> before;
    // The first script belongs to the outer dialog. Those for sub-dialogs start with "dialog" and
    // the template number.
    std::vector<const wchar_t*> scripts;
    // Compared with the whole text of the set, so an override too many or in another place fails
    // the row as much as a wrong value.
    const char* after;
};

// Holds one option set and offers three ways to run a page on it. RunScripts plays prepared texts,
// RunWith hands the live dialog to code that checks it between actions, and RunCases repeats
// scripted runs over a table.
class OptionPagesTest : public ::testing::Test {
protected:
    OptionPagesTest()
    {
        // Preset looks up the prototype of every option it sets, so the table has to be in place
        // before a test body gives its first override.
        options.SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount);
        Value::InitializeValues();
        // The handler is set through a static function and captures this fixture. The destructor
        // therefore puts the earlier handler back; otherwise a later message would be written into
        // a destroyed vector.
        previousHandler = CValueValidation::SetMessageBoxHandler([this](const AString& text) { messages.push_back(text); });
    }
    ~OptionPagesTest() override { CValueValidation::SetMessageBoxHandler(previousHandler); }

    // Runs the dialog with the page and the scripts (the first for the dialog, the others
    // for the sub-dialogs it opens); answers the driver's records.
    std::vector<UiDialogRecord> RunScripts(CAnalysisOptionsPage& page, const std::vector<const wchar_t*>& scripts)
    {
        CScriptedUiDriver driver;
        for (const wchar_t* script : scripts)
            EXPECT_TRUE(driver.AddScript(script)) << AString(script).UTF8();
        // The order of these locals matters. They are destroyed in reverse, so the dialog goes
        // while the driver is still installed, and the driver outlives the scope that points to
        // it.
        CScopedUiDriver scope(&driver);
        COnePageOptionsDlg dialog(&page);
        dialog.DoModal();
        // A script meant for a sub-dialog that never opened would still be pending, so this
        // catches a button that opens nothing.
        EXPECT_EQ(driver.PendingScripts(), 0u);
        return driver.Records();
    }
    void RunWith(CAnalysisOptionsPage& page, const std::function<void(CDialog&)>& user)
    {
        // The function is called for sub-dialogs as well as for the outer dialog, so a caller
        // whose page opens one has to tell them apart by template id.
        CFunctionUiDriver driver(user);
        CScopedUiDriver scope(&driver);
        COnePageOptionsDlg dialog(&page);
        dialog.DoModal();
    }

    // Each case on a fresh page of the kind: the overrides after its scripts.
    template <class Page, size_t N>
    void RunCases(const PageCase (&cases)[N])
    {
        for (const PageCase& c : cases) {
            SCOPED_TRACE(c.what);
            // All rows share the fixture's set. Without this the forced and migrated options of
            // one row would show up in the text expected from the next.
            options.ClearOverrides();
            for (const std::string& item : c.before)
                Preset(options, item);
            Page page(&options);
            // A step the driver could not carry out is recorded as an error. The message with
            // front() is evaluated only when the check fails, so it is not reached with an empty
            // list.
            for (const UiDialogRecord& r : RunScripts(page, c.scripts))
                EXPECT_TRUE(r.errors.empty()) << r.templateId << ": " << r.errors.front().UTF8();
            EXPECT_EQ(OverridesText(options), c.after);
        }
    }

    CAnalysisOptions options;
    std::vector<AString> messages;  // the value fields' error messages
    CValueValidation::MessageBoxHandler previousHandler;
    // The next member is built from the address of this one, so the two have to stay in this
    // order. Destruction runs in reverse and takes the pointer's holder away first.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};

// ---------------------------------------------------------------------------------------
// Harmonic balance

TEST_F(OptionPagesTest, HBConfirmationForcesResetsAndMigrates)
{
    // In the scripts, 1 and 2 are IDOK and IDCANCEL, and 2058 opens the sub-dialog with template
    // 501. A sub-dialog script without "click 1" never confirms, so its changes must not reach the
    // page even though the outer dialog is then confirmed.
    const PageCase cases[] = {
        {"transient keeps its zero stop time and step", {"hb_initguess=transient"}, {L"click 1"},
         "hb_initguess=transient hb_tstoptime=0 hb_tstep=0"},
        {"dc leaves the zero pair out", {"hb_initguess=dc", "hb_tstoptime=0", "hb_tstep=0"}, {L"click 1"},
         "hb_initguess=dc"},
        {"fewer tones after transient resets the transient pair",
         {"hb_initguess=transient", "hb_tstoptime=1e-9"},
         {L"click 2058; click 1",
          L"dialog 501: select 2080=fewer_tones_transient; text 2089=2e-9; text 2091=1e-10; click 1"},
         "hb_initguess=fewer_tones_transient hb_ftstoptime=2e-09 hb_ftstep=1e-10"},
        {"a stored hb_stop becomes the transient step", {"hb_stop=5"}, {L"click 1"}, "hb_tstep=5"},
        {"older forms migrate under a transient guess",
         {"hb_stoptime=3", "hb_initguess=transient", "hb_tstoptime=1", "hb_fttrannumcycles=30"}, {L"click 1"},
         "hb_initguess=transient hb_tstoptime=3 hb_tstep=0 hb_ftstep=30"},
        {"Max_h goes back with another continuation",
         {"hb_continuation=pseudo_transient", "hb_maxh=100"},
         {L"click 2058; click 1", L"dialog 501: select 2081=source_stepping_last_tone; click 1"},
         "hb_continuation=source_stepping_last_tone"},
        {"Max_h typed, then another continuation chosen", {},
         {L"click 2058; click 1",
          L"dialog 501: select 2081=pseudo_transient; text 2085=100; select 2081=source_stepping_last_tone; click 1"},
         "hb_continuation=source_stepping_last_tone"},
        {"pseudo transient forces Max_h", {}, {L"click 2058; click 1", L"dialog 501: select 2081=pseudo_transient; click 1"},
         "hb_continuation=pseudo_transient hb_maxh=5000"},
        {"the multi-tone expansion is not the page's", {"hb_poweroftwo_multi=1"},
         {L"text 2056=30; click 2058; click 1", L"dialog 501: check 2087=0; check 2084=1; text 2083=2; click 1"},
         "hb_poweroftwo_multi=1 hb_maxiter=30 hb_stnonln=2 hb_memoverspeed=1 hb_poweroftwo_single=0"},
        {"a method in another case is the list's method", {"hb_initguess=transient", "hb_tstoptime=1e-9"},
         {L"click 2058; click 1", L"dialog 501: text 2080=Transient; click 1"},
         "hb_initguess=transient hb_tstoptime=1e-09 hb_tstep=0"},
        {"an unknown method is stored as typed", {},
         {L"click 2058; click 1", L"dialog 501: text 2080=warm_start; text 2081=Arc; click 1"},
         "hb_initguess=warm_start hb_continuation=Arc"},
        {"the sub-dialog closed without OK brings nothing back", {"hb_initguess=transient"},
         {L"click 2058; click 1", L"dialog 501: select 2080=dc"},
         "hb_initguess=transient hb_tstoptime=0 hb_tstep=0"},
        {"a malformed number keeps the sub-dialog open", {"hb_stnonln=1"},
         {L"click 2058; click 1", L"dialog 501: text 2083=two; click 1"}, "hb_stnonln=1"},
        {"Cancel leaves even the older forms", {"hb_stop=5", "hb_initguess=dc"}, {L"text 2050=1e-6; click 2"},
         "hb_stop=5 hb_initguess=dc"},
    };
    // The row with several older forms traces the migration. hb_stoptime=3 replaces the 1 stored
    // in hb_tstoptime, which keeps its place; the transient guess forces hb_tstep=0; and
    // hb_fttrannumcycles=30 becomes hb_ftstep=30 at the end. The older names themselves disappear.
    RunCases<CHBOptions>(cases);
}

TEST_F(OptionPagesTest, HBPageShowsTheSetAndTheSubDialogItsCopy)
{
    // An older form on purpose: the sub-dialog has to show it as the transient step, while the set
    // keeps the old name until the page is confirmed.
    Preset(options, "hb_stop=5");
    Preset(options, "hb_reltol=0.01");
    // Only part of an entry, to test the selection by prefix. fewer_tones_transient comes earlier
    // in the list and contains this text, but does not begin with it.
    Preset(options, "hb_initguess=trans");
    Preset(options, "hb_continuation=PSEUDO");
    CHBOptions page(&options);
    // The sub-dialog is confirmed and the page then cancelled, which separates what OK in the
    // sub-dialog changes from what OK on the page writes.
    const auto records = RunScripts(page, {L"click 2058; click 2", L"dialog 501: click 1"});
    ASSERT_EQ(records.size(), 2u);
    // The test does not depend on the order in which the driver records nested dialogs, so the
    // sub-dialog is picked by its template.
    const UiDialogRecord& sub = records[0].templateId == 501 ? records[0] : records[1];
    EXPECT_EQ(sub.title, L"HB Advanced");
    EXPECT_EQ(sub.texts.at(CHBOptionsAdvanced::IDC_TRANSIENT_STEP), L"5");
    // No override was given for Max_h, the preconditioner or the power of two, so these three
    // checks see defaults.
    EXPECT_EQ(sub.texts.at(CHBOptionsAdvanced::IDC_MAX_H), L"5000");
    EXPECT_EQ(sub.texts.at(CHBOptionsAdvanced::IDC_PRECONDITIONER), L"1");
    EXPECT_EQ(sub.checks.at(CHBOptionsAdvanced::IDC_POWER_OF_TWO), BST_CHECKED);
    // Selected by the first entry that begins with the stored text, ignoring case.
    EXPECT_EQ(sub.texts.at(CHBOptionsAdvanced::IDC_INITIAL_GUESS), L"transient");
    EXPECT_EQ(sub.texts.at(CHBOptionsAdvanced::IDC_CONTINUATION), L"pseudo_transient");
    const std::vector<AString> guesses{L"dc", L"fewer_tones", L"fewer_tones_transient", L"transient", L"zero"};
    EXPECT_EQ(sub.lists.at(CHBOptionsAdvanced::IDC_INITIAL_GUESS), guesses);
    // The layout has to be right on opening as well, before any selection is made: the stored
    // guess shows the transient pair and the stored continuation shows Max_h.
    EXPECT_TRUE(sub.visible.at(CHBOptionsAdvanced::IDC_TRANSIENT_STEP));
    EXPECT_FALSE(sub.visible.at(CHBOptionsAdvanced::IDC_FEWER_TONES_STEP));
    EXPECT_TRUE(sub.visible.at(CHBOptionsAdvanced::IDC_MAX_H));
    EXPECT_EQ(page.m_reltol, 0.01);
    // The sub-dialog's OK changed the page's copy only, and the page was cancelled.
    EXPECT_EQ(page.m_advanced.initialGuess, L"transient");
    EXPECT_EQ(page.m_advanced.transientStep, 5);
    // Even the shortened and upper-case texts are unchanged, although the sub-dialog displayed the
    // full entries for them.
    EXPECT_EQ(OverridesText(options), "hb_stop=5 hb_reltol=0.01 hb_initguess=trans hb_continuation=PSEUDO");
}

TEST_F(OptionPagesTest, HBAdvancedLayoutFollowsTheSelectionAndSpinsKeepTheirRanges)
{
    CHBOptions page(&options);
    RunWith(page, [&](CDialog& d) {
        // This function runs twice, nested. For the outer dialog it clicks the button that opens
        // the sub-dialog, the checks below then run inside that click, and the outer dialog is
        // confirmed after it returns.
        if (d.GetTemplateId() != CHBOptionsAdvanced::IDD) {
            EXPECT_TRUE(d.ClickButton(CHBOptions::IDC_ADVANCED));
            d.ClickButton(IDOK);
            return;
        }
        const auto shown = [&](int id) { return d.GetDlgItem(id)->IsWindowVisible(); };
        const int stopTimes[] = {CHBOptionsAdvanced::IDC_TRANSIENT_STOP_TIME, CHBOptionsAdvanced::IDC_FEWER_TONES_STOP_TIME};
        const int steps[] = {CHBOptionsAdvanced::IDC_TRANSIENT_STEP, CHBOptionsAdvanced::IDC_FEWER_TONES_STEP};
        // Nothing selected: neither pair, no labels, no Max_h.
        for (int id : {stopTimes[0], stopTimes[1], steps[0], steps[1], int(CHBOptionsAdvanced::IDC_STOP_TIME_LABEL),
                       int(CHBOptionsAdvanced::IDC_STEP_LABEL), int(CHBOptionsAdvanced::IDC_MAX_H),
                       int(CHBOptionsAdvanced::IDC_MAX_H_LABEL)})
            EXPECT_FALSE(shown(id)) << id;
        struct Layout {
            const wchar_t* entry;
            bool transient, fewerTones;
        };
        // Only the two guesses that end in "transient" have a stop time and a step; plain
        // fewer_tones has neither. It comes last in the list, so it stays selected and is the
        // guess expected in the overrides at the end.
        for (const Layout& l : {Layout{L"transient", true, false}, Layout{L"fewer_tones_transient", false, true},
                                Layout{L"zero", false, false}, Layout{L"fewer_tones", false, false}}) {
            ASSERT_TRUE(d.SelectItem(CHBOptionsAdvanced::IDC_INITIAL_GUESS, l.entry));
            EXPECT_EQ(shown(stopTimes[0]), l.transient) << AString(l.entry).UTF8();
            EXPECT_EQ(shown(steps[0]), l.transient) << AString(l.entry).UTF8();
            EXPECT_EQ(shown(stopTimes[1]), l.fewerTones) << AString(l.entry).UTF8();
            EXPECT_EQ(shown(steps[1]), l.fewerTones) << AString(l.entry).UTF8();
            // Both pairs share one set of labels, so the labels have to be visible whenever either
            // pair is.
            EXPECT_EQ(shown(CHBOptionsAdvanced::IDC_STOP_TIME_LABEL), l.transient || l.fewerTones);
            EXPECT_EQ(shown(CHBOptionsAdvanced::IDC_STEP_LABEL), l.transient || l.fewerTones);
        }
        ASSERT_TRUE(d.SelectItem(CHBOptionsAdvanced::IDC_CONTINUATION, L"pseudo_transient"));
        EXPECT_TRUE(shown(CHBOptionsAdvanced::IDC_MAX_H));
        EXPECT_TRUE(shown(CHBOptionsAdvanced::IDC_MAX_H_LABEL));
        // This selection stays until OK. It hides Max_h and also keeps hb_maxh out of the final
        // overrides, though pseudo_transient was chosen a moment before.
        ASSERT_TRUE(d.SelectItem(CHBOptionsAdvanced::IDC_CONTINUATION, L"source_stepping_last_tone"));
        EXPECT_FALSE(shown(CHBOptionsAdvanced::IDC_MAX_H));

        // Spins: 0 to 2 and 1 to 3; a typed number is not limited, an arrow brings it in.
        auto* nonlinear = dynamic_cast<CSpinButtonCtrl*>(d.GetDlgItem(CHBOptionsAdvanced::IDC_STRONGLY_NONLINEAR_SPIN));
        auto* precond = dynamic_cast<CSpinButtonCtrl*>(d.GetDlgItem(CHBOptionsAdvanced::IDC_PRECONDITIONER_SPIN));
        ASSERT_NE(nonlinear, nullptr);
        ASSERT_NE(precond, nullptr);
        // The range 0 to 2 has two steps, so the third click up has to stop at the upper end
        // instead of going to 3 or wrapping round to 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(nonlinear->ClickArrow(true));
        EXPECT_EQ(d.GetDlgItemText(CHBOptionsAdvanced::IDC_STRONGLY_NONLINEAR), L"2");
        // The field opens at 1, its lower end, so a click down must leave it there.
        EXPECT_TRUE(precond->ClickArrow(false));
        EXPECT_EQ(d.GetDlgItemText(CHBOptionsAdvanced::IDC_PRECONDITIONER), L"1");
        // The arrow first brings the typed 9 to the upper end 3 and then takes one step down,
        // which gives 2. Stepping from 9 itself would give 8.
        EXPECT_TRUE(d.TypeText(CHBOptionsAdvanced::IDC_PRECONDITIONER, L"9"));
        EXPECT_TRUE(precond->ClickArrow(false));
        EXPECT_EQ(d.GetDlgItemText(CHBOptionsAdvanced::IDC_PRECONDITIONER), L"2");
        // No arrow is clicked after this, so the 7 lies outside the spin's range when OK is
        // clicked and is still stored.
        EXPECT_TRUE(d.TypeText(CHBOptionsAdvanced::IDC_STRONGLY_NONLINEAR, L"7"));
        d.ClickButton(IDOK);
        EXPECT_TRUE(d.HasEnded());
    });
    // No stop time, step or hb_maxh appears: the pairs and Max_h shown along the way left nothing
    // behind, because the final selections do not use them.
    EXPECT_EQ(OverridesText(options), "hb_stnonln=7 hb_preconditioner=2 hb_initguess=fewer_tones "
                                      "hb_continuation=source_stepping_last_tone");
}

// ---------------------------------------------------------------------------------------
// Oscillator

TEST_F(OptionPagesTest, OscillatorConfirmationForcesTheChosenGuessAndResetsTheOthers)
{
    // Control 1183 takes the initial guess and 1191 the nonlinear method. A start frequency is put
    // together from number and unit, so 2 in 1189 with GHz in 1259 gives 2GHz, while 3.5GHz typed
    // whole into 1198 needs no unit chosen.
    const PageCase cases[] = {
        {"the sweep stores even its defaults", {}, {L"select 1183=freq_sweep; click 1"},
         "osc_initial_guess=freq_sweep osc_freq_swp_start=1000000000 osc_freq_swp_end=5000000000 "
         "osc_freq_swp_numsteps=1000"},
        {"dc resets everything else",
         {"osc_initial_guess=freq_sweep", "osc_transient_stoptime=1e-6", "osc_freq_swp_numsteps=50",
          "osc_freq_swp_start=2GHz"},
         {L"select 1183=dc; click 1"}, "osc_initial_guess=dc"},
        {"no guess, no override", {"osc_freq_swp_numsteps=50", "osc_transient_step=1"}, {L"click 1"}, ""},
        {"an unknown method is written back as it stands", {"osc_nonlinear_method=levenberg"}, {L"click 1"},
         "osc_nonlinear_method=levenberg"},
        {"a typed method", {}, {L"text 1191=Descent; text 1183=arc; click 1"},
         "osc_initial_guess=arc osc_nonlinear_method=descent"},
        {"result as initial guess", {}, {L"check 1264=1; click 1"}, "osc_result_as_ig=1"},
        {"transient forces its pair", {}, {L"select 1183=transient; text 1192=1e-6; click 1"},
         "osc_initial_guess=transient osc_transient_stoptime=1e-06 osc_transient_step=0"},
        {"the older step is migrated", {"osc_transient_numcyc=40", "osc_initial_guess=transient"}, {L"click 1"},
         "osc_initial_guess=transient osc_transient_stoptime=0 osc_transient_step=40"},
        {"typed frequencies keep their units", {},
         {L"select 1183=freq_sweep; text 1189=2; select 1259=GHz; text 1198=3.5GHz; text 1190=10; click 1"},
         "osc_initial_guess=freq_sweep osc_freq_swp_start=2GHz osc_freq_swp_end=3.5GHz osc_freq_swp_numsteps=10"},
        {"stored frequencies come back as they were", {"osc_initial_guess=freq_sweep", "osc_freq_swp_end=4.5GHz"},
         {L"click 1"},
         "osc_initial_guess=freq_sweep osc_freq_swp_end=4.5GHz osc_freq_swp_start=1000000000 osc_freq_swp_numsteps=1000"},
        {"a sweep guess in another case is the sweep", {}, {L"text 1183=Freq_Sweep; click 1"},
         "osc_initial_guess=freq_sweep osc_freq_swp_start=1000000000 osc_freq_swp_end=5000000000 "
         "osc_freq_swp_numsteps=1000"},
        {"Cancel writes nothing", {"osc_transient_numcyc=40"}, {L"check 1264=1; click 2"}, "osc_transient_numcyc=40"},
    };
    RunCases<COscillatorOptions>(cases);
    // The messages are not cleared between rows, so this one check covers the whole table.
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionPagesTest, OscillatorFrequencyFieldsTakeANumberWithAFrequencyUnit)
{
    struct Typed {
        const wchar_t* text;
        bool accepted;
    };
    // The field wants one literal number. The unit may be left out or follow after a blank, and a
    // negative number passes, but a length unit, an expression, a name and an empty field are
    // refused.
    const Typed typed[] = {{L"2.5GHz", true}, {L"-7e29", true}, {L"3 MHz", true}, {L"2mm", false},
                           {L"(1+1)GHz", false}, {L"", false}, {L"F", false}, {L"abc", false}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(AString(t.text).UTF8());
        // The set and the messages belong to the fixture, so both are emptied; otherwise an
        // accepted row would leave overrides that a refused row must not have.
        options.ClearOverrides();
        messages.clear();
        COscillatorOptions page(&options);
        CScriptedUiDriver driver;
        // The run is set up here instead of through RunScripts because that helper drops the
        // result of DoModal, which this test needs. The script is built from actions, so the typed
        // text goes in as it stands.
        UiScript script;
        script.actions = {{UiAction::Select, COscillatorOptions::IDC_INITIAL_GUESS, L"freq_sweep"},
                          {UiAction::Text, COscillatorOptions::IDC_FREQUENCY_START, t.text},
                          {UiAction::Click, IDOK, L""}};
        driver.AddScript(script);
        CScopedUiDriver scope(&driver);
        COnePageOptionsDlg dialog(&page);
        // A refused value keeps the dialog open after the click on OK, and the run then ends as a
        // cancel.
        EXPECT_EQ(dialog.DoModal(), t.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(messages.empty(), t.accepted);
        // A refusal must store nothing at all, not even the freq_sweep guess, which was valid and
        // chosen before the bad frequency.
        EXPECT_EQ(options.GetOverrides().empty(), !t.accepted);
    }
}

TEST_F(OptionPagesTest, OscillatorLayoutFollowsTheInitialGuess)
{
    // Not the first method in the list, so the selection at index 1 below shows that the stored
    // value was looked up.
    Preset(options, "osc_nonlinear_method=descent");
    Preset(options, "osc_initial_guess=transient");
    COscillatorOptions page(&options);
    RunWith(page, [&](CDialog& d) {
        // The state is read from the page, which owns these controls, while the selections further
        // down go through the outer dialog.
        const auto shown = [&](int id) { return page.GetDlgItem(id)->IsWindowVisible(); };
        const auto text = [&](int id) { return page.GetDlgItemText(id); };
        auto* methods = dynamic_cast<CComboBox*>(page.GetDlgItem(COscillatorOptions::IDC_NONLINEAR_METHOD));
        ASSERT_NE(methods, nullptr);
        EXPECT_EQ(methods->GetCurSel(), 1);
        EXPECT_EQ(methods->Items(), (std::vector<AString>{L"newton", L"descent", L"damped_newton"}));
        EXPECT_EQ(page.GetTitle(), L" Oscillator Options");
        const int transientGroup[] = {COscillatorOptions::IDC_STOP_TIME, COscillatorOptions::IDC_STEP};
        const int sweepGroup[] = {COscillatorOptions::IDC_NUMBER_OF_STEPS_LABEL, COscillatorOptions::IDC_FREQUENCY_START,
                                  COscillatorOptions::IDC_FREQUENCY_END, COscillatorOptions::IDC_NUMBER_OF_STEPS,
                                  COscillatorOptions::IDC_FREQUENCY_START_UNIT, COscillatorOptions::IDC_FREQUENCY_END_UNIT};
        const int frame[] = {COscillatorOptions::IDC_GUESS_FRAME, COscillatorOptions::IDC_FIRST_LABEL,
                             COscillatorOptions::IDC_SECOND_LABEL};
        struct Layout {
            const wchar_t* entry;
            bool transient, sweep;
            const wchar_t *title, *first, *second;
        };
        // The first row selects nothing and checks the layout that the stored transient guess
        // gives on opening. The dc row hides the frame and both labels, and their texts are
        // expected to be the sweep's, as in the row before it.
        const Layout layouts[] = {
            {nullptr, true, false, L"Transient", L"Stop time", L"Step"},
            {L"freq_sweep", false, true, L"Frequency Sweep", L"Frequency Start", L"Frequency End"},
            {L"dc", false, false, L"Frequency Sweep", L"Frequency Start", L"Frequency End"},
            {L"transient", true, false, L"Transient", L"Stop time", L"Step"},
        };
        for (const Layout& l : layouts) {
            if (l.entry) {
                ASSERT_TRUE(d.SelectItem(COscillatorOptions::IDC_INITIAL_GUESS, l.entry));
            }
            SCOPED_TRACE(l.entry ? AString(l.entry).UTF8() : "opening");
            for (int id : transientGroup) EXPECT_EQ(shown(id), l.transient) << id;
            for (int id : sweepGroup) EXPECT_EQ(shown(id), l.sweep) << id;
            // The frame and its two labels serve both groups with different texts, so they
            // disappear only when neither group is shown.
            for (int id : frame) EXPECT_EQ(shown(id), l.transient || l.sweep) << id;
            EXPECT_EQ(text(COscillatorOptions::IDC_GUESS_FRAME), l.title);
            EXPECT_EQ(text(COscillatorOptions::IDC_FIRST_LABEL), l.first);
            EXPECT_EQ(text(COscillatorOptions::IDC_SECOND_LABEL), l.second);
        }
        // The defaults show as plain numbers with no unit chosen.
        ASSERT_TRUE(d.SelectItem(COscillatorOptions::IDC_INITIAL_GUESS, L"freq_sweep"));
        EXPECT_EQ(text(COscillatorOptions::IDC_FREQUENCY_START), L"1000000000");
        EXPECT_EQ(text(COscillatorOptions::IDC_FREQUENCY_START_UNIT), L"");
        EXPECT_EQ(text(COscillatorOptions::IDC_FREQUENCY_END), L"5000000000");
        EXPECT_NE(page.GetValidation(), nullptr);
        // With variables refused, a frequency has to be a number, and a name cannot be stored in
        // its place.
        EXPECT_FALSE(page.GetValidation()->m_bVariablesAllowed);
        d.ClickButton(IDOK);
    });
    // The page opened with transient and ends with the sweep, so the transient pair must be
    // absent, while the sweep's three values are written although nobody edited them.
    EXPECT_EQ(OverridesText(options), "osc_nonlinear_method=descent osc_initial_guess=freq_sweep "
                                      "osc_freq_swp_start=1000000000 osc_freq_swp_end=5000000000 "
                                      "osc_freq_swp_numsteps=1000");
    // The sweep's defaults stored that way equal the defaults: unit code 90 both.
    Value start;
    ASSERT_TRUE(options.GetValue(L"osc_freq_swp_start", start));
    Value defaultStart;
    ASSERT_TRUE(options.GetDefaultValue(L"osc_freq_swp_start", defaultStart));
    EXPECT_EQ(start, defaultStart);
}

} // namespace
