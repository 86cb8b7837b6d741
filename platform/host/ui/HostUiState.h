// The host user-interface library's own module state: the dialog templates of its dialogs,
// current while one of them runs, whichever module called it.
#pragma once

#include "platform/mfc/ModuleState.h"

AFX_MODULE_STATE* HostUiModuleState();
