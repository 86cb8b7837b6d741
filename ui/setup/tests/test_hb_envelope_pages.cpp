// The one-tone, N-tone and envelope pages of the setup wizard played by a user: the tones
// edited in the tone editor as a dialog of its own, the rules that follow the tone count,
// the harmonic number and tone checks, the envelope's time window, the harmonic orders the
// pages report, and the setups' fields and netlist after Finish.
#include <gtest/gtest.h>

#include "platform/mfc/SpinButton.h"
#include "platform/mfc/UiDriver.h"
#include "setups/EnvelopeSetup.h"
#include "setups/HB1ToneSetup.h"
#include "setups/HBnToneSetup.h"
#include "ui/setup/EditToneMaxkDlg.h"
#include "ui/setup/EnvelopeSetupDlg.h"
#include "ui/setup/HB1ToneSetupDlg.h"
#include "ui/setup/HBnToneSetupDlg.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"
#include "ui/setup/tests/SetupPageTest.h"

#include <functional>
#include <string>

namespace {

// Plays one UI script on a dialog the way the scripted driver does; false when a step
// was not taken.
bool Play(CDialog& dlg, const wchar_t* text)
{
    UiScript script;
    if (!CScriptedUiDriver::ParseScript(AString(text), script)) return false;
    bool all = true;
    for (const UiAction& action : script.actions) all = PerformUiAction(dlg, action) && all;
    return all;
}

std::string Harmonics(const MaxkMap& maxk)
{
    std::string out;
    for (const auto& [name, harmonic] : maxk) out += name.UTF8() + "=" + harmonic.UTF8() + " ";
    return out;
}

class HBEnvelopePagesTest : public SetupPageTest {
protected:
    template <class Setup>
    Setup* Find(const wchar_t* name)
    {
        return dynamic_cast<Setup*>(Setups().FindBlock(name));
    }
    // A new envelope setup "Env" made with the wizard; null when the wizard did not make it.
    CEnvelopeSetup* NewEnvelope()
    {
        EXPECT_TRUE(RunNew([](CDialog& wizard) {
            EXPECT_TRUE(Play(wizard, L"select 3007=Envelope Analysis; text 3009=Env; click 12324; click 12325"));
        }));
        return Find<CEnvelopeSetup>(L"Env");
    }
    // Runs the wizard: `wizard` plays the wizard, each tone editor gets the next of
    // `editors` (ended with Cancel when the script does not end it).
    bool RunNew(const std::function<void(CDialog&)>& wizard, std::vector<const wchar_t*> editors = {})
    {
        Driver user(wizard, std::move(editors));
        CScopedUiDriver scope(&user);
        return Setups().RunNewSetupWizard(instance);
    }
    bool RunEdit(COrvelSimSetup* setup, const std::function<void(CDialog&)>& wizard,
                 std::vector<const wchar_t*> editors = {})
    {
        Driver user(wizard, std::move(editors));
        CScopedUiDriver scope(&user);
        return Setups().EditSetupWithWizard(instance, setup);
    }
    std::vector<AString> Asked() const
    {
        std::vector<AString> texts;
        for (const auto& box : desktop.GetAskedBoxes()) texts.push_back(box.text);
        return texts;
    }
    static CWnd* PageItem(CDialog& wizard, int id)
    {
        CDialog* page = wizard.FindEmbeddedDialog(id);
        return page ? page->GetDlgItem(id) : nullptr;
    }

    class Driver : public IUiDriver {
    public:
        Driver(std::function<void(CDialog&)> wizard, std::vector<const wchar_t*> editors)
            : m_wizard(std::move(wizard)), m_editors(std::move(editors))
        {
        }
        void RunDialog(CDialog& dlg) override
        {
            if (dlg.GetTemplateId() == CEditToneMaxkDlg::IDD) {
                if (m_next < m_editors.size()) {
                    EXPECT_TRUE(Play(dlg, m_editors[m_next++]));
                }
                if (auto* editor = dynamic_cast<CEditToneMaxkDlg*>(&dlg)) lastEditorNumbers = editor->m_numbers;
            } else {
                m_wizard(dlg);
            }
            if (!dlg.HasEnded()) dlg.OnCancel();
        }
        std::vector<AString> lastEditorNumbers;

    private:
        std::function<void(CDialog&)> m_wizard;
        std::vector<const wchar_t*> m_editors;
        size_t m_next = 0;
    };
};

// A new N-tone or envelope setup opens with one tone, Method on and Trim Tolerance off; three
// tones from the tone editor turn both around, and Finish stores the three tones.
TEST_F(HBEnvelopePagesTest, ToneCountRulesOnNewMultiTonePages)
{
    struct Case {
        const wchar_t* cover;
        const wchar_t* name;
    } cases[] = {
        {L"select 3007=Harmonic Balance; select 3013=N-Tone; text 3009=HBn; click 12324", L"HBn"},
        {L"select 3007=Envelope Analysis; text 3009=Env; click 12324", L"Env"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        std::vector<int> before, after;
        const bool finished = RunNew(
            [&](CDialog& wizard) {
                ASSERT_TRUE(Play(wizard, c.cover));
                ASSERT_NE(PageItem(wizard, 1163), nullptr);
                EXPECT_EQ(PageItem(wizard, 1163)->GetWindowText(), L"1");
                EXPECT_FALSE(PageItem(wizard, 1163)->IsWindowEnabled());
                EXPECT_TRUE(PageItem(wizard, 1289)->IsWindowEnabled());
                EXPECT_FALSE(PageItem(wizard, 1290)->IsWindowEnabled());
                auto* page = dynamic_cast<OrvelSimSetupPP*>(wizard.FindEmbeddedDialog(1163));
                page->GetMaxHarmonics(before);
                EXPECT_TRUE(Play(wizard, L"click 1236"));
                EXPECT_EQ(PageItem(wizard, 1163)->GetWindowText(), L"3");
                EXPECT_FALSE(PageItem(wizard, 1289)->IsWindowEnabled());
                EXPECT_TRUE(PageItem(wizard, 1290)->IsWindowEnabled());
                page->GetMaxHarmonics(after);
                EXPECT_TRUE(Play(wizard, L"click 12325"));
            },
            {L"text 1163=3; text 2136=1,2=4; text 2136=2,1=2.5GHz; click 1"});
        ASSERT_TRUE(finished);
        EXPECT_EQ(before, std::vector<int>{7});
        EXPECT_EQ(after, (std::vector<int>{7, 4, 7}));
        AString netlist;
        if (auto* hbn = Find<CHBnToneSetup>(c.name)) {
            EXPECT_EQ(hbn->GetNumberOfTones(), 3);
            EXPECT_EQ(Harmonics(hbn->GetMaxkMap()), "F1=7 F2=4 F3=7 ");
            EXPECT_EQ(hbn->GetTones(), (std::vector<AString>{L"1Ghz", L"1Ghz", L"2.5GHz"}));
            hbn->GetNetlistText(netlist);
        } else {
            auto* env = Find<CEnvelopeSetup>(c.name);
            ASSERT_NE(env, nullptr);
            EXPECT_EQ(env->GetNumberOfTones(), 3);
            EXPECT_EQ(Harmonics(env->GetMaxkMap()), "F1=7 F2=4 F3=7 ");
            EXPECT_EQ(env->GetTones(), (std::vector<AString>{L"1Ghz", L"1Ghz", L"2.5GHz"}));
            env->GetNetlistText(netlist);
        }
        EXPECT_NE(netlist.find(L"[7,4,7]"), AString::npos) << netlist.UTF8();
        EXPECT_NE(netlist.find(L"TRIM_TOL"), AString::npos) << netlist.UTF8();
    }
}

// The envelope page hands the stored highest harmonics to the tone editor, so OK keeps a
// stored 5; Cancel in the editor keeps the page's tones; the start time shows but never
// edits, the stop time and the envelope fields are stored.
TEST_F(HBEnvelopePagesTest, EnvelopeKeepsHarmonicsAndItsStartTime)
{
    CEnvelopeSetup* env = NewEnvelope();
    ASSERT_NE(env, nullptr);
    env->SetNumberOfTones(2);
    env->SetMaxkMap(MaxkMap{{L"F1", L"9"}, {L"F2", L"5"}});
    env->SetTones({L"1GHz", L"1.1GHz"});
    env->SetTimeStart(L"2ns");
    std::vector<AString> shownNumbers;
    const bool finished = RunEdit(
        env,
        [&](CDialog& wizard) {
            CWnd* start = PageItem(wizard, 1279);
            ASSERT_NE(start, nullptr);
            EXPECT_EQ(start->GetWindowText(), L"2");
            EXPECT_FALSE(start->IsWindowEnabled());
            EXPECT_FALSE(Play(wizard, L"text 1279=5"));
            EXPECT_TRUE(Play(wizard, L"click 1236; click 1236"));
            EXPECT_TRUE(Play(wizard, L"text 1280=20; select 1283=bdf2; text 1282=10MHz; click 12325"));
        },
        {L"click 1", L"text 2136=1,2=3; click 2"});
    ASSERT_TRUE(finished);
    EXPECT_EQ(Harmonics(env->GetMaxkMap()), "F1=9 F2=5 ");
    EXPECT_EQ(env->GetTimeStart(), L"2ns");
    EXPECT_EQ(env->GetEnvelopeMethod(), L"bdf2");
    EXPECT_EQ(env->GetModulationBandwidth(), L"10MHz");
    EXPECT_TRUE(Asked().empty());
}

// The one-tone page: the harmonic number keeps the focus below 1 unless the user leaves for
// Cancel; a tone that is no value says so and keeps the page; the spin covers 1 up to the
// largest int, which the page reports as it is.
TEST_F(HBEnvelopePagesTest, OneToneChecksHarmonicAndTone)
{
    const wchar_t* cover = L"select 3007=Harmonic Balance; select 3013=1-Tone; text 3009=HB; click 12324";
    // 0, then a click elsewhere: the message, the focus stays; a valid number then passes.
    bool finished = RunNew([&](CDialog& wizard) {
        ASSERT_TRUE(Play(wizard, cover));
        auto* spin = dynamic_cast<CSpinButtonCtrl*>(PageItem(wizard, 1340));
        ASSERT_NE(spin, nullptr);
        int lower = 0, upper = 0;
        spin->GetRange(lower, upper);
        EXPECT_EQ(lower, 1);
        EXPECT_EQ(upper, 2147483647);
        EXPECT_FALSE(Play(wizard, L"text 1343=0; focus 1168"));
        EXPECT_EQ(wizard.FindEmbeddedDialog(1343)->GetFocusedControl()->GetDlgCtrlID(), 1343);
        // The field follows the text while it holds a positive number, before it is left.
        EXPECT_TRUE(Play(wizard, L"text 1343=2147483647"));
        auto* page = dynamic_cast<OrvelSimSetupPP*>(wizard.FindEmbeddedDialog(1343));
        std::vector<int> orders;
        page->GetMaxHarmonics(orders);
        EXPECT_EQ(orders, std::vector<int>{2147483647});
        EXPECT_TRUE(Play(wizard, L"text 1343=5; select 1340=up; text 1168=2GHz; click 12325"));
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(Asked(), std::vector<AString>{L"Invalid data found."});
    auto* hb = Find<CHB1ToneSetup>(L"HB");
    ASSERT_NE(hb, nullptr);
    EXPECT_EQ(hb->GetMaxHarmonic(), 6);
    EXPECT_EQ(hb->GetTone(), L"2GHz");

    // 0, then Cancel: no message.
    const size_t asked = desktop.GetAskedBoxes().size();
    EXPECT_FALSE(RunEdit(hb, [](CDialog& wizard) { EXPECT_TRUE(Play(wizard, L"text 1343=0; click 2")); }));
    EXPECT_EQ(desktop.GetAskedBoxes().size(), asked);

    // A tone that is no value keeps the page with a message, and keeps the typed text.
    finished = RunEdit(hb, [](CDialog& wizard) {
        EXPECT_FALSE(Play(wizard, L"text 1168=2GHz+; focus 1343"));
        EXPECT_TRUE(Play(wizard, L"click 12325"));
        EXPECT_FALSE(wizard.HasEnded());
        EXPECT_EQ(PageItem(wizard, 1168)->GetWindowText(), L"2GHz+");
        EXPECT_EQ(wizard.FindEmbeddedDialog(1168)->GetFocusedControl()->GetDlgCtrlID(), 1168);
        EXPECT_TRUE(Play(wizard, L"text 1168=3GHz; click 12325"));
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(hb->GetTone(), L"3GHz");
    EXPECT_EQ(desktop.GetAskedBoxes().size(), asked + 2);  // leaving the field, then Finish
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Invalid data found.");

    // A tone in a unit of another kind: refused on leaving and at Finish; the setup keeps
    // its tone.
    const size_t before = desktop.GetAskedBoxes().size();
    finished = RunEdit(hb, [](CDialog& wizard) {
        EXPECT_FALSE(Play(wizard, L"text 1168=2ns; focus 1343"));
        Play(wizard, L"click 12325");
        EXPECT_FALSE(wizard.HasEnded());
        EXPECT_EQ(PageItem(wizard, 1168)->GetWindowText(), L"2ns");
        EXPECT_EQ(wizard.FindEmbeddedDialog(1168)->GetFocusedControl()->GetDlgCtrlID(), 1168);
        auto* page = dynamic_cast<OrvelSimSetupPP*>(wizard.FindEmbeddedDialog(1168));
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->CheckPage());
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(hb->GetTone(), L"3GHz");
    ASSERT_EQ(desktop.GetAskedBoxes().size(), before + 3);
    for (size_t i = before; i < desktop.GetAskedBoxes().size(); ++i)
        EXPECT_EQ(desktop.GetAskedBoxes()[i].text, L"Invalid unit type.");
}

// Envelope times in a unit of another kind are refused on leaving the field and at Finish;
// the setup keeps its times. An empty step (a new setup's) is no reason to refuse Finish.
TEST_F(HBEnvelopePagesTest, EnvelopeTimesOfAnotherKindAreRefused)
{
    CEnvelopeSetup* env = NewEnvelope();
    ASSERT_NE(env, nullptr);
    env->SetTimeStop(L"10ns");
    env->SetTimeStep(L"1ns");
    for (int field : {1280, 1281}) {
        SCOPED_TRACE(field);
        const size_t asked = desktop.GetAskedBoxes().size();
        const bool finished = RunEdit(env, [field](CDialog& wizard) {
            EXPECT_FALSE(Play(wizard, AString::Format(L"text %d=100MHz; focus 1290", field).c_str()));
            EXPECT_EQ(PageItem(wizard, field)->GetWindowText(), L"100MHz");
            EXPECT_EQ(wizard.FindEmbeddedDialog(field)->GetFocusedControl()->GetDlgCtrlID(), field);
            auto* page = dynamic_cast<OrvelSimSetupPP*>(wizard.FindEmbeddedDialog(field));
            ASSERT_NE(page, nullptr);
            EXPECT_FALSE(page->CheckPage());
            Play(wizard, L"click 12325");
            EXPECT_FALSE(wizard.HasEnded());
        });
        EXPECT_FALSE(finished);
        EXPECT_EQ(env->GetTimeStop(), L"10ns");
        EXPECT_EQ(env->GetTimeStep(), L"1ns");
        ASSERT_GE(desktop.GetAskedBoxes().size(), asked + 2);
        for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i)
            EXPECT_EQ(desktop.GetAskedBoxes()[i].text, L"Invalid unit type.");
    }
    env->SetTimeStep(L"");
    EXPECT_TRUE(RunEdit(env, [](CDialog& wizard) { EXPECT_TRUE(Play(wizard, L"click 12325")); }));
    EXPECT_EQ(env->GetTimeStep(), L"");
}

// Finish checks the stop and step as leaving them does: an emptied stop or a text that is
// no time refuses Finish with the field's message, and the setup keeps its times; a scale
// letter is read in SI units, never scaled by the unit box's unit.
TEST_F(HBEnvelopePagesTest, FinishChecksTheTimesAsLeavingThemDoes)
{
    CEnvelopeSetup* env = NewEnvelope();
    ASSERT_NE(env, nullptr);
    env->SetTimeStop(L"10ns");
    env->SetTimeStep(L"1ns");
    const struct {
        const wchar_t* script;
        const wchar_t* message;
    } refused[] = {
        {L"text 1280=; click 12325", L"'Time Stop' is empty."},
        {L"text 1281=nan; click 12325", L"Wrong expression in 'Time Step'.\n'nan' is not a finite number."},
        {L"text 1280=1e400; click 12325", nullptr},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(AString(c.script).UTF8());
        const size_t asked = desktop.GetAskedBoxes().size();
        EXPECT_FALSE(RunEdit(env, [&c](CDialog& wizard) {
            Play(wizard, c.script);
            EXPECT_FALSE(wizard.HasEnded());
        }));
        EXPECT_EQ(env->GetTimeStop(), L"10ns");
        EXPECT_EQ(env->GetTimeStep(), L"1ns");
        ASSERT_GT(desktop.GetAskedBoxes().size(), asked);
        if (c.message) {
            EXPECT_EQ(desktop.GetAskedBoxes().back().text, c.message);
        }
    }
    EXPECT_TRUE(RunEdit(env, [](CDialog& wizard) { EXPECT_TRUE(Play(wizard, L"text 1280=3n; text 1281=3p; click 12325")); }));
    EXPECT_EQ(env->GetTimeStop(), L"3ns");
    EXPECT_EQ(env->GetTimeStep(), L"3ps");
}

}  // namespace
