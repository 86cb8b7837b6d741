/*
 * Lists the names of one block type along a circuit's chain of designs and returns the user's
 * choice. CollectNames and FindListedBlock walk the same chain in the same order, so a listed name
 * leads back to the block it was taken from. `m_selected` carries the selection across refills:
 * the handlers set it, then call FillList, which rebuilds the list and selects that name.
 */
#include "ui/elements/ControlSelectionDlg.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/NoiseDeviceBlock.h"
#include "substrate/SubstrateDef.h"

#include <algorithm>

template <class TBlock, UINT TemplateId>
CControlSelection<TBlock, TemplateId>::CControlSelection(CCSCircuit* circuit, const AString& currentName, CWnd* parent)
    : CDialog(TemplateId, parent), m_circuit(circuit), m_selected(currentName)
{
}

template <class TBlock, UINT TemplateId>
void CControlSelection<TBlock, TemplateId>::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_list);
}

template <class TBlock, UINT TemplateId>
std::vector<AString> CControlSelection<TBlock, TemplateId>::CollectNames() const
{
    std::vector<AString> names;
    for (CCSCircuit* c : GetCircuitChain(m_circuit))
        for (CDataBlock* b : c->GetDataBlocks()) {
            // The cast is the type filter: blocks of other kinds in the same design are passed
            // over.
            if (!dynamic_cast<TBlock*>(b)) continue;
            const AString name = b->GetName();
            // The first block of a name wins and later ones are dropped, ignoring case. With
            // "Sub1" in the circuit and "SUB1" in an enclosing design, only "Sub1" is listed.
            if (std::none_of(names.begin(), names.end(), [&](const AString& n) { return n.CompareNoCase(name) == 0; }))
                names.push_back(name);
        }
    return names;
}

template <class TBlock, UINT TemplateId>
void CControlSelection<TBlock, TemplateId>::FillList()
{
    m_list.ResetContent();
    const std::vector<AString> names = CollectNames();
    for (const AString& name : names) m_list.AddString(name);
    if (m_selected.IsEmpty() && !names.empty()) m_selected = names.back();
    // A name that is not in the list gives -1, which leaves nothing selected while `m_selected`
    // keeps the name.
    m_list.SetCurSel(m_selected.IsEmpty() ? -1 : m_list.FindStringExact(m_selected));
}

template <class TBlock, UINT TemplateId>
AString CControlSelection<TBlock, TemplateId>::GetListSelection() const
{
    AString text;
    // GetCurSel is negative without a selection, and the text then stays empty.
    if (m_list.GetCurSel() >= 0) m_list.GetLBText(m_list.GetCurSel(), text);
    return text;
}

template <class TBlock, UINT TemplateId>
TBlock* CControlSelection<TBlock, TemplateId>::FindListedBlock(const AString& name, IDesignInstance*& instance) const
{
    instance = nullptr;
    for (CCSCircuit* c : GetCircuitChain(m_circuit))
        for (CDataBlock* b : c->GetDataBlocks())
            if (auto* block = dynamic_cast<TBlock*>(b); block && block->GetName().CompareNoCase(name) == 0) {
                // The instance comes from the design that holds the block, which may be an
                // enclosing one and not `m_circuit`. The handlers act on the block through it and
                // do nothing when it is null.
                instance = c->GetDesignInstances().empty() ? nullptr : c->GetDesignInstances().front().get();
                return block;
            }
    return nullptr;
}

template <class TBlock, UINT TemplateId>
BOOL CControlSelection<TBlock, TemplateId>::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList();
    return TRUE;
}

template <class TBlock, UINT TemplateId>
void CControlSelection<TBlock, TemplateId>::OnOK()
{
    const AString chosen = GetListSelection();
    // With nothing selected the earlier name stays, so OK does not wipe a name that the list
    // lacks.
    if (m_list.GetCurSel() >= 0) m_selected = chosen;
    CDialog::OnOK();
}

// The member templates are defined in this source file, so the two instantiations used by the
// derived dialogs are generated here for other sources to link against.
template class CControlSelection<CSubstrateDef, 3141>;
template class CControlSelection<CNoiseDeviceBlock, 3142>;

BEGIN_MESSAGE_MAP(CSubCTEx, CDialog)
ON_BN_CLICKED(CSubCTEx::IDC_NEW, OnNew)
ON_BN_CLICKED(CSubCTEx::IDC_EDIT, OnEdit)
ON_BN_CLICKED(CSubCTEx::IDC_CLONE, OnClone)
ON_BN_CLICKED(CSubCTEx::IDC_REMOVE, OnRemove)
END_MESSAGE_MAP()

void CSubCTEx::OnNew()
{
    if (!m_circuit || m_circuit->GetDesignInstances().empty()) return;
    CDataBlock* made = m_circuit->AddNewDataBlock(m_circuit->GetDesignInstances().front().get(), CSubstrateDef::kType,
                                                  AString(L"Substrate"));
    // If no block was made, the previous selection stays and the list is simply refilled.
    if (made) m_selected = made->GetName();
    FillList();
}

void CSubCTEx::OnEdit()
{
    const AString name = GetListSelection();
    IDesignInstance* instance = nullptr;
    CSubstrateDef* block = name.IsEmpty() ? nullptr : FindListedBlock(name, instance);
    if (!block || !instance) return;
    if (block->Edit(instance)) {
        // The edit may have renamed the block, so the name is read again before the refill looks
        // for it.
        m_selected = block->GetName();
        FillList();
    }
}

void CSubCTEx::OnClone()
{
    const AString name = GetListSelection();
    IDesignInstance* instance = nullptr;
    CSubstrateDef* block = name.IsEmpty() ? nullptr : FindListedBlock(name, instance);
    CCSDataBlockMgr* manager = block ? block->GetDataBlockMgr() : nullptr;
    if (!manager || !instance) return;
    // Keeps the original selected after the refill, not the copy.
    m_selected = name;
    if (manager->PasteDataBlock(instance, block)) FillList();
}

void CSubCTEx::OnRemove()
{
    const AString name = GetListSelection();
    IDesignInstance* instance = nullptr;
    CSubstrateDef* block = name.IsEmpty() ? nullptr : FindListedBlock(name, instance);
    CCSDataBlockMgr* manager = block ? block->GetDataBlockMgr() : nullptr;
    if (!manager || !instance) return;
    if (manager->DeleteDataBlock(instance, block)) {
        // The removed name must not stay selected; once it is empty, FillList takes the last
        // listed name, if there is one.
        m_selected.clear();
        FillList();
    }
}

BEGIN_MESSAGE_MAP(CNoiseCTEx, CDialog)
ON_BN_CLICKED(CNoiseCTEx::IDC_ADD, OnAdd)
END_MESSAGE_MAP()
