/*
 * Runs the wizard's cover page, where the user picks an analysis type and category, names the
 * setup and goes on to the page of that kind. The base class works the lists and switches pages
 * from a table; the derived class adds the setup that goes with each page. OnWizardNext checks the
 * name, releases a page of another kind, then gets the right one from GetPageForRow. Pages in
 * m_createdPages are kept for reuse. A created setup belongs to the cover page until it is
 * discarded or HandOverCreatedSetup lets it go.
 */
#include "ui/setup/OrvelSimSetCoverPage.h"

#include "module/CSCircuitItem.h"
#include "module/ModuleDesktop.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/DCSetupDlg.h"
#include "ui/setup/EnvelopeSetupDlg.h"
#include "ui/setup/HB1ToneSetupDlg.h"
#include "ui/setup/HBnToneSetupDlg.h"
#include "ui/setup/LNASetupDlg.h"
#include "ui/setup/PXFSetupDlg.h"
#include "ui/setup/OscResonantFrequencySetupDlg.h"
#include "ui/setup/OscillatorNtoneSetupDlg.h"
#include "ui/setup/OscillatorSetupDlg.h"
#include "ui/setup/TransientSetupDlg.h"
#include "ui/setup/TVNoiseSetupDlg.h"

// Rows sharing a type become one entry of the type list, and their categories fill the second
// list; an empty category means the type has none. The page class identifies the row of a page, so
// it must not repeat. The number is the block type given to CreateDataBlock: "Harmonic Balance"
// with "N-Tone" leads to CHBnToneSetupDlg and 17.
const AnalysisTypeRow AnalysisTypeTable[kAnalysisTypeRowCount] = {
    {L"Harmonic Balance", L"1-Tone", RUNTIME_CLASS(CHB1ToneSetupDlg), L"HB1Tone", 9},
    {L"Transient Analysis", L"", RUNTIME_CLASS(CTransientSetupDlg), L"Transient", 10},
    {L"DC Analysis", L"", RUNTIME_CLASS(CDCSetupDlg), L"DC", 15},
    {L"Linear Network Analysis", L"Frequency Domain", RUNTIME_CLASS(CLNASetupDlg), L"LNA", 16},
    {L"Harmonic Balance", L"N-Tone", RUNTIME_CLASS(CHBnToneSetupDlg), L"HBnTone", 17},
    {L"TV Noise Analysis", L"", RUNTIME_CLASS(CTVNoiseSetupDlg), L"TVNoise", 20},
    {L"Oscillator Analysis", L"1-Tone", RUNTIME_CLASS(COscillatorSetupDlg), L"Oscillator", 21},
    {L"Oscillator Analysis", L"N-Tone", RUNTIME_CLASS(COscillatorNtoneSetupDlg), L"OscillatorNtone", 23},
    {L"Oscillator Resonant Frequency Search", L"", RUNTIME_CLASS(COscResonantFrequencySetupDlg), L"OscResFreq", 24},
    {L"Periodic Transfer Function (PXF)", L"", RUNTIME_CLASS(CPXFSetupDlg), L"PXF", 25},
    {L"Envelope Analysis", L"", RUNTIME_CLASS(CEnvelopeSetupDlg), L"Envelope", 26},
};

// ---------------------------------------------------------------------------------------
// CSimSetCoverPage

CSimSetCoverPage::CSimSetCoverPage(IDesignInstance* owner, const AnalysisTypeRow* table, int rowCount)
    : CWizardPage(IDD), m_table(table), m_rowCount(table ? rowCount : 0), m_owner(owner)
{
    // Leaving a list catches a choice not yet handled. The comparison matters, because the
    // handlers replace the name and would wipe out a typed one if they ran without a change.
    m_typeList.onLeave = [this] {
        if (m_typeList.GetCurSel() != m_selectedType) OnTypeSelected();
    };
    m_categoryList.onLeave = [this] {
        if (m_categoryList.GetCurSel() != m_selectedCategory) OnCategorySelected();
    };
}

CSimSetCoverPage::~CSimSetCoverPage() = default;

void CSimSetCoverPage::DoDataExchange(CDataExchange* dx)
{
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_TYPE, m_typeList);
    DDX_Control(dx, IDC_CATEGORY, m_categoryList);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Check(dx, IDC_DISABLE, m_disabled);
}

BOOL CSimSetCoverPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    m_windowCreated = true;
    CPropertySheet* sheet = GetSheet();
    // Editing: the sheet holds the setup's page already.
    if (sheet && sheet->GetPageCount() >= 2 && !m_currentPage) {
        m_currentPage = dynamic_cast<CWizardPage*>(sheet->GetPage(1));
        if (!m_currentPage) return FALSE;
    }
    m_typeList.ResetContent();
    // Lists each type once. FindString matches beginnings, so a type must not be the beginning of
    // one listed before it, or it would be left out.
    for (int i = 0; i < m_rowCount; ++i)
        if (m_typeList.FindString(-1, AString(m_table[i].type)) == CB_ERR) m_typeList.AddString(AString(m_table[i].type));
    if (m_currentPage) {
        SelectRowOf(m_currentPage);
    } else {
        m_typeList.SetCurSel(0);
        // Setting the selection in code raises no CBN_SELCHANGE in Windows, so the handler is
        // called by hand to fill the categories and propose a name.
        OnTypeSelected();
    }
    // Comes after the selection handlers, which overwrite m_name, and before UpdateData(FALSE),
    // which shows both values. The box means disabled while the page reports enabled, hence the
    // inversion.
    if (sheet && sheet->GetPageCount() > 1)
        if (auto* second = dynamic_cast<CWizardPage*>(sheet->GetPage(1))) {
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

BOOL CSimSetCoverPage::OnSetActive()
{
    if (CPropertySheet* sheet = GetSheet()) {
        sheet->SetTitle(AString(L"Solution Setup"));
        sheet->SetWizardButtons(PSWIZB_NEXT);
    }
    return TRUE;
}

// Rebuilds the categories for the selected type, picks the first and passes on to
// OnCategorySelected, so the name follows too. "DC Analysis" has no category: the list stays empty
// and disabled, and SelectedRow then matches the row by its empty category.
void CSimSetCoverPage::OnTypeSelected()
{
    m_selectedType = m_typeList.GetCurSel();
    AString type;
    if (m_selectedType >= 0) m_typeList.GetLBText(m_selectedType, type);
    m_categoryList.ResetContent();
    for (int i = 0; i < m_rowCount; ++i)
        if (type == m_table[i].type && *m_table[i].category) m_categoryList.AddString(AString(m_table[i].category));
    const bool categories = m_categoryList.GetCount() > 0;
    m_categoryList.EnableWindow(categories ? TRUE : FALSE);
    if (CWnd* label = GetDlgItem(IDC_CATEGORY_LABEL)) label->EnableWindow(categories ? TRUE : FALSE);
    if (categories) m_categoryList.SetCurSel(0);
    OnCategorySelected();
}

void CSimSetCoverPage::OnCategorySelected()
{
    m_selectedCategory = m_categoryList.GetCurSel();
    const AnalysisTypeRow* row = SelectedRow();
    // Without a usable row the name is cleared. The current page's own kind brings back that
    // page's name, and another kind starts from the row's type name, such as "HBnTone", which
    // ProposeName may alter. A typed name is replaced in all three cases.
    if (!row || !row->pageClass) {
        m_name.clear();
    } else if (m_currentPage && BelongsToRow(m_currentPage, *row)) {
        m_name = m_currentPage->GetSetupName();
    } else {
        m_name = AString(row->typeName);
        ProposeName(m_name);
    }
    SetDlgItemText(IDC_NAME, m_name);
}

// Works from the stored indexes, not from what the lists show now, so a pending choice has to pass
// through the selection handlers first. Null when no type is selected or no row matches.
const AnalysisTypeRow* CSimSetCoverPage::SelectedRow() const
{
    AString type, category;
    if (m_selectedType < 0) return nullptr;
    m_typeList.GetLBText(m_selectedType, type);
    if (m_selectedCategory >= 0) m_categoryList.GetLBText(m_selectedCategory, category);
    for (int i = 0; i < m_rowCount; ++i)
        if (type == m_table[i].type && category == m_table[i].category) return &m_table[i];
    return nullptr;
}

const AnalysisTypeRow* CSimSetCoverPage::RowOfPage(const CWizardPage* page) const
{
    for (int i = 0; i < m_rowCount; ++i)
        if (page && BelongsToRow(page, m_table[i])) return &m_table[i];
    return nullptr;
}

bool CSimSetCoverPage::BelongsToRow(const CWizardPage* page, const AnalysisTypeRow& row) const
{
    // Compares the exact class: a page of a class derived from the row's does not belong to it.
    return row.pageClass && page->GetRuntimeClass() == row.pageClass;
}

void CSimSetCoverPage::SelectRowOf(const CWizardPage* page)
{
    const AnalysisTypeRow* row = RowOfPage(page);
    if (!row) return;
    m_typeList.SetCurSel(m_typeList.FindStringExact(AString(row->type)));
    // The type goes first because its handler rebuilds the category list and selects the first
    // entry. For an N-Tone page the category is then moved on and handled again.
    OnTypeSelected();
    if (*row->category) {
        m_categoryList.SetCurSel(m_categoryList.FindStringExact(AString(row->category)));
        OnCategorySelected();
    }
}

CWizardPage* CSimSetCoverPage::FindCreatedPage(const CRuntimeClass* pageClass) const
{
    for (const auto& page : m_createdPages)
        if (page->GetRuntimeClass() == pageClass) return page.get();
    return nullptr;
}

// Hands the page over to m_createdPages; the returned pointer is only borrowed and must not be
// deleted. Null passes through without being stored.
CWizardPage* CSimSetCoverPage::AdoptPage(CWizardPage* page)
{
    if (page) m_createdPages.emplace_back(page);
    return page;
}

// Prefers the current page, then one created earlier for this row, and only then makes a new one,
// so that going back to a kind finds its page again.
CWizardPage* CSimSetCoverPage::GetPageForRow(const AnalysisTypeRow& row)
{
    if (m_currentPage && BelongsToRow(m_currentPage, row)) return m_currentPage;
    if (CWizardPage* made = FindCreatedPage(row.pageClass)) return made;
    CCmdTarget* object = row.pageClass ? row.pageClass->CreateObject() : nullptr;
    auto* page = dynamic_cast<CWizardPage*>(object);
    if (!page) {
        delete object;
        return nullptr;
    }
    return AdoptPage(page);
}

void CSimSetCoverPage::ReleasePage(CWizardPage* page)
{
    // Cleared before the removal, so that handlers testing IsInitialized ignore changes while the
    // page leaves the sheet. The page object itself is kept.
    page->SetInitialized(false);
    if (CPropertySheet* sheet = GetSheet()) sheet->RemovePage(page);
}

LRESULT CSimSetCoverPage::OnWizardNext()
{
    CPropertySheet* sheet = GetSheet();
    // A choice in the lists that Next reached before the lists told of it.
    if (m_typeList.GetCurSel() != m_selectedType) OnTypeSelected();
    if (m_categoryList.GetCurSel() != m_selectedCategory) OnCategorySelected();
    // The controls are read only after pending choices were handled, since the handlers put a new
    // name into the edit that is read back here.
    if (!sheet || m_selectedType < 0 || !UpdateData(TRUE)) return kStay;
    if (m_name.IsEmpty()) {
        MessageBeep(0);
        return kStay;
    }
    if (!CheckNameForNext()) return kStay;
    const AnalysisTypeRow* row = SelectedRow();
    if (!row || !row->pageClass) return kStay;
    CWizardPage* page = nullptr;
    auto* second = sheet->GetPageCount() > 1 ? dynamic_cast<CWizardPage*>(sheet->GetPage(1)) : nullptr;
    // A second page of the chosen kind stays as it is, with what was entered on it; only the name
    // and the enabled state are set anew.
    if (second && BelongsToRow(second, *row)) {
        page = second;
    } else {
        // Releasing comes before getting the new page. OrvelSimSetCoverPage discards the created
        // setup on release, and in the other order that would be the one just made for the new
        // page.
        if (second) ReleasePage(second);
        page = GetPageForRow(*row);
        if (!page) return kStay;
    }
    page->SetNameAndEnabled(m_name, m_disabled != BST_CHECKED);
    sheet->AddPage(page);
    m_currentPage = page;
    return kMove;
}

// ---------------------------------------------------------------------------------------
// OrvelSimSetCoverPage

OrvelSimSetCoverPage::OrvelSimSetCoverPage(IDesignInstance* instance)
    : CSimSetCoverPage(instance, AnalysisTypeTable, kAnalysisTypeRowCount)
{
}

OrvelSimSetCoverPage::~OrvelSimSetCoverPage()
{
    // The wizard may be gone already: the setup goes without it.
    if (m_ownsCreatedSetup && m_createdSetup) {
        // The pages let go of the setup before it is deleted, so none is left holding a dead
        // pointer when the pages themselves go.
        for (auto& page : m_createdPages)
            if (auto* setupPage = dynamic_cast<OrvelSimSetupPP*>(page.get())) setupPage->SetSetup(nullptr);
        m_createdSetup->RemoveSimulationSetup();
        delete m_createdSetup;
    }
    // Runs even after the setup was handed over, since the created pages remain this page's own.
    DeleteCreatedPages();
}

// Null without an owner, or when its design is no COrvelSimDesign. The name checks then refuse,
// and ProposeName leaves the name as it is.
COrvelSimSetupMgr* OrvelSimSetCoverPage::GetSetupMgr() const
{
    auto* design = GetOwner() ? dynamic_cast<COrvelSimDesign*>(GetOwner()->GetIDesign()) : nullptr;
    return design ? design->GetSetupMgr() : nullptr;
}

void OrvelSimSetCoverPage::ProposeName(AString& name) const
{
    // Neither a setup's nor an imported item's name: both are taken for a setup.
    if (COrvelSimSetupMgr* setups = GetSetupMgr()) setups->MakeFreeName(name);
}

void OrvelSimSetCoverPage::ShowError(const AString& text)
{
    if (IDesktop* desktop = GetDesktop())
        desktop->MessageBox(text, AString(), MB_OK | MB_ICONERROR);
    else
        MessageBox(text, AString(), MB_OK | MB_ICONERROR);
}

bool OrvelSimSetCoverPage::CheckNameForNext()
{
    COrvelSimSetupMgr* setups = GetSetupMgr();
    if (!setups) return false;
    // The current page's own name passes unchecked, in any letter case; otherwise a setup could
    // not go Next under its present name.
    if (!m_currentPage || m_name.CompareNoCase(m_currentPage->GetSetupName()) != 0) {
        // An imported item's name is taken as another setup's is.
        if (!setups->IsNameUnique(m_name) || setups->IsImportedDataName(m_name)) {
            ShowSetupMessage(this, IDS_NAME_USED, MB_OK | MB_ICONERROR);
            return false;
        }
        AString error;
        // The rules for the spelling of a name are applied only when the owner is a
        // COrvelSimDesignInstance.
        if (dynamic_cast<COrvelSimDesignInstance*>(GetOwner()) && !IsValidSetupName(m_name, error)) {
            ShowError(error);
            return false;
        }
    }
    return true;
}

void OrvelSimSetCoverPage::ReleasePage(CWizardPage* page)
{
    page->SetInitialized(false);
    DiscardCreatedSetup(true);
    if (CPropertySheet* sheet = GetSheet()) sheet->RemovePage(page);
    // DiscardCreatedSetup clears only adopted pages that hold the created setup. This also frees a
    // page that came from elsewhere or holds another setup.
    if (auto* setupPage = dynamic_cast<OrvelSimSetupPP*>(page)) setupPage->SetSetup(nullptr);
}

// A current page that still has its setup is returned unchanged. Otherwise a setup is created and
// offered to the current page, or else to one made earlier for this row; if there is none or it
// refuses, a new page is made.
CWizardPage* OrvelSimSetCoverPage::GetPageForRow(const AnalysisTypeRow& row)
{
    auto* page = m_currentPage && BelongsToRow(m_currentPage, row) ? dynamic_cast<OrvelSimSetupPP*>(m_currentPage)
                                                                    : nullptr;
    if (page && page->GetSetup()) return page;
    COrvelSimSetup* setup = CreateSetupOfKind(row.blockType);
    if (!setup) return nullptr;
    if (!page) page = dynamic_cast<OrvelSimSetupPP*>(FindCreatedPage(row.pageClass));
    if (page) {
        page->SetInstance(GetOwner(), true);
        if (page->SetSetup(setup)) return page;
        page = nullptr;
    }
    page = CreatePageForSetup(setup);
    if (!page) {
        // No page took the setup, so it is deleted here and the wizard's pointer to it is cleared.
        DiscardCreatedSetup(true);
        return nullptr;
    }
    AdoptPage(page);
    return page;
}

// Finds the row by the setup's block type, so type 17 gives the N-tone page. The caller owns the
// result, and both callers pass it on to AdoptPage. Null when no row fits, or the page cannot be
// made or refuses the setup.
OrvelSimSetupPP* OrvelSimSetCoverPage::CreatePageForSetup(COrvelSimSetup* setup)
{
    if (!setup) return nullptr;
    for (const AnalysisTypeRow& row : AnalysisTypeTable) {
        if (row.blockType != setup->GetType() || !row.pageClass) continue;
        CCmdTarget* object = row.pageClass->CreateObject();
        auto* page = dynamic_cast<OrvelSimSetupPP*>(object);
        if (!page) {
            delete object;
            return nullptr;
        }
        page->SetInstance(GetOwner(), m_ownsCreatedSetup);
        // A page that does not take the setup is of no use.
        if (!page->SetSetup(setup)) {
            delete page;
            return nullptr;
        }
        return page;
    }
    return nullptr;
}

// The setup is not recorded as created here, so the cover page owns only the new page and never
// deletes the setup.
OrvelSimSetupPP* OrvelSimSetCoverPage::AddPageForSetup(COrvelSimSetup* setup)
{
    OrvelSimSetupPP* page = CreatePageForSetup(setup);
    if (!page) return nullptr;
    // The setup's own enabled state: finishing without the cover page keeps it.
    page->SetNameAndEnabled(setup->GetName(), setup->IsAnalysisEnabled());
    AdoptPage(page);
    return page;
}

COrvelSimSetup* OrvelSimSetCoverPage::CreateSetupOfKind(int type)
{
    COrvelSimSetupWizardDlg* wizard = GetWizard();
    auto* design = GetOwner() ? dynamic_cast<COrvelSimDesign*>(GetOwner()->GetIDesign()) : nullptr;
    if (!design || !wizard) return nullptr;
    CDataBlock* block = design->CreateDataBlock(type);
    auto* setup = dynamic_cast<COrvelSimSetup*>(block);
    if (!setup) {
        // A kind the design makes no setup of (or a block that is no setup).
        delete block;
        return nullptr;
    }
    setup->SetName(m_name);
    setup->EnsureSimulationSetup();
    wizard->SetSetup(setup);
    // Overwrites the earlier record without deleting anything, so a setup created before has to be
    // discarded first. OnWizardNext sees to that through ReleasePage when the kind changes.
    m_createdSetup = setup;
    m_ownsCreatedSetup = true;
    return setup;
}

// With destroy, the wizard and the pages drop their pointers before the setup is deleted; each is
// compared first, so one that holds another setup keeps it. Without destroy, only the record of
// ownership is cleared and the setup lives on.
void OrvelSimSetCoverPage::DiscardCreatedSetup(bool destroy)
{
    if (destroy && m_ownsCreatedSetup && m_createdSetup) {
        if (COrvelSimSetupWizardDlg* wizard = GetWizard(); wizard && wizard->GetSetup() == m_createdSetup)
            wizard->SetSetup(nullptr);
        for (auto& page : m_createdPages)
            if (auto* setupPage = dynamic_cast<OrvelSimSetupPP*>(page.get()); setupPage && setupPage->GetSetup() == m_createdSetup)
                setupPage->SetSetup(nullptr);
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
    COrvelSimSetup* setup = wizard ? wizard->GetSetup() : nullptr;
    // Without a setup manager the check fails. A created setup needs a name that is entirely free,
    // while an edited one is checked only if the cover page's window was made; otherwise the name
    // was never shown for editing here and passes.
    bool ok = setups != nullptr;
    // An imported item's name is taken too, unless it is the edited setup's own (a project
    // stored with that clash keeps it).
    if (ok && m_ownsCreatedSetup)
        ok = setups->IsNameUnique(m_name) && !setups->IsImportedDataName(m_name);
    else if (ok && IsWindowCreated())
        ok = setups->IsNameAvailable(setup, m_name) &&
             ((setup && m_name.EqualsNoCase(setup->GetName())) || !setups->IsImportedDataName(m_name));
    if (!ok) {
        ShowSetupMessage(this, IDS_NAME_USED, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Afterwards the destructor no longer deletes the setup, so something else must own it by then. A
// second call does nothing.
void OrvelSimSetCoverPage::HandOverCreatedSetup()
{
    if (m_ownsCreatedSetup) DiscardCreatedSetup(false);
}
