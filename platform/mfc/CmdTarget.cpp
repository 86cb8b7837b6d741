/*
 * Routes commands, button clicks and enable queries to handlers through static message maps.
 * OnCmdMsg turns the code into an entry kind, and Find walks from the most derived map towards the
 * base, so a derived entry hides a base entry of the same kind and id.
 */
#include "platform/mfc/CmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds just the end entry and no base function, so it matches nothing and ends
    // the walk.
    static const AFX_MSGMAP_ENTRY entries[] = {{AfxMsgEnd, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

const AFX_MSGMAP_ENTRY* Find(const AFX_MSGMAP* map, UINT kind, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nKind != AfxMsgEnd; ++e)
            if (e->nKind == kind && e->nID == id) return e;
        if (!map->pfnGetBaseMap) break;
    }
    return nullptr;
}

} // namespace

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    const AFX_MSGMAP* map = GetMessageMap();
    switch (code) {
    case CN_COMMAND:
        if (const AFX_MSGMAP_ENTRY* e = Find(map, AfxMsgCommand, id)) {
            (this->*(e->pfn))();
            return TRUE;
        }
        return FALSE;
    case BN_CLICKED:
        if (const AFX_MSGMAP_ENTRY* e = Find(map, AfxMsgClicked, id)) {
            (this->*(e->pfn))();
            return TRUE;
        }
        return FALSE;
    case CN_UPDATE_COMMAND_UI:
        if (!ui) return FALSE;
        if (const AFX_MSGMAP_ENTRY* e = Find(map, AfxMsgUpdateUI, id)) {
            (this->*(e->pfnUpdate))(ui);
            return TRUE;
        }
        // Find runs a second time with the command kind, since a command and its update handler
        // are separate entries.
        if (Find(map, AfxMsgCommand, id)) {
            ui->Enable(TRUE);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
