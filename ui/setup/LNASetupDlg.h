// The setup wizard's page of a linear network analysis in the frequency domain: the
// frequency "F" as a fixed sweep variable, group delay with its perturbation, noise with
// its noise outputs, and the input-referred noise probe chosen among the design's ports
// and noise-capable elements.
#pragma once

#include "setups/LNASetup.h"
#include "ui/setup/AnalysisSetupPage.h"

class CLNASetupDlg : public TAnalysisSetupPage<CLNASetup> {
    DECLARE_DYNCREATE(CLNASetupDlg)

public:
    enum { IDD = 113 };
    enum {
        IDC_GROUP_DELAY = 1372,
        IDC_PERTURBATION_LABEL = 1206,
        IDC_PERTURBATION = 1205,
        IDC_NOISE = 1373,
        IDC_NOISE_LABEL = 1212,
        IDC_INPUT_PROBE_LABEL = 1240,
        IDC_INPUT_PROBE = 1217,
    };

    CLNASetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
        : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Linear Network Analysis, Frequency Domain")
    {
    }
    // Empty: no setup, no instance.
    CLNASetupDlg() : CLNASetupDlg(nullptr, nullptr, false) {}

    // The common noise-output chooser, then the input-referred list's rule.
    void EditNoiseOutputs() override;
    // The flags, the perturbation (a plain number: another text is refused with the
    // platform's message and keeps the focus) and the input probe shown.
    void DoDataExchange(CDataExchange* dx) override;

    bool GetGroupDelay() const { return m_groupDelay; }
    double GetPerturbation() const { return m_perturbation; }
    bool GetNoise() const { return m_noise; }
    // The input probe the list shows (empty: none selected).
    const AString& GetInputProbe() const { return m_inputProbe; }

protected:
    // "F": a fixed row at the top for a new setup, else a fixed variable.
    void AddFixedVariables() override;
    // The flags, the perturbation, and the list of ports and noise probes with the setup's
    // input probe selected when it is still there.
    void LoadOwnFields() override;
    void UpdateEnabling() override;
    // Group delay, perturbation, noise and the input probe shown.
    void ApplyOwnFields() override;

    void OnGroupDelayClicked();
    void OnNoiseClicked();
    DECLARE_MESSAGE_MAP()

private:
    void EnableGroupDelayControls();
    void EnableNoiseControls();
    // Enabled with noise on and noise outputs chosen; without noise outputs nothing is
    // selected.
    void EnableInputProbe();
    CComboBox* ProbeList() const;

    bool m_groupDelay = false;
    double m_perturbation = 0.1;
    bool m_noise = false;
    AString m_inputProbe;
};
