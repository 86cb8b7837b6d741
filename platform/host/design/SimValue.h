// The report value of one quantity lives with the report system's types.
#pragma once

#include "platform/host/report/SimValue.h"
