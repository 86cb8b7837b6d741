/*
 * Holds one quantity's settings beside a column of its values, and turns the settings into a block
 * and back. Constructors and copies pass their column through SetColumn, which also caches typed
 * pointers into it, and the value getters read through those pointers. Read checks items one by
 * one and constructs a value only once all of them have passed.
 */
#include "platform/host/report/SimValue.h"

namespace {

int KnownType(int type)
{
    // Types outside the list fold to real: 4 becomes kDoubleParam. The constructor accepts that
    // result, while Read compares it with its input and so refuses 4.
    switch (type) {
    case val::kComplexParam:
    case val::kCircleParam:
    case val::kRegionParam: return type;
    default: return val::kDoubleParam;
    }
}

}  // namespace

SimValue::SimValue(const AString& quantityName, int parameterType, int units, const SimValueContext& context,
                   bool dbPower, long id)
    : name_(quantityName), type_(KnownType(parameterType)), units_(units), context_(context), dbPower_(dbPower),
      id_(id)
{
    // Uses the folded type_, not the raw argument, so the column's kind agrees with what
    // GetParameterType answers.
    SetColumn(Column::CreateColumn(type_, units));
}

void SimValue::SetColumn(Column* column)
{
    // The reset frees the old column, so both cached pointers must be fetched again here. Each may
    // be null, and the getters test for that.
    column_.reset(column);
    doubles_ = column_->GetDoubleColumn();
    complexes_ = column_->GetComplexColumn();
}

SimValue::SimValue(const AString& quantityName, bool complex)
    : SimValue(quantityName, complex ? val::kComplexParam : val::kDoubleParam, Units::kNoUnit, SimValueContext(), false)
{
}

SimValue::SimValue(const SimValue& other)
    : ValueBase(other), name_(other.name_), type_(other.type_), units_(other.units_), context_(other.context_),
      dbPower_(other.dbPower_), id_(other.id_)
{
    // Copying the cached pointers would leave them aimed at the other object's column, so the copy
    // gets an empty column of its own and then appends the values.
    SetColumn(other.column_->CreateEmpty());
    column_->AppendValuesOf(*other.column_, 0, other.GetValueCount());
}

double SimValue::GetValue() const { return GetRealValueAt(0); }

std::complex<double> SimValue::GetComplexValue() const { return GetComplexValueAt(0); }

double SimValue::GetRealValueAt(size_t index) const
{
    // The index is checked against the column's size first, so GetValue() on an empty column gives
    // 0. A complex 3+4i reads as 3.
    if (doubles_) return index < doubles_->GetValues().size() ? doubles_->GetValue(index) : 0.0;
    if (complexes_) return index < complexes_->GetValues().size() ? complexes_->GetValue(index).real() : 0.0;
    return 0.0;
}

std::complex<double> SimValue::GetComplexValueAt(size_t index) const
{
    if (complexes_) return index < complexes_->GetValues().size() ? complexes_->GetValue(index) : 0.0;
    // A real value is widened with a zero imaginary part: 2.5 becomes (2.5, 0).
    if (doubles_) return {index < doubles_->GetValues().size() ? doubles_->GetValue(index) : 0.0, 0.0};
    return {0.0, 0.0};
}

ValueState SimValue::GetValueState() const
{
    return ValueState(units_, Units::ConvertToUnitType(units_), dbPower_ ? val::kDB10 : val::kDB20, type_);
}

void SimValue::Write(io::CBlock& block) const
{
    block << io::CBlock_named_value(L"Name", io::CBlock_value(name_));
    block << io::CBlock_named_value(L"Type", io::CBlock_value(type_));
    block << io::CBlock_named_value(L"Units", io::CBlock_value(units_));
    block << io::CBlock_named_value(L"DBPower", io::CBlock_value(dbPower_));
    block << io::CBlock_named_value(L"ID", io::CBlock_value(id_));
    io::CBlock context(L"SimValueContext");
    context_.Write(context);
    block << context;
}

SimValue* SimValue::Read(const io::CBlock& block, AString& error)
{
    AString name;
    int type = 0, units = Units::kNoUnit;
    bool dbPower = false;
    long id = id::invalidID;
    // False both when the item is absent and when its value doesn't convert to the variable's
    // type, so each check below covers the two cases.
    const auto query = [&](const wchar_t* key, auto& value) {
        const io::CBlock_named_value* item = block.FindValue(key);
        return item && item->Value().Query(value);
    };
    // The name comes first because the later error messages quote it.
    if (!query(L"Name", name) || name.IsEmpty()) {
        error = L"SimValue: no quantity name";
        return nullptr;
    }
    if (!query(L"Type", type) || KnownType(type) != type) {
        error = L"SimValue '" + name + L"': bad parameter type";
        return nullptr;
    }
    if (!query(L"Units", units) || !Units::GetUnitDef(units)) {
        error = L"SimValue '" + name + L"': bad units";
        return nullptr;
    }
    if (!query(L"DBPower", dbPower) || !query(L"ID", id)) {
        error = L"SimValue '" + name + L"': missing decibel flag or id";
        return nullptr;
    }
    SimValueContext context;
    io::CBlockPtr contextBlock = block.FindBlock(L"SimValueContext");
    if (!contextBlock || !context.Read(*contextBlock)) {
        error = L"SimValue '" + name + L"': bad context";
        return nullptr;
    }
    // The caller owns the returned object, whose column starts without values.
    return new SimValue(name, type, units, context, dbPower, id);
}
