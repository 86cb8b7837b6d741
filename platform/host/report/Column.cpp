#include "platform/host/report/Column.h"

Column* Column::CreateColumn(int parameterType, int unitType)
{
    switch (parameterType) {
    case val::kDoubleParam: return new DoubleColumn(unitType);
    case val::kComplexParam: return new ComplexColumn(unitType);
    case val::kCircleParam: return new CircleColumn(unitType);
    case val::kRegionParam: return new RegionColumn(unitType);
    default: return nullptr;
    }
}
