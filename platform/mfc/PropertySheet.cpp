#include "platform/mfc/PropertySheet.h"

#include "platform/mfc/ModuleState.h"

AString CPropertyPage::GetTitle() const
{
    const DialogResource* t = AfxGetResources().FindDialog(GetTemplateId());
    return AString(t && t->title ? t->title : L"");
}

CPropertySheet::~CPropertySheet() { CPropertySheet::DestroyWindow(); }

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || GetPageIndex(page) >= 0) return;
    m_pages.push_back(page);
    if (m_active < 0) m_active = 0;
}

void CPropertySheet::RemoveAllPages()
{
    DestroyWindow();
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
    if (!target->IsRunning() && !target->Create(target->GetTemplateId(), this)) return FALSE;
    target->ShowWindow(SW_SHOW);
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
