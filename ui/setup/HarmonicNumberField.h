// The fields the harmonic-balance and oscillator pages share: an edit that tells its page
// when the focus leaves it and of each change of its text; a harmonic-number field (an
// edit with its spin control) that follows positive numbers as they are typed and keeps
// the focus while it holds a number below 1; and the check of a tone text.
#pragma once

#include <functional>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/SpinButton.h"

class COrvelSimSetup;
class CWizardPage;

// An edit that tells its page when the focus leaves it (and where the focus goes), and of
// every change of its text.
class CLeaveNotifyEdit : public CEdit {
public:
    std::function<void(CWnd*)> onLeave;
    std::function<void()> onChange;
    void OnKillFocus(CWnd* newWnd) override
    {
        if (onLeave) onLeave(newWnd);
    }
    void OnChange() override
    {
        if (onChange) onChange();
    }
};

// Whether the text begins with an integer above 0, read as the C library's atoi reads:
// blanks, a sign, then the digits up to the first other character.
bool BeginsWithPositiveNumber(const AString& text);

// A harmonic number of a page: the edit exchanges the page's int, the spin control moves
// it within 1 and the largest int.
class CHarmonicNumberField {
public:
    enum { IDS_INVALID_DATA = 38539 };

    // (the page, the edit's id, the spin control's id, the page's number)
    CHarmonicNumberField(CWizardPage& page, int editId, int spinId, int& number);
    CHarmonicNumberField(const CHarmonicNumberField&) = delete;
    CHarmonicNumberField& operator=(const CHarmonicNumberField&) = delete;

    // Binds the edit and the spin control, then exchanges the number.
    void Exchange(CDataExchange* dx);
    // The spin range 1..2147483647, with the edit as the spin control's buddy.
    void InitSpin();
    void Enable(bool on);
    // Finish's check: a number below 1 shows "Invalid data found.", moves the focus to the
    // edit and answers false.
    bool CheckAtFinish();
    CLeaveNotifyEdit& GetEdit() { return m_edit; }

private:
    // While the page is initialised and the text begins with a number above 0, the page
    // reads its controls.
    void OnChange();
    // Leaving for anything but Cancel: the page reads its controls; a number below 1 shows
    // "Invalid data found.", and the focus returns to the edit when the number is below 1
    // or the controls did not read.
    void OnLeave(CWnd* newWnd);

    CWizardPage& m_page;
    int m_editId;
    int m_spinId;
    int& m_number;
    CLeaveNotifyEdit m_edit;
    CSpinButtonCtrl m_spin;
};

// The tone check of the one-tone pages: whether the text is a frequency over the setup's
// design variables (parsed with messages on, so that an unknown variable may be created);
// a unit of another kind fails like a text that does not parse. `refusal` is the string id
// of the failure's message ("Invalid data found." or "Invalid unit type."). True without
// a setup, and while `running` says another check of the same page class runs (its
// messages may move the focus and start it again); `running` is set meanwhile.
bool CheckToneText(COrvelSimSetup* setup, const AString& text, bool& running, unsigned& refusal);
