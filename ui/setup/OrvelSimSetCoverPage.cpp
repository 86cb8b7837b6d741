#include "ui/setup/OrvelSimSetCoverPage.h"

#include "module/CSCircuitItem.h"
#include "module/ModuleDesktop.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/HB1ToneSetupDlg.h"

namespace {

template <class Page>
OrvelSimSetupPP* MakePage(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
{
    return new Page(setup, instance, newSetup);
}

}  // namespace

// The kinds whose pages are still to come have none: choosing them offers no Next.
const AnalysisTypeRow AnalysisTypeTable[11] = {
    {L"Harmonic Balance", L"1-Tone", &MakePage<CHB1ToneSetupDlg>, L"HB1Tone", 9},
    {L"Transient Analysis", L"", nullptr, L"Transient", 10},
    {L"DC Analysis", L"", nullptr, L"DC", 15},
    {L"Linear Network Analysis", L"Frequency Domain", nullptr, L"LNA", 16},
    {L"Harmonic Balance", L"N-Tone", nullptr, L"HBnTone", 17},
    {L"TV Noise Analysis", L"", nullptr, L"TVNoise", 20},
    {L"Oscillator Analysis", L"1-Tone", nullptr, L"Oscillator", 21},
    {L"Oscillator Analysis", L"N-Tone", nullptr, L"OscillatorNtone", 23},
    {L"Oscillator Resonant Frequency Search", L"", nullptr, L"OscResFreq", 24},
    {L"Periodic Transfer Function (PXF)", L"", nullptr, L"PXF", 25},
    {L"Envelope Analysis", L"", nullptr, L"Envelope", 26},
};

OrvelSimSetCoverPage::OrvelSimSetCoverPage(IDesignInstance* instance) : CWizardPage(IDD), m_instance(instance)
{
    m_typeList.onLeave = [this] {
        if (m_typeList.GetCurSel() != m_selectedType) OnTypeSelected();
    };
    m_categoryList.onLeave = [this] {
        if (m_categoryList.GetCurSel() != m_selectedCategory) OnCategorySelected();
    };
}

OrvelSimSetCoverPage::~OrvelSimSetCoverPage()
{
    // The wizard may be gone already: the setup goes without it.
    if (m_ownsCreatedSetup && m_createdSetup) {
        for (auto& page : m_createdPages) page->SetSetup(nullptr);
        m_createdSetup->RemoveSimulationSetup();
        delete m_createdSetup;
    }
}

COrvelSimSetupMgr* OrvelSimSetCoverPage::GetSetupMgr() const
{
    auto* design = m_instance ? dynamic_cast<COrvelSimDesign*>(m_instance->GetIDesign()) : nullptr;
    return design ? design->GetSetupMgr() : nullptr;
}

void OrvelSimSetCoverPage::DoDataExchange(CDataExchange* dx)
{
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_TYPE, m_typeList);
    DDX_Control(dx, IDC_CATEGORY, m_categoryList);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Check(dx, IDC_DISABLE, m_disabled);
}

BOOL OrvelSimSetCoverPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    m_windowCreated = true;
    COrvelSimSetupWizardDlg* wizard = GetWizard();
    // Editing: the wizard holds the setup's page already.
    if (wizard && wizard->GetPageCount() >= 2 && !m_currentPage) {
        m_currentPage = dynamic_cast<OrvelSimSetupPP*>(wizard->GetPage(1));
        if (!m_currentPage) return FALSE;
    }
    m_typeList.ResetContent();
    for (const AnalysisTypeRow& row : AnalysisTypeTable)
        if (m_typeList.FindString(-1, AString(row.type)) == CB_ERR) m_typeList.AddString(AString(row.type));
    if (m_currentPage) {
        SelectRowOf(m_currentPage);
    } else {
        m_typeList.SetCurSel(0);
        OnTypeSelected();
    }
    if (wizard && wizard->GetPageCount() > 1)
        if (auto* second = dynamic_cast<CWizardPage*>(wizard->GetPage(1))) {
            m_name = second->GetSetupName();
            m_disabled = second->IsAnalysisEnabled() ? BST_UNCHECKED : BST_CHECKED;
        }
    // An existing setup keeps its kind.
    if (m_currentPage) {
        m_typeList.EnableWindow(FALSE);
        m_categoryList.EnableWindow(FALSE);
    }
    UpdateData(FALSE);
    return TRUE;
}

BOOL OrvelSimSetCoverPage::OnSetActive()
{
    if (COrvelSimSetupWizardDlg* wizard = GetWizard()) {
        wizard->SetTitle(AString(L"Solution Setup"));
        wizard->SetWizardButtons(PSWIZB_NEXT);
    }
    return TRUE;
}

void OrvelSimSetCoverPage::OnTypeSelected()
{
    m_selectedType = m_typeList.GetCurSel();
    AString type;
    if (m_selectedType >= 0) m_typeList.GetLBText(m_selectedType, type);
    m_categoryList.ResetContent();
    for (const AnalysisTypeRow& row : AnalysisTypeTable)
        if (type == row.type && *row.category) m_categoryList.AddString(AString(row.category));
    const bool categories = m_categoryList.GetCount() > 0;
    m_categoryList.EnableWindow(categories ? TRUE : FALSE);
    if (CWnd* label = GetDlgItem(IDC_CATEGORY_LABEL)) label->EnableWindow(categories ? TRUE : FALSE);
    if (categories) m_categoryList.SetCurSel(0);
    OnCategorySelected();
}

void OrvelSimSetCoverPage::OnCategorySelected()
{
    m_selectedCategory = m_categoryList.GetCurSel();
    const AnalysisTypeRow* row = SelectedRow();
    if (!row || !row->createPage) {
        m_name.clear();
    } else if (m_currentPage && m_currentPage->GetBlockType() == row->blockType) {
        m_name = m_currentPage->GetSetupName();
    } else {
        m_name = AString(row->typeName);
        ProposeName(m_name);
    }
    SetDlgItemText(IDC_NAME, m_name);
}

const AnalysisTypeRow* OrvelSimSetCoverPage::SelectedRow() const
{
    AString type, category;
    if (m_selectedType < 0) return nullptr;
    m_typeList.GetLBText(m_selectedType, type);
    if (m_selectedCategory >= 0) m_categoryList.GetLBText(m_selectedCategory, category);
    for (const AnalysisTypeRow& row : AnalysisTypeTable)
        if (type == row.type && category == row.category) return &row;
    return nullptr;
}

void OrvelSimSetCoverPage::SelectRowOf(const OrvelSimSetupPP* page)
{
    for (const AnalysisTypeRow& row : AnalysisTypeTable) {
        if (row.blockType != page->GetBlockType()) continue;
        m_typeList.SetCurSel(m_typeList.FindStringExact(AString(row.type)));
        OnTypeSelected();
        if (*row.category) {
            m_categoryList.SetCurSel(m_categoryList.FindStringExact(AString(row.category)));
            OnCategorySelected();
        }
        return;
    }
}

void OrvelSimSetCoverPage::ProposeName(AString& name) const
{
    if (COrvelSimSetupMgr* setups = GetSetupMgr()) setups->MakeUniqueName(name);
}

void OrvelSimSetCoverPage::ShowError(const AString& text)
{
    if (IDesktop* desktop = GetDesktop())
        desktop->MessageBox(text, AString(), MB_OK | MB_ICONERROR);
    else
        MessageBox(text, AString(), MB_OK | MB_ICONERROR);
}

LRESULT OrvelSimSetCoverPage::OnWizardNext()
{
    COrvelSimSetupWizardDlg* wizard = GetWizard();
    if (!wizard || m_selectedType < 0 || !UpdateData(TRUE) || m_name.IsEmpty()) return kStay;
    COrvelSimSetupMgr* setups = GetSetupMgr();
    if (!setups) return kStay;
    if (!m_currentPage || m_name.CompareNoCase(m_currentPage->GetSetupName()) != 0) {
        if (!setups->IsNameUnique(m_name)) {
            ShowSetupMessage(this, IDS_NAME_USED, MB_OK | MB_ICONERROR);
            return kStay;
        }
        AString error;
        if (dynamic_cast<COrvelSimDesignInstance*>(m_instance) && !IsValidSetupName(m_name, error)) {
            ShowError(error);
            return kStay;
        }
    }
    const AnalysisTypeRow* row = SelectedRow();
    if (!row || !row->createPage) return kStay;
    OrvelSimSetupPP* page = nullptr;
    if (wizard->GetPageCount() == 1) {
        COrvelSimSetup* setup = CreateSetupOfKind(row->blockType);
        page = setup ? CreatePageForSetup(setup) : nullptr;
        if (!page) {
            DiscardCreatedSetup(true);
            return kStay;
        }
        m_createdPages.emplace_back(page);
    } else if (m_currentPage && m_currentPage->GetBlockType() == row->blockType) {
        page = m_currentPage;
    } else {
        // One analysis page per sheet: the kinds with pages are edited by one page class.
        return kStay;
    }
    page->SetNameAndEnabled(m_name, m_disabled != BST_CHECKED);
    wizard->AddPage(page);
    m_currentPage = page;
    return kMove;
}

OrvelSimSetupPP* OrvelSimSetCoverPage::CreatePageForSetup(COrvelSimSetup* setup)
{
    if (!setup) return nullptr;
    for (const AnalysisTypeRow& row : AnalysisTypeTable)
        if (row.blockType == setup->GetType() && row.createPage)
            return row.createPage(setup, m_instance, m_ownsCreatedSetup);
    return nullptr;
}

OrvelSimSetupPP* OrvelSimSetCoverPage::AddPageForSetup(COrvelSimSetup* setup)
{
    OrvelSimSetupPP* page = CreatePageForSetup(setup);
    if (!page) return nullptr;
    // The setup's own enabled state: finishing without the cover page keeps it.
    page->SetNameAndEnabled(setup->GetName(), setup->IsAnalysisEnabled());
    m_createdPages.emplace_back(page);
    return page;
}

COrvelSimSetup* OrvelSimSetCoverPage::CreateSetupOfKind(int type)
{
    COrvelSimSetupWizardDlg* wizard = GetWizard();
    auto* design = m_instance ? dynamic_cast<COrvelSimDesign*>(m_instance->GetIDesign()) : nullptr;
    if (!design || !wizard) return nullptr;
    CDataBlock* block = design->CreateDataBlock(type);
    auto* setup = dynamic_cast<COrvelSimSetup*>(block);
    if (!setup) {
        delete block;
        return nullptr;
    }
    setup->SetName(m_name);
    setup->EnsureSimulationSetup();
    wizard->SetSetup(setup);
    m_createdSetup = setup;
    m_ownsCreatedSetup = true;
    return setup;
}

void OrvelSimSetCoverPage::DiscardCreatedSetup(bool destroy)
{
    if (destroy && m_ownsCreatedSetup && m_createdSetup) {
        if (COrvelSimSetupWizardDlg* wizard = GetWizard(); wizard && wizard->GetSetup() == m_createdSetup)
            wizard->SetSetup(nullptr);
        for (auto& page : m_createdPages)
            if (page->GetSetup() == m_createdSetup) page->SetSetup(nullptr);
        m_createdSetup->RemoveSimulationSetup();
        delete m_createdSetup;
    }
    m_createdSetup = nullptr;
    m_ownsCreatedSetup = false;
}

bool OrvelSimSetCoverPage::FinishCheck()
{
    COrvelSimSetupMgr* setups = GetSetupMgr();
    COrvelSimSetupWizardDlg* wizard = GetWizard();
    bool ok = setups != nullptr;
    if (ok && m_ownsCreatedSetup)
        ok = setups->IsNameUnique(m_name);
    else if (ok && m_windowCreated)
        ok = setups->IsNameAvailable(wizard ? wizard->GetSetup() : nullptr, m_name);
    if (!ok) {
        ShowSetupMessage(this, IDS_NAME_USED, MB_OK | MB_ICONERROR);
        return false;
    }
    if (m_ownsCreatedSetup) DiscardCreatedSetup(false);
    return true;
}
