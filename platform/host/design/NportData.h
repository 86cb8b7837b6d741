// The host N-port data library's data object, as the design factory configures it for a
// product.
#pragma once

#include "platform/host/nport/NportDataObject.h"
