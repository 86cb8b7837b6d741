// The "DC Advanced" dialog of the DC options page: the continuation strategy and the
// Krylov solver's limits. The page fills its fields and takes them back after OK.
#pragma once

#include "platform/mfc/Dialog.h"

class CDCOptionsAdvanced : public CDialog {
public:
    enum { IDD = 502 };
    enum { IDC_CONTINUATION_STRATEGY = 2070, IDC_KRYLOV_MAX_ITER = 2068, IDC_KRYLOV_RESTART = 2069 };

    explicit CDCOptionsAdvanced(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    void DoDataExchange(CDataExchange* dx) override;

    int m_contStrat = 0;
    int m_krylovMaxIter = 0;
    int m_krylovRestart = 0;
};
