/*
 * Keeps a list of captions and the index of the selected one, -1 while empty. SetCurSel changes
 * the selection silently; a driver's choice is reported through onSelChange, and only when the tab
 * changes.
 */
#include "platform/mfc/TabCtrl.h"

#include <cwchar>

int CTabCtrl::InsertItem(int index, const AString& caption)
{
    if (index < 0) return -1;
    if (index > GetItemCount()) index = GetItemCount();
    m_captions.insert(m_captions.begin() + index, caption);
    // The selection follows its tab: with 1 selected, inserting at 0 or 1 makes it 2, inserting at
    // 2 leaves it.
    if (m_sel < 0)
        m_sel = 0;
    else if (index <= m_sel)
        ++m_sel;
    return index;
}

AString CTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_captions[static_cast<size_t>(index)] : AString();
}

int CTabCtrl::SetCurSel(int index)
{
    if (index < 0 || index >= GetItemCount()) return -1;
    const int previous = m_sel;
    m_sel = index;
    return previous;
}

bool CTabCtrl::GetItemRect(int index, CRect* rect) const
{
    if (!rect || index < 0 || index >= GetItemCount()) return false;
    *rect = CRect(index * kTabWidth, 0, (index + 1) * kTabWidth, kTabHeight);
    return true;
}

bool CTabCtrl::OnDriverSelect(const AString& value)
{
    int index = -1;
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_captions[static_cast<size_t>(i)].EqualsNoCase(value)) index = i;
    // A caption wins over a number, so a tab captioned 2 is found by name first.
    if (index < 0) {
        wchar_t* end = nullptr;
        const long n = std::wcstol(value.c_str(), &end, 10);
        if (end && *end == 0 && !value.IsEmpty()) index = static_cast<int>(n);
    }
    if (index < 0 || index >= GetItemCount()) return false;
    if (index != m_sel) {
        m_sel = index;
        if (onSelChange) onSelChange();
    }
    return true;
}
