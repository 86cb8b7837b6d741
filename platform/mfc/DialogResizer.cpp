/*
 * Keeps a dialog's controls in step with its size. The resizer remembers the last size it was told
 * and shifts or stretches each registered control by the difference. Controls can be added only
 * after Attach, which also empties the list. The dialog attaches its resizer once its starting
 * size is settled, and ResizeTo later reaches the resizer through OnSize.
 */
#include "platform/mfc/DialogResizer.h"

#include <algorithm>

namespace {

// The control's rectangle in its dialog's client coordinates.
CRect ClientRect(const CWnd& dialog, const CWnd& control)
{
    CRect r;
    control.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
}

}  // namespace

// Takes the outer window size as the start, so the sizes later handed to Resize must be outer ones
// too, as those from ResizeTo are. A null dialog starts at 0 by 0.
void CDlgItemResizer::Attach(CWnd* dialog)
{
    m_dialog = dialog;
    m_items.clear();
    CRect r;
    if (dialog) dialog->GetWindowRect(&r);
    m_width = r.Width();
    m_height = r.Height();
}

bool CDlgItemResizer::Add(const AString& name, int controlId, unsigned how)
{
    if (!m_dialog || !m_dialog->GetDlgItem(controlId) || Find(name)) return false;
    m_items.push_back({name, controlId, how});
    return true;
}

CWnd* CDlgItemResizer::Find(const AString& name) const
{
    for (const Item& item : m_items)
        if (item.name == name) return m_dialog ? m_dialog->GetDlgItem(item.id) : nullptr;
    return nullptr;
}

void CDlgItemResizer::Resize(int width, int height)
{
    // From 200 to 260 wide, dx is 60: a control spanning 10 to 50 ends at 70 to 110 with kMoveX,
    // or at 10 to 110 with kSizeX.
    const int dx = width - m_width;
    const int dy = height - m_height;
    m_width = width;
    m_height = height;
    if (!m_dialog || (dx == 0 && dy == 0)) return;
    for (const Item& item : m_items) {
        CWnd* control = m_dialog->GetDlgItem(item.id);
        if (!control) continue;
        CRect r = ClientRect(*m_dialog, *control);
        if (item.how & kMoveX) r.OffsetRect(dx, 0);
        if (item.how & kMoveY) r.OffsetRect(0, dy);
        if (item.how & kSizeX) r.right += dx;
        if (item.how & kSizeY) r.bottom += dy;
        control->MoveWindow(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
    }
}

BOOL CResizableDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    CRect own;
    GetWindowRect(&own);
    if (own.Width() <= 0 || own.Height() <= 0) {
        // A template that gives no size: the dialog holds its controls with a margin.
        int right = 0, bottom = 0;
        for (int id : ControlIds()) {
            const CRect r = ClientRect(*this, *GetDlgItem(id));
            right = std::max(right, r.right);
            bottom = std::max(bottom, r.bottom);
        }
        MoveWindow(own.left, own.top, right + 7, bottom + 7);
    }
    // Must follow the fitting above, so that the fitted size becomes the resizer's start.
    m_resizer.Attach(this);
    CSize least;
    // The answer is dropped; the query is made to record the least size before anything resizes
    // the dialog.
    OnGetMinMaxInfo(least);
    return result;
}

CSize CResizableDialog::GetSize() const
{
    CRect r;
    GetWindowRect(&r);
    return CSize(r.Width(), r.Height());
}

void CResizableDialog::OnGetMinMaxInfo(CSize& minimum)
{
    if (!m_minimumKnown) {
        m_minimum = GetSize();
        m_minimumKnown = true;
    }
    minimum = m_minimum;
}

bool CResizableDialog::ResizeTo(int width, int height)
{
    if (!IsRunning() || HasEnded()) return false;
    CSize least;
    OnGetMinMaxInfo(least);
    width = std::max(width, least.cx);
    height = std::max(height, least.cy);
    CRect r;
    GetWindowRect(&r);
    MoveWindow(r.left, r.top, width, height);
    OnSize(0, width, height);
    return true;
}

void CResizableDialog::OnSize(UINT, int width, int height) { m_resizer.Resize(width, height); }
