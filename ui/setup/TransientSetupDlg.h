// The setup wizard's page of a transient analysis: the time step and the stop time, each
// a plain number with a unit of time.
#pragma once

#include "setups/TransientSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/ValueEdit.h"

#include <memory>

class CTransientSetupDlg : public TAnalysisSetupPage<CTransientSetup> {
    DECLARE_DYNCREATE(CTransientSetupDlg)

public:
    enum { IDD = 257, IDC_STEP = 1348, IDC_STEP_UNIT = 1349, IDC_STOP = 1350, IDC_STOP_UNIT = 1351 };
    // What a setup without time points opens with.
    static const wchar_t* const kDefaultStep;  // "0.1ns"
    static const wchar_t* const kDefaultStop;  // "10ns"

    CTransientSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    CTransientSetupDlg() : CTransientSetupDlg(nullptr, nullptr, false) {}
    ~CTransientSetupDlg() override;

    // Both fields must pass their check (a number, no variables): the first that does not
    // shows its message, takes the focus and keeps the page.
    bool CheckPage() override;
    void DoDataExchange(CDataExchange* dx) override;

    CValueValidation* GetValidation() const { return m_validation.get(); }

protected:
    // The validator (once), the fields' units and ranges, and the pair the setup runs
    // with ("0.1ns" and "10ns" when it has none).
    void LoadOwnFields() override;
    void LoadControls() override;
    // The setup keeps exactly the pair the fields show.
    void ApplyOwnFields() override;

private:
    std::unique_ptr<CValueValidation> m_validation;
    CValueEdit m_stepEdit;
    CValueEdit m_stopEdit;
    CUnitCombo m_stepUnit;
    CUnitCombo m_stopUnit;
    AString m_step;
    AString m_stop;
};
