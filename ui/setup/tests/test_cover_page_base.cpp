// The table-driven cover page by itself: pages of the chosen kinds made by their runtime
// classes without setups, swapped and reused as the user goes back and forth.
#include <gtest/gtest.h>

#include "platform/host/core/Assert.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/setup/OrvelSimSetCoverPage.h"
#include "ui/setup/DCSetupDlg.h"
#include "ui/setup/LNASetupDlg.h"
#include "ui/setup/OscResonantFrequencySetupDlg.h"
#include "ui/setup/OscillatorNtoneSetupDlg.h"
#include "ui/setup/OscillatorSetupDlg.h"
#include "ui/setup/TransientSetupDlg.h"

#include <iterator>

namespace {

// The two transient rows share type 10 and a page class and differ only in category and default
// name, so the type alone cannot tell them apart. The last row has no page class, which tests a
// choice that leads nowhere.
const AnalysisTypeRow kRows[] = {
    {L"DC Analysis", L"", RUNTIME_CLASS(CDCSetupDlg), L"Op", 15},
    {L"Transient Analysis", L"Long", RUNTIME_CLASS(CTransientSetupDlg), L"Tran", 10},
    {L"Transient Analysis", L"Short", RUNTIME_CLASS(CTransientSetupDlg), L"Quick", 10},
    {L"Nothing", L"", nullptr, L"None", 99},
};

class CTestCoverPage : public CSimSetCoverPage {
public:
    CTestCoverPage() : CSimSetCoverPage(nullptr, kRows, static_cast<int>(std::size(kRows))) {}
    // Exposes the size of the base class's store of pages, so the test can tell a reused page from
    // a new one.
    size_t CreatedPages() const { return m_createdPages.size(); }
};

TEST(CoverPageBase, PagesOfTheTableAreMadeSwappedAndReused)
{
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current(&state);
    brv::ScopedAssertCapture asserts;
    COrvelSimSetupWizardDlg wizard(nullptr);
    CTestCoverPage cover;
    wizard.AddPage(&cover);

    std::vector<AString> titles;
    std::vector<int> pageCounts;
    std::vector<size_t> created;
    CWizardPage* firstDC = nullptr;
    AString nothingName = L"?";
    CFunctionUiDriver user([&](CDialog& dlg) {
        // Clicks a button and then notes the wizard's title, its page count and the number of
        // pages made so far, giving one entry per click in each of the three lists.
        auto step = [&](int button) {
            dlg.ClickButton(button);
            titles.push_back(dlg.GetWindowText());
            pageCounts.push_back(wizard.GetPageCount());
            created.push_back(cover.CreatedPages());
        };
        dlg.TypeText(CSimSetCoverPage::IDC_NAME, L"First");
        step(ID_WIZNEXT);
        // Kept to compare by address later, when the user comes back to the DC row.
        firstDC = cover.GetCurrentPage();
        EXPECT_EQ(firstDC->GetSetupName(), AString(L"First"));
        step(ID_WIZBACK);
        // The category decides between rows of one type; both share a page class.
        dlg.SelectItem(CSimSetCoverPage::IDC_TYPE, L"Transient Analysis");
        dlg.FocusControl(CSimSetCoverPage::IDC_NAME);
        dlg.SelectItem(CSimSetCoverPage::IDC_CATEGORY, L"Short");
        dlg.FocusControl(CSimSetCoverPage::IDC_NAME);
        // Quick is the default name of the Short row; Tran here would mean that the category was
        // ignored and the first row of type 10 was taken. It also replaces the typed First.
        EXPECT_EQ(dlg.FindEmbeddedDialog(CSimSetCoverPage::IDC_NAME)->GetDlgItemText(CSimSetCoverPage::IDC_NAME),
                  AString(L"Quick"));
        step(ID_WIZNEXT);
        // The DC page has left the wizard but still exists, which is what allows its reuse below.
        EXPECT_FALSE(firstDC->IsRunning());
        step(ID_WIZBACK);
        dlg.SelectItem(CSimSetCoverPage::IDC_TYPE, L"DC Analysis");
        step(ID_WIZNEXT);
        // The same object comes back instead of a second DC page, and it takes the name now on the
        // cover, Op, in place of the earlier First.
        EXPECT_EQ(cover.GetCurrentPage(), firstDC);
        EXPECT_EQ(firstDC->GetSetupName(), AString(L"Op"));
        step(ID_WIZBACK);
        // A row without page: no name, and Next beeps.
        dlg.SelectItem(CSimSetCoverPage::IDC_TYPE, L"Nothing");
        dlg.FocusControl(CSimSetCoverPage::IDC_NAME);
        nothingName = dlg.FindEmbeddedDialog(CSimSetCoverPage::IDC_NAME)->GetDlgItemText(CSimSetCoverPage::IDC_NAME);
        step(ID_WIZNEXT);
        dlg.ClickButton(IDCANCEL);
    });
    CScopedUiDriver scope(&user);
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_EQ(titles, (std::vector<AString>{L"DC Analysis", L"Solution Setup", L"Transient Analysis", L"Solution Setup",
                                            L"DC Analysis", L"Solution Setup", L"Solution Setup"}));
    // The count stays at 2, the cover and one analysis page, because a new choice replaces the
    // second page instead of adding a third.
    EXPECT_EQ(pageCounts, (std::vector<int>{2, 2, 2, 2, 2, 2, 2}));
    // The number rises to 2 at the third click, when the transient page is first needed. It stays
    // there because the DC page is reused and the row without a page class makes nothing.
    EXPECT_EQ(created, (std::vector<size_t>{1, 1, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(nothingName.IsEmpty());
    // Back applies pages that have no setup: each time the page's check speaks.
    EXPECT_EQ(asserts.Count("simSetup", "OrvelSimSetupPP"), 3u);
}

}  // namespace
