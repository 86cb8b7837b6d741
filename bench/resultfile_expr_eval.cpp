// Evaluation speed of the expression library: a 1,000-node tree read from bytecode,
// evaluated (and differentiated) over a million points.
#include "resultfile/expr_bytecode.h"
#include "resultfile/expr_node.h"
#include "resultfile/tests/expr_bytecode_builder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace orvel;

// Measures evaluating, differentiating and decoding a pseudo-random expression tree. make_tree
// builds it, Fixture encodes it to bytecode and reads it back, and the benchmarks work on that
// decoded tree or on the stored bytes. The fixtures and point arrays are function statics, built
// once and reused by later runs. Item counts are in nodes, so the rates are per node and not per
// tree.
constexpr int kInputs = 8;
constexpr int kNodes = 1000;

// A random tree of exactly `size` nodes over the inputs; its values stay bounded. With
// functions, about a third of the inner nodes are sin, cos, tanh, atan, abs or negation;
// without, the tree holds only +, -, * (by tanh-free bounded factors), min and max.
ExprNode* make_tree(int size, std::mt19937& rng, bool functions)
{
    if (size == 1) {
        // One leaf in four is a constant between 0.25 and 2.23; the rest are one of the eight
        // inputs.
        if (rng() % 4 == 0)
            return expr_make_constant(0.25 + (rng() % 100) / 50.0);
        return expr_make_variable(static_cast<uint32_t>(rng() % kInputs));
    }
    static const ExprType unary[] = {ExprType::Sin, ExprType::Cos, ExprType::Tanh, ExprType::Atan, ExprType::Abs,
                                     ExprType::Negate};
    static const ExprType binary[] = {ExprType::Add, ExprType::Sub, ExprType::Mul, ExprType::Min, ExprType::Max,
                                      ExprType::Add, ExprType::Mul, ExprType::Sub};
    // Size 2 must take this branch: an operator with two operands needs at least three nodes, and
    // the modulo below would divide by zero.
    if (size == 2 || (functions && rng() % 3 == 0))
        return expr_call(functions ? unary[rng() % 6] : ExprType::Negate, {make_tree(size - 1, rng, functions)});
    // The operator takes one node and left + right share the remaining size - 1, each getting at
    // least one. For size 10, left is 1 to 8 and right is 9 - left.
    int left = 1 + static_cast<int>(rng() % static_cast<unsigned>(size - 2));
    ExprType t = binary[rng() % 8];
    if (t == ExprType::Mul && functions && left >= 2) { // keep products bounded
        // tanh holds this factor within -1 to 1 and is paid for out of left's share, which is why
        // left must be at least 2.
        ExprNode* a = expr_call(ExprType::Tanh, {make_tree(left - 1, rng, functions)});
        return expr_call(t, {a, make_tree(size - 1 - left, rng, functions)});
    }
    // The leaf is a constant from 0.5 to 1.49, so the product grows its operand by less than half.
    if (t == ExprType::Mul && !functions && size - 1 - left == 1) // a product by a leaf
        return expr_call(t, {make_tree(left, rng, functions), expr_make_constant(0.5 + (rng() % 100) / 100.0)});
    // Products that neither case above could bound become sums, which leaves the node count
    // unchanged.
    if (t == ExprType::Mul)
        t = ExprType::Add;
    ExprNode* a = make_tree(left, rng, functions);
    return expr_call(t, {a, make_tree(size - 1 - left, rng, functions)});
}

int count_nodes(const ExprNode* n)
{
    int c = 1;
    // args takes a non-const node, hence the cast; nothing is modified here.
    ExprNode* const* a = n->ops->args(const_cast<ExprNode*>(n));
    for (int32_t i = 0; i < n->ops->arg_count(n); ++i)
        c += count_nodes(a[i]);
    return c;
}

struct Fixture {
    ExprPtr root;
    int nodes = 0;
    std::vector<uint8_t> blob;
    explicit Fixture(bool functions)
    {
        std::mt19937 rng(12345);
        ExprPtr built(make_tree(kNodes, rng, functions));
        // The tree goes through the encoder and the reader, so what is timed is the reader's tree.
        // Its nodes are counted after reading for the same reason.
        blob = exprtest::TreeEncoder(kInputs).encode(built.get());
        unsigned inputs = 0;
        root = ex_serializer::read_expression_bytecode(blob.data(), blob.size(), inputs, false);
        nodes = count_nodes(root.get());
    }
};

Fixture& fixture(bool functions = true)
{
    // Both trees are built on the first call, whichever is asked for.
    static Fixture with(true), without(false);
    return functions ? with : without;
}

std::vector<double> points(std::size_t n)
{
    // Points lie one after another, kInputs values each: point p starts at p * kInputs.
    std::vector<double> v(n * kInputs);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-2.0, 2.0);
    for (double& x : v)
        x = d(rng);
    return v;
}

void BM_ExprEvalMillionPoints(benchmark::State& state)
{
    Fixture& f = fixture(state.range(0) != 0);
    const std::size_t n = 1000000;
    // Static, so the 64 MB of inputs are generated once for both arguments.
    static const std::vector<double> in = points(n);
    double sum = 0;
    for (auto _ : state) {
        for (std::size_t p = 0; p < n; ++p)
            sum += expr_evaluate(f.root.get(), std::span<const double>(&in[p * kInputs], kInputs));
    }
    benchmark::DoNotOptimize(sum);
    state.counters["nodes"] = f.nodes;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n) * f.nodes);
}
// argument 1: with functions; 0: arithmetic only
BENCHMARK(BM_ExprEvalMillionPoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExprEvalAndDerivative(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::size_t n = 100000;
    static const std::vector<double> in = points(n);
    double sum = 0;
    for (auto _ : state) {
        for (std::size_t p = 0; p < n; ++p) {
            // value_of and derivative_of are passed only the root, so the scope holding this
            // point's inputs has to live across both calls.
            ExprInputScope scope(std::span<const double>(&in[p * kInputs], kInputs));
            sum += value_of(f.root.get()) + derivative_of(f.root.get(), 0x5u);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n) * f.nodes);
}
BENCHMARK(BM_ExprEvalAndDerivative)->Unit(benchmark::kMillisecond);

void BM_ExprReadBytecode(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        unsigned inputs = 0;
        // The result is released at the end of each pass, so the time covers freeing the tree as
        // well as building it.
        ExprPtr r = ex_serializer::read_expression_bytecode(f.blob.data(), f.blob.size(), inputs, false);
        benchmark::DoNotOptimize(r.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * f.nodes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.blob.size()));
}
BENCHMARK(BM_ExprReadBytecode);

} // namespace
