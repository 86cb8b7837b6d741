// Reading speed of expressions typed as text: chains of parenthesised chains (a tree within
// the bounds) and one long number, from about 20 kB to about 2 MB. Bytes per second should stay
// about the same across the sizes. The reference is a plain loop over the same text that sorts
// each character into digit, operator or other: the least any reader does.
#include "resultfile/expr_text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using orvel::TextExpression;

std::string Chain(const std::string& first, const std::string& next, int terms)
{
    std::string text = first;
    text.reserve(first.size() + next.size() * static_cast<size_t>(terms));
    for (int i = 1; i < terms; ++i) text += next;
    return text;
}

std::string Group(const std::string& text) { return "(" + text + ")"; }

void Read(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        TextExpression e;
        std::string error;
        if (!orvel::parse_text_expression(text, e, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(e.root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void Scan(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        size_t digits = 0, operators = 0, others = 0;
        for (const char c : text) {
            if (c >= '0' && c <= '9') ++digits;
            else if (c == '+' || c == '*' || c == '(' || c == ')') ++operators;
            else ++others;
        }
        benchmark::DoNotOptimize(digits + operators + others);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

std::string Chains(int count)
{
    const std::string inner = Group(Chain("1", "+1", 100));
    const std::string middle = Group(Chain(inner, "+" + inner, 100));
    return Chain(middle, "+" + middle, count);
}

// argument: the number of chains of 10^4 terms (about 20 kB each)
void BM_ExprTextReadChains(benchmark::State& state) { Read(state, Chains(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ExprTextReadChains)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ExprTextScanChainsReference(benchmark::State& state) { Scan(state, Chains(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ExprTextScanChainsReference)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// argument: the number of digits of the number
void BM_ExprTextReadLongNumber(benchmark::State& state)
{
    std::string text = "1.";
    text.append(static_cast<size_t>(state.range(0)), '0');
    text += "1e+3*K";
    Read(state, text);
}
BENCHMARK(BM_ExprTextReadLongNumber)->Arg(20000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

} // namespace
