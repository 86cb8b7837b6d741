// The setup wizard's page of a time-varying noise setup: the periodic steady state (its
// tones, kind, solver method, refinement and trim tolerance), the relative harmonic numbers
// and reference sidebands per tone, whether every sideband is saved, and the output, input
// and input-referred noise probes.
#pragma once

#include "setups/TVNoiseSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/SteadyStateTones.h"

class CTVNoiseSetupDlg : public TAnalysisSetupPage<CTVNoiseSetup> {
    DECLARE_DYNCREATE(CTVNoiseSetupDlg)

public:
    enum {
        IDD = 512,
        IDC_INPUT_PROBE = 1195,
        IDC_OUTPUT_PROBE = 1196,
        IDC_INPUT_REFERRED_LABEL = 1240,
        IDC_INPUT_REFERRED = 1217,
        IDC_EDIT_REF_SIDEBANDS = 1269,
        IDC_SAVE_ALL_SIDEBANDS = 1268,
    };

    CTVNoiseSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    CTVNoiseSetupDlg() : CTVNoiseSetupDlg(nullptr, nullptr, false) {}
    ~CTVNoiseSetupDlg() override;

    // Each tone's highest harmonic in tone order (0 for one that is no integer).
    void GetMaxHarmonics(std::vector<int>& harmonics) override
    {
        AppendMaxHarmonics(m_fields.multi.tones.maxk, harmonics);
    }
    void DoDataExchange(CDataExchange* dx) override;
    // The common noise-output chooser, then the input-referred rule.
    void EditNoiseOutputs() override;
    // Stays on the page (38646) while the sweeps grid has no row; else the common Finish.
    BOOL OnWizardFinish() override;

    const SSteadyStateFields& GetSteadyState() const { return m_fields; }
    const std::vector<AString>& GetRefSidebands() const { return m_refSidebands; }

protected:
    // The steady state, the probe lists with the stored probes selected, the reference
    // sidebands (one "1" per tone for a setup without tones) and the save flag.
    void LoadOwnFields() override;
    // The steady-state rule and the input-referred rule.
    void UpdateEnabling() override;
    // The probes, the tones, the relative harmonic numbers, the reference sidebands, the
    // save flag and the steady-state solver settings.
    void ApplyOwnFields() override;

private:
    void OnEditTones();
    void OnEditRelHarmNums() { m_fields.EditRelHarmNums(GetKindSetup(), *this); }
    void OnEditRefSidebands();
    // The input-referred probe applies only with noise outputs: without them its list is
    // disabled and its selection cleared.
    void UpdateInputReferred();
    void FillProbeLists();
    AString SelectedText(int id);

    SSteadyStateFields m_fields;
    std::vector<AString> m_refSidebands;
    bool m_saveAllSidebands = false;
    CSteadyStateTypeList m_typeList;

    DECLARE_MESSAGE_MAP()
};
