// Fuzzes the sweep texts, number-with-unit and complex texts and variation-key texts:
// any text gives points, a value or an error answer, never a crash or a huge allocation.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/VariableValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const AString text = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));

    static VariableServer* vars = [] {
        auto* v = new VariableServer();
        v->AddVariable(L"w", L"2mm");
        v->AddVariable(L"n", 3.0);
        return v;
    }();

    SweepDefinition def(L"w", text);
    std::vector<SweepRange> ranges;
    (void)def.GetSweepDataInStruct(ranges);
    {
        VariableNameSpace scope(vars, 0, 1);
        Sweep sweep(vars->ResolveVariable(L"w"), Units::kMilliMeter);
        sweep.SetMaxPoints(2000);  // keeps one run short; the full cap is tested elsewhere
        if (def.ParseSweepData(sweep, true)) {
            if (sweep.GetCount() == 0 || sweep.GetCount() > 2000)
                std::abort();
            std::vector<AString> texts;
            sweep.GetValuesText(texts);
        } else if (def.GetLastError().empty()) {
            std::abort();
        }
    }

    double si = 0;
    Units::FullUnitType ex = Units::kInvalidUnits;
    if (Units::TextToFloat(text, si, Units::kNoUnit, &ex))
        (void)Units::FloatToText(si, ex);
    std::complex<double> z;
    if (Units::TextToComplex(text, z, Units::kNoUnit)) {
        std::complex<double> back;
        if (!Units::TextToComplex(Units::ComplexToText(z, Units::kNoUnit), back, Units::kNoUnit))
            std::abort();
    }

    VariableValues values;
    (void)VariableValues::ResolveVariationKey(text, vars, values, nullptr, true);
    AString valueText;
    bool isComplex = false;
    (void)SolutionVariationKey::GetValueString(text, L"w", valueText, isComplex);
    SolutionVariationKey key;
    (void)key.Unpack(text);
    return 0;
}
