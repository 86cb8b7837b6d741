#include "module/OrvelSimDesignInstance.h"

#include "module/CSFolders.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/HostMenu.h"
#include "platform/mfc/ModuleState.h"

COrvelSimDesignInstance::COrvelSimDesignInstance(CCSCircuit* design, const AString& name, const AString& text,
                                                 IItem* parent, BrevixCommand* command, bool initialize)
    : CCSCircuitItem(design, name, text, parent, 0)
{
    SetTreeIcon(1100);
    if (CCSDataBlockItemFolder* data = GetDataFolder()) data->SetMenuId(1199);
    SetContextMenuIds(101, 102);
    m_target = std::make_unique<COrvelSimDesignInstanceCmdTarget>(this);
    SetInstanceCmdTarget(m_target.get());
    Initialize(command, initialize);
}

COrvelSimDesignInstance::~COrvelSimDesignInstance()
{
    DoCleanUp();
    // Nothing routes to the command target once it is gone.
    SetInstanceCmdTarget(nullptr);
}

AFX_MODULE_STATE* COrvelSimDesignInstance::GetModuleState()
{
    return AfxGetStaticModuleState();
}

void COrvelSimDesignInstance::InsertFolderMenu(AFolder* folder, CMenu& menu, int position)
{
    if (!folder || folder->GetFolderId() != kAnalysisFolderId) {
        CCSCircuitItem::InsertFolderMenu(folder, menu, position);
        return;
    }
    AFX_MANAGE_STATE(GetModuleState());
    CMenu loaded;
    if (!loaded.LoadMenu(503)) {
        if (IDesktop* desktop = GetInstanceDesktop()) desktop->MessageBox(LoadStringById(34506), AString(), MB_OK);
        return;
    }
    InsertMenuItemsIntoBaseMenu(menu, loaded, position, true);
}

COrvelSimDesign* COrvelSimDesignInstance::GetOrvelSimDesign() const
{
    return dynamic_cast<COrvelSimDesign*>(GetCircuit());
}
