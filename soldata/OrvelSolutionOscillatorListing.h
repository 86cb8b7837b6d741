// The oscillator view of a result file for the stand-in host's result command: per
// variation of an oscillator analysis its oscillation frequencies and probe current.
#pragma once

#include "platform/host/core/AString.h"

#include <string>

class OrvelSolutionData;

// A heading naming the analysis with its probe and noise data, its noise outputs when it has
// noise data, then one line per combination of its sweeps (first sweep fastest) with the
// oscillation frequencies and, with probe data, the probe current. The analysis is the named
// one (without regard to case), else the first oscillator analysis in file order. False with
// the reason in `error` when there is none.
bool PrintOscillator(OrvelSolutionData& data, const AString& analysis, std::string& out, std::string& error);

extern "C" {
// Loads the result file and hands PrintOscillator's text to sink (analysis may be null or
// empty). Answers 0, or 1 with the reason when the file or the analysis cannot be read.
__attribute__((visibility("default"))) int TarvicPrintOscillator(const char* path, const char* analysis,
                                                                 void (*sink)(const char* text, void* context),
                                                                 void* context);
}
