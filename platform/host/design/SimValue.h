// Stands for the host report layer's value of one quantity in one trace: the quantity's
// name and the column that receives its values, of doubles or of complex numbers.
#pragma once

#include <complex>
#include <vector>

#include "platform/host/core/AString.h"

class SimDoubleColumn {
public:
    std::vector<double> values;
};

class SimComplexColumn {
public:
    std::vector<std::complex<double>> values;
};

// The column of a value: exactly one of the two kinds.
class SimColumn {
public:
    explicit SimColumn(bool complex) : complex_(complex) {}
    SimDoubleColumn* GetDoubleColumn() { return complex_ ? nullptr : &doubles_; }
    SimComplexColumn* GetComplexColumn() { return complex_ ? &complexes_ : nullptr; }
    const SimDoubleColumn* GetDoubleColumn() const { return complex_ ? nullptr : &doubles_; }
    const SimComplexColumn* GetComplexColumn() const { return complex_ ? &complexes_ : nullptr; }

private:
    bool complex_;
    SimDoubleColumn doubles_;
    SimComplexColumn complexes_;
};

class SimValue {
public:
    SimValue(const AString& quantityName, bool complex) : name_(quantityName), column_(complex) {}
    const AString& GetQuantityName() const { return name_; }
    void SetQuantityName(const AString& name) { name_ = name; }
    SimColumn& GetColumn() { return column_; }
    const SimColumn& GetColumn() const { return column_; }

private:
    AString name_;
    SimColumn column_;
};
