// The host's value-conversion functions: the names a report offers to turn a quantity's
// values into the numbers it draws, and the default answers of a value parser.
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueState.h"

namespace {

// Decibel functions apply by the state's decibel kind: kDB10 (powers) or kDB20.
enum DbRule { kAnyDb = -1, kDb10Only = val::kDB10, kDb20Only = val::kDB20 };

struct ConversionFunction {
    int id;
    const wchar_t* name;
    int parameterType;  // 0: the no-function entry
    int dbRule;
};

constexpr ConversionFunction kFunctions[] = {
    {0, L"<none>", 0, kAnyDb},
    {1, L"abs", val::kDoubleParam, kAnyDb},
    {2, L"dB10", val::kDoubleParam, kDb10Only},
    {3, L"dB20", val::kDoubleParam, kDb20Only},
    {4, L"ln", val::kDoubleParam, kAnyDb},
    {5, L"log10", val::kDoubleParam, kAnyDb},
    {10, L"mag", val::kComplexParam, kAnyDb},
    {11, L"ang_deg", val::kComplexParam, kAnyDb},
    {12, L"ang_rad", val::kComplexParam, kAnyDb},
    {13, L"dB10", val::kComplexParam, kDb10Only},
    {14, L"dB20", val::kComplexParam, kDb20Only},
    {17, L"re", val::kComplexParam, kAnyDb},
    {26, L"im", val::kComplexParam, kAnyDb},
    {40, L"center", val::kCircleParam, kAnyDb},
    {41, L"radius", val::kCircleParam, kAnyDb},
    {50, L"outline", val::kRegionParam, kAnyDb},
};

}  // namespace

namespace val {

AString GetFunctionName(int id)
{
    for (const auto& f : kFunctions)
        if (f.id == id) return AString(f.name);
    return AString();
}

int GetFunctionID(const AString& name)
{
    for (const auto& f : kFunctions)
        if (name.EqualsNoCase(AString(f.name))) return f.id;
    return -1;
}

}  // namespace val

int Value::GetConversionFunctionNames(const ValueState& state, int parameterType, std::vector<AString>& names)
{
    for (const auto& f : kFunctions) {
        if (f.parameterType == 0 || f.parameterType != parameterType) continue;
        if (f.dbRule != kAnyDb && f.dbRule != state.GetDBType()) continue;
        names.emplace_back(f.name);
    }
    return static_cast<int>(names.size());
}

double IValueParser::GetRealValueAtPoint(const ValueBase*) { return 0.0; }
std::complex<double> IValueParser::GetComplexValueAtPoint(const ValueBase*) { return {0.0, 0.0}; }
bool IValueParser::GetValueStateFromText(const AString&, ValueState&) { return false; }
