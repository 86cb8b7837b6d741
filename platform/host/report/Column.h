// Stand-in for the host post-processing columns (Column, DoubleColumn, ComplexColumn,
// CircleColumn, RegionColumn): one typed list of values of a curve, with its unit.
#pragma once

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/host/values/Value.h"

class DoubleColumn;
class ComplexColumn;

// A circle of a design-circle trace: centre and radius.
struct CircleData {
    std::complex<double> center;
    double radius = 0.0;
    bool operator==(const CircleData& o) const { return center == o.center && radius == o.radius; }
};

// A region of a region trace: its outline, or the circle that bounds it with the side the
// region lies on (inside the circle or outside it).
struct RegionData {
    std::vector<std::complex<double>> outline;
    std::complex<double> center{};
    double radius = 0.0;
    bool inside = false;
    bool operator==(const RegionData& o) const
    {
        return outline == o.outline && center == o.center && radius == o.radius && inside == o.inside;
    }
};

class Column {
public:
    virtual ~Column() = default;

    // A new empty column for a parameter type (double, complex, circle or region) and a unit
    // type; null for any other parameter type. The caller owns it.
    static Column* CreateColumn(int parameterType, int unitType);

    virtual int GetParameterType() const = 0;
    int GetUnits() const { return units_; }
    virtual int GetCount() const = 0;
    // Same kind, same unit, same values.
    virtual bool IsEqual(const Column& other) const = 0;
    // A new empty column of the same kind and unit.
    Column* CreateEmpty() const { return CreateColumn(GetParameterType(), units_); }
    // Appends `count` values of `other` from `first` on. False (nothing appended) when
    // `other` is of another kind or holds fewer values.
    virtual bool AppendValuesOf(const Column& other, size_t first, size_t count) = 0;
    // Room for `count` values in all (one reservation).
    virtual void Reserve(size_t count) = 0;
    // The column as a column of doubles or of complex numbers; null for another kind.
    DoubleColumn* GetDoubleColumn();
    const DoubleColumn* GetDoubleColumn() const;
    ComplexColumn* GetComplexColumn();
    const ComplexColumn* GetComplexColumn() const;

protected:
    explicit Column(int units) : units_(units) {}

private:
    int units_;
};

template <class T, int Type>
class ValueColumn : public Column {
public:
    explicit ValueColumn(int units) : Column(units) {}

    int GetParameterType() const override { return Type; }
    int GetCount() const override { return static_cast<int>(values_.size()); }
    const std::vector<T>& GetValues() const { return values_; }
    void SetValues(const std::vector<T>& values) { values_ = values; }
    // Appends the values and empties `values`: an empty column takes the vector's memory
    // over (the vector gets the column's) instead of copying.
    void AdoptValues(std::vector<T>& values)
    {
        if (values_.empty())
            values_.swap(values);
        else
            values_.insert(values_.end(), values.begin(), values.end());
        values.clear();
    }
    // Hands the values (and their memory) out and leaves the column empty.
    std::vector<T> TakeValues() { return std::exchange(values_, std::vector<T>()); }
    // Appends in one step: at most one reservation however many values come.
    void AppendValues(const std::vector<T>& values) { values_.insert(values_.end(), values.begin(), values.end()); }
    void AppendValues(const T* values, size_t count) { values_.insert(values_.end(), values, values + count); }
    void AppendValue(const T& value) { values_.push_back(value); }
    // The host's single-value append; the flag is the host's and is not used here.
    void AddValue(const T& value, bool /*flag*/) { values_.push_back(value); }
    void Reserve(size_t count) override { values_.reserve(count); }
    const T& GetValue(size_t index) const { return values_[index]; }
    size_t GetCapacity() const { return values_.capacity(); }

    bool IsEqual(const Column& other) const override
    {
        auto* o = dynamic_cast<const ValueColumn*>(&other);
        return o && o->GetUnits() == GetUnits() && o->values_ == values_;
    }
    bool AppendValuesOf(const Column& other, size_t first, size_t count) override
    {
        auto* o = dynamic_cast<const ValueColumn*>(&other);
        if (!o || first > o->values_.size() || count > o->values_.size() - first) return false;
        auto begin = o->values_.begin() + static_cast<std::ptrdiff_t>(first);
        values_.insert(values_.end(), begin, begin + static_cast<std::ptrdiff_t>(count));
        return true;
    }

private:
    std::vector<T> values_;
};

class DoubleColumn : public ValueColumn<double, val::kDoubleParam> {
    using ValueColumn::ValueColumn;
};
class ComplexColumn : public ValueColumn<std::complex<double>, val::kComplexParam> {
    using ValueColumn::ValueColumn;
};
class CircleColumn : public ValueColumn<CircleData, val::kCircleParam> {
    using ValueColumn::ValueColumn;
};
class RegionColumn : public ValueColumn<RegionData, val::kRegionParam> {
    using ValueColumn::ValueColumn;
};
