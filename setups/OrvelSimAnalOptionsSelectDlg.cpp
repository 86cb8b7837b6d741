/*
 * Lets the user pick an options block and manage the blocks, holding every change back until OK.
 * New blocks wait in m_newBlocks, edited copies in m_edited beside the design block they replace,
 * and removed design blocks in m_removedBlocks, which does not own them. The list rows show the
 * resulting names, and FindBlock leads from a row's name to the pending or design block behind it.
 * OnOK turns the three containers into commands; on cancel they are dropped and the design stays
 * untouched. Each change must therefore update both its container and the list.
 */
#include "setups/OrvelSimAnalOptionsSelectDlg.h"

#include <algorithm>

#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimAnalysisOptionsDlg.h"
#include "setups/SetupMessageBox.h"

const wchar_t* const COrvelSimAnalOptionsSelectDlg::kDefaultOptions = L"(Default Options)";

void COptionsBlockList::OnKillFocus(CWnd*)
{
    if (onSelChange)
        onSelChange();
}

void COptionsBlockList::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The base class handles the key first, so the callback sees the selection the key has led to.
    CComboBox::OnChar(ch, repeat, flags);
    if (onSelChange)
        onSelChange();
}

BEGIN_MESSAGE_MAP(COrvelSimAnalOptionsSelectDlg, CDialog)
ON_BN_CLICKED(COrvelSimAnalOptionsSelectDlg::IDC_NEW, OnNew)
ON_BN_CLICKED(COrvelSimAnalOptionsSelectDlg::IDC_EDIT, OnEdit)
ON_BN_CLICKED(COrvelSimAnalOptionsSelectDlg::IDC_CLONE, OnClone)
ON_BN_CLICKED(COrvelSimAnalOptionsSelectDlg::IDC_REMOVE, OnRemove)
END_MESSAGE_MAP()

COrvelSimAnalOptionsSelectDlg::COrvelSimAnalOptionsSelectDlg(IDesignInstance* instance, const AString& currentName,
                                                             int analysisKind, CWnd* parent)
    : CDialog(IDD, parent), m_instance(instance), m_optionName(currentName), m_analysisKind(analysisKind)
{
    // The message map has no entry for a selection change; the dialog learns of one through this
    // callback alone. The lambda holds `this`, which is valid because m_list is a member of the
    // dialog.
    m_list.onSelChange = [this] { OnSelChange(); };
}

COrvelSimAnalOptionsSelectDlg::~COrvelSimAnalOptionsSelectDlg() = default;

CCSCircuit* COrvelSimAnalOptionsSelectDlg::GetDesign() const
{
    return m_instance ? dynamic_cast<CCSCircuit*>(m_instance->GetIDesign()) : nullptr;
}

COrvelSimSetupMgr* COrvelSimAnalOptionsSelectDlg::GetSetupMgr() const
{
    auto* design = dynamic_cast<COrvelSimDesign*>(GetDesign());
    return design ? design->GetSetupMgr() : nullptr;
}

void COrvelSimAnalOptionsSelectDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_list);
}

// Reads the control itself, not m_selected, so the button handlers act on the present row even
// when OnSelChange has not run since the user moved.
int COrvelSimAnalOptionsSelectDlg::GetSelection() const { return m_list.GetCurSel(); }

AString COrvelSimAnalOptionsSelectDlg::GetEntry(int index) const
{
    AString text;
    if (index >= 0 && index < m_list.GetCount())
        m_list.GetLBText(index, text);
    return text;
}

void COrvelSimAnalOptionsSelectDlg::AddAndSelect(const AString& name)
{
    // Sorted as the list box sorts: ignoring case.
    int index = 0;
    // An equal name is passed over too, so the new row goes after it. With "(Default Options)",
    // "Accurate" and "Fast" listed, "default" stops before "Fast" and gets index 2.
    while (index < m_list.GetCount() && GetEntry(index).CompareNoCase(name) <= 0)
        ++index;
    m_list.InsertString(index, name);
    m_list.SetCurSel(index);
}

BOOL COrvelSimAnalOptionsSelectDlg::OnInitDialog()
{
    // The base call runs the data exchange that binds m_list to its control; the list cannot be
    // filled before it.
    CDialog::OnInitDialog();
    m_list.ResetContent();
    m_list.AddString(AString(kDefaultOptions));
    if (COrvelSimSetupMgr* manager = GetSetupMgr()) {
        std::vector<AString> names;
        for (CDataBlock* block : manager->GetDataBlocks()) {
            if (block->GetType() == kAnalysisOptionsType)
                names.push_back(block->GetName());
        }
        for (const AString& name : names)
            AddAndSelect(name);
    }
    // Filling the list left the last added row selected. Clearing it means that a current name
    // with no row, compared exactly in letter case, ends with nothing selected instead of an
    // arbitrary block.
    m_list.SetCurSel(CB_ERR);
    for (int i = 0; i < m_list.GetCount(); ++i) {
        if (GetEntry(i) == m_optionName) {
            m_list.SetCurSel(i);
            break;
        }
    }
    OnSelChange();
    return TRUE;
}

void COrvelSimAnalOptionsSelectDlg::OnSelChange()
{
    m_selected = GetSelection();
    const bool any = m_selected >= 0;
    const bool block = any && !GetEntry(m_selected).EqualsNoCase(kDefaultOptions);
    // The default entry can be opened too, though only for viewing, so Edit needs just a
    // selection; Clone and Remove need a real block behind the row.
    if (CWnd* edit = GetDlgItem(IDC_EDIT))
        edit->EnableWindow(any);
    if (CWnd* clone = GetDlgItem(IDC_CLONE))
        clone->EnableWindow(block);
    if (CWnd* remove = GetDlgItem(IDC_REMOVE))
        remove->EnableWindow(block);
}

COrvelSimAnalysisOptions* COrvelSimAnalOptionsSelectDlg::FindBlock(const AString& name) const
{
    // Pending blocks are searched before the design, since a new block may have taken a name that
    // a design block still holds until OK. If design block "A" was edited into "B" and a new "A"
    // was made, "A" finds the new one.
    for (const auto& block : m_newBlocks) {
        if (block->GetName().EqualsNoCase(name))
            return block.get();
    }
    for (const auto& [design, copy] : m_edited) {
        if (copy->GetName().EqualsNoCase(name))
            return copy.get();
    }
    COrvelSimSetupMgr* manager = GetSetupMgr();
    auto* block = dynamic_cast<COrvelSimAnalysisOptions*>(manager ? manager->GetByName(name) : nullptr);
    // A design block that was edited or removed here is no longer behind its old name.
    if (!block || std::find(m_removedBlocks.begin(), m_removedBlocks.end(), block) != m_removedBlocks.end())
        return nullptr;
    for (const auto& edited : m_edited) {
        if (edited.first == block)
            return nullptr;
    }
    return block;
}

bool COrvelSimAnalOptionsSelectDlg::IsNameFree(const AString& name) const
{
    // Only blocks of other types are taken from the manager. Options blocks are judged by the list
    // rows, because the design still has the old names of blocks edited or removed here, and those
    // names are free again.
    if (COrvelSimSetupMgr* manager = GetSetupMgr()) {
        for (CDataBlock* block : manager->GetDataBlocks()) {
            if (block->GetType() != kAnalysisOptionsType && block->GetName().EqualsNoCase(name))
                return false;
        }
    }
    for (const AString& used : NamesInUse()) {
        if (used.EqualsNoCase(name))
            return false;
    }
    return true;
}

void COrvelSimAnalOptionsSelectDlg::MakeUniqueName(AString& name) const
{
    if (IsNameFree(name))
        return;
    const AString base = name;
    // The counter is appended to the whole name, digits included: with "Options" and "Options1"
    // taken, "Options" becomes "Options2", while a clone of "Options1" becomes "Options11".
    for (int counter = 1;; ++counter) {
        const AString candidate = base + AString::Format(L"%d", counter);
        if (IsNameFree(candidate)) {
            name = candidate;
            return;
        }
    }
}

std::vector<AString> COrvelSimAnalOptionsSelectDlg::NamesInUse() const
{
    std::vector<AString> names;
    const int selected = GetSelection();
    for (int i = 1; i < m_list.GetCount(); ++i) {
        // The selected row is left out so that an edited block may keep its own name. Callers that
        // name an additional block must clear the selection first, or the selected row's name
        // would count as free.
        if (i != selected)
            names.push_back(GetEntry(i));
    }
    return names;
}

bool COrvelSimAnalOptionsSelectDlg::RunOptionsDialog(COrvelSimAnalysisOptions* block, bool viewOnly)
{
    COrvelSimAnalysisOptionsDlg dialog(block, m_analysisKind, this);
    dialog.SetViewOnly(viewOnly);
    if (!viewOnly)
        dialog.SetNamesInUse(NamesInUse());
    return dialog.DoModal() == IDOK;
}

void COrvelSimAnalOptionsSelectDlg::OnNew()
{
    CCSCircuit* design = GetDesign();
    std::unique_ptr<CDataBlock> made(design ? design->CreateDataBlock(kAnalysisOptionsType) : nullptr);
    auto* block = dynamic_cast<COrvelSimAnalysisOptions*>(made.get());
    if (!block)
        return;
    // Ownership moves to the derived type only after the cast has succeeded; until then `made`
    // still destroys a block of another type.
    std::unique_ptr<COrvelSimAnalysisOptions> owned(block);
    made.release();
    // With no row selected, NamesInUse reports the row that was selected too, both for
    // MakeUniqueName and for the options dialog.
    m_list.SetCurSel(CB_ERR);
    AString name = COrvelSimAnalysisOptions::kDefaultName;
    MakeUniqueName(name);
    block->SetName(name);
    if (!RunOptionsDialog(block, false)) {
        OnSelChange();
        return;  // the block goes with `owned`
    }
    m_newBlocks.push_back(std::move(owned));
    AddAndSelect(block->GetName());
    OnSelChange();
}

void COrvelSimAnalOptionsSelectDlg::OnEdit()
{
    const int selected = GetSelection();
    if (selected < 0)
        return;
    const AString entry = GetEntry(selected);
    if (entry.EqualsNoCase(kDefaultOptions)) {
        COrvelSimAnalysisOptions defaults(GetDesign());
        defaults.SetName(AString(kDefaultOptions));
        RunOptionsDialog(&defaults, true);
        return;
    }
    COrvelSimAnalysisOptions* block = FindBlock(entry);
    if (!block)
        return;
    // The user edits a clone, so cancelling leaves the block behind the row unchanged.
    std::unique_ptr<COrvelSimAnalysisOptions> clone(dynamic_cast<COrvelSimAnalysisOptions*>(block->Clone()));
    if (!clone || !RunOptionsDialog(clone.get(), false))
        return;
    // Moving the unique_ptr below does not move the block, so this pointer stays good for reading
    // the name. `block` does not: the first two branches destroy it.
    COrvelSimAnalysisOptions* shown = clone.get();
    const auto isNew = std::find_if(m_newBlocks.begin(), m_newBlocks.end(), [&](const auto& b) { return b.get() == block; });
    const auto isCopy = std::find_if(m_edited.begin(), m_edited.end(), [&](const auto& e) { return e.second.get() == block; });
    if (isNew != m_newBlocks.end()) {
        m_newBlocks.erase(isNew);
        m_newBlocks.push_back(std::move(clone));
    } else if (isCopy != m_edited.end()) {
        // The pair keeps its design block and only the copy is replaced, so a block edited several
        // times still gives one edit command on OK.
        isCopy->second = std::move(clone);
    } else {
        m_edited.emplace_back(block, std::move(clone));
    }
    // The old row goes before the new one is added, as the name, and with it the sorted place, may
    // have changed.
    m_list.DeleteString(selected);
    AddAndSelect(shown->GetName());
    OnSelChange();
}

void COrvelSimAnalOptionsSelectDlg::OnClone()
{
    const int selected = GetSelection();
    if (selected < 0 || GetEntry(selected).EqualsNoCase(kDefaultOptions))
        return;
    COrvelSimAnalysisOptions* block = FindBlock(GetEntry(selected));
    if (!block)
        return;
    std::unique_ptr<COrvelSimAnalysisOptions> clone(dynamic_cast<COrvelSimAnalysisOptions*>(block->Clone()));
    if (!clone)
        return;
    m_list.SetCurSel(CB_ERR);
    AString name = clone->GetName();
    MakeUniqueName(name);
    clone->SetName(name);
    m_newBlocks.push_back(std::move(clone));
    AddAndSelect(name);
    OnSelChange();
}

void COrvelSimAnalOptionsSelectDlg::OnRemove()
{
    const int selected = GetSelection();
    if (selected < 0)
        return;
    const AString entry = GetEntry(selected);
    if (entry.EqualsNoCase(kDefaultOptions))
        return;
    COrvelSimAnalysisOptions* block = FindBlock(entry);
    if (!block)
        return;
    bool inUse = false;
    if (COrvelSimSetupMgr* manager = GetSetupMgr()) {
        for (CDataBlock* b : manager->GetDataBlocks()) {
            // Options blocks are setups as well, so the type test is needed to count only the
            // setups that refer to the entry by name.
            auto* setup = dynamic_cast<COrvelSimSetup*>(b);
            inUse = inUse || (setup && b->GetType() != kAnalysisOptionsType && setup->GetOptionName().EqualsNoCase(entry));
        }
    }
    if (inUse && ShowSetupMessage(this, IDS_IN_USE, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const auto isNew = std::find_if(m_newBlocks.begin(), m_newBlocks.end(), [&](const auto& b) { return b.get() == block; });
    const auto isCopy = std::find_if(m_edited.begin(), m_edited.end(), [&](const auto& e) { return e.second.get() == block; });
    if (isNew != m_newBlocks.end()) {
        m_newBlocks.erase(isNew);
    } else if (isCopy != m_edited.end()) {
        // The design block behind the copy is what must be removed on OK, so it is noted before
        // the pair is erased. A block that was only new leaves no trace, as the design never had
        // it.
        m_removedBlocks.push_back(isCopy->first);
        m_edited.erase(isCopy);
    } else {
        m_removedBlocks.push_back(block);
    }
    m_list.DeleteString(selected);
    m_list.SetCurSel(CB_ERR);
    OnSelChange();
}

void COrvelSimAnalOptionsSelectDlg::OnOK()
{
    const int selected = GetSelection();
    if (selected < 0)
        return;
    m_optionName = GetEntry(selected);
    COrvelSimSetupMgr* manager = GetSetupMgr();
    CCSCircuit* design = GetDesign();
    // Removals run first, then edits, then additions, so names given up by the first two are free
    // when new blocks arrive. Without a manager or design no command runs and the pending blocks
    // are destroyed below, yet the dialog still answers OK.
    if (manager && design) {
        for (COrvelSimAnalysisOptions* block : m_removedBlocks)
            design->ExecCommand(new CRemoveDataBlockCmd(m_instance, block, manager));
        // release() hands the edited copy to the command, so clearing m_edited afterwards destroys
        // none of the copies passed on.
        for (auto& [block, copy] : m_edited)
            design->ExecCommand(new CEditDataBlockCmd(m_instance, block, manager, copy.release()));
        // The add command owns each new block until the list takes it.
        for (auto& block : m_newBlocks) design->ExecCommand(new CAddDataBlockCmd(m_instance, block.release(), manager));
    }
    m_removedBlocks.clear();
    m_edited.clear();
    m_newBlocks.clear();
    EndDialog(IDOK);
}
