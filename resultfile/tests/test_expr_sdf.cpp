// Stored expressions evaluated through the result-file reader.
#include "resultfile/expr_bytecode.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/tests/expr_bytecode_builder.h"
#include "resultfile/testsupport/sdf_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvel {
namespace {

using Error = sdf_reader_interface::sdf_reader_interface_error;

// A file (payload in the given byte order) with one analysis whose variables store the given
// expressions, each with `lists` index lists.
std::unique_ptr<sdf_reader_interface> file_with(bool big, const std::vector<std::pair<sdfw::bytes, int>>& exprs)
{
    sdfw::file_def f;
    f.big_endian = big;
    sdfw::analysis_def a;
    for (size_t k = 0; k < exprs.size(); ++k) {
        sdfw::variable_def v;
        v.name = std::to_string(k);
        v.expression = exprs[k].first;
        for (int l = 0; l < exprs[k].second; ++l)
            v.index_lists.push_back({{static_cast<uint32_t>(l), 0}});
        a.variables.push_back(v);
    }
    f.analyses = {a};
    sdfw::bytes b = sdfw::write(f);
    auto r = open_sdf_reader(b.data(), b.size());
    r->select_analysis(0);
    return r;
}

int code_of(sdf_reader_interface& r, uint32_t i, const std::vector<double>& values)
{
    try {
        r.evaluate_variable(i, values);
        return 0;
    } catch (const Error& e) {
        return e.code();
    }
}

TEST(ExprStoredInResultFile, EvaluatesInBothByteOrders)
{
    for (bool big : {true, false}) {
        // 20*log10(hypot(in0, in1)) - if(in2 > 0, in2, -in2), written by the test writer
        exprtest::BytecodeBuilder b(3, big);
        unsigned lg = b.symbol("log10"), hy = b.symbol("hypot"), cond = b.symbol("if");
        b.push_double(20).push_vars({0, 1}).call_sym(hy, 2).call_sym(lg, 1).call_op(3, 2);
        b.push_var(2).push_int(0, 2).call_op(10, 2).push_var(2).push_var(2).call_op(0, 1).call_sym(cond, 3);
        b.call_op(2, 2);
        // gauss over a variable: its nominal value
        exprtest::BytecodeBuilder g(1, big);
        unsigned gs = g.symbol("agauss");
        g.push_var(0).push_float(0.5f).push_double(3).push_uint(1, 4).call_sym(gs, 4);
        // the reader's own bytecode writer
        sdfw::bytes w = sdfw::bytecode(2, {"abs"}, big).push_inputs({0, 1}).call_operator(1, 2).call_symbol(0, 1).take();

        auto r = file_with(big, {{b.bytes(), 3}, {g.bytes(), 1}, {w, 2}});
        EXPECT_DOUBLE_EQ(r->evaluate_variable(0, {3, 4, -2}), 20 * std::log10(5.0) - 2) << big;
        EXPECT_EQ(r->evaluate_variable(1, {7.25}), 7.25) << big;
        EXPECT_EQ(r->evaluate_variable(2, {1.5, -4.0}), 2.5) << big;
    }
}

TEST(ExprStoredInResultFile, MismatchesAndBadBytecodeGiveCode4)
{
    exprtest::BytecodeBuilder sum(2, true);
    sum.push_vars({0, 1}).call_op(1, 2);
    exprtest::BytecodeBuilder pair(2, true);
    pair.push_vars({0, 1});
    exprtest::BytecodeBuilder unknown(1, true);
    unknown.symbol("frobnicate");
    exprtest::BytecodeBuilder beyond(1, true);
    beyond.push_var(3);
    exprtest::BytecodeBuilder underflow(1, true);
    underflow.push_var(0).call_op(1, 2);
    sdfw::bytes truncated = sum.bytes();
    truncated.pop_back();

    auto r = file_with(true, {{sum.bytes(), 2},
                              {sum.bytes(), 3},
                              {pair.bytes(), 2},
                              {unknown.bytes(), 1},
                              {beyond.bytes(), 1},
                              {underflow.bytes(), 1},
                              {truncated, 2}});
    EXPECT_EQ(r->evaluate_variable(0, {1, 2}), 3.0);
    EXPECT_EQ(code_of(*r, 0, {1}), 4);       // fewer values than inputs
    EXPECT_EQ(code_of(*r, 0, {1, 2, 3}), 4); // more
    EXPECT_EQ(code_of(*r, 1, {1, 2}), 4);    // index lists differ from the input count
    EXPECT_EQ(code_of(*r, 2, {1, 2}), 4);    // two values left: no single expression
    EXPECT_EQ(code_of(*r, 3, {1}), 4);       // unknown symbol
    EXPECT_EQ(code_of(*r, 4, {1}), 4);       // input index beyond the count
    EXPECT_EQ(code_of(*r, 5, {1}), 4);       // stack underflow
    EXPECT_EQ(code_of(*r, 6, {1, 2}), 4);    // truncated blob
    EXPECT_EQ(code_of(*r, 7, {1}), 4);       // no such variable
}

} // namespace
} // namespace orvel
