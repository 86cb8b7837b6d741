// The one-tone and N-tone oscillator pages of the setup wizard played by a user: the noise
// switch with its fixed "FNoi" row and the controls it enables, the harmonic-number fields
// and their focus rule, the initial-guess check, the oscillator and driven tone sets in the
// tone editor, the harmonic orders the pages report, and the setups' fields and statements
// after Finish.
#include <gtest/gtest.h>

#include "platform/mfc/SpinButton.h"
#include "platform/mfc/UiDriver.h"
#include "setups/OscillatorNtoneSetup.h"
#include "setups/OscillatorSetup.h"
#include "ui/setup/SimulationSetupDataMgr.h"
#include "ui/setup/EditToneMaxkDlg.h"
#include "ui/setup/OscillatorNtoneSetupDlg.h"
#include "ui/setup/OscillatorSetupDlg.h"
#include "ui/setup/tests/SetupPageTest.h"

#include <functional>
#include <string>

namespace {

bool Play(CDialog& dlg, const AString& text)
{
    UiScript script;
    if (!CScriptedUiDriver::ParseScript(text, script)) return false;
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

// The wizard gets `wizard`; each tone editor the next script of `editors` (Cancel when it
// does not end); the editors' captions and their row names after the script are recorded.
class Player : public IUiDriver {
public:
    Player(std::function<void(CDialog&)> wizard, std::vector<AString> editors)
        : m_wizard(std::move(wizard)), m_editors(std::move(editors))
    {
    }
    void RunDialog(CDialog& dlg) override
    {
        if (dlg.GetTemplateId() == CEditToneMaxkDlg::IDD) {
            captions.push_back(dlg.GetWindowText());
            if (m_next < m_editors.size()) {
                EXPECT_TRUE(Play(dlg, m_editors[m_next++]));
            }
            if (auto* editor = dynamic_cast<CEditToneMaxkDlg*>(&dlg)) {
                std::vector<AString> names;
                for (int row = 0; row < editor->GetGrid().GetRowCount(); ++row)
                    names.push_back(editor->GetGrid().GetCellText(row, CEditToneMaxkDlg::kNameColumn));
                rowNames.push_back(names);
            }
        } else {
            m_wizard(dlg);
        }
        if (!dlg.HasEnded()) dlg.OnCancel();
    }
    std::vector<AString> captions;
    std::vector<std::vector<AString>> rowNames;

private:
    std::function<void(CDialog&)> m_wizard;
    std::vector<AString> m_editors;
    size_t m_next = 0;
};

class OscillatorPagesTest : public SetupPageTest {
protected:
    // The sweeps remembered by earlier runs would stand in for an "FNoi" the setup lacks.
    void SetUp() override
    {
        SetupPageTest::SetUp();
        SimulationSetupDataMgr::Instance().Clear();
    }
    void TearDown() override
    {
        SimulationSetupDataMgr::Instance().Clear();
        SetupPageTest::TearDown();
    }
    template <class Setup>
    Setup* AddSetup(const wchar_t* name)
    {
        auto* setup = dynamic_cast<Setup*>(design->CreateDataBlock(Setup::kType));
        Setups().AttachDataBlock(setup);
        setup->SetName(name);
        return setup;
    }
    bool Edit(COrvelSimSetup* setup, std::function<void(CDialog&)> wizard, std::vector<AString> editors = {})
    {
        player = std::make_unique<Player>(std::move(wizard), std::move(editors));
        CScopedUiDriver scope(player.get());
        return Setups().EditSetupWithWizard(instance, setup);
    }
    bool RunNew(std::function<void(CDialog&)> wizard, std::vector<AString> editors = {})
    {
        player = std::make_unique<Player>(std::move(wizard), std::move(editors));
        CScopedUiDriver scope(player.get());
        return Setups().RunNewSetupWizard(instance);
    }
    static CWnd* Item(CDialog& wizard, int id)
    {
        CDialog* page = wizard.FindEmbeddedDialog(id);
        return page ? page->GetDlgItem(id) : nullptr;
    }
    static OrvelSimSetupPP* Page(CDialog& wizard)
    {
        return dynamic_cast<OrvelSimSetupPP*>(wizard.FindEmbeddedDialog(COscillatorNoiseFields::IDC_NOISE));
    }
    // The grid's rows as "name=sweep" joined by "|".
    static std::string Rows(CDialog& wizard)
    {
        std::string out;
        CBrevixGrid& grid = Page(wizard)->GetSweepGrid();
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            if (row) out += '|';
            out += grid.GetCellText(row, OrvelSimSetupPP::kSweepNameColumn).UTF8() + "=" +
                   grid.GetCellText(row, OrvelSimSetupPP::kSweepTextColumn).UTF8();
        }
        return out;
    }
    // The noise controls' states: label, edit and spin of the harmonic number, then the
    // noise-output label, text and button.
    static std::string NoiseControls(CDialog& wizard)
    {
        std::string out;
        for (int id : {1223, 1224, 1225, 1212, 1214, 1213}) {
            CWnd* control = Item(wizard, id);
            out += !control ? "-" : control->IsWindowEnabled() ? "1" : "0";
        }
        return out;
    }
    std::vector<AString> Asked() const
    {
        std::vector<AString> texts;
        for (const auto& box : desktop.GetAskedBoxes()) texts.push_back(box.text);
        return texts;
    }
    static AString Statement(COrvelSimSetup& setup)
    {
        AString text;
        setup.GetNetlistText(text);
        return text;
    }
    std::unique_ptr<Player> player;
};

// Noise on brings "FNoi" in as the second row (the first of an empty grid), a row the user
// cannot remove, and enables the harmonic number and the noise outputs; off takes the row
// out and disables them again; on once more brings back the same sweep, which Finish
// stores with the switch.
TEST_F(OscillatorPagesTest, NoiseSwitchAndItsFixedRow)
{
    const struct Case {
        bool ntone;
        bool otherSweep;
        const char* rowsOn;
        int fnoiRow;
    } cases[] = {
        {false, false, "FNoi=", 0},
        {false, true, "Temp=25|FNoi=", 1},
        {true, false, "FNoi=", 0},
        {true, true, "Temp=25|FNoi=", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        const AString name = AString::Format(L"Osc%d", ++n);
        COrvelSimSetup* setup = c.ntone ? static_cast<COrvelSimSetup*>(AddSetup<COscillatorNtoneSetup>(name.c_str()))
                                        : AddSetup<COscillatorSetup>(name.c_str());
        SimulationSetupDataMgr::Instance().Clear();
        if (c.otherSweep) setup->AddSweepDefinition(new SweepDefinition(AString(L"Temp"), AString(L"25")));
        const std::string row = std::to_string(c.fnoiRow);
        const bool finished = Edit(setup, [&](CDialog& wizard) {
            ASSERT_NE(Page(wizard), nullptr);
            EXPECT_EQ(NoiseControls(wizard), "000000");
            EXPECT_TRUE(Play(wizard, L"click 1373"));
            EXPECT_EQ(NoiseControls(wizard), "111111");
            EXPECT_EQ(Rows(wizard), c.rowsOn);
            EXPECT_TRUE(Page(wizard)->IsFixedVariable(L"FNoi"));
            // The user cannot remove the row.
            Play(wizard, AString(L"select 1336=") + AString(row) + L"; click 1124");
            EXPECT_EQ(Rows(wizard), c.rowsOn);
            EXPECT_TRUE(Play(wizard, AString(L"text 1336=") + AString(row) + L",1=LIN 1kHz 3kHz 1kHz"));
            EXPECT_TRUE(Play(wizard, L"click 1373"));
            EXPECT_EQ(NoiseControls(wizard), "000000");
            EXPECT_EQ(Rows(wizard), c.otherSweep ? "Temp=25" : "");
            EXPECT_FALSE(Page(wizard)->IsFixedVariable(L"FNoi"));
            EXPECT_TRUE(Play(wizard, L"click 1373"));
            const std::string sweep = "FNoi=LIN 1kHz 3kHz 1kHz";
            EXPECT_EQ(Rows(wizard), c.otherSweep ? "Temp=25|" + sweep : sweep);
            EXPECT_TRUE(Play(wizard, L"text 1224=3; click 12325"));
        });
        ASSERT_TRUE(finished);
        EXPECT_TRUE(setup->IsNoiseEnabled());
        ASSERT_NE(setup->FindSweepDefinition(L"FNoi"), nullptr);
        EXPECT_EQ(setup->FindSweepDefinition(L"FNoi")->GetSweepText(), L"LIN 1kHz 3kHz 1kHz");
        const AString statement = Statement(*setup);
        EXPECT_NE(statement.find(L"+ HARMONIC_NUMBER=3 \n+ 1000 3000 1000\n"), AString::npos) << statement.UTF8();
    }
}

// A setup stored with noise on opens with its "FNoi" row where it stands and the noise
// controls enabled; one stored with noise off loses a stale "FNoi" row on opening (it is
// remembered, so switching noise on brings it back).
TEST_F(OscillatorPagesTest, StoredNoiseOpensWithItsRow)
{
    for (const bool noise : {true, false}) {
        SCOPED_TRACE(noise);
        auto* setup = AddSetup<COscillatorSetup>(noise ? L"On" : L"Off");
        setup->SetNoise(noise);
        setup->AddSweepDefinition(new SweepDefinition(AString(L"FNoi"), AString(L"LIN 1kHz 2kHz 1kHz")));
        setup->AddSweepDefinition(new SweepDefinition(AString(L"Temp"), AString(L"25")));
        EXPECT_FALSE(Edit(setup, [&](CDialog& wizard) {
            EXPECT_EQ(NoiseControls(wizard), noise ? "111111" : "000000");
            EXPECT_EQ(Rows(wizard), noise ? "FNoi=LIN 1kHz 2kHz 1kHz|Temp=25" : "Temp=25");
            if (!noise) {
                EXPECT_TRUE(Play(wizard, L"click 1373"));
                EXPECT_EQ(Rows(wizard), "Temp=25|FNoi=LIN 1kHz 2kHz 1kHz");
            }
            EXPECT_TRUE(Play(wizard, L"click 2"));
        }));
        EXPECT_EQ(setup->GetNoise(), noise);  // Cancel keeps the setup
    }
}

// 0 in a harmonic number shows "Invalid data found." when the field is left for any control
// but Cancel, and the focus stays; leaving for Cancel shows nothing. Finish refuses a
// number below 1 the same way.
TEST_F(OscillatorPagesTest, HarmonicNumberBelowOneKeepsTheFocus)
{
    // Noise on opens the noise harmonic number; its row needs a sweep before Finish.
    const wchar_t* noiseOn = L"click 1373; text 1336=0,1=LIN 1kHz 2kHz 1kHz; ";
    const struct Case {
        bool ntone;
        int field;
        const wchar_t* before;
        const wchar_t* leave;
        bool message;
    } cases[] = {
        {false, 1343, L"", L"focus 1168", true},
        {false, 1343, L"", L"click 2", false},
        {false, 1224, noiseOn, L"focus 1343", true},
        {false, 1224, noiseOn, L"click 2", false},
        {true, 1224, noiseOn, L"click 1254", true},
        {true, 1224, noiseOn, L"click 2", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        const AString name = AString::Format(L"Osc%d", ++n);
        COrvelSimSetup* setup = c.ntone ? static_cast<COrvelSimSetup*>(AddSetup<COscillatorNtoneSetup>(name.c_str()))
                                        : AddSetup<COscillatorSetup>(name.c_str());
        const size_t asked = desktop.GetAskedBoxes().size();
        Edit(setup, [&](CDialog& wizard) {
            Play(wizard, AString(c.before) + AString::Format(L"text %d=0; ", c.field) + c.leave);
            if (c.message) {
                EXPECT_EQ(wizard.FindEmbeddedDialog(c.field)->GetFocusedControl()->GetDlgCtrlID(), c.field);
                // Finish refuses it too, then a valid number passes.
                EXPECT_TRUE(Play(wizard, L"click 12325"));
                EXPECT_FALSE(wizard.HasEnded());
                EXPECT_TRUE(Play(wizard, AString::Format(L"text %d=4; click 12325", c.field)));
                EXPECT_TRUE(wizard.HasEnded());
            }
        });
        if (!c.message) {
            EXPECT_EQ(desktop.GetAskedBoxes().size(), asked);
            continue;
        }
        EXPECT_EQ(desktop.GetAskedBoxes().size(), asked + 2);
        EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Invalid data found.");
        if (auto* one = dynamic_cast<COscillatorSetup*>(setup))
            EXPECT_EQ(c.field == 1343 ? one->GetMaxHarmonic() : one->GetHarmonicNumber(), 4);
        else
            EXPECT_EQ(dynamic_cast<COscillatorNtoneSetup*>(setup)->GetHarmonicNumber(), 4);
    }
}

// Both harmonic spins run from 1 to the largest int; the one-tone field follows a positive
// number as it is typed, which the page reports as its harmonic order.
TEST_F(OscillatorPagesTest, OneToneSpinsAndHarmonicOrder)
{
    auto* setup = AddSetup<COscillatorSetup>(L"Osc");
    setup->SetMaxHarmonic(9);
    EXPECT_FALSE(Edit(setup, [&](CDialog& wizard) {
        for (int id : {1340, 1225}) {
            auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(wizard, id));
            ASSERT_NE(spin, nullptr);
            int lower = 0, upper = 0;
            spin->GetRange(lower, upper);
            EXPECT_EQ(lower, 1);
            EXPECT_EQ(upper, 2147483647);
        }
        std::vector<int> orders;
        Page(wizard)->GetMaxHarmonics(orders);
        EXPECT_TRUE(Play(wizard, L"text 1343=12"));
        Page(wizard)->GetMaxHarmonics(orders);
        EXPECT_EQ(orders, (std::vector<int>{9, 12}));
        EXPECT_TRUE(Play(wizard, L"click 2"));
    }));
}

// An initial guess that is no value returns to the setup's tone, says so and, at Finish,
// keeps the page; a valid one is stored with the harmonic numbers and the switch.
TEST_F(OscillatorPagesTest, InitialGuessCheck)
{
    auto* setup = AddSetup<COscillatorSetup>(L"Osc");
    setup->SetTone(L"2GHz");
    const size_t asked = desktop.GetAskedBoxes().size();
    bool finished = Edit(setup, [&](CDialog& wizard) {
        EXPECT_TRUE(Play(wizard, L"text 1168=2GHz+; focus 1343"));
        EXPECT_EQ(Item(wizard, 1168)->GetWindowText(), L"2GHz");
        EXPECT_TRUE(Play(wizard, L"text 1168=3GHz*; click 12325"));
        EXPECT_FALSE(wizard.HasEnded());
        EXPECT_EQ(Item(wizard, 1168)->GetWindowText(), L"2GHz");
        EXPECT_EQ(wizard.FindEmbeddedDialog(1168)->GetFocusedControl()->GetDlgCtrlID(), 1168);
        EXPECT_TRUE(Play(wizard, L"text 1168=3GHz; text 1343=5; click 1373; text 1224=2; "
                                 L"text 1336=0,1=LIN 1kHz 2kHz 1kHz; click 12325"));
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(desktop.GetAskedBoxes().size(), asked + 2);
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Invalid data found.");
    EXPECT_EQ(setup->GetTone(), L"3GHz");
    EXPECT_EQ(setup->GetMaxHarmonic(), 5);
    EXPECT_EQ(setup->GetHarmonicNumber(), 2);
    EXPECT_TRUE(setup->GetNoise());
    EXPECT_EQ(Statement(*setup), L".OSC MAXK=5 \n+ TONES=3000000000\n+ HARMONIC_NUMBER=2 \n+ 1000 2000 1000\n\n");

    // Leaving for Cancel: no check, no message.
    const size_t before = desktop.GetAskedBoxes().size();
    EXPECT_FALSE(Edit(setup, [](CDialog& wizard) { EXPECT_TRUE(Play(wizard, L"text 1168=x+; click 2")); }));
    EXPECT_EQ(desktop.GetAskedBoxes().size(), before);
    EXPECT_EQ(setup->GetTone(), L"3GHz");

    // A guess in a unit of another kind: refused on leaving and at Finish, like one that
    // is no value; the setup keeps its tone.
    EXPECT_FALSE(Edit(setup, [](CDialog& wizard) {
        EXPECT_TRUE(Play(wizard, L"text 1168=2ns; focus 1343"));
        EXPECT_EQ(Item(wizard, 1168)->GetWindowText(), L"3GHz");
        EXPECT_TRUE(Play(wizard, L"text 1168=2ns; click 12325"));
        EXPECT_FALSE(wizard.HasEnded());
        EXPECT_EQ(wizard.FindEmbeddedDialog(1168)->GetFocusedControl()->GetDlgCtrlID(), 1168);
        EXPECT_TRUE(Play(wizard, L"text 1168=2ns"));
        auto* page = dynamic_cast<OrvelSimSetupPP*>(wizard.FindEmbeddedDialog(1168));
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->CheckPage());
        EXPECT_TRUE(Play(wizard, L"click 2"));
    }));
    EXPECT_EQ(setup->GetTone(), L"3GHz");
    ASSERT_EQ(desktop.GetAskedBoxes().size(), before + 3);
    for (size_t i = before; i < desktop.GetAskedBoxes().size(); ++i)
        EXPECT_EQ(desktop.GetAskedBoxes()[i].text, L"Invalid unit type.");
}

// A new N-tone setup shows one oscillator and one driven tone; the driven editor names new
// rows RF2, RF3; each editor has its caption; Finish stores both sets and the statement
// lists the oscillator tones, then the driven ones.
TEST_F(OscillatorPagesTest, NewNtoneSetupTones)
{
    std::vector<int> orders;
    const bool finished = RunNew(
        [&](CDialog& wizard) {
            ASSERT_TRUE(Play(wizard, L"select 3007=Oscillator Analysis; select 3013=N-Tone; text 3009=OscN; "
                                     L"click 12324"));
            for (int id : {1255, 1253}) {
                ASSERT_NE(Item(wizard, id), nullptr);
                EXPECT_EQ(Item(wizard, id)->GetWindowText(), L"1");
                EXPECT_FALSE(Item(wizard, id)->IsWindowEnabled());
            }
            EXPECT_TRUE(Play(wizard, L"click 1237; click 1254; click 1254"));
            EXPECT_EQ(Item(wizard, 1253)->GetWindowText(), L"3");
            EXPECT_EQ(Item(wizard, 1255)->GetWindowText(), L"1");
            Page(wizard)->GetMaxHarmonics(orders);
            EXPECT_TRUE(Play(wizard, L"click 12325"));
        },
        {L"text 1163=3; text 2136=2,1=2GHz; text 2136=1,2=4; click 1", L"text 2136=0,2=9; click 2",
         L"text 2136=0,1=0.9GHz; click 1"});
    ASSERT_TRUE(finished);
    EXPECT_EQ(player->captions, (std::vector<AString>{COscillatorNtoneSetupDlg::kDrivenCaption,
                                                      COscillatorNtoneSetupDlg::kOscillatorCaption,
                                                      COscillatorNtoneSetupDlg::kOscillatorCaption}));
    ASSERT_EQ(player->rowNames.size(), 3u);
    EXPECT_EQ(player->rowNames[0], (std::vector<AString>{L"RF1", L"RF2", L"RF3"}));
    EXPECT_EQ(player->rowNames[1], (std::vector<AString>{L"F1"}));
    EXPECT_EQ(orders, (std::vector<int>{7, 7, 4, 7}));
    auto* setup = dynamic_cast<COscillatorNtoneSetup*>(Setups().FindBlock(L"OscN"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetNumberOfOscillatorTones(), 1);
    EXPECT_EQ(Harmonics(setup->GetMaxkMap()), "F1=7 ");
    EXPECT_EQ(setup->GetTones(), (std::vector<AString>{L"0.9GHz"}));
    EXPECT_EQ(setup->GetNumberOfDrivenTones(), 3);
    EXPECT_EQ(Harmonics(setup->GetDrivenMaxkMap()), "RF1=7 RF2=4 RF3=7 ");
    EXPECT_EQ(setup->GetDrivenTones(), (std::vector<AString>{L"1Ghz", L"1Ghz", L"2GHz"}));
    EXPECT_FALSE(setup->GetNoise());
    EXPECT_EQ(Statement(*setup), L".OSC\n+ MAXK=[7,7,4,7]\n+ TONES=[900000000 1000000000 1000000000 2000000000]\n\n");
}

// The page reports the oscillator tones' highest harmonics, then the driven tones'; it hands
// the stored sets to the editors and a stored set survives Cancel.
TEST_F(OscillatorPagesTest, NtoneHarmonicOrdersAndStoredSets)
{
    auto* setup = AddSetup<COscillatorNtoneSetup>(L"OscN");
    setup->SetNumberOfOscillatorTones(1);
    setup->SetMaxkMap({{L"F1", L"7"}});
    setup->SetTones({L"1GHz"});
    setup->SetNumberOfDrivenTones(2);
    setup->SetDrivenMaxkMap({{L"RF1", L"3"}, {L"RF2", L"5"}});
    setup->SetDrivenTones({L"2GHz", L"3GHz"});
    std::vector<int> orders;
    ASSERT_TRUE(Edit(
        setup,
        [&](CDialog& wizard) {
            Page(wizard)->GetMaxHarmonics(orders);
            EXPECT_EQ(Item(wizard, 1253)->GetWindowText(), L"2");
            EXPECT_TRUE(Play(wizard, L"click 1237; click 1237; click 12325"));
        },
        {L"text 1163=3; click 2", L"text 1163=1; click 1"}));
    EXPECT_EQ(orders, (std::vector<int>{7, 3, 5}));
    EXPECT_EQ(player->rowNames[0], (std::vector<AString>{L"RF1", L"RF2", L"RF3"}));
    EXPECT_EQ(setup->GetNumberOfDrivenTones(), 1);
    EXPECT_EQ(Harmonics(setup->GetDrivenMaxkMap()), "RF1=3 ");
    EXPECT_EQ(setup->GetDrivenTones(), (std::vector<AString>{L"2GHz"}));
    EXPECT_EQ(Harmonics(setup->GetMaxkMap()), "F1=7 ");
}

// A stored setup without driven tones: the page shows its default driven tone, but neither
// an untouched driven editor nor an edit of the oscillator tones writes it; once the user
// changes it in the editor, it is the setup's.
TEST_F(OscillatorPagesTest, DefaultDrivenToneOnlyWhenTheUserChangedIt)
{
    auto* setup = AddSetup<COscillatorNtoneSetup>(L"OscN");
    setup->SetNumberOfOscillatorTones(1);
    setup->SetMaxkMap({{L"F1", L"5"}});
    setup->SetTones({L"1GHz"});
    ASSERT_TRUE(Edit(
        setup, [&](CDialog& wizard) { EXPECT_TRUE(Play(wizard, L"click 1237; click 1254; click 12325")); },
        {L"click 1", L"text 2136=0,2=4; click 1"}));
    EXPECT_EQ(Harmonics(setup->GetMaxkMap()), "F1=4 ");
    EXPECT_EQ(setup->GetNumberOfDrivenTones(), 0);
    EXPECT_TRUE(setup->GetDrivenMaxkMap().empty());
    EXPECT_TRUE(setup->GetDrivenTones().empty());
    EXPECT_EQ(Statement(*setup), L".OSC\n+ MAXK=[4]\n+ TONES=[1000000000]\n\n");

    ASSERT_TRUE(Edit(
        setup, [&](CDialog& wizard) { EXPECT_TRUE(Play(wizard, L"click 1237; click 12325")); },
        {L"text 2136=0,2=3; click 1"}));
    EXPECT_EQ(setup->GetNumberOfDrivenTones(), 1);
    EXPECT_EQ(Harmonics(setup->GetDrivenMaxkMap()), "RF1=3 ");
    EXPECT_EQ(setup->GetDrivenTones(), (std::vector<AString>{L"1Ghz"}));
}

// Driven tones from the tenth on keep their places: their highest harmonics line up with
// their tones in the page's harmonic orders and in the statement. The oscillator tone the
// page shows for a setup without any is its default, left as it was: the setup gets none.
TEST_F(OscillatorPagesTest, TenDrivenTonesAndMore)
{
    auto* setup = AddSetup<COscillatorNtoneSetup>(L"OscN");
    std::vector<int> orders;
    ASSERT_TRUE(Edit(
        setup,
        [&](CDialog& wizard) {
            EXPECT_TRUE(Play(wizard, L"click 1237"));
            Page(wizard)->GetMaxHarmonics(orders);
            EXPECT_TRUE(Play(wizard, L"click 12325"));
        },
        {L"text 1163=11; text 2136=1,2=2; text 2136=9,2=10; text 2136=9,1=10GHz; click 1"}));
    EXPECT_EQ(orders, (std::vector<int>{7, 7, 2, 7, 7, 7, 7, 7, 7, 7, 10, 7}));
    EXPECT_TRUE(setup->GetMaxkMap().empty());
    EXPECT_TRUE(setup->GetTones().empty());
    EXPECT_EQ(setup->GetNumberOfOscillatorTones(), 0);
    const AString statement = Statement(*setup);
    EXPECT_NE(statement.find(L"+ MAXK=[7,2,7,7,7,7,7,7,7,10,7]\n"), AString::npos) << statement.UTF8();
    EXPECT_NE(statement.find(L" 10000000000 1000000000]\n"), AString::npos) << statement.UTF8();
}

}  // namespace
