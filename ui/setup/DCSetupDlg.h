// The setup wizard's page of a DC analysis: the common part only.
#pragma once

#include "setups/DCSetup.h"
#include "ui/setup/AnalysisSetupPage.h"

class CDCSetupDlg : public TAnalysisSetupPage<CDCSetup> {
    DECLARE_DYNCREATE(CDCSetupDlg)

public:
    enum { IDD = 111 };

    CDCSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
        : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"DC Analysis")
    {
    }
    // Empty: no setup, no instance.
    CDCSetupDlg() : CDCSetupDlg(nullptr, nullptr, false) {}
};
