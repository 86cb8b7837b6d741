// The kinds of simulator analysis a setup asks for, and their names. The names are also
// the analysis names the simulator writes into its result files.
#pragma once

#include "platform/host/core/AString.h"

// The kind code every analysis setup reports; fixed per setup class.
enum AnalysisKind : int {
    kAnalysisHB = 0,
    kAnalysisTRAN = 1,
    kAnalysisAC = 2,
    kAnalysisDC = 3,
    kAnalysisLNA = 4,
    kAnalysisOP = 5,
    kAnalysisTVNoise = 6,
    kAnalysisOSC = 7,
    kAnalysisPXF = 8,
    kAnalysisEnvelope = 9,
    kAnalysisUnknown = 10,
};

inline constexpr int kAnalysisKindCount = 11;

// The eleven names in code order ("HB" .. "UNKNOWN").
extern const wchar_t* const AnalysisKindNames[kAnalysisKindCount];

// The name of a kind code. A code outside 0..10 names no analysis and gives "UNKNOWN",
// the name of kind 10, so a result lookup by it finds nothing instead of reading past
// the table.
AString GetAnalysisKindName(int kind);
