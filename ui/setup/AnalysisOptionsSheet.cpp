/*
 * Embeds option pages in a dialog and confirms them together. Its own list, m_optionPages, is
 * filled before the window exists; CreateEmbedded passes it to the base sheet and OnOK walks it.
 * The pages belong to the caller.
 */
#include "ui/setup/AnalysisOptionsSheet.h"

void CAnalysisOptionsSheet::RemoveAllPages()
{
    CPropertySheet::RemoveAllPages();
    m_optionPages.clear();
}

bool CAnalysisOptionsSheet::CreateEmbedded(CWnd* parent, const CRect& placeholder)
{
    if (!parent || m_optionPages.empty())
        return false;
    // The qualified call is needed: this class's own AddPage would append to the list being
    // walked.
    for (CAnalysisOptionsPage* page : m_optionPages)
        CPropertySheet::AddPage(page);
    EnableStackedTabs(FALSE);
    if (!Create(parent, WS_CHILD | WS_VISIBLE, 0))
        return false;
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ModifyStyle(0, WS_TABSTOP);
    CPoint corner = placeholder.TopLeft();
    parent->ScreenToClient(&corner);
    SetWindowPos(nullptr, corner.x - 7, corner.y - 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < GetPageCount(); ++i)
        SetActivePage(i);
    SetActivePage(0);
    return true;
}

bool CAnalysisOptionsSheet::OnOK()
{
    if (m_cancelled)
        return true;
    // The page shown is checked first, so that a bad field there keeps it shown.
    const int shown = GetActiveIndex();
    // With three pages and the second shown, the order is 1, 0, 2.
    std::vector<int> order;
    if (shown >= 0)
        order.push_back(shown);
    for (int i = 0; i < static_cast<int>(m_optionPages.size()); ++i)
        if (i != shown)
            order.push_back(i);
    for (int i : order) {
        CAnalysisOptionsPage* page = m_optionPages[static_cast<std::size_t>(i)];
        if (page->IsRunning() && !page->UpdateData(TRUE)) {
            // The failed read focused the control; the page is shown with it.
            if (i != shown && HasWindow())
                SetActivePage(i);
            return false;
        }
    }
    // Storing starts only after the loop above has read all running pages, so a bad field cannot
    // leave the set half written.
    for (CAnalysisOptionsPage* page : m_optionPages)
        page->OnOK();
    return true;
}
