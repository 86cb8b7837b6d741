// An extractor for the report stand-ins' tests: knows a few quantities and serves a few
// variables of its own.
#pragma once

#include <memory>

#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/Trace.h"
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

// A product trace with a setting of its own ("HarmonicCycles"), read and written around the
// base; it counts its reads, and its write fails for fewer than one cycle.
class CycleTrace : public Trace2D {
public:
    using Trace2D::Trace2D;
    int cycles = 1;
    int reads = 0;
    AString GetTraceClassName() const override { return AString(L"CycleTrace2D"); }
    int Read(const io::CBlock& block) override
    {
        ++reads;
        const int result = Trace2D::Read(block);
        if (const io::CBlock_func* f = block.FindFunc(L"HarmonicCycles")) {
            auto it = f->begin();
            int n = 0;
            if (!it.AtEnd() && io::QueryUnamedValues(it, n)) cycles = n;
        }
        return result;
    }
    bool Write(io::CBlock& block) const override
    {
        if (!Trace2D::Write(block) || cycles < 1) return false;
        io::CBlock_func f(L"HarmonicCycles");
        f << io::CBlock_value(cycles);
        block << f;
        return !block.Error();
    }

protected:
    bool OwnsBlockItem(const AString& name) const override { return name.EqualsNoCase(L"HarmonicCycles"); }
};

}  // namespace reptest
