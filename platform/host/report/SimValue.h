// Stands for the host report layer's value of one quantity in one trace (SimValue): the
// quantity's name, parameter type, units, report context, decibel flag and quantity id, and
// the data column that receives its values (doubles, complex numbers, circles or regions).
#pragma once

#include <complex>
#include <memory>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueState.h"

class SimValue : public ValueBase {
public:
    // `parameterType` 1 real, 2 complex, 3 circle, 5 region (any other: real); `dbPower` is
    // set for quantities whose decibels are 10*log10.
    SimValue(const AString& quantityName, int parameterType, int units, const SimValueContext& context, bool dbPower,
             long id = id::invalidID);
    // A real or complex value without unit, context or id.
    SimValue(const AString& quantityName, bool complex);
    SimValue(const SimValue& other);
    SimValue& operator=(const SimValue&) = delete;

    ValueBase* Clone() const override { return new SimValue(*this); }
    val::ParameterType GetParameterType() const override { return static_cast<val::ParameterType>(type_); }
    // The first value (its real part), 0 without values.
    double GetValue() const override;
    std::complex<double> GetComplexValue() const override;
    int GetUnits() const override { return units_; }
    AString GetValueText() const override { return name_; }

    const AString& GetQuantityName() const { return name_; }
    void SetQuantityName(const AString& name) { name_ = name; }
    const SimValueContext& GetSimValueContext() const { return context_; }
    SimValueContext& GetSimValueContextForEdit() { return context_; }
    bool IsDBPower() const { return dbPower_; }
    long GetID() const { return id_; }
    void SetID(long id) { id_ = id; }
    // Units, unit type, decibel kind and parameter type.
    ValueState GetValueState() const;

    Column& GetColumn() { return *column_; }
    const Column& GetColumn() const { return *column_; }
    // Number of values of the column, and one of them (0 past the end).
    size_t GetValueCount() const { return static_cast<size_t>(column_->GetCount()); }
    double GetRealValueAt(size_t index) const;
    // Empties the column (its kind and unit stay).
    void ClearValues() { SetColumn(column_->CreateEmpty()); }
    std::complex<double> GetComplexValueAt(size_t index) const;

    // As items of a "SimValue" block: Name, Type, Units, DBPower, ID and the context's
    // block. The values are not kept (reports fill them again).
    void Write(io::CBlock& block) const;
    // A new value from such a block; null, with `error` set, for a malformed block.
    static SimValue* Read(const io::CBlock& block, AString& error);

private:
    void SetColumn(Column* column);

    AString name_;
    int type_;
    int units_;
    SimValueContext context_;
    bool dbPower_;
    long id_;
    std::unique_ptr<Column> column_;
    // The column by kind, found once: values are read point by point.
    const DoubleColumn* doubles_ = nullptr;
    const ComplexColumn* complexes_ = nullptr;
};
