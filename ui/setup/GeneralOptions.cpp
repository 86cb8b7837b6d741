#include "ui/setup/GeneralOptions.h"

void CGeneralOptions::DoDataExchange(CDataExchange* dx)
{
    CAnalysisOptionsPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_DEVICE_CLEANUP, m_deviceCleanup);
    DDX_Text(dx, IDC_RESMIN, m_resmin);
    DDX_Check(dx, IDC_AUTO_SELECT_SOLVER, m_autoSelectSolver);
}

void CGeneralOptions::LoadFromOptions()
{
    LoadOption(m_pOptions, L"gen_devclean", m_deviceCleanup);
    LoadOption(m_pOptions, L"gen_resmin", m_resmin);
    if (LoadOption(m_pOptions, L"gen_autoselsolver", m_loadedAutoSelect))
        m_autoSelectSolver = m_loadedAutoSelect.EqualsNoCase(L"yes");
    UpdateData(FALSE);
}

void CGeneralOptions::StoreOptions()
{
    StoreOption(m_pOptions, L"gen_devclean", m_deviceCleanup);
    StoreOption(m_pOptions, L"gen_resmin", m_resmin);
    // A clear box that was loaded as "no" in any case keeps its text: the default "No"
    // must not come back as an override "no" from a page nobody changed.
    if (m_autoSelectSolver)
        StoreOption(m_pOptions, L"gen_autoselsolver", AString(L"yes"));
    else
        StoreOption(m_pOptions, L"gen_autoselsolver",
                    m_loadedAutoSelect.EqualsNoCase(L"no") ? m_loadedAutoSelect : AString(L"no"));
}
