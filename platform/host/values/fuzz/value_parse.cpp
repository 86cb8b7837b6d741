// Fuzzes the value-text and expression parsers: any text gives a value or an error
// answer; a value's text reads back to the same text and value, and a regenerated
// expression evaluates like the original.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/values/Expression.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace {

// The NaN test accepts NaNs whose bits differ, and == accepts 0.0 against -0.0, which memcmp tells
// apart.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0 || a == b; }

// Points at the text of the current run, a local of the fuzz function, so each run sets it before
// its first Check.
const AString* g_input = nullptr;

void Check(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "value_parse: check failed for input \"%s\"\n", g_input ? g_input->UTF8().c_str() : "");
        // The abort makes a broken property a crash, which libFuzzer reports with its input.
        std::abort();
    }
}

const int kUnits[] = {Units::kNoUnit, Units::kGHz, Units::kMilliMeter, Units::kCelsius, Units::kDBm, Units::kOhm};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the unit and the rest is the text: with six units, a byte of 8 gives 8
    // % 6 = 2, so Units::kMilliMeter.
    const int units = kUnits[data[0] % (sizeof kUnits / sizeof kUnits[0])];
    const AString text = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    g_input = &text;

    static VariableServer* vars = [] {
        auto* v = new VariableServer();
        v->AddVariable(L"w", L"2mm");
        v->AddVariable(L"n", 3.0);
        v->AddVariable(L"$p", L"n*2");
        return v;
    }();
    VariableNameSpace scope(vars, 0, 1);

    Value value(units);
    if (!value.SetValueText(text, units)) {
        // A refused text must leave a message behind.
        Check(!val::GetLastParseError().empty());
        return 0;
    }
    const double v1 = value.GetValue();
    double si = 0;
    if (Units::TextToFloat(text, si, units))
        Check(!value.IsExpression() && Same(si, v1));  // the two readers of numbers agree
    const AString t1 = value.GetValueText();
    Value again(units);
    // Text made by GetValueText must be accepted, and writing it again must change nothing.
    Check(again.SetValueText(t1, units));
    Check(again.GetValueText() == t1);
    Check(Same(again.GetValue(), v1));
    {
        MustWriteUnitsScope off(false);
        (void)value.GetValueText();
    }
    if (const Expression* e = value.GetExpression()) {
        Expression copy(*e);
        // Taken before any rewriting, as the value that the regenerated text has to give.
        const double before = copy.Evaluate();
        copy.RegenerateText();
        AString error;
        auto back = Expression::Parse(copy.GetText(), nullptr, error);
        Check(back != nullptr);
        Check(Same(back->Evaluate(), before));
        // From here the copy may evaluate differently, so its new text is only required to parse.
        copy.RemoveUnitsFromConstants();
        copy.RegenerateText();
        Check(Expression::Parse(copy.GetText(), nullptr, error) != nullptr);
        std::vector<Variable*> used;
        copy.GetVariables(used);
        // With each variable that GetVariables reported replaced, nothing variable may remain.
        copy.ReplaceSomeVariablesWithConstants(std::set<Variable*>(used.begin(), used.end()));
        Check(copy.IsConstant());
    }
    FloatValue f(0.0, units);
    (void)f.SetValueText(text);
    (void)f.GetValueText();
    ComplexValue c(std::complex<double>(0, 0), units);
    (void)c.SetValueText(text);
    (void)c.GetValueText();
    return 0;
}
