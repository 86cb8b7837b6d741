// The "General Options" page: device cleanup, minimum resistance and the automatic
// choice of the solver, written into the option lines of every analysis.
#pragma once

#include "ui/setup/AnalysisOptionsPage.h"

class CGeneralOptions : public CAnalysisOptionsPage {
public:
    enum { IDD = 511 };
    enum { IDC_DEVICE_CLEANUP = 1165, IDC_RESMIN = 1239, IDC_AUTO_SELECT_SOLVER = 1167 };

    // The set is not owned.
    explicit CGeneralOptions(CAnalysisOptions* options) : CAnalysisOptionsPage(IDD), m_pOptions(options) {}

    void LoadFromOptions() override;
    void DoDataExchange(CDataExchange* dx) override;

    bool m_deviceCleanup = false;
    double m_resmin = 1e-05;
    bool m_autoSelectSolver = false;

protected:
    void StoreOptions() override;

private:
    CAnalysisOptions* m_pOptions;
    AString m_loadedAutoSelect;  // the solver choice's text as loaded
};
