// Stands for the platform's tab control (CTabCtrl): a row of captioned tabs, one selected;
// the dialog that holds it shows the page of the selected tab itself.
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>
#include <vector>

class CTabCtrl : public CWnd {
public:
    CTabCtrl() : CWnd(0, ControlKind::Custom) {}

    // Inserts a tab before `index` (past the end: appends); answers its index, -1 for a
    // negative index. The first tab inserted becomes the selected one.
    int InsertItem(int index, const AString& caption);
    int GetItemCount() const { return static_cast<int>(m_captions.size()); }
    AString GetItemText(int index) const;
    // The selected tab, -1 when there is none; SetCurSel answers the previous one (-1 for
    // a bad index, nothing changed).
    int GetCurSel() const { return m_sel; }
    int SetCurSel(int index);
    // The rectangle of a tab in the control's client coordinates: tabs 60 wide and 20
    // high side by side along the top edge. False for a bad index.
    bool GetItemRect(int index, CRect* rect) const;

    // Told after the user selected another tab (TCN_SELCHANGE).
    std::function<void()> onSelChange;
    // UI drivers click a tab by its caption or its index.
    bool OnDriverSelect(const AString& value) override;

    static constexpr int kTabWidth = 60;
    static constexpr int kTabHeight = 20;

private:
    std::vector<AString> m_captions;
    int m_sel = -1;
};
