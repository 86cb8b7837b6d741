// The setup wizard's page of a periodic transfer function setup: the periodic steady state
// (its tones, kind, solver method, refinement and trim tolerance), the relative harmonic
// numbers per tone, and the sidebands in one of two forms: the most sidebands per tone, or
// an explicit list of sideband vectors (the only form with more than one tone).
#pragma once

#include "setups/PXFSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/SteadyStateTones.h"

class CPXFSetupDlg : public TAnalysisSetupPage<CPXFSetup> {
    DECLARE_DYNCREATE(CPXFSetupDlg)

public:
    enum {
        IDD = 521,
        IDC_EDIT_MAX_SIDEBANDS = 1273,
        IDC_MAX_SIDEBAND_FORM = 1274,
        IDC_SIDEBAND_FORM = 1275,
        IDC_EDIT_SIDEBANDS = 1269,
    };

    CPXFSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    CPXFSetupDlg() : CPXFSetupDlg(nullptr, nullptr, false) {}
    ~CPXFSetupDlg() override;

    // Each tone's highest harmonic in tone order (0 for one that is no integer).
    void GetMaxHarmonics(std::vector<int>& harmonics) override
    {
        AppendMaxHarmonics(m_fields.multi.tones.maxk, harmonics);
    }
    // The probes are chosen among the device noise outputs.
    int GetNoiseOutputKind() override { return 3; }
    void DoDataExchange(CDataExchange* dx) override;
    // Stays on the page (38646) while the sweeps grid has no row; else the common Finish.
    BOOL OnWizardFinish() override;

    const SSteadyStateFields& GetSteadyState() const { return m_fields; }
    const std::vector<AString>& GetMaxSidebands() const { return m_maxSidebands; }
    const std::vector<AString>& GetSidebands() const { return m_sidebands; }
    bool IsExplicitForm() const { return m_explicit; }

protected:
    // The steady state and the sidebands; a setup without tones gets one tone with the
    // most sidebands 0 and the sideband vector 0.
    void LoadOwnFields() override;
    // The steady-state rule; the sideband form (explicit with more than one tone, when the
    // maximum-sideband form is not available).
    void UpdateEnabling() override;
    // The tones, relative harmonic numbers, both sideband forms with the form chosen, and
    // the steady-state solver settings.
    void ApplyOwnFields() override;

private:
    void OnEditTones();
    void OnEditRelHarmNums() { m_fields.EditRelHarmNums(GetKindSetup(), *this); }
    void OnEditMaxSidebands();
    void OnEditSidebands();
    void OnMaxSidebandForm() { ChooseForm(false); }
    void OnSidebandForm() { ChooseForm(true); }
    // Ticks the form's radio button and enables its editor; the other's off.
    void ChooseForm(bool explicitSidebands);
    // The maximum-sideband form is offered for one tone only.
    void OfferMaxSidebandForm();

    SSteadyStateFields m_fields;
    std::vector<AString> m_maxSidebands;
    std::vector<AString> m_sidebands;
    bool m_explicit = false;
    CSteadyStateTypeList m_typeList;

    DECLARE_MESSAGE_MAP()
};
