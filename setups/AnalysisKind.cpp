/*
 * Turns an analysis kind code into its name by indexing a table whose order must match the enum.
 */
#include "setups/AnalysisKind.h"

const wchar_t* const AnalysisKindNames[kAnalysisKindCount] = {
    L"HB", L"TRAN", L"AC", L"DC", L"LNA", L"OP", L"TV_NOISE", L"OSC", L"PXF", L"ENVELOPE", L"UNKNOWN",
};

AString GetAnalysisKindName(int kind) {
    if (kind < 0 || kind >= kAnalysisKindCount)
        kind = kAnalysisUnknown;
    return AString(AnalysisKindNames[kind]);
}
