/*
 * Vets a name typed for a data block, testing for emptiness first and then asking the block's
 * manager.
 */
#include "ui/elements/BlockDialogName.h"

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "platform/host/design/Desktop.h"
#include "platform/mfc/Dialog.h"
#include "setups/SetupMessageBox.h"

bool CheckBlockName(CWnd* owner, const CDataBlock* block, const AString& name)
{
    if (name.empty()) {
        ShowSetupMessage(owner, IDS_BLOCK_NAME_EMPTY, MB_OK);
        return false;
    }
    // Without a block or a manager there is nothing to compare with, so any non-empty name passes.
    CCSDataBlockMgr* manager = block ? const_cast<CDataBlock*>(block)->GetDataBlockMgr() : nullptr;
    if (manager && !manager->IsNameAvailable(block, name)) {
        ShowSetupMessage(owner, IDS_BLOCK_NAME_IN_USE, MB_OK);
        return false;
    }
    return true;
}
