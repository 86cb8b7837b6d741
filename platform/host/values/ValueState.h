// Stands for the host's value state (ValueState): how the values of a quantity are to be
// understood — their units, unit type, decibel kind and parameter type.
#pragma once

#include "platform/host/values/Units.h"

class ValueState {
public:
    ValueState() = default;
    ValueState(int units, int unitType, int dbType, int parameterType)
        : units_(units), unitType_(unitType), dbType_(dbType), parameterType_(parameterType) {}

    int GetUnits() const { return units_; }
    void SetUnits(int units) { units_ = units; }
    int GetUnitType() const { return unitType_; }
    void SetUnitType(int unitType) { unitType_ = unitType; }
    // 0: 10*log10 (powers and gains), 1: 20*log10.
    int GetDBType() const { return dbType_; }
    void SetDBType(int dbType) { dbType_ = dbType; }
    // 0 unknown, 1 real, 2 complex, 3 circle, 5 region.
    int GetParameterType() const { return parameterType_; }
    void SetParameterType(int type) { parameterType_ = type; }

    bool operator==(const ValueState& o) const
    {
        return units_ == o.units_ && unitType_ == o.unitType_ && dbType_ == o.dbType_ &&
               parameterType_ == o.parameterType_;
    }
    bool operator!=(const ValueState& o) const { return !(*this == o); }

private:
    int units_ = Units::kNoUnit;
    int unitType_ = 0;
    int dbType_ = 1;
    int parameterType_ = 0;
};
