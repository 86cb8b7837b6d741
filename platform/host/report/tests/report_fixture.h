// An extractor for the report stand-ins' tests: knows a few quantities and serves a few
// variables of its own.
#pragma once

#include <memory>

#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/values/Variable.h"

namespace reptest {

class KnownQuantities : public HFSimDataExtractor, public IVariableServer {
public:
    KnownQuantities()
    {
        variables_.AddVariable(L"w", L"2mm", Units::kMilliMeter);
        variables_.AddVariable(L"Pin", 0.0);
    }
    // "S(...)" names are complex, "V(...)" and "P(...)" names real; P is a power.
    bool GetQuantityValueStateInContext(const AString& name, const SimValueContext&, ValueState& state) override
    {
        if (name.StartsWith(L"S(")) state = ValueState(Units::kNoUnit, 15, val::kDB20, val::kComplexParam);
        else if (name.StartsWith(L"V(")) state = ValueState(Units::kVolt, 15, val::kDB20, val::kDoubleParam);
        else if (name.StartsWith(L"P(")) state = ValueState(Units::kNoUnit, 15, val::kDB10, val::kDoubleParam);
        else return false;
        return true;
    }
    Variable* ResolveVariable(const AString& name) const override { return variables_.ResolveVariable(name); }
    void GetVariables(std::vector<Variable*>& v) const override { variables_.GetVariables(v); }

private:
    VariableServer variables_;
};

}  // namespace reptest
