// Errors posted to every message window of the process so far, and the text of the last one:
// what a command compares before and after it runs (a window's Clear does not take them back).
#pragma once

#include <cstddef>

#include "platform/host/core/AString.h"

size_t GetErrorsPosted();
AString GetLastPostedErrorText();
