// The one reader of numbers in network and imported data (N-port entries and frequencies,
// data-table cells): a value of the block that is a number, or a text that reads whole as a
// finite number. A finite value below the normal range (1e-310) is a number like any other.
#pragma once

#include "platform/host/core/Block.h"

// The number `value` holds: a number of the block as it is (the caller decides whether an
// infinite one serves), or a text reading whole as a finite number. False for anything else
// (then `number` is unchanged).
bool ReadDataNumber(const io::CBlock_value& value, double& number);
