// The "HB Options" page of the option sheet: harmonic-balance tolerances and solver
// limits, and through "Advanced..." the solver switches, the initial guess and the
// continuation. The stop time and step of a transient initial guess and the
// pseudo-transient step limit are written explicitly while their method is chosen; the
// older whole-number forms of the stop times and steps are read once and removed.
#pragma once

#include "ui/setup/AnalysisOptionsPage.h"
#include "ui/setup/HBOptionsAdvanced.h"

class CHBOptions : public CAnalysisOptionsPage {
public:
    enum { IDD = 254 };
    enum {
        IDC_ABSTOL = 2050,
        IDC_VNTOL = 2051,
        IDC_RELTOL = 2052,
        IDC_TRTOL = 1287,
        IDC_LIMIT_STEP = 2053,
        IDC_ALPHA = 2054,
        IDC_BETA = 2055,
        IDC_CMIN = 2057,
        IDC_MAX_ITER = 2056,
        IDC_LINEAR_SOLVER_MAX_ITER = 1202,
        IDC_ADVANCED = 2058,
    };

    // The set is not owned.
    explicit CHBOptions(CAnalysisOptions* options) : CAnalysisOptionsPage(IDD), m_pOptions(options) {}

    void LoadFromOptions() override;
    void DoDataExchange(CDataExchange* dx) override;
    CAnalysisOptions* GetOptions() const { return m_pOptions; }

    double m_abstol = 1e-12;
    double m_vntol = 1e-07;
    double m_reltol = 0.001;
    double m_trtol = 7.0;
    double m_limitStep = 0.3;
    double m_alpha = 1e-12;
    double m_beta = 0;
    double m_cmin = 0;
    int m_maxIter = 20;
    int m_linearSolverMaxIter = 100;
    HBAdvancedSettings m_advanced;

protected:
    // Writes the page's options; the settings of the chosen initial guess and continuation
    // are forced, and the older forms are removed.
    void StoreOptions() override;
    // "Advanced...": the sub-dialog edits a copy of the settings; OK brings it back,
    // nothing is written into the set.
    void OnAdvanced();

    DECLARE_MESSAGE_MAP()

private:
    CAnalysisOptions* m_pOptions;
};
