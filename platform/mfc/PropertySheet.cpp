/*
 * Shows pages one at a time inside a sheet window and can run that window modally in a frame.
 * Create, RemovePage, SelectTab and the wizard steps change pages through SetActivePage, which
 * asks the old page to let go before the new one is shown. The frame's buttons call back into the
 * sheet, which consults the page shown and then moves on or ends the frame. Sheet and pages hold
 * plain pointers to each other, so both destructors undo the link.
 */
#include "platform/mfc/PropertySheet.h"

#include "platform/mfc/DialogEdits.h"
#include "platform/mfc/ModuleState.h"

#include <iterator>

namespace {

// The platform's own frames, for sheets whose module has no frame template: a page area
// (the id of the platform's tab control, apart from the buttons' ids) and the buttons.
constexpr int kPageAreaId = 0x3020;
const ControlResource kWizardFrameControls[] = {
    {kPageAreaId, ControlKind::Static, L"", 7, 7, 400, 300},
    {ID_WIZBACK, ControlKind::PushButton, L"< Back"},
    {ID_WIZNEXT, ControlKind::DefPushButton, L"Next >"},
    {ID_WIZFINISH, ControlKind::PushButton, L"Finish"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kSheetFrameControls[] = {
    {kPageAreaId, ControlKind::Static, L"", 7, 7, 400, 300},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};

}  // namespace

// The modal window of a property sheet: its buttons run the sheet's steps.
class CPropertySheetFrame : public CDialog {
public:
    CPropertySheetFrame(CPropertySheet& sheet, UINT templateId) : CDialog(templateId), m_sheet(sheet)
    {
        m_wizardTemplate = {templateId, L"", kWizardFrameControls, std::size(kWizardFrameControls)};
        m_sheetTemplate = {templateId, L"", kSheetFrameControls, std::size(kSheetFrameControls)};
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText(m_sheet.GetTitle());
        // This creates and activates the chosen page; when the page cannot be created or answers
        // FALSE from OnSetActive, the run ends as a cancel.
        if (!m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT)) {
            EndDialog(IDCANCEL);
            return FALSE;
        }
        // Flags set before the frame was running were only stored, so they are applied to the real
        // buttons now, with the changes the page made in OnSetActive.
        m_sheet.SetWizardButtons(m_sheet.GetWizardButtons());
        return TRUE;
    }
    void OnOK() override
    {
        // Wizards end through Finish; Enter presses the default button instead.
        if (m_sheet.IsWizardMode()) return;
        CPropertyPage* page = m_sheet.GetActivePage();
        // Pages left earlier have passed OnKillActive already, so only the page shown is asked
        // here; a refusal keeps the sheet open.
        if (page && page->IsRunning() && !page->OnKillActive()) return;
        for (int i = 0; i < m_sheet.GetPageCount(); ++i)
            if (m_sheet.GetPage(i)->IsRunning()) m_sheet.GetPage(i)->OnOK();
        EndDialog(IDOK);
    }
    void OnCancel() override { m_sheet.OnWizardCancel(); }
    void OnBack() { m_sheet.OnWizardBack(); }
    void OnNext() { m_sheet.OnWizardNext(); }
    void OnFinish() { m_sheet.OnWizardFinish(); }

    DECLARE_MESSAGE_MAP()

protected:
    const DialogResource* FindTemplate(UINT templateId) const override
    {
        if (const DialogResource* own = CDialog::FindTemplate(templateId)) return own;
        return m_sheet.IsWizardMode() ? &m_wizardTemplate : &m_sheetTemplate;
    }

private:
    CPropertySheet& m_sheet;
    DialogResource m_wizardTemplate{};
    DialogResource m_sheetTemplate{};
};

BEGIN_MESSAGE_MAP(CPropertySheetFrame, CDialog)
ON_BN_CLICKED(ID_WIZBACK, OnBack)
ON_BN_CLICKED(ID_WIZNEXT, OnNext)
ON_BN_CLICKED(ID_WIZFINISH, OnFinish)
END_MESSAGE_MAP()

CPropertyPage::~CPropertyPage()
{
    // The sheet keeps a plain pointer, so the page must take itself out before its memory goes.
    if (m_sheet) m_sheet->RemovePage(this);
}

AString CPropertyPage::GetTitle() const
{
    const DialogResource* t = AfxGetResources().FindDialog(GetTemplateId());
    return AString(t && t->title ? t->title : L"");
}

CPropertySheet::~CPropertySheet()
{
    CPropertySheet::DestroyWindow();
    // Pages may outlive the sheet; with the link cleared, their destructors do not call into a
    // sheet that is gone.
    for (CPropertyPage* page : m_pages) page->m_sheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || GetPageIndex(page) >= 0 || page->m_sheet) return;
    m_pages.push_back(page);
    page->m_sheet = this;
    if (m_active < 0) m_active = 0;
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page) return;
    const bool shown = index == m_active;
    if (page->IsRunning()) page->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
    page->m_sheet = nullptr;
    if (m_pages.empty()) {
        m_active = -1;
        return;
    }
    // Keeps the index on the same page or moves it to a valid neighbour. With three pages and 2
    // active, removing 0 gives 1, still the same page; removing 2 gives 1, the page before. With 1
    // active, removing 1 leaves 1, the page that moved up.
    if (index < m_active || m_active >= GetPageCount()) --m_active;
    if (!shown || !HasWindow()) return;
    // The page that takes the removed one's place is shown.
    const int next = m_active;
    // With no active page SetActivePage takes its full path; otherwise a replacement that already
    // has a hidden window would count as current and stay hidden.
    m_active = -1;
    SetActivePage(next);
}

void CPropertySheet::RemoveAllPages()
{
    DestroyWindow();
    for (CPropertyPage* page : m_pages) page->m_sheet = nullptr;
    m_pages.clear();
    m_active = -1;
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page) return static_cast<int>(i);
    return -1;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    if (HasWindow() || m_pages.empty()) return FALSE;
    m_pParent = parent;
    m_style = style & ~WS_VISIBLE;
    m_visible = (style & WS_VISIBLE) != 0;
    m_exStyle = exStyle;
    // Must be set before SetActivePage, which without a window only stores the index and creates
    // nothing.
    m_hasWindow = true;
    if (auto* dlg = dynamic_cast<CDialog*>(parent)) dlg->AddChildWindow(this);
    const int first = m_active < 0 ? 0 : m_active;
    m_active = -1;
    if (!SetActivePage(first)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    CPropertyPage* target = GetPage(index);
    if (!target) return FALSE;
    if (!HasWindow()) {
        m_active = index;
        return TRUE;
    }
    CPropertyPage* current = GetActivePage();
    if (current == target && target->IsRunning()) return target->OnSetActive();
    if (current && current->IsRunning()) {
        if (!current->OnKillActive()) return FALSE;
        current->ShowWindow(SW_HIDE);
    }
    // A page gets its window on first activation and keeps it while hidden, so switching back only
    // shows it again.
    if (!target->IsRunning() && !target->Create(target->GetTemplateId(), this)) return FALSE;
    target->ShowWindow(SW_SHOW);
    // Set before OnSetActive, so that a page calling back into the sheet from there finds itself
    // active.
    m_active = index;
    return target->OnSetActive();
}

BOOL CPropertySheet::DestroyWindow()
{
    if (!HasWindow()) return FALSE;
    for (CPropertyPage* page : m_pages)
        if (page->IsRunning()) page->DestroyWindow();
    m_hasWindow = false;
    if (auto* dlg = dynamic_cast<CDialog*>(m_pParent)) dlg->RemoveChildWindow(this);
    m_pParent = nullptr;
    return TRUE;
}

CDialog* CPropertySheet::FindEmbeddedDialog(int id) const
{
    CPropertyPage* page = HasWindow() ? GetActivePage() : nullptr;
    return page && page->IsWindowVisible() ? page->FindEmbeddedDialog(id) : nullptr;
}

CWnd* CPropertySheet::GetEmbeddedFocusedControl() const
{
    CPropertyPage* page = HasWindow() ? GetActivePage() : nullptr;
    if (!page || !page->IsWindowVisible()) return nullptr;
    CWnd* inner = page->GetEmbeddedFocusedControl();
    return inner ? inner : page->GetFocusedControl();
}

bool CPropertySheet::SelectTab(int index)
{
    // A wizard has no tabs.
    return !m_wizard && SetActivePage(index) != FALSE;
}

void CPropertySheet::SetWizardButtons(DWORD flags)
{
    m_buttons = flags;
    ApplyButtons();
}

void CPropertySheet::ApplyButtons()
{
    // Without a running wizard frame the flags just stay stored. The default 0x1 | 0x2 = 0x3
    // leaves Finish disabled, since 0x3 & 0x4 is 0.
    if (!m_frame || !m_frame->IsRunning() || !m_wizard) return;
    const std::pair<int, DWORD> buttons[] = {
        {ID_WIZBACK, PSWIZB_BACK}, {ID_WIZNEXT, PSWIZB_NEXT}, {ID_WIZFINISH, PSWIZB_FINISH}};
    for (const auto& [id, flag] : buttons)
        if (CWnd* button = m_frame->GetDlgItem(id)) button->EnableWindow((m_buttons & flag) ? TRUE : FALSE);
}

void CPropertySheet::SetTitle(const AString& title)
{
    m_title = title;
    if (m_frame && m_frame->IsRunning()) m_frame->SetWindowText(title);
}

bool IsLeftAsOpened(const CPropertySheet& sheet) { return sheet.m_leftAsOpened; }

INT_PTR CPropertySheet::DoModal()
{
    if (m_pages.empty() || m_frame) return -1;
    m_frame = std::make_unique<CPropertySheetFrame>(*this, m_frameTemplate);
    const INT_PTR result = m_frame->DoModal();
    m_leftAsOpened = IsLeftAsOpened(*m_frame);
    // The frame is the sheet's parent and is told of the removal, so the sheet's window must go
    // before the frame is freed.
    DestroyWindow();
    m_frame.reset();
    return result;
}

// Turns a page's answer into an index: 0 steps from the active page, values other than 0 and -1
// are matched against template ids, where the last match wins. From index 2 of 3 pages, step 1
// gives 3, which is out of range, so nothing moves; an unknown id leaves the target at -1 with the
// same result.
void CPropertySheet::MoveTo(LRESULT answer, int step)
{
    if (answer == -1) return;
    int target = -1;
    if (answer == 0) {
        target = m_active + step;
    } else {
        for (int i = 0; i < GetPageCount(); ++i)
            if (static_cast<LRESULT>(m_pages[static_cast<std::size_t>(i)]->GetTemplateId()) == answer) target = i;
    }
    if (target >= 0 && target < GetPageCount()) SetActivePage(target);
}

void CPropertySheet::OnWizardBack()
{
    CPropertyPage* page = GetActivePage();
    if (!page || !(m_buttons & PSWIZB_BACK)) return;
    MoveTo(page->OnWizardBack(), -1);
}

void CPropertySheet::OnWizardNext()
{
    CPropertyPage* page = GetActivePage();
    if (!page || !(m_buttons & PSWIZB_NEXT)) return;
    // The page may add the page that follows it, or take pages out.
    const LRESULT answer = page->OnWizardNext();
    // Looked up after the call because the list may have changed. Only the pointer is compared, so
    // a page that took itself out is not touched again. If the page at 1 appended one at 2, the
    // move goes to 1 + 1 = 2.
    const int index = GetPageIndex(page);
    if (index < 0) return;
    m_active = index;
    MoveTo(answer, 1);
}

void CPropertySheet::OnWizardFinish()
{
    CPropertyPage* page = GetActivePage();
    if (!page || !(m_buttons & PSWIZB_FINISH) || !page->OnWizardFinish()) return;
    if (m_frame) m_frame->EndDialog(ID_WIZFINISH);
}

void CPropertySheet::OnWizardCancel()
{
    CPropertyPage* page = GetActivePage();
    if (page && page->IsRunning() && !page->OnQueryCancel()) return;
    // A page may take pages out while it hears of the cancel.
    const std::vector<CPropertyPage*> pages = m_pages;
    // The lookup skips pages that an earlier OnReset took out; pages that were never shown are
    // told as well.
    for (CPropertyPage* p : pages)
        if (GetPageIndex(p) >= 0) p->OnReset();
    if (m_frame) m_frame->EndDialog(IDCANCEL);
}
