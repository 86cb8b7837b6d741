/*
 * Copies the transient options between an option set and the page's members, and between those
 * members and the controls. Loading goes from set to members to controls; storing writes only the
 * members, so the controls must have been exchanged before it. The key names in the load and store
 * methods have to stay identical, or a value would be saved under a key that is never loaded.
 */
#include "ui/setup/TransientOptions.h"

const wchar_t* const CTransientOptions::kMethodNames[kMethodCount] = {L"trapezoidal", L"gear", L"ndf2"};

BOOL CTransientOptions::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_METHOD))) {
        list->ResetContent();
        for (const wchar_t* name : kMethodNames)
            list->AddString(name);
    }
    // Comes after the list is filled, since the load selects the method among its entries.
    LoadFromOptions();
    return TRUE;
}

void CTransientOptions::DoDataExchange(CDataExchange* dx)
{
    CAnalysisOptionsPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_ABSTOL, m_abstol);
    DDX_Text(dx, IDC_VNTOL, m_vntol);
    DDX_Text(dx, IDC_RELTOL, m_reltol);
    DDX_Text(dx, IDC_TRTOL, m_trtol);
    DDX_Text(dx, IDC_MAX_ITER, m_maxIter);
    DDX_Text(dx, IDC_JACOBIAN_PERIOD, m_jacobianPeriod);
    DDX_CBString(dx, IDC_METHOD, m_method);
    DDX_Check(dx, IDC_CONVOLUTION, m_convolution);
}

void CTransientOptions::LoadFromOptions()
{
    LoadOption(m_pOptions, L"ts_abstol", m_abstol);
    LoadOption(m_pOptions, L"ts_vntol", m_vntol);
    LoadOption(m_pOptions, L"ts_reltol", m_reltol);
    LoadOption(m_pOptions, L"ts_trtol", m_trtol);
    LoadOption(m_pOptions, L"ts_maxiter", m_maxIter);
    LoadOption(m_pOptions, L"ts_jacobper", m_jacobianPeriod);
    LoadOption(m_pOptions, L"ts_intmethod", m_method);
    LoadOption(m_pOptions, L"ts_convolution", m_convolution);
    UpdateData(FALSE);
    // Selected by text, not by table index, because the list sorts: "trapezoidal" is entry 0 in
    // kMethodNames but entry 2 after "gear" and "ndf2".
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_METHOD)))
        SelectComboEntryByValue(*list, m_method);
}

void CTransientOptions::StoreOptions()
{
    StoreOption(m_pOptions, L"ts_abstol", m_abstol);
    StoreOption(m_pOptions, L"ts_vntol", m_vntol);
    StoreOption(m_pOptions, L"ts_reltol", m_reltol);
    StoreOption(m_pOptions, L"ts_trtol", m_trtol);
    StoreOption(m_pOptions, L"ts_maxiter", m_maxIter);
    StoreOption(m_pOptions, L"ts_jacobper", m_jacobianPeriod);
    StoreOption(m_pOptions, L"ts_intmethod", m_method);
    StoreOption(m_pOptions, L"ts_convolution", m_convolution);
}
