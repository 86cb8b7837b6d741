// Diagnostic trace of the rational fitting classes: one formatted line per event, with the
// reporting function's name and a level. Nothing is traced until a sink is installed.
#pragma once

#include <functional>
#include <string>

using RationalTraceSink = std::function<void(const char* function, int level, const std::string& text)>;

// Installs the sink (an empty one stops tracing); returns the previous sink.
RationalTraceSink SetRationalTraceSink(RationalTraceSink sink);

// Formats one double with a printf format and hands the text to the sink.
void RationalTrace(const char* function, int level, const char* format, double value);
