// Consistency checks of the network data classes. A failed check is reported through
// the host's assertion reporter and execution goes on; callers then take a safe path.
#pragma once

// Reports a failed check: the source name, the line and the text of the checked expression.
void NetworkReportAssert(const char* source, int line, const char* expression);

// Evaluates cond; when it is false, reports text and yields false.
#define NETWORK_CHECK(cond, text) \
    ((cond) ? true : (NetworkReportAssert(__FILE__, __LINE__, text), false))
