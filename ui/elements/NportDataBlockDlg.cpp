/*
 * Edits the data of an N-port block through dialogs that belong to other objects. A free block
 * first takes its own data object; a linked block goes through the button property of its
 * component, and the design's netlist template is then updated from the new data.
 */
#include "ui/elements/NportDataBlockDlg.h"

#include <memory>

#include "module/CSCircuit.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"

CNportDataBlockDlg::CNportDataBlockDlg(CNportDataBlock* block, CWnd* parent) : CDialog(0, parent), m_block(block) {}

INT_PTR CNportDataBlockDlg::DoModal()
{
    CNportDataObject* object = m_block ? m_block->GetDataObject() : nullptr;
    if (!object) return IDCANCEL;
    if (!m_block->IsLinked()) {
        // The data the dialog changes is the block's own, not that of the block it was copied from.
        m_block->TakeOwnDataObject();
        CNportDataObject* own = m_block->GetDataObject();
        // Any result but a confirmed dialog leaves the block's name alone.
        if (!ShowNportDataDialog(*own, m_block->GetOwnerDesign(), m_block)) return 0;
        m_block->SetName(own->GetName());  // the name typed is the block's
        return IDOK;
    }
    Property* p = m_block->GetComponent()->GetProps().Find(AString(L"Data"));
    auto* button = p ? dynamic_cast<ButtonProp*>(p) : nullptr;
    IButtonPropClient* client = button ? button->GetButtonClient() : nullptr;
    std::unique_ptr<IButtonPropClient> replaced(client ? client->OnClickButton(button) : nullptr);
    if (!replaced) return IDCANCEL;
    // The button takes over the new client here and replaced is empty afterwards, so the data is
    // read from the button's client below.
    button->SetIButtonPropClient(std::move(replaced), true);
    if (auto* data = dynamic_cast<IComponentData*>(button->GetButtonClient()))
        if (auto* nport = dynamic_cast<CNportDataObject*>(data->GetComponentData()))
            if (CCSCircuit* design = m_block->GetOwnerDesign())
                design->UpdateNportNetlistTemplate(m_block->GetComponent(), nport);
    return IDOK;
}
