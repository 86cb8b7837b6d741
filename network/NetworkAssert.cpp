/*
 * Forwards a failed check to the host, its path first passed through AssertSourceName.
 */
#include "network/NetworkAssert.h"

#include "platform/host/core/Assert.h"

void NetworkReportAssert(const char* source, int line, const char* expression)
{
    ProcessAssertFailure_G(brv::AssertSourceName(source).c_str(), line, expression);
}
