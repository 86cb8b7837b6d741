/*
 * Steps a number held in a neighbouring edit, whose text counts before the stored m_pos. The buddy
 * is kept by id and looked up on each use, so it must be a control of the same parent. ClickArrow
 * reads through GetPos and writes through SetPos, which clamps.
 */
#include "platform/mfc/SpinButton.h"

#include <algorithm>
#include <string>

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* previous = GetBuddy();
    m_buddyId = buddy ? buddy->GetDlgCtrlID() : 0;
    return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    const CWnd* parent = GetParent();
    return parent && m_buddyId ? parent->GetDlgItem(m_buddyId) : nullptr;
}

int CSpinButtonCtrl::Clamp(int pos) const
{
    // std::clamp needs its low bound first, and the range may be reversed.
    return std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

int CSpinButtonCtrl::SetPos(int pos)
{
    const int previous = GetPos();
    m_pos = Clamp(pos);
    if (CWnd* buddy = GetBuddy()) buddy->SetWindowText(AString(std::to_wstring(m_pos)));
    return previous;
}

int CSpinButtonCtrl::GetPos() const
{
    int number = 0;
    if (const CWnd* buddy = GetBuddy(); buddy && buddy->GetWindowText().Trimmed().IsNumber(number))
        return Clamp(number);
    return m_pos;
}

int CSpinButtonCtrl::GetPos32(BOOL* error) const
{
    int number = 0;
    const CWnd* buddy = GetBuddy();
    const bool read = buddy && buddy->GetWindowText().Trimmed().IsNumber(number);
    // With the range 0 to 100, the text 150 sets the error and the answer is 100.
    if (error) *error = buddy && (!read || Clamp(number) != number) ? TRUE : FALSE;
    return GetPos();
}

bool CSpinButtonCtrl::ClickArrow(bool up)
{
    if (!HasWindow() || !IsWindowVisible() || !IsWindowEnabled()) return false;
    // With lower 10 and upper 0, up gives false == true, so -1: 5 becomes 4, towards upper.
    const int step = (m_upper >= m_lower) == up ? 1 : -1;
    SetPos(GetPos() + step);
    if (onArrowClick) onArrowClick(up);
    return true;
}

bool CSpinButtonCtrl::OnDriverSelect(const AString& value)
{
    if (value != L"up" && value != L"down") return false;
    return ClickArrow(value == L"up");
}
