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
    enum { IDD = 509 };

    CHBnToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    CHBnToneSetupDlg() : CHBnToneSetupDlg(nullptr, nullptr, false) {}

    // Each tone's highest harmonic in tone order (0 for one that is no integer).
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_fields.tones.maxk, harmonics); }
    void DoDataExchange(CDataExchange* dx) override;
    const SMultiToneFields& GetToneFields() const { return m_fields; }

protected:
    void LoadOwnFields() override { m_fields.Load(*GetKindSetup(), *this); }
    void UpdateEnabling() override { m_fields.EnableControls(*this); }
    void ApplyOwnFields() override { m_fields.Apply(*GetKindSetup()); }

private:
    void OnEditTones() { m_fields.EditTones(GetKindSetup(), *this); }

    SMultiToneFields m_fields;

    DECLARE_MESSAGE_MAP()
};
