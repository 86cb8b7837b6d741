/*
 * Keeps the DC options in fields that stand between the option set and the controls. The
 * tolerances and limits travel by data exchange, the convergence aid is moved to and from its list
 * by hand, and the Krylov and continuation values are edited only in the dialog OnAdvanced opens.
 * StoreOptions writes them all when the page is confirmed.
 */
#include "ui/setup/DCOptions.h"

#include "ui/setup/DCOptionsAdvanced.h"

const wchar_t* const CDCOptions::kConvergenceNames[kConvergenceCount] = {
    L"Beta & device", L"Device", L"Pseudo-transient", L"Modified beta & device", L"Alpha,Beta & device",
};

BEGIN_MESSAGE_MAP(CDCOptions, CAnalysisOptionsPage)
ON_BN_CLICKED(CDCOptions::IDC_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

BOOL CDCOptions::OnInitDialog()
{
    CAnalysisOptionsPage::OnInitDialog();
    // The base call has already loaded the fields, but ShowConvergence passes over a list without
    // its five entries. So the list is filled here and the aid selected again below.
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CONVERGENCE))) {
        list->ResetContent();
        for (const wchar_t* name : kConvergenceNames)
            list->AddString(name);
    }
    ShowConvergence();
    return TRUE;
}

void CDCOptions::DoDataExchange(CDataExchange* dx)
{
    CAnalysisOptionsPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_ABSTOL, m_abstol);
    DDX_Text(dx, IDC_VNTOL, m_vntol);
    DDX_Text(dx, IDC_RELTOL, m_reltol);
    DDX_Text(dx, IDC_LIMIT_STEP, m_limitStep);
    DDX_Text(dx, IDC_ALPHA, m_alpha);
    DDX_Text(dx, IDC_BETA, m_beta);
    DDX_Text(dx, IDC_MAX_ITER, m_maxIter);
    DDX_Text(dx, IDC_MAX_CON_ITER, m_maxConIter);
}

void CDCOptions::LoadFromOptions()
{
    LoadOption(m_pOptions, L"dc_abstol", m_abstol);
    LoadOption(m_pOptions, L"dc_vntol", m_vntol);
    LoadOption(m_pOptions, L"dc_reltol", m_reltol);
    LoadOption(m_pOptions, L"dc_limitstep", m_limitStep);
    // The alpha and beta fields hold dc_gmin and dc_gshunt; StoreOptions has to keep the same
    // pairing.
    LoadOption(m_pOptions, L"dc_gmin", m_alpha);
    LoadOption(m_pOptions, L"dc_gshunt", m_beta);
    LoadOption(m_pOptions, L"dc_maxiter", m_maxIter);
    LoadOption(m_pOptions, L"dc_maxconiter", m_maxConIter);
    LoadOption(m_pOptions, L"dc_convergence", m_convergence);
    LoadOption(m_pOptions, L"dc_krylovmaxiter", m_krylovMaxIter);
    LoadOption(m_pOptions, L"dc_krylovrestart", m_krylovRestart);
    LoadOption(m_pOptions, L"dc_contstrat", m_contStrat);
    UpdateData(FALSE);
    // A reload shows the reloaded aid too, or OK would take the old selection for it.
    ShowConvergence();
}

void CDCOptions::ShowConvergence()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CONVERGENCE));
    if (!list || list->GetCount() != kConvergenceCount)
        return;
    // The option counts from 1, the list from 0: 3 selects index 2, "Pseudo-transient", while -1,
    // 0 or 6 clears the selection.
    list->SetCurSel(m_convergence > 0 && m_convergence <= kConvergenceCount ? m_convergence - 1 : -1);
}

void CDCOptions::OnAdvanced()
{
    CDCOptionsAdvanced dialog(this);
    dialog.m_krylovMaxIter = m_krylovMaxIter;
    dialog.m_krylovRestart = m_krylovRestart;
    dialog.m_contStrat = m_contStrat;
    if (dialog.DoModal() != IDOK)
        return;
    m_krylovMaxIter = dialog.m_krylovMaxIter;
    m_krylovRestart = dialog.m_krylovRestart;
    m_contStrat = dialog.m_contStrat;
}

void CDCOptions::StoreOptions()
{
    StoreOption(m_pOptions, L"dc_abstol", m_abstol);
    StoreOption(m_pOptions, L"dc_vntol", m_vntol);
    StoreOption(m_pOptions, L"dc_reltol", m_reltol);
    StoreOption(m_pOptions, L"dc_limitstep", m_limitStep);
    StoreOption(m_pOptions, L"dc_gmin", m_alpha);
    StoreOption(m_pOptions, L"dc_gshunt", m_beta);
    StoreOption(m_pOptions, L"dc_maxiter", m_maxIter);
    StoreOption(m_pOptions, L"dc_maxconiter", m_maxConIter);
    // The list is not part of the data exchange, so its selection is read here. With nothing
    // selected the field keeps its loaded value, and a number outside the list, such as 7, is
    // written back unchanged.
    if (const auto* list = dynamic_cast<const CComboBox*>(GetDlgItem(IDC_CONVERGENCE)); list && list->GetCurSel() != CB_ERR)
        m_convergence = list->GetCurSel() + 1;
    StoreOption(m_pOptions, L"dc_convergence", m_convergence);
    StoreOption(m_pOptions, L"dc_krylovmaxiter", m_krylovMaxIter);
    StoreOption(m_pOptions, L"dc_krylovrestart", m_krylovRestart);
    StoreOption(m_pOptions, L"dc_contstrat", m_contStrat);
}
