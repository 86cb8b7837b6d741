// The setup wizard's page of a linear network analysis in the frequency domain.
#pragma once

#include "setups/LNASetup.h"
#include "ui/setup/AnalysisSetupPage.h"

class CLNASetupDlg : public TAnalysisSetupPage<CLNASetup> {
    DECLARE_DYNCREATE(CLNASetupDlg)

public:
    enum { IDD = 113 };

    CLNASetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
        : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Linear Network Analysis, Frequency Domain")
    {
    }
    // Empty: no setup, no instance.
    CLNASetupDlg() : CLNASetupDlg(nullptr, nullptr, false) {}
};
