// The answers other than 0 that the script-result function (ComReturn) gave in this process so
// far, and the last one's code and text: what a caller compares before and after a script call
// it makes or drives.
#pragma once

#include <cstddef>

#include "platform/win/Dispatch.h"

namespace win {

size_t GetScriptRefusals();
ErrorInfo GetLastScriptRefusal();

} // namespace win
