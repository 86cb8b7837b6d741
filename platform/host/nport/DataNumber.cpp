#include "platform/host/nport/DataNumber.h"

#include <cmath>

#include "platform/host/core/AString.h"

bool ReadDataNumber(const io::CBlock_value& value, double& number)
{
    if (value.Query(number)) return true;
    AString text;
    double read = 0.0;
    // The core's number reader keeps a value below the normal range as it is and makes one
    // beyond the largest infinite, which is no number of data.
    if (!value.Query(text) || !text.IsNumber(read) || !std::isfinite(read)) return false;
    number = read;
    return true;
}
