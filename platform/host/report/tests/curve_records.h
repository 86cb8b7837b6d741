// Curve records made up for the tests of what reports draw and write.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/host/report/Column.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/values/Units.h"

namespace curverecords {

// A column of that kind holding the values.
template <class ColumnType, class Value>
std::unique_ptr<Column> ValuesOf(const std::vector<Value>& values, int units = Units::kNoUnit)
{
    auto c = std::make_unique<ColumnType>(units);
    c->SetValues(values);
    return c;
}

inline CurveRecord Curve(const wchar_t* quantity, std::vector<std::pair<AString, double>> running,
                         std::unique_ptr<Column> x, std::unique_ptr<Column> y)
{
    CurveRecord r;
    r.quantity = quantity;
    r.running = std::move(running);
    r.x = std::move(x);
    r.y = std::move(y);
    return r;
}

}  // namespace curverecords
