// Parsing value texts with units, and evaluating one expression over ten variables.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host/values/Expression.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace {

// Two pairs of benchmarks separate reading a text from using the result. The first pair cycles
// through these sixteen texts, once through Value and once through Units::TextToFloat. The second
// pair sets up ten variables and a name space, then either parses an expression again on each pass
// or parses it once and evaluates it repeatedly.
const wchar_t* const kTexts[] = {
    L"1.5GHz", L"2e9",    L"10mm",  L"-3.25dBm", L"25cel", L"47pF", L"1.2nH", L"50Ohm",
    L"0.1",    L"100MHz", L"2.54mil", L"1e-12", L"33kOhm", L"5V",   L"12mA",  L"90deg",
};
constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

// One million value texts with units, parsed into Values.
void BM_ParseOneMillionValueTexts(benchmark::State& state)
{
    // The wide literals become AString objects here, so that this conversion stays out of the
    // timing.
    std::vector<AString> texts(kTexts, kTexts + kTextCount);
    for (auto _ : state) {
        double sum = 0;
        Value v;
        for (int i = 0; i < 1000000; ++i) {
            // The same Value takes each text in turn; a million steps make 62,500 full rounds of
            // the sixteen texts.
            v.SetValueText(texts[static_cast<size_t>(i) % kTextCount], Units::kNoUnit);
            sum += v.GetValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ParseOneMillionValueTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same through the plain number-with-unit reader.
void BM_TextToFloat(benchmark::State& state)
{
    std::vector<AString> texts(kTexts, kTexts + kTextCount);
    size_t i = 0;
    double si = 0;
    for (auto _ : state) {
        Units::TextToFloat(texts[i++ % kTextCount], si, Units::kNoUnit);
        benchmark::DoNotOptimize(si);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToFloat);

// Expressions over variables, parsed.
void BM_ParseExpression(benchmark::State& state)
{
    VariableServer vars;
    for (const wchar_t* n : {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"})
        vars.AddVariable(n, 1.5);
    // SetValueText is given no variable server, so this otherwise unused object must stay alive
    // while the names are parsed. Declared after the server, it is also destroyed before it.
    VariableNameSpace scope(&vars, 0, 1);
    const AString text = L"(a*b + c/d - e^2 + sin(f) + g*h*i - j)mm";
    for (auto _ : state) {
        Value v;
        benchmark::DoNotOptimize(v.SetValueText(text, Units::kNoUnit));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseExpression);

// One expression with ten variables, evaluated one million times (a variable changes each time).
void BM_EvaluateOneMillionTimes(benchmark::State& state)
{
    VariableServer vars;
    std::vector<Variable*> v;
    for (const wchar_t* n : {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"})
        v.push_back(vars.AddVariable(n, 1.5));
    VariableNameSpace scope(&vars, 0, 1);
    Value value;
    // Parsed once, outside the timed loop, which leaves just the variable change and the
    // evaluation to be measured.
    value.SetValueText(L"a*b + c/d - e^2 + sin(f) + g*h*i - j", Units::kNoUnit);
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < 1000000; ++k) {
            // v[0] is the variable a. The others stay at 1.5, so only the term a*b moves, by 1.5
            // for each step of k.
            v[0]->SetValue(static_cast<double>(k));
            sum += value.GetValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_EvaluateOneMillionTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
