// The setup wizard's page of an envelope setup: the N-tone harmonic-balance part (tones
// with their highest harmonics, method, refinement, trim tolerance) and the time window
// it is followed over (start, which stays as stored, stop and maximum time step), the
// modulation bandwidth and the envelope's integration method.
#pragma once

#include <memory>

#include "setups/EnvelopeSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/PageTones.h"
#include "ui/setup/ValueEdit.h"

class CCircuitValueScope;

class CEnvelopeSetupDlg : public TAnalysisSetupPage<CEnvelopeSetup> {
    DECLARE_DYNCREATE(CEnvelopeSetupDlg)

public:
    enum {
        IDD = 523,
        IDC_START = 1279,
        IDC_START_UNIT = 1292,
        IDC_STOP = 1280,
        IDC_STOP_UNIT = 1350,
        IDC_STEP = 1281,
        IDC_STEP_UNIT = 1351,
        IDC_INTEGRATION_METHOD = 1283,
        IDC_MODULATION_BANDWIDTH = 1282,
    };
    static const wchar_t* const kIntegrationMethods[2];  // "trap", "bdf2"

    CEnvelopeSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    CEnvelopeSetupDlg() : CEnvelopeSetupDlg(nullptr, nullptr, false) {}
    ~CEnvelopeSetupDlg() override;

    // Each tone's highest harmonic in tone order (0 for one that is no integer).
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_fields.tones.maxk, harmonics); }
    void DoDataExchange(CDataExchange* dx) override;
    const SMultiToneFields& GetToneFields() const { return m_fields; }
    CValueEdit& GetStartEdit() { return m_startEdit; }

protected:
    // The fields, then the page's validator and the three time fields.
    void LoadOwnFields() override;
    void UpdateEnabling() override;
    // The tones, method, refinement and trim tolerance, the three times, the modulation
    // bandwidth and the envelope method.
    void ApplyOwnFields() override;
    // Finish keeps the page while a time field fails its check (an empty stop time too).
    bool CheckPage() override;

private:
    void OnEditTones() { m_fields.EditTones(GetKindSetup(), *this); }
    void SetUpTimeField(CValueEdit& edit, CUnitCombo& unit, const wchar_t* name, const AString& text,
                        bool emptyAllowed = false);

    SMultiToneFields m_fields;
    AString m_envelopeMethod;
    AString m_modulationBandwidth;
    // The time fields' check: plain numbers with a unit, no variables.
    std::unique_ptr<CCircuitValueScope> m_scope;
    std::unique_ptr<CValueValidation> m_validation;
    CValueEdit m_startEdit;
    CValueEdit m_stopEdit;
    CValueEdit m_stepEdit;
    CUnitCombo m_startUnit;
    CUnitCombo m_stopUnit;
    CUnitCombo m_stepUnit;

    DECLARE_MESSAGE_MAP()
};
