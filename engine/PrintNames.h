// The captions of the output kinds a setup selects outputs for (also the output dialog's
// title): 0 "Output", 1 "Noise Output", 2 "Noise Custom Output", 3 "Noise Device Output".
#pragma once

#include "platform/host/core/AString.h"

// The caption of an output kind; empty for another kind.
AString GetOutputKindName(int kind);
