// The time-varying noise page of the setup wizard played by a user: the steady-state rule
// by analysis type and tone count, the per-tone lists that follow the tone editor, the
// locked editors, the probe lists and the input-referred rule, and Finish refused without
// a sweep; then the setup's fields and statement.
#include <gtest/gtest.h>

#include "netlist/CSPortMgr.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/UiDriver.h"
#include "setups/PXFSetup.h"
#include "setups/TVNoiseSetup.h"
#include "setups/tests/SetupKindTest.h"
#include "ui/setup/EditToneMaxkDlg.h"
#include "ui/setup/PXFSetupDlg.h"
#include "ui/setup/SteadyStateTones.h"
#include "ui/setup/TVNoiseSetupDlg.h"
#include "ui/setup/tests/SetupPageTest.h"
#include "ui/tools/OrvelNode.h"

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

std::string Joined(const std::vector<AString>& list)
{
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += '|';
        out += list[i].UTF8();
    }
    return out + "]";
}

// The wizard gets `wizard`; each tone editor the next script of `editors` (Cancel when it
// does not end), its caption and number title recorded.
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
            if (auto* editor = dynamic_cast<CEditToneMaxkDlg*>(&dlg)) {
                titles.push_back(editor->GetGrid().GetColumnTitle(CEditToneMaxkDlg::kNumberColumn));
                const bool locked = !editor->GetDlgItem(CEditToneMaxkDlg::IDC_TONE_COUNT)->IsWindowEnabled();
                lockedEditors.push_back(locked);
            }
            if (m_next < m_editors.size()) {
                EXPECT_TRUE(Play(dlg, m_editors[m_next++]));
            }
        } else {
            m_wizard(dlg);
        }
        if (!dlg.HasEnded()) dlg.OnCancel();
    }
    std::vector<AString> captions;
    std::vector<AString> titles;
    std::vector<bool> lockedEditors;

private:
    std::function<void(CDialog&)> m_wizard;
    std::vector<AString> m_editors;
    size_t m_next = 0;
};

class TVNoisePageTest : public SetupPageTest {
protected:
    // A noise setup of `count` tones "F1".. with the highest harmonic 5, the steady state
    // `type` and, unless `sweep` is false, a frequency sweep.
    CTVNoiseSetup* AddSetup(const AString& name, int count, const wchar_t* type, bool sweep = true)
    {
        auto* setup = dynamic_cast<CTVNoiseSetup*>(design->CreateDataBlock(CTVNoiseSetup::kType));
        Setups().AttachDataBlock(setup);
        setup->SetName(name);
        MaxkMap maxk;
        std::vector<AString> tones;
        for (int i = 1; i <= count; ++i) {
            maxk.emplace(ToneKey(i), AString(L"5"));
            tones.push_back(AString::Format(L"%dGHz", i));
        }
        setup->SetNumberOfTones(count);
        setup->SetMaxkMap(maxk);
        setup->SetTones(tones);
        setup->SetSmallSignalAnalysis(type);
        if (sweep) setup->AddSweepDefinition(new SweepDefinition(AString(L"F"), AString(L"1MHz")));
        return setup;
    }
    static CWnd* Item(CDialog& wizard, int id)
    {
        CDialog* page = wizard.FindEmbeddedDialog(id);
        return page ? page->GetDlgItem(id) : nullptr;
    }
    static std::string Enabled(CDialog& wizard)
    {
        std::string out;
        for (int id : {SMultiToneFields::IDC_METHOD, SMultiToneFields::IDC_AUTO_REFINE,
                       SMultiToneFields::IDC_TRIM_TOLERANCE})
            out += Item(wizard, id)->IsWindowEnabled() ? "1" : "0";
        return out;
    }
    static std::vector<AString> Entries(CDialog& wizard, int id)
    {
        auto* list = dynamic_cast<CComboBox*>(Item(wizard, id));
        return list ? list->Items() : std::vector<AString>{};
    }
    bool Edit(COrvelSimSetup* setup, std::function<void(CDialog&)> wizard, std::vector<AString> editors = {})
    {
        player = std::make_unique<Player>(std::move(wizard), std::move(editors));
        CScopedUiDriver scope(player.get());
        return Setups().EditSetupWithWizard(instance, setup);
    }
    std::unique_ptr<Player> player;
};

// Method is for one harmonic-balance tone, the trim tolerance for three or more, refinement
// for any harmonic-balance steady state; an oscillator steady state takes none of them. A
// new analysis type applies the whole rule.
TEST_F(TVNoisePageTest, SteadyStateRuleFollowsTypeAndCount)
{
    const struct Case {
        const wchar_t* type;
        int tones;
        const char* enabled;  // Method, Auto Refine, Trim Tolerance
        const wchar_t* other;
        const char* afterOther;
    } cases[] = {
        {L"HB", 1, "110", L"OSC", "000"}, {L"hb", 2, "010", L"OSC", "000"}, {L"HB", 3, "011", L"OSC", "000"},
        {L"OSC", 1, "000", L"HB", "110"}, {L"OSC", 3, "000", L"HB", "011"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.type).UTF8() + std::to_string(c.tones));
        CTVNoiseSetup* setup = AddSetup(AString::Format(L"TV%d", ++n), c.tones, c.type);
        EXPECT_FALSE(Edit(setup, [&](CDialog& wizard) {
            ASSERT_NE(Item(wizard, SSteadyStateFields::IDC_ANALYSIS_TYPE), nullptr);
            EXPECT_EQ(Entries(wizard, SSteadyStateFields::IDC_ANALYSIS_TYPE), (std::vector<AString>{L"HB", L"OSC"}));
            EXPECT_EQ(Item(wizard, SMultiToneFields::IDC_TONE_COUNT)->GetWindowText(),
                      AString::Format(L"%d", c.tones));
            EXPECT_EQ(Enabled(wizard), c.enabled);
            EXPECT_TRUE(Play(wizard, AString(L"select 1267=") + c.other));
            EXPECT_EQ(Enabled(wizard), c.afterOther);
            EXPECT_TRUE(Play(wizard, L"click 2"));
        }));
        EXPECT_EQ(setup->GetSmallSignalAnalysis(), AString(c.type));  // Cancel keeps the setup
    }
}

// The tone editor's count carries the reference sidebands (new ones "1") and, when there
// are any, the relative harmonic numbers (new ones "0"); fewer tones drop the last values.
TEST_F(TVNoisePageTest, PerToneListsFollowTheToneCount)
{
    const struct Case {
        int tones;
        std::vector<AString> relHarm, refSidebands;
        const wchar_t* editor;
        const char* relAfter;
        const char* refAfter;
        const char* enabled;
    } cases[] = {
        {2, {L"1", L"2"}, {L"0", L"-1"}, L"text 1163=3; click 1", "[1|2|0]", "[0|-1|1]", "011"},
        {3, {L"1", L"2", L"3"}, {L"2", L"0", L"1"}, L"text 1163=1; click 1", "[1]", "[2]", "110"},
        {1, {}, {L"4"}, L"text 1163=2; click 1", "[]", "[4|1]", "010"},
        {2, {L"1", L"2"}, {L"0", L"-1"}, L"text 1163=3; click 2", "[1|2]", "[0|-1]", "010"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.editor).UTF8());
        CTVNoiseSetup* setup = AddSetup(AString::Format(L"TV%d", ++n), c.tones, L"HB");
        setup->SetRelHarmNums(c.relHarm);
        setup->SetRefSidebands(c.refSidebands);
        ASSERT_TRUE(Edit(
            setup,
            [&](CDialog& wizard) {
                EXPECT_TRUE(Play(wizard, L"click 1236"));
                EXPECT_EQ(Enabled(wizard), c.enabled);
                EXPECT_TRUE(Play(wizard, L"click 12325"));
            },
            {c.editor}));
        EXPECT_EQ(Joined(setup->GetRelHarmNums()), c.relAfter);
        EXPECT_EQ(Joined(setup->GetRefSidebands()), c.refAfter);
        EXPECT_EQ(static_cast<size_t>(setup->GetNumberOfTones()), setup->GetTones().size());
    }
}

// The relative harmonic numbers and reference sidebands are edited in locked tone editors
// of their own captions; reference sidebands take negative numbers, relative harmonic
// numbers do not.
TEST_F(TVNoisePageTest, LockedEditorsForRelativeHarmonicsAndReferenceSidebands)
{
    CTVNoiseSetup* setup = AddSetup(L"TV", 2, L"HB");
    setup->SetRefSidebands({L"1", L"1"});
    ASSERT_TRUE(Edit(
        setup,
        [&](CDialog& wizard) {
            EXPECT_TRUE(Play(wizard, L"click 1270; click 1269; click 1268; select 1267=OSC; click 12325"));
        },
        {L"text 2136=1,2=3; click 1", L"text 2136=1,2=-2; click 1"}));
    EXPECT_EQ(player->captions, (std::vector<AString>{L"Edit RelHarmNum", L"Edit RefSidebands"}));
    EXPECT_EQ(player->titles, (std::vector<AString>{L"RelHarmNum", L"RefSidebands"}));
    EXPECT_EQ(player->lockedEditors, (std::vector<bool>{true, true}));
    EXPECT_EQ(Joined(setup->GetRelHarmNums()), "[0|3]");  // the empty list shows the default
    EXPECT_EQ(Joined(setup->GetRefSidebands()), "[1|-2]");
    EXPECT_TRUE(setup->GetSaveAllSidebands());
    EXPECT_EQ(setup->GetSmallSignalAnalysis(), L"OSC");
    AString netlist;
    setup->GetNetlistText(netlist);
    EXPECT_NE(netlist.find(L".TV_NOISE"), AString::npos) << netlist.UTF8();
    EXPECT_NE(netlist.find(L"RELHARMVEC"), AString::npos) << netlist.UTF8();
}

// A port goes to all three lists, a "VIR" element to "OProbe" and "Input Referred", a
// probe element to "OProbe" only, a source to "IProbe"; the stored probes are selected by
// their beginning, and the input-referred probe needs noise outputs.
TEST_F(TVNoisePageTest, ProbeListsAndInputReferredRule)
{
    design->GetSchematic().AddComponent(L"Port1");
    design->GetPortMgr()->ReadFromBlock(setup_testing::ParseBlock("{ 'Design'\nportmgr('Port1')\n} 'Design'\n"));
    const struct {
        const wchar_t* id;
        const wchar_t* prefix;
        const wchar_t* type;
    } parts[] = {{L"R1", L"R", L"RES"}, {L"P1", L"X", L"IPROBE"}, {L"C1", L"C", L"CAP"}};
    std::vector<std::unique_ptr<CComponentDef>> defs;
    for (const auto& p : parts) {
        defs.push_back(std::make_unique<CComponentDef>(AString(p.type), std::vector<AString>{L"1", L"2"}));
        defs.back()->SetInstancePrefix(p.prefix);
        defs.back()->SetTypeText(p.type);
        design->GetSchematic().AddComponent(p.id, defs.back().get());
    }
    COrvelNode noiseNode(instance, L"n1", L"V");
    const struct Case {
        bool noiseOutputs;
        const char* referred;  // what the setup keeps after Finish
    } cases[] = {{true, "RES_R1"}, {false, ""}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noiseOutputs);
        CTVNoiseSetup* setup = AddSetup(AString::Format(L"TV%d", ++n), 1, L"HB");
        setup->SetOutputProbe(L"iprobe");
        setup->SetInputProbe(L"port1");
        setup->SetInputReferredNoiseProbe(L"RES");
        if (c.noiseOutputs) setup->SetNoiseOutputQuantities({&noiseNode});
        ASSERT_TRUE(Edit(setup, [&](CDialog& wizard) {
            EXPECT_EQ(Entries(wizard, CTVNoiseSetupDlg::IDC_OUTPUT_PROBE),
                      (std::vector<AString>{L"Port1", L"RES_R1", L"IPROBE_P1"}));
            EXPECT_EQ(Entries(wizard, CTVNoiseSetupDlg::IDC_INPUT_PROBE), (std::vector<AString>{L"Port1"}));
            EXPECT_EQ(Entries(wizard, CTVNoiseSetupDlg::IDC_INPUT_REFERRED),
                      (std::vector<AString>{L"Port1", L"RES_R1"}));
            EXPECT_EQ(Item(wizard, CTVNoiseSetupDlg::IDC_INPUT_REFERRED)->IsWindowEnabled(), c.noiseOutputs);
            EXPECT_EQ(Item(wizard, CTVNoiseSetupDlg::IDC_INPUT_REFERRED_LABEL)->IsWindowEnabled(), c.noiseOutputs);
            EXPECT_TRUE(Play(wizard, L"click 12325"));
        }));
        EXPECT_EQ(setup->GetOutputProbe(), L"IPROBE_P1");
        EXPECT_EQ(setup->GetInputProbe(), L"Port1");
        EXPECT_EQ(setup->GetInputReferredNoiseProbe().UTF8(), c.referred);
    }
}

// Finish stays on the page with 38646 while the grid has no row; the setup is untouched.
TEST_F(TVNoisePageTest, FinishNeedsASweep)
{
    CTVNoiseSetup* setup = AddSetup(L"TV", 1, L"HB", false);
    const size_t asked = desktop.GetAskedBoxes().size();
    EXPECT_FALSE(Edit(setup, [&](CDialog& wizard) {
        EXPECT_TRUE(Play(wizard, L"check 1268=1; click 12325"));
        EXPECT_FALSE(wizard.HasEnded());
        EXPECT_TRUE(Play(wizard, L"click 2"));
    }));
    ASSERT_EQ(desktop.GetAskedBoxes().size(), asked + 1);
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Please define a sweep for this setup.");
    EXPECT_FALSE(setup->GetSaveAllSidebands());
}

// The per-tone lists and sideband vectors as the tone count moves.
TEST(SteadyStateToneLists, ResizeAsTheCountMoves)
{
    const struct {
        std::vector<AString> list;
        int count;
        const char* after;
    } lists[] = {
        {{L"1", L"2", L"3"}, 1, "[1]"}, {{}, 2, "[x|x]"}, {{L"1"}, 1, "[1]"}, {{L"1"}, -3, "[]"},
    };
    for (const auto& c : lists) {
        std::vector<AString> list = c.list;
        ResizeToneList(list, c.count, L"x");
        EXPECT_EQ(Joined(list), c.after);
    }
    const struct {
        std::vector<AString> vectors;
        int delta;
        const char* after;
    } vectors[] = {
        {{L"0"}, 1, "[0,0]"},
        {{L"1,-1,2", L"0,0,1"}, -2, "[1|0]"},
        {{L"1,-1,2", L"7"}, -1, "[1,-1|7]"},
        {{L"", L"3,"}, 2, "[,0,0|3,,0,0]"},
        {{L"", L"3,"}, -1, "[|3]"},
        {{L"1,2"}, 0, "[1,2]"},
    };
    for (const auto& c : vectors) {
        std::vector<AString> list = c.vectors;
        ResizeSidebandVectors(list, c.delta);
        EXPECT_EQ(Joined(list), c.after);
    }
}

}  // namespace

namespace {

class PXFPageTest : public TVNoisePageTest {
protected:
    CPXFSetup* AddPXF(const AString& name, int count, bool explicitForm, std::vector<AString> sidebands)
    {
        auto* setup = dynamic_cast<CPXFSetup*>(design->CreateDataBlock(25));
        Setups().AttachDataBlock(setup);
        setup->SetName(name);
        MaxkMap maxk;
        for (int i = 1; i <= count; ++i) maxk.emplace(ToneKey(i), AString(L"5"));
        setup->SetNumberOfTones(count);
        setup->SetMaxkMap(maxk);
        setup->SetTones(std::vector<AString>(static_cast<size_t>(count), AString(L"1GHz")));
        setup->SetUseExplicitSidebands(explicitForm);
        setup->SetSidebands(sidebands);
        setup->SetSmallSignalAnalysis(L"HB");
        setup->AddSweepDefinition(new SweepDefinition(AString(L"F"), AString(L"1MHz")));
        return setup;
    }
    // The radio buttons' state: "M" or "S" for the form ticked, then whether "Enter
    // MaxSideband Data" may be chosen, then which editor is enabled.
    static std::string Form(CDialog& wizard)
    {
        CDialog* page = wizard.FindEmbeddedDialog(CPXFSetupDlg::IDC_SIDEBAND_FORM);
        std::string out = page->IsDlgButtonChecked(CPXFSetupDlg::IDC_SIDEBAND_FORM) == BST_CHECKED ? "S" : "M";
        out += page->GetDlgItem(CPXFSetupDlg::IDC_MAX_SIDEBAND_FORM)->IsWindowEnabled() ? "+" : "-";
        out += page->GetDlgItem(CPXFSetupDlg::IDC_EDIT_SIDEBANDS)->IsWindowEnabled() ? "s" : "m";
        return out;
    }
};

// A new transfer-function setup opens with one tone in the maximum-sideband form with ["0"]
// and ["0"]; Finish needs a sweep there too.
TEST_F(PXFPageTest, NewSetupStartsWithOneToneAndNeedsASweep)
{
    player = std::make_unique<Player>(
        [&](CDialog& wizard) {
            ASSERT_TRUE(Play(wizard, L"select 3007=Periodic Transfer Function (PXF); text 3009=P; click 12324"));
            EXPECT_EQ(Form(wizard), "M+m");
            auto* page = dynamic_cast<CPXFSetupDlg*>(wizard.FindEmbeddedDialog(CPXFSetupDlg::IDC_SIDEBAND_FORM));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(Joined(page->GetMaxSidebands()), "[0]");
            EXPECT_EQ(Joined(page->GetSidebands()), "[0]");
            EXPECT_TRUE(page->GetSteadyState().relHarmNums.empty());
            EXPECT_EQ(page->GetNoiseOutputKind(), 3);
            EXPECT_TRUE(Play(wizard, L"click 12325"));
            EXPECT_FALSE(wizard.HasEnded());
            EXPECT_TRUE(Play(wizard, L"click 2"));
        },
        std::vector<AString>{});
    CScopedUiDriver scope(player.get());
    EXPECT_FALSE(Setups().RunNewSetupWizard(instance));
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Please define a sweep for this setup.");
}

// The tone count chooses the sideband form and carries the sideband vectors; one tone with
// the explicit flag opens explicit with the other form still offered.
TEST_F(PXFPageTest, ToneCountChoosesTheFormAndResizesSidebands)
{
    const struct Case {
        int tones;
        bool explicitForm;
        std::vector<AString> sidebands;
        std::vector<AString> relHarm;
        const char* opened;
        const wchar_t* editor;  // null: no tone editing
        const char* edited;
        const char* sidebandsAfter;
        const char* relAfter;
        bool explicitAfter;
    } cases[] = {
        {1, false, {L"0"}, {}, "M+m", L"text 1163=2; click 1", "S-s", "[0,0]", "[]", true},
        {3, false, {L"1,-1,2"}, {}, "S-s", L"text 1163=1; click 1", "S+s", "[1]", "[]", true},
        {1, true, {L"2"}, {L"1"}, "S+s", nullptr, "S+s", "[2]", "[1]", true},
        {2, false, {L"1,2"}, {L"1", L"0"}, "S-s", L"text 1163=3; click 1", "S-s", "[1,2,0]", "[1|0|0]", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CPXFSetup* setup = AddPXF(AString::Format(L"P%d", ++n), c.tones, c.explicitForm, c.sidebands);
        setup->SetRelHarmNums(c.relHarm);
        std::vector<AString> editors;
        if (c.editor) editors.push_back(c.editor);
        ASSERT_TRUE(Edit(
            setup,
            [&](CDialog& wizard) {
                EXPECT_EQ(Form(wizard), c.opened);
                if (c.editor) {
                    EXPECT_TRUE(Play(wizard, L"click 1236"));
                }
                EXPECT_EQ(Form(wizard), c.edited);
                EXPECT_TRUE(Play(wizard, L"click 12325"));
            },
            editors));
        EXPECT_EQ(Joined(setup->GetSidebands()), c.sidebandsAfter);
        EXPECT_EQ(Joined(setup->GetRelHarmNums()), c.relAfter);
        EXPECT_EQ(setup->GetUseExplicitSidebands(), c.explicitAfter);
        // The tone editor gives one maximum sideband per tone (a stored list stays as it is).
        if (c.editor) {
            EXPECT_EQ(setup->GetMaxSidebands().size(), static_cast<size_t>(setup->GetNumberOfTones()));
        }
    }
}

// With one tone the user switches forms; the maximum sidebands and the sideband vectors
// have their own editors; "OSC" disables the solver settings whatever the count.
TEST_F(PXFPageTest, FormsAndEditorsOfOneTone)
{
    CPXFSetup* setup = AddPXF(L"P", 1, false, {L"0"});
    setup->SetMaxSidebands({L"0"});
    ASSERT_TRUE(Edit(
        setup,
        [&](CDialog& wizard) {
            EXPECT_EQ(Enabled(wizard), "110");
            EXPECT_TRUE(Play(wizard, L"click 1273; click 1275"));
            EXPECT_EQ(Form(wizard), "S+s");
            EXPECT_TRUE(Play(wizard, L"select 1267=OSC"));
            EXPECT_EQ(Enabled(wizard), "000");
            EXPECT_TRUE(Play(wizard, L"click 12325"));
        },
        {L"text 2136=0,2=4; click 1"}));
    EXPECT_EQ(player->captions, (std::vector<AString>{L"Edit MaxSidebands"}));
    EXPECT_EQ(player->titles, (std::vector<AString>{L"MaxSidebands"}));
    EXPECT_EQ(Joined(setup->GetMaxSidebands()), "[4]");
    EXPECT_TRUE(setup->GetUseExplicitSidebands());
    EXPECT_EQ(setup->GetSmallSignalAnalysis(), L"OSC");
    AString netlist;
    setup->GetNetlistText(netlist);
    EXPECT_NE(netlist.find(L".TV_NOISE"), AString::npos) << netlist.UTF8();
}

}  // namespace
