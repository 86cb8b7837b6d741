#include "network/NetworkAssert.h"

#include <cstdio>

void NetworkReportAssert(const char* source, int line, const char* expression)
{
    std::fprintf(stderr, "assertion failed: %s(%d): %s\n", source, line, expression);
}
