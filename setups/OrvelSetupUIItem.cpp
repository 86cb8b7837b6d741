/*
 * Rows of the project tree that turn a user's double click, delete or rename into work on the
 * setup behind the row. The base class finds the row's block, manager and design, adds the context
 * menu and passes commands on; the setup row checks the user's input and builds the command.
 * Changes to a setup go through ExecCommand, which takes ownership of the command in every case.
 * Refusals are told through ShowMessage, and pointers are looked up afresh at each call, not
 * cached.
 */
#include "setups/OrvelSetupUIItem.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/ModuleDesktop.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/HostMenu.h"
#include "platform/mfc/ModuleState.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupCmds.h"
#include "setups/OrvelSimSetupMgr.h"

namespace {

constexpr unsigned kMenuLoadFailed = 34506;
constexpr unsigned kSetupNameUsed = 34513;

}  // namespace

// COrvelSetupUIItem ------------------------------------------------------------------------

CCSDataBlockMgr* COrvelSetupUIItem::GetDataBlockMgr()
{
    return GetBlock() ? GetBlock()->GetDataBlockMgr() : nullptr;
}

COrvelSimSetup* COrvelSetupUIItem::GetSetup() const
{
    return dynamic_cast<COrvelSimSetup*>(GetBlock());
}

void COrvelSetupUIItem::InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets)
{
    CCSCircuitItem* instance = GetDesignInstance();
    CCSCircuit* design = instance ? instance->GetCircuit() : nullptr;
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    // Resources load from the current module state, so the state of the design's factory must be
    // set before LoadMenu below; it is put back when the method returns. Without a factory the
    // current state stays.
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    const int id = GetContextMenuId();
    if (id == -1) return;
    CMenu loaded;
    if (!loaded.LoadMenu(static_cast<UINT>(id))) {
        ShowMessage(LoadStringById(kMenuLoadFailed));
        return;
    }
    InsertMenuItemsIntoBaseMenu(menu, loaded, menu.GetMenuItemCount(), true);
    // The target is added only after the menu has loaded, so an id of -1 or a failed load leaves
    // both `menu` and `targets` as they were.
    if (CCmdTarget* target = instance ? instance->GetInstanceCmdTarget() : nullptr) targets.push_back(target);
}

bool COrvelSetupUIItem::ExecCommand(BrevixCommand* command)
{
    CCSCircuitItem* instance = GetDesignInstance();
    CCSCircuit* design = instance ? instance->GetCircuit() : nullptr;
    if (!design)
        if (CCSDataBlockMgr* manager = GetDataBlockMgr()) design = manager->GetDesign();
    // The caller has already given the command away, so it must be destroyed here when no design
    // can run it; callers must not touch it after a false answer.
    if (!design) {
        delete command;
        return false;
    }
    return design->ExecCommand(command);
}

void COrvelSetupUIItem::ShowMessage(const AString& text)
{
    CCSCircuitItem* instance = GetDesignInstance();
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    // A row without an instance, or whose instance has no desktop, falls back to the global
    // desktop; with neither, the text is dropped.
    if (!desktop) desktop = GetDesktop();
    if (desktop) desktop->MessageBox(text, AString(), MB_OK);
}

// COrvelSimSetupItem -----------------------------------------------------------------------

COrvelSimSetupItem::COrvelSimSetupItem(CCSCircuitItem* instance, COrvelSimSetup* setup)
    : COrvelSetupUIItem(instance, setup)
{
}

COrvelSimSetupItem::~COrvelSimSetupItem()
{
    CloseDlg();
}

void COrvelSimSetupItem::OnDoubleClickItem()
{
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(GetDesignInstance());
    auto* manager = dynamic_cast<COrvelSimSetupMgr*>(GetDataBlockMgr());
    if (instance && manager && GetSetup()) manager->EditSetupWithWizard(instance, GetSetup());
}

void COrvelSimSetupItem::OnDeleteItem()
{
    if (!GetBlock()) return;
    CloseDlg();
    ExecCommand(new COrvelRemoveSimSetupCmd(GetDesignInstance(), GetBlock(), GetDataBlockMgr()));
}

bool COrvelSimSetupItem::OnRenameItem(const AString& name, bool)
{
    CDataBlock* block = GetBlock();
    CCSDataBlockMgr* manager = GetDataBlockMgr();
    if (name.IsEmpty() || !block || !manager) return false;
    // This test is exact in letter case: "Fast" to "Fast" ends here without a command, while
    // "Fast" to "fast" goes on through the checks and is a real rename.
    if (name == block->GetName()) return true;
    // The setup's own name in another letter case is no clash.
    auto* setups = dynamic_cast<COrvelSimSetupMgr*>(manager);
    if (!manager->IsNameAvailable(block, name) || (setups && setups->IsImportedDataName(name))) {
        ShowMessage(LoadStringById(kSetupNameUsed));
        return false;
    }
    AString error;
    if (!IsValidSetupName(name, error)) {
        ShowMessage(error);
        return false;
    }
    return ExecCommand(new COrvelRenameSimSetupCmd(GetDesignInstance(), block, manager, name));
}
