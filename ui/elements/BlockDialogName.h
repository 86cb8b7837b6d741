// The name check of the data-block edit dialogs: an empty name and a name another block of
// the design holds are refused with the module's messages in the desktop's message box.
#pragma once

#include "platform/host/core/AString.h"

class CDataBlock;
class CWnd;

enum : unsigned {
    IDS_BLOCK_NAME_IN_USE = 38592,  // "Invalid Name or Name already exists."
    IDS_BLOCK_NAME_EMPTY = 38594,   // "Name cannot be empty."
};

// True when `block` may take `name`; otherwise the refusal has been shown.
bool CheckBlockName(CWnd* owner, const CDataBlock* block, const AString& name);
