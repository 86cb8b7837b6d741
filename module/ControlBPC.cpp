/*
 * Binds a component's button property to a data block of the design by name. The binding is a raw
 * pointer that the client does not own, so text and dialog code first go through GetLiveDataBlock,
 * which looks for the pointer in the circuit's chain of designs. Names become pointers through
 * FindBlock, whether they come from the dialog, a script or the button's extra text, which holds a
 * name still waiting to be bound.
 */
#include "module/ControlBPC.h"

#include "module/CSCircuit.h"
#include "module/DataBlock.h"
#include "module/ModuleDesktop.h"
#include "module/NoiseDeviceBlock.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/mfc/ModuleState.h"
#include "substrate/SubstrateDef.h"
#include "ui/elements/ControlSelectionDlg.h"

#include <algorithm>

namespace {

constexpr unsigned kNoInstanceContext = 38638;

// Declared without a general body, so a further block type needs its own specialization before the
// class can be instantiated for it.
template <class TBlock>
const wchar_t* ClientKind();
template <>
const wchar_t* ClientKind<CSubstrateDef>() { return L"Substrate"; }
template <>
const wchar_t* ClientKind<CNoiseDeviceBlock>() { return L"NoiseDevice"; }

}  // namespace

template <class TBlock, class TDialog>
AString CControlBPC<TBlock, TDialog>::GetClientKind() const
{
    return AString(ClientKind<TBlock>());
}

template <class TBlock, class TDialog>
TBlock* CControlBPC<TBlock, TDialog>::FindBlock(const AString& name) const
{
    if (name.IsEmpty()) return nullptr;
    // The order of the chain settles duplicates: when two designs hold a block of the same name,
    // the one met first wins. Blocks of another kind with that name are passed over by the cast.
    for (const CCSCircuit* c : GetCircuitChain(m_circuit))
        for (CDataBlock* b : c->GetDataBlocks())
            if (auto* block = dynamic_cast<TBlock*>(b); block && block->GetName().CompareNoCase(name) == 0) return block;
    return nullptr;
}

template <class TBlock, class TDialog>
TBlock* CControlBPC<TBlock, TDialog>::GetLiveDataBlock() const
{
    if (!m_block) return nullptr;
    // Compared by address only: a block that left every list may be gone.
    for (const CCSCircuit* c : GetCircuitChain(m_circuit)) {
        const auto& blocks = c->GetDataBlocks();
        if (std::find(blocks.begin(), blocks.end(), static_cast<CDataBlock*>(m_block)) != blocks.end()) return m_block;
    }
    return nullptr;
}

template <class TBlock, class TDialog>
AString CControlBPC<TBlock, TDialog>::GetText() const
{
    TBlock* block = GetLiveDataBlock();
    return block ? block->GetName() : AString();
}

template <class TBlock, class TDialog>
IButtonPropClient* CControlBPC<TBlock, TDialog>::OnClickButton(ButtonProp* button)
{
    // Switches MFC to this module's state for the rest of the function, so that dialog resources
    // are looked up in this module instead of the host program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_circuit) {
        IDesktop* desktop = GetDesktop();
        if (desktop) desktop->MessageBox(LoadStringById(kNoInstanceContext), AString(), MB_ICONEXCLAMATION);
        return nullptr;
    }
    TBlock* current = GetLiveDataBlock();
    TDialog dialog(m_circuit, current ? current->GetName() : AString(), nullptr);
    if (dialog.DoModal() != IDOK) return nullptr;
    // The whole chain is searched, as the dialog lists it: a name chosen from a design
    // further up binds to that design's block.
    m_block = FindBlock(dialog.GetSelectedName());
    // A leftover pending name must go: if the selection matched no block, m_block is now null and
    // GetButtonText would otherwise bind the old name again.
    if (button) button->SetExtraText(AString());
    return CloneData();
}

template <class TBlock, class TDialog>
AString CControlBPC<TBlock, TDialog>::GetButtonText(const ButtonProp* button) const
{
    // A live binding takes precedence over the extra text, which is read only when there is no
    // block or the block has left the chain.
    if (TBlock* block = GetLiveDataBlock()) return block->GetName();
    const AString extra = button ? button->GetExtraText() : AString();
    if (extra.IsEmpty()) return extra;
    TBlock* found = FindBlock(extra);
    // The extra text stays on the button here, so a later call tries again and binds once a block
    // of that name exists.
    if (!found) return AString();
    m_block = found;
    // The host hands its own property: taking the name up clears its pending text.
    const_cast<ButtonProp*>(button)->SetExtraText(AString());
    return found->GetName();
}

template <class TBlock, class TDialog>
void CControlBPC<TBlock, TDialog>::AssignData(const IButtonPropClient* other)
{
    if (auto* same = dynamic_cast<const CControlBPC*>(other)) {
        m_block = same->m_block;
        m_circuit = same->m_circuit;
    }
}

template <class TBlock, class TDialog>
void CControlBPC<TBlock, TDialog>::PrepareToWriteButtonProp(ButtonProp* button)
{
    if (button) button->ResetButtonText();
}

template <class TBlock, class TDialog>
void CControlBPC<TBlock, TDialog>::GetScriptArguments(const ButtonProp*, std::vector<ScriptArgInfo>& arguments) const
{
    arguments.emplace_back(AString(L"Name"), std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), GetText())});
}

template <class TBlock, class TDialog>
bool CControlBPC<TBlock, TDialog>::AssignFromScriptArguments(ButtonProp* button,
                                                             const std::vector<ScriptArgInfo>& arguments)
{
    if (!m_circuit) return false;
    AString name;
    bool named = false;
    for (const ScriptArgInfo& a : arguments) {
        if (a.GetName().CompareNoCase(AString(L"Name")) != 0) continue;
        // The name may come as a plain value or as the first element of a list. The first argument
        // called "Name" decides, and later ones are not read.
        named = a.GetList().empty() ? a.GetValue(name) : a.GetList().front().GetValue(name);
        break;
    }
    TBlock* found = named ? FindBlock(name) : nullptr;
    // An unknown, empty or absent name fails before anything is changed, so the earlier binding
    // and the button's text remain.
    if (!found) return false;
    m_block = found;
    if (button) button->SetExtraText(name);
    return true;
}

// The member bodies exist only in this source, and the header declares these two instantiations
// extern. Another pair of block and dialog needs a line in both places.
template class CControlBPC<CSubstrateDef, CSubCTEx>;
template class CControlBPC<CNoiseDeviceBlock, CNoiseCTEx>;
