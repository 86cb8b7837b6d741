#include "ui/setup/AnalysisSetupPage.h"

#include "setups/OrvelSimSetup.h"

int SelectFixedWord(CComboBox& list, AString& text)
{
    if (list.GetCount() == 0) return CB_ERR;
    int index = text.IsEmpty() ? CB_ERR : list.FindString(-1, text);
    if (index == CB_ERR) index = 0;
    list.SetCurSel(index);
    list.GetLBText(index, text);
    return index;
}

int FillFixedWords(CComboBox* list, const wchar_t* const* words, int count, AString& text)
{
    if (!list) return CB_ERR;
    list->ResetContent();
    for (int i = 0; i < count; ++i) list->AddString(AString(words[i]));
    return SelectFixedWord(*list, text);
}

COrvelSimSetup* CAnalysisSetupPage::SetSetup(COrvelSimSetup* setup)
{
    COrvelSimSetup* bound = OfKind(setup);
    // Fields loaded from another setup are not this one's.
    if (bound != m_bound) m_loaded = false;
    m_bound = bound;
    return m_bound;
}

BOOL CAnalysisSetupPage::OnInitDialog()
{
    OrvelSimSetupPP::OnInitDialog();
    if (!m_bound) return TRUE;
    // The change handlers of the own controls wait until the page is loaded.
    SetInitialized(false);
    LoadOwnFields();
    LoadControls();
    UpdateEnabling();
    m_loaded = true;
    SetInitialized(true);
    return TRUE;
}

void CAnalysisSetupPage::InitSweepRows(COrvelSimSetup* setup)
{
    if (setup) AddFixedVariables();
    LoadSweeps(setup);
}

BOOL CAnalysisSetupPage::OnSetActive()
{
    OrvelSimSetupPP::OnSetActive();
    if (COrvelSimSetupWizardDlg* wizard = GetWizard()) wizard->SetTitle(AString(m_title));
    return TRUE;
}

void CAnalysisSetupPage::ApplyToSetup()
{
    OrvelSimSetupPP::ApplyToSetup();
    if (!m_bound) return;
    if (!m_name.IsEmpty()) m_bound->SetName(m_name);
    ApplySweeps(m_bound);
    // A page that never loaded its fields from this setup has none to give it.
    if (m_loaded) ApplyOwnFields();
    m_bound->SetAnalysisEnabled(m_enabled);
}
