/*
 * Keeps one process-wide sink and turns each event's double into text for it, skipping the
 * formatting while that sink is empty.
 */
#include "network/RationalTrace.h"

#include <cstdio>
#include <utility>

namespace {
RationalTraceSink& Sink()
{
    static RationalTraceSink sink;
    return sink;
}
}  // namespace

RationalTraceSink SetRationalTraceSink(RationalTraceSink sink)
{
    return std::exchange(Sink(), std::move(sink));
}

void RationalTrace(const char* function, int level, const char* format, double value)
{
    RationalTraceSink& sink = Sink();
    if (!sink)
        return;
    char text[256];
    // Longer text is cut to 255 characters.
    std::snprintf(text, sizeof text, format, value);
    sink(function, level, std::string(text));
}
