// The failed checks the default assertion reporter has written to standard error so far, and
// the last of them: what a caller compares before and after a step it runs.
#pragma once

#include <cstddef>

#include "platform/host/core/Assert.h"

namespace brv {

size_t GetAssertsShown();
AssertReport GetLastAssertShown();

}  // namespace brv
