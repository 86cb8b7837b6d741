/*
 * Puts up a message through the desktop, else through the owner window; with neither, nothing is
 * shown and the answer is IDOK.
 */
#include "setups/SetupMessageBox.h"

#include "module/ModuleDesktop.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"

int ShowSetupMessage(CWnd* owner, unsigned id, UINT type)
{
    return ShowSetupMessage(owner, LoadStringById(id), type);
}

int ShowSetupMessage(CWnd* owner, const AString& text, UINT type)
{
    if (IDesktop* desktop = GetDesktop())
        return desktop->MessageBox(text, AString(), type);
    return owner ? owner->MessageBox(text, AString(), type) : IDOK;
}
