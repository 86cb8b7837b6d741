// The setup wizard's page of a transient analysis.
#pragma once

#include "setups/TransientSetup.h"
#include "ui/setup/AnalysisSetupPage.h"

class CTransientSetupDlg : public TAnalysisSetupPage<CTransientSetup> {
    DECLARE_DYNCREATE(CTransientSetupDlg)

public:
    enum { IDD = 257 };

    CTransientSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
        : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Transient Analysis")
    {
    }
    // Empty: no setup, no instance.
    CTransientSetupDlg() : CTransientSetupDlg(nullptr, nullptr, false) {}
};
