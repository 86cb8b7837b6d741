/*
 * Turns a parameter type into a matching column object and narrows a column to its double or
 * complex kind by run-time type.
 */
#include "platform/host/report/Column.h"

Column* Column::CreateColumn(int parameterType, int unitType)
{
    switch (parameterType) {
    case val::kDoubleParam: return new DoubleColumn(unitType);
    case val::kComplexParam: return new ComplexColumn(unitType);
    case val::kCircleParam: return new CircleColumn(unitType);
    case val::kRegionParam: return new RegionColumn(unitType);
    // Callers must test for null, CreateEmpty's callers included, since it passes this result on.
    default: return nullptr;
    }
}

DoubleColumn* Column::GetDoubleColumn() { return dynamic_cast<DoubleColumn*>(this); }
const DoubleColumn* Column::GetDoubleColumn() const { return dynamic_cast<const DoubleColumn*>(this); }
ComplexColumn* Column::GetComplexColumn() { return dynamic_cast<ComplexColumn*>(this); }
const ComplexColumn* Column::GetComplexColumn() const { return dynamic_cast<const ComplexColumn*>(this); }
