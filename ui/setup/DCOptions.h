// The "DC Options" page: DC convergence tolerances, iteration limits, the convergence
// aid and, through "Advanced...", the continuation and Krylov settings.
#pragma once

#include "ui/setup/AnalysisOptionsPage.h"

class CDCOptions : public CAnalysisOptionsPage {
public:
    enum { IDD = 256 };
    enum {
        IDC_ABSTOL = 2059,
        IDC_VNTOL = 2060,
        IDC_RELTOL = 2061,
        IDC_LIMIT_STEP = 2062,
        IDC_ALPHA = 2063,
        IDC_BETA = 2064,
        IDC_MAX_ITER = 2065,
        IDC_MAX_CON_ITER = 2066,
        IDC_ADVANCED = 2067,
        IDC_CONVERGENCE = 1174,
    };
    // The convergence aids in list order; an option value is a position counted from 1.
    static constexpr int kConvergenceCount = 5;
    static const wchar_t* const kConvergenceNames[kConvergenceCount];

    // The set is not owned.
    explicit CDCOptions(CAnalysisOptions* options) : CAnalysisOptionsPage(IDD), m_pOptions(options) {}

    // Fills the convergence list after loading and selects the set's aid.
    BOOL OnInitDialog() override;
    void LoadFromOptions() override;
    void DoDataExchange(CDataExchange* dx) override;

    double m_abstol = 1e-09;
    double m_vntol = 5e-05;
    double m_reltol = 0.001;
    double m_limitStep = 0.3;
    double m_alpha = 1e-13;
    double m_beta = 1e-12;
    int m_maxIter = 200;
    int m_maxConIter = 500;
    int m_convergence = -1;
    int m_krylovMaxIter = 1;
    int m_krylovRestart = 50;
    int m_contStrat = 1;

protected:
    void StoreOptions() override;
    // "Advanced...": the sub-dialog edits copies; OK brings them back, nothing is written.
    void OnAdvanced();

    DECLARE_MESSAGE_MAP()

private:
    // Selects the entry of the convergence field, or none for a value outside the list.
    void ShowConvergence();

    CAnalysisOptions* m_pOptions;
};
