// The setup wizard's page of an N-tone harmonic-balance setup: the tones with their
// highest harmonics (edited in the tone editor), the solver method (with one tone), the
// refinement request and the trim tolerance (from three tones on).
#pragma once

#include "setups/HBnToneSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/PageTones.h"

class CHBnToneSetupDlg : public TAnalysisSetupPage<CHBnToneSetup> {
    DECLARE_DYNCREATE(CHBnToneSetupDlg)

public:
    enum {
        IDD = 509,
        IDC_TONE_COUNT = 1163,
        IDC_EDIT_TONES = 1236,
        IDC_METHOD = 1289,
        IDC_AUTO_REFINE = 1288,
        IDC_TRIM_TOLERANCE = 1290,
    };
    static const wchar_t* const kMethods[2];     // "HB", "Shooting"
    static const wchar_t* const kAutoRefine[2];  // "No", "Yes"

    CHBnToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    CHBnToneSetupDlg() : CHBnToneSetupDlg(nullptr, nullptr, false) {}
    ~CHBnToneSetupDlg() override;

    // Each tone's highest harmonic in tone order (0 for one that is no integer).
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_tones.maxk, harmonics); }
    void DoDataExchange(CDataExchange* dx) override;
    const SPageTones& GetPageTones() const { return m_tones; }

protected:
    void LoadOwnFields() override;
    void UpdateEnabling() override;
    // The tone count, the tone map, the tones, method, refinement and trim tolerance.
    void ApplyOwnFields() override;

private:
    // "Edit Tones/Maxk": the tone editor on the page's tones.
    void OnEditTones();

    SPageTones m_tones;
    AString m_method;
    AString m_autoRefine;
    double m_trimTolerance = 0;

    DECLARE_MESSAGE_MAP()
};
