// The page pattern of the analysis pages: every page of the table made empty by its
// runtime class, bound only to a setup of its kind, titled on activation; the order of
// the initialisation and apply steps; the fixed-word rule of the drop-down lists.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/values/Sweep.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/DCSetupDlg.h"
#include "ui/setup/OrvelSimSetCoverPage.h"
#include "ui/setup/SimulationSetupDataMgr.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class AnalysisPagesTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the desktop handed to the design below comes from
        // it.
        SetupsDesktopTest::SetUp();
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", true);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // instance without checking it again.
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        // The design was given a pointer to the desktop, so it is destroyed before the base
        // fixture is torn down.
        design.reset();
        SetupsDesktopTest::TearDown();
    }
    std::unique_ptr<COrvelSimSetup> MakeSetup(int type)
    {
        // The caller owns the returned setup. It is null when the block made for the type is not a
        // COrvelSimSetup, so callers check it.
        return std::unique_ptr<COrvelSimSetup>(dynamic_cast<COrvelSimSetup*>(design->CreateDataBlock(type)));
    }

    // The design takes the address of the project, so the project is declared first and outlives
    // it.
    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    COrvelSimDesignInstance* instance = nullptr;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};

TEST_F(AnalysisPagesTest, EveryPageOfTheTableBindsOnlyItsKindAndShowsItsTitle)
{
    // The expected dialog number and title of each block type are written out here, apart from the
    // analysis table, so that a wrong entry in the table shows up.
    struct Page {
        int type;
        UINT dialog;
        const wchar_t* title;
    };
    const Page pages[] = {
        {9, 507, L"Harmonic Balance Analysis, 1-Tone"},
        {10, 257, L"Transient Analysis"},
        {15, 111, L"DC Analysis"},
        {16, 113, L"Linear Network Analysis, Frequency Domain"},
        {17, 509, L"Harmonic Balance Analysis, N-Tone"},
        {20, 512, L"TV Noise Analysis"},
        {21, 513, L"Oscillator Analysis"},
        {23, 519, L"Oscillator N-Tone Analysis"},
        {24, 520, L"Oscillator Resonant Frequency Search"},
        {25, 521, L"Periodic Transfer Function"},
        {26, 523, L"Envelope Analysis"},
    };
    // Holds one setup per entry of pages, at the same index; the wizard part below finds its setup
    // by that index.
    std::vector<std::unique_ptr<COrvelSimSetup>> setups;
    for (const Page& p : pages) {
        setups.push_back(MakeSetup(p.type));
        ASSERT_NE(setups.back(), nullptr) << p.type;
    }
    // Together with the lookup in the loop this ties the two lists: every row needs an entry here,
    // and an added or dropped row changes the count.
    ASSERT_EQ(std::size(pages), static_cast<size_t>(kAnalysisTypeRowCount));
    for (const AnalysisTypeRow& row : AnalysisTypeTable) {
        SCOPED_TRACE(row.blockType);
        const Page* expected = nullptr;
        for (const Page& p : pages)
            if (p.type == row.blockType) expected = &p;
        ASSERT_NE(expected, nullptr);
        // The runtime class makes the page on the heap. This pointer owns it, while page below is
        // only a typed view of the same object.
        std::unique_ptr<CCmdTarget> made(row.pageClass->CreateObject());
        auto* page = dynamic_cast<CAnalysisSetupPage*>(made.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetRuntimeClass(), row.pageClass);
        EXPECT_EQ(page->GetSetup(), nullptr);
        EXPECT_EQ(page->GetInstance(), nullptr);
        EXPECT_EQ(page->GetTemplateId(), expected->dialog);
        EXPECT_EQ(AString(page->GetPageTitle()), AString(expected->title));
        // One page is offered every setup in turn. A refused setup also unbinds the one before it:
        // the DC page takes the setup of type 15 and must hold null again after being offered type
        // 16.
        for (const auto& setup : setups) {
            const bool ofKind = setup->GetType() == row.blockType;
            EXPECT_EQ(page->SetSetup(setup.get()), ofKind ? setup.get() : nullptr) << setup->GetType();
            EXPECT_EQ(page->GetSetup(), ofKind ? setup.get() : nullptr);
        }

        // Shown in the wizard, the page puts its title there.
        COrvelSimSetup* setup = setups[static_cast<size_t>(expected - pages)].get();
        // The loop above ends with the envelope setup of type 26, which leaves a page of any other
        // kind unbound, so the page is bound again before it is shown.
        ASSERT_EQ(page->SetSetup(setup), setup);
        page->SetInstance(instance, false);
        COrvelSimSetupWizardDlg wizard(setup);
        wizard.AddPage(page);
        AString title;
        CFunctionUiDriver reader([&](CDialog& dlg) {
            // The title is read while the wizard is still open; Cancel then ends it.
            title = dlg.GetWindowText();
            dlg.ClickButton(IDCANCEL);
        });
        CScopedUiDriver scope(&reader);
        wizard.DoModal();
        EXPECT_EQ(title, AString(expected->title));
    }
}

// A DC page that records its steps and what the setup holds at each apply step.
class CRecordingPage : public TAnalysisSetupPage<CDCSetup> {
public:
    CRecordingPage(COrvelSimSetup* setup, IDesignInstance* instance)
        : TAnalysisSetupPage(setup, instance, true, 111, L"Recorded")
    {
    }
    std::vector<std::string> steps;

protected:
    void AddFixedVariables() override
    {
        steps.push_back("fixed");
        // The row is added in the first step, so the next step already counts it and reports
        // rows=1.
        AddFixedSweepRow(L"F", 0, true, true);
    }
    void LoadOwnFields() override
    {
        steps.push_back("own rows=" + std::to_string(GetSweepGrid().GetRowCount()) + " initialised=" +
                        std::to_string(IsInitialized()));
    }
    void LoadControls() override { steps.push_back("controls"); }
    void UpdateEnabling() override { steps.push_back("enabling"); }
    void ApplyOwnFields() override
    {
        std::vector<SweepDefinition*> sweeps;
        GetKindSetup()->GetSweepDefinitions(sweeps);
        // Records how far the base class has written the setup when the page's own apply step is
        // called.
        steps.push_back("apply name=" + GetKindSetup()->GetName().UTF8() + " sweeps=" + std::to_string(sweeps.size()) +
                        " enabled=" + std::to_string(GetKindSetup()->IsAnalysisEnabled()));
    }
};

TEST_F(AnalysisPagesTest, InitialisationAndApplyRunInTheirOrder)
{
    CDCSetup setup(design.get(), true);
    setup.SetName(L"Old");
    // The remembered sweep is where the fixed row F gets its text from; the same "LIN 1 2 1" is
    // expected in the setup after Finish.
    SimulationSetupDataMgr::Instance().RememberSweep(SweepDefinition(L"F", L"LIN 1 2 1"));
    CRecordingPage page(&setup, instance);
    page.SetNameAndEnabled(L"New", false);
    COrvelSimSetupWizardDlg wizard(&setup);
    wizard.AddPage(&page);
    CFunctionUiDriver finisher([](CDialog& dlg) { dlg.ClickButton(ID_WIZFINISH); });
    CScopedUiDriver scope(&finisher);
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    // The manager is shared by the whole process, so the remembered sweep is removed before it can
    // reach another test.
    SimulationSetupDataMgr::Instance().Clear();
    // In the apply step the name is already New and the sweep is stored, but enabled is still 1
    // although the page was given false. The enabled flag is written only after the page's own
    // fields, as the check on the setup below confirms.
    EXPECT_EQ(page.steps, (std::vector<std::string>{"fixed", "own rows=1 initialised=0", "controls", "enabling",
                                                    "apply name=New sweeps=1 enabled=1"}));
    EXPECT_TRUE(page.IsInitialized());
    EXPECT_FALSE(setup.IsAnalysisEnabled());
    std::vector<SweepDefinition*> sweeps;
    setup.GetSweepDefinitions(sweeps);
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0]->GetSweepText(), AString(L"LIN 1 2 1"));

    // Without a setup the page runs none of its own steps, and applies nothing of its own.
    brv::ScopedAssertCapture asserts;
    CRecordingPage unbound(nullptr, instance);
    COrvelSimSetupWizardDlg empty(nullptr);
    empty.AddPage(&unbound);
    // The finisher is still in scope, so this wizard is ended with Finish too and the apply path
    // is really tried.
    empty.DoModal();
    EXPECT_TRUE(unbound.steps.empty());
    EXPECT_TRUE(asserts.Has("simSetup", "OrvelSimSetupPP"));
}

TEST(FixedWords, AStoredTextSelectsTheFirstEntryItBegins)
{
    // The order matters: "h" begins both HB and Harmonic and takes HB at index 0, while "harm"
    // fits only Harmonic at index 2.
    const wchar_t* const words[] = {L"HB", L"Shooting", L"Harmonic"};
    struct Case {
        const wchar_t* stored;
        int index;
        const wchar_t* text;
    };
    // Case is ignored, and a text that begins no entry falls back to index 0. "Shootings" is
    // longer than Shooting, so it does not match and gives HB.
    const Case cases[] = {
        {L"Shooting", 1, L"Shooting"}, {L"sh", 1, L"Shooting"}, {L"SHOOT", 1, L"Shooting"},
        {L"h", 0, L"HB"},              {L"harm", 2, L"Harmonic"}, {L"", 0, L"HB"},
        {L"Newton", 0, L"HB"},         {L"Shootings", 0, L"HB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.stored).UTF8());
        CComboBox list;
        // The text is passed in as stored and comes back as the full word of the chosen entry, so
        // "sh" becomes Shooting.
        AString text = c.stored;
        EXPECT_EQ(FillFixedWords(&list, words, text), c.index);
        EXPECT_EQ(list.GetCurSel(), c.index);
        EXPECT_EQ(text, AString(c.text));
        EXPECT_EQ(list.GetCount(), 3);
    }
    CComboBox empty;
    AString kept = L"x";
    // With no entries there is no first word to fall back on, so the result is CB_ERR and the text
    // stays as it was. A null list gives CB_ERR as well.
    EXPECT_EQ(SelectFixedWord(empty, kept), CB_ERR);
    EXPECT_EQ(kept, AString(L"x"));
    EXPECT_EQ(FillFixedWords(nullptr, words, kept), CB_ERR);
}

}  // namespace
