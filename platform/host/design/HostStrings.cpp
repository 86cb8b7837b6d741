/*
 * Maps the host's string ids to fixed texts; an unknown id gives an empty string, not an error.
 */
#include "platform/host/design/HostStrings.h"

AString LoadHostString(unsigned id)
{
    switch (id) {
    case kHostStringAnalysisFolder: return AString(L"Analysis");
    case kHostStringResultsFolder: return AString(L"Results");
    case kHostStringInstanceNameChars: return AString(L"\\/:*?\"<>|.,;'");
    default: return AString();
    }
}
