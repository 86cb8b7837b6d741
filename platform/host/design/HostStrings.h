// Stands for the string resources of the host itself (not of a module): the texts of the
// project-tree folders the host makes and the characters it refuses in instance names.
#pragma once

#include "platform/host/core/AString.h"

enum : unsigned {
    kHostStringAnalysisFolder = 114,     // "Analysis"
    kHostStringResultsFolder = 117,      // "Results"
    kHostStringInstanceNameChars = 3323, // characters disallowed in design-instance names
};

// The host's text of an id; empty when the host has none.
AString LoadHostString(unsigned id);
