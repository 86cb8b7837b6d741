// The setup wizard's page of a one-tone harmonic-balance setup: the maximum harmonic
// number, the tone, the solver method and the refinement request.
#pragma once

#include "setups/HB1ToneSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/HarmonicNumberField.h"

class CHB1ToneSetupDlg : public TAnalysisSetupPage<CHB1ToneSetup> {
    DECLARE_DYNCREATE(CHB1ToneSetupDlg)

public:
    enum {
        IDD = 507,
        IDC_MAX_HARMONIC = 1343,
        IDC_MAX_HARMONIC_SPIN = 1340,
        IDC_TONE = 1168,
        IDC_METHOD = 1289,
        IDC_AUTO_REFINE = 1288,
    };
    enum { IDS_INVALID_DATA = 38539 };
    static const wchar_t* const kMethods[2];      // "HB", "Shooting"
    static const wchar_t* const kAutoRefine[2];   // "No", "Yes"

    CHB1ToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    CHB1ToneSetupDlg() : CHB1ToneSetupDlg(nullptr, nullptr, false) {}

    // A harmonic number below 1, or a tone that is no value, shows "Invalid data found."
    // and keeps the page with the focus in the field (leaving the fields already refuses
    // them, unless the user leaves for Cancel).
    bool CheckPage() override;
    void GetMaxHarmonics(std::vector<int>& harmonics) override { harmonics.push_back(m_maxHarmonic); }
    void DoDataExchange(CDataExchange* dx) override;

protected:
    // The method and refinement lists, the harmonic number and the tone.
    void LoadOwnFields() override;
    // The harmonic number, tone, method and refinement.
    void ApplyOwnFields() override;

private:
    // Leaving the tone for anything but Cancel: a text that is no frequency keeps the focus.
    void OnToneLeave(CWnd* newWnd);
    // Whether the tone edit holds a frequency (over the design's variables), else the id
    // of the message that says why not; true while the page is not initialised or another
    // one-tone page checks its tone.
    bool ToneIsValid(unsigned& refusal);

    // A tone check of a one-tone page runs (its message may move the focus again).
    static bool s_toneCheckRunning;

    int m_maxHarmonic = 7;
    CHarmonicNumberField m_harmonic{*this, IDC_MAX_HARMONIC, IDC_MAX_HARMONIC_SPIN, m_maxHarmonic};
    CLeaveNotifyEdit m_toneEdit;
    AString m_tone;
    AString m_method;
    AString m_autoRefine;
    // The words the lists showed as the page opened: on a stored setup, a list left so
    // keeps the setup's text (an empty one is not given the word shown for it).
    AString m_shownMethod;
    AString m_shownAutoRefine;
    bool m_keepsShown = false;
};
