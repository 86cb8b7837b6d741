// Message boxes of the setup dialogs: a text of the module's string table shown by the
// desktop (or, without one, by the dialog's window).
#pragma once

#include "platform/mfc/Dialog.h"

// Shows the string `id` with the buttons `type`; answers the button pressed.
int ShowSetupMessage(CWnd* owner, unsigned id, UINT type);
// The same for a text already composed.
int ShowSetupMessage(CWnd* owner, const AString& text, UINT type);
