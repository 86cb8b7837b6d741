// The property sheet that shows simulator option pages as a child window of a dialog
// (the "Solution Options" dialog, the co-simulation options dialog).
#pragma once

#include <vector>

#include "platform/mfc/PropertySheet.h"
#include "ui/setup/AnalysisOptionsPage.h"

class CAnalysisOptionsSheet : public CPropertySheet {
public:
    CAnalysisOptionsSheet() = default;

    // Appends a page (not owned) before the sheet is created; the order is the tabs' order.
    void AddPage(CAnalysisOptionsPage* page) { m_optionPages.push_back(page); }
    const std::vector<CAnalysisOptionsPage*>& GetPages() const { return m_optionPages; }
    // Destroys the window and forgets the pages.
    void RemoveAllPages();

    // Creates the sheet inside the parent dialog over a placeholder whose rectangle is
    // given in screen coordinates: the pages go in in order, tabs in one row, a visible
    // child window that takes part in the dialog's keyboard navigation, its top-left
    // corner 7 left of and 7 above the placeholder's; every page is activated once (so
    // each is loaded), then the first. False without a parent or pages.
    bool CreateEmbedded(CWnd* parent, const CRect& placeholder);

    // A cancelled sheet confirms nothing.
    void SetCancelled(bool cancelled) { m_cancelled = cancelled; }
    // Confirms every page in order. First every page's controls must read: the first page
    // with a control that does not read is shown with that control focused, and nothing is
    // written (false).
    bool OnOK();

private:
    std::vector<CAnalysisOptionsPage*> m_optionPages;
    bool m_cancelled = false;
};
