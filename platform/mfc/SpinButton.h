// Stands for the platform's up-down control (CSpinButtonCtrl) with an integer buddy edit:
// an arrow click moves the number in the buddy within the control's range.
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>

class CSpinButtonCtrl : public CWnd {
public:
    CSpinButtonCtrl() : CWnd(0, ControlKind::Custom) {}

    // The range the arrows keep the number in (lower may exceed upper: the arrows then
    // count the other way).
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // The edit whose number the arrows change: a control of the same dialog, held by id.
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    // The position; SetPos also writes it into the buddy. GetPos reads the buddy's number
    // when it has one (a number outside the range is clamped), else the last position.
    int SetPos(int pos);
    int GetPos() const;
    // The position as GetPos reads it; *error (when given) tells whether the buddy's text
    // was not a number within the range (the answer then is the clamped number, or the
    // last position).
    int GetPos32(BOOL* error) const;

    // A user's click on the up (true) or down arrow: one step towards upper or lower, the
    // result written into the buddy. False (nothing changes) when the control has no
    // window or is hidden or disabled.
    bool ClickArrow(bool up);
    // Told of each arrow click that ClickArrow takes (true: the up arrow).
    std::function<void(bool up)> onArrowClick;
    // UI drivers click an arrow by selecting "up" or "down".
    bool OnDriverSelect(const AString& value) override;

private:
    int Clamp(int pos) const;

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_buddyId = 0;
};
