// The expression bytecode reader: layout, name tables, errors and the coded entry.
#include "resultfile/expr_bytecode.h"
#include "resultfile/expr_montecarlo.h"
#include "resultfile/tests/expr_bytecode_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace orvel {
namespace {

using exprtest::BytecodeBuilder;
using Bytes = std::vector<uint8_t>;

// A malformed blob throws out of this call, so `inputs` is written only when the read succeeds.
// The returned ExprPtr owns the tree.
ExprPtr read(const Bytes& b, unsigned* inputs = nullptr, bool swap = false)
{
    unsigned n = 0;
    ExprPtr p = ex_serializer::read_expression_bytecode(b.data(), b.size(), n, swap);
    if (inputs)
        *inputs = n;
    return p;
}

ExprStatus status_of(const Bytes& b, bool swap = false)
{
    unsigned n = 0;
    ExprPtr root;
    return read_expression_bytecode_coded(b, swap, n, root);
}

// Writes the front of a blob by hand, low byte first: input count, symbol count, NUL-terminated
// names, instruction count. header(1, {}, 3) gives 01 00 00 00 03 00. The symbol count's high byte
// is a fixed 0, so this holds for fewer than 256 names. The caller appends the instructions and
// has to keep k in step with them, unless a mismatch is what the test wants.
Bytes header(uint16_t inputs, std::vector<std::string> symbols, uint16_t k)
{
    Bytes b = {static_cast<uint8_t>(inputs), static_cast<uint8_t>(inputs >> 8),
               static_cast<uint8_t>(symbols.size()), 0};
    for (auto& s : symbols) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    b.push_back(static_cast<uint8_t>(k));
    b.push_back(static_cast<uint8_t>(k >> 8));
    return b;
}

TEST(ExprBytecode, HandWrittenInstructions)
{
    // push input 0, push the constant 2, apply operator 1
    Bytes b = header(1, {}, 3);
    b.insert(b.end(), {0x46, 0x01, 0x00, 0x44, 0x01, 0x02, 0x81, 0x01, 0x01});
    unsigned inputs = 0;
    ExprPtr root = read(b, &inputs);
    EXPECT_EQ(inputs, 1u);
    EXPECT_EQ(expr_to_string(root.get()), "node:0+2");
    double x = 5;
    EXPECT_EQ(expr_evaluate(root.get(), {&x, 1}), 7.0);
    EXPECT_EQ(expr_mask(root.get()), 1u); // masks are set while reading
}

TEST(ExprBytecode, DoubleOperandAndSwap)
{
    const double v = 1.2345678901234567;
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    // The header bytes are low byte first and `raw` is in the host's order, so the two agree on a
    // little-endian host, where no swap is needed.
    Bytes plain = header(0, {}, 1);
    plain.push_back(0x5A);
    plain.insert(plain.end(), raw, raw + 8);
    EXPECT_EQ(value_of(read(plain).get()), v);

    // the same blob written in the other byte order, read with swap
    Bytes swapped = {0, 0, 0, 0, 0, 1, 0x5A};
    // Each multi-byte field is turned round as a whole: the three counts above become 0 0, 0 0 and
    // 0 1, and the double goes out from raw[7] down to raw[0]. The single instruction byte 0x5A
    // has no order to turn.
    for (int i = 7; i >= 0; --i)
        swapped.push_back(raw[i]);
    EXPECT_EQ(value_of(read(swapped, nullptr, true).get()), v);

    BytecodeBuilder rb(2, true);
    // Operands wait on a stack and each call takes the top ones. Operator 3 first multiplies -300
    // by 4000000000, operator 1 adds that to node:1, and the last call multiplies the sum by 0.5.
    // 4000000000 is above the signed 32-bit limit of 2147483647, so reading it as signed would
    // print a negative number.
    rb.push_float(0.5f).push_var(1, 2).push_int(-300, 2).push_uint(4000000000u, 4).call_op(3, 2).call_op(1, 2).call_op(3, 2);
    unsigned inputs = 0;
    ExprPtr t = read(rb.bytes(), &inputs, true);
    EXPECT_EQ(inputs, 2u);
    EXPECT_EQ(expr_to_string(t.get()), "0.5*(node:1+-300*4000000000)");
}

TEST(ExprBytecode, IntegerWidths)
{
    BytecodeBuilder b;
    // At each width the unsigned value has all its bits set, the same pattern as -1, so mixing up
    // the signed and unsigned pushes would print -1 in its place.
    b.push_int(-1, 1).push_int(-2, 2).push_int(-3, 4).push_uint(255, 1).push_uint(65535, 2).push_uint(4294967295u, 4);
    ExprPtr t = read(b.bytes());
    EXPECT_EQ(expr_to_string(t.get()), "(-1,-2,-3,255,65535,4294967295)");
    // Six values remain and no function joins them. The reader accepts that as a list, but a list
    // has no single value, so it isn't complete.
    EXPECT_FALSE(expr_is_complete(t.get()));
}

TEST(ExprBytecode, ResultShapes)
{
    EXPECT_EQ(expr_to_string(read(header(0, {}, 0)).get()), "()");
    BytecodeBuilder three(3);
    three.push_vars({0, 1, 2});
    EXPECT_EQ(expr_to_string(read(three.bytes()).get()), "(node:0,node:1,node:2)");
    // more than three operands in one push: explicit count byte
    BytecodeBuilder many(8);
    many.push_vars({7, 6, 5, 4, 3});
    EXPECT_EQ(expr_to_string(read(many.bytes()).get()), "(node:7,node:6,node:5,node:4,node:3)");
    // a push of zero operands pushes nothing
    Bytes zero = header(0, {}, 2);
    zero.insert(zero.end(), {0x06, 0x01, 0x00, 0x44, 0x01, 0x07});
    EXPECT_EQ(expr_to_string(read(zero).get()), "7");
}

TEST(ExprBytecode, SymbolNames)
{
    // `text` is what the tree prints, which need not be the symbol stored in the blob: "ln" and
    // "log" both print as log, "vr" becomes real, and "v" and "par" add nothing, leaving their
    // argument as the result.
    struct Case {
        const char* name;
        unsigned args;
        const char* text;
    } cases[] = {
        {"ln", 1, "log(node:0)"},       {"log", 1, "log(node:0)"},          {"pow", 2, "node:0**node:1"},
        {"if", 3, "conditional(node:0,node:1,node:2)"},                     {"vr", 1, "real(node:0)"},
        {"ii", 1, "imag(node:0)"},      {"vm", 1, "abs(node:0)"},           {"idb", 1, "db(node:0)"},
        {"vp", 1, "phase(node:0)"},     {"is_greater_equal", 2, "node:0>=node:1"},
        {"is_not_equal", 2, "node:0!=node:1"},                              {"hypot", 2, "hypot(node:0,node:1)"},
        {"unif", 3, "unif(node:0,node:1,node:2)"},                          {"agauss", 4, "agauss(node:0,node:1,node:2,node:3)"},
        {"limit", 2, "limit(node:0,node:1)"},                               {"v", 1, "node:0"},
        {"par", 1, "node:0"},           {"atanh", 1, "atanh(node:0)"},      {"sign", 2, "sign(node:0,node:1)"},
    };
    for (auto& c : cases) {
        BytecodeBuilder b(4);
        unsigned s = b.symbol(c.name);
        for (unsigned i = 0; i < c.args; ++i)
            b.push_var(i);
        b.call_sym(s, c.args);
        EXPECT_EQ(expr_to_string(read(b.bytes()).get()), c.text) << c.name;
    }
}

TEST(ExprBytecode, NameTables)
{
    // Starting from Count shows that the Le below was written by the lookup. `pass` starts as true
    // for the same reason, since false is expected.
    ExprType t = ExprType::Count;
    bool pass = true;
    EXPECT_TRUE(ExprSymbolTable::lookup("is_less_equal", t, pass));
    EXPECT_EQ(t, ExprType::Le);
    EXPECT_FALSE(pass);
    EXPECT_TRUE(ExprSymbolTable::lookup("i", t, pass));
    EXPECT_TRUE(pass);
    EXPECT_FALSE(ExprSymbolTable::lookup("real", t, pass)); // reached only through "vr" and "ir"
    EXPECT_FALSE(ExprSymbolTable::lookup("sweep", t, pass));
    EXPECT_EQ(ExprBuiltinOperators::at(18), ExprType::BitXnor);
    EXPECT_EQ(ExprBuiltinOperators::at(21), ExprType::Count);
}

TEST(ExprBytecode, BuiltinOperators)
{
    const char* texts[] = {"-node:0", "node:0+node:1", "node:0-node:1", "node:0*node:1", "node:0/node:1",
                           "node:0**node:1", "node:0&&node:1", "node:0||node:1", "!(node:0)", "node:0==node:1",
                           "node:0>node:1", "node:0<node:1", "node:0>=node:1", "node:0<=node:1", "node:0!=node:1",
                           "node:0&node:1", "node:0|node:1", "node:0^node:1", "node:0~^node:1",
                           "node:0<<node:1", "node:0>>node:1"};
    for (uint32_t op = 0; op < 21; ++op) {
        unsigned args = (op == 0 || op == 8) ? 1 : 2;
        BytecodeBuilder b(2);
        for (unsigned i = 0; i < args; ++i)
            b.push_var(i);
        b.call_op(op, args, op % 3 == 0 ? 4 : (op % 3 == 1 ? 2 : 1));
        EXPECT_EQ(expr_to_string(read(b.bytes()).get()), texts[op]) << op;
    }
}

TEST(ExprBytecode, Errors)
{
    struct Case {
        const char* what;
        Bytes blob;
        ExprStatus expected;
    };
    // The unif case must stay the first entry, because the throwing check at the end reads
    // cases[0] and expects unsupported_instruction_error.
    std::vector<Case> cases;
    auto add = [&](const char* what, Bytes b, ExprStatus s) { cases.push_back({what, std::move(b), s}); };
    {
        BytecodeBuilder b(4);
        unsigned u = b.symbol("unif");
        b.push_vars({0, 1}).call_sym(u, 2);
        add("unif with two arguments", b.bytes(), ExprStatus::unsupported_instruction);
    }
    {
        BytecodeBuilder b(2);
        b.push_vars({0, 1}).call_op(21, 2);
        add("operator 21", b.bytes(), ExprStatus::unsupported_instruction);
    }
    {
        BytecodeBuilder b(2);
        b.symbol("sin");
        b.push_var(0).call_sym(1, 1);
        add("symbol index equal to the count", b.bytes(), ExprStatus::format);
    }
    {
        BytecodeBuilder b(2);
        b.symbol("sin");
        // No instruction calls either name, so the error comes from reading the name table and not
        // from a call.
        b.symbol("nosuchfunction");
        add("unknown name, unused", b.bytes(), ExprStatus::unknown_symbol);
        BytecodeBuilder c(2);
        c.symbol("SIN");
        add("names are case-sensitive", c.bytes(), ExprStatus::unknown_symbol);
    }
    {
        BytecodeBuilder b(2);
        b.push_var(0).call_op(1, 2);
        add("stack underflow", b.bytes(), ExprStatus::stack_underflow);
        BytecodeBuilder c(2);
        unsigned v = c.symbol("v");
        c.call_sym(v, 1);
        add("pass-through underflow", c.bytes(), ExprStatus::stack_underflow);
        BytecodeBuilder d(2);
        unsigned p = d.symbol("par");
        d.push_vars({0, 1}).call_sym(p, 2);
        add("pass-through with two arguments", d.bytes(), ExprStatus::unsupported_instruction);
    }
    {
        BytecodeBuilder b(2);
        // These two cases fix the order of the checks. With two values on the stack, a call for
        // three reports the shortage before the operator's arity matters; with three present, the
        // operator itself refuses the count.
        b.push_vars({0, 1}).call_op(1, 3);
        add("three arguments to +", b.bytes(), ExprStatus::stack_underflow);
        BytecodeBuilder c(3);
        c.push_vars({0, 1, 2}).call_op(1, 3);
        add("arity mismatch", c.bytes(), ExprStatus::unsupported_instruction);
    }
    add("opcode 3", [] { Bytes b = header(0, {}, 1); b.insert(b.end(), {0x53}); return b; }(),
        ExprStatus::unsupported_instruction);
    add("opcode 7", [] { Bytes b = header(0, {}, 1); b.insert(b.end(), {0x57}); return b; }(), ExprStatus::format);
    {
        BytecodeBuilder b(2);
        b.push_var(2);
        add("variable index not below the input count", b.bytes(), ExprStatus::format);
        // 0x102 is 258 and its low byte is 2. Were all 16 bits used, index 5 would be in range and
        // the blob would be accepted.
        BytecodeBuilder c(0x102); // only the low 8 bits count: 2 inputs
        c.push_var(5);
        add("input count's high byte ignored", c.bytes(), ExprStatus::format);
    }
    // Both operand bytes are present, so it is the width that fails here and not a short blob. The
    // cases for widths 8, 3 and 128 carry their full operands for the same reason.
    add("real of width 2", [] { Bytes b = header(0, {}, 1); b.insert(b.end(), {0x4A, 0, 0}); return b; }(),
        ExprStatus::format);
    add("integer of width 8", [] { Bytes b = header(0, {}, 1); b.insert(b.end(), {0x5C, 0, 0, 0, 0, 0, 0, 0, 0}); return b; }(),
        ExprStatus::format);
    add("width byte 3", [] { Bytes b = header(0, {}, 1); b.insert(b.end(), {0x44, 3, 1, 2, 3}); return b; }(),
        ExprStatus::format);
    add("operator index of width 128", [] { Bytes b = header(0, {}, 1); b.push_back(0x79); b.resize(b.size() + 128); return b; }(),
        ExprStatus::format);
    add("empty blob", Bytes{}, ExprStatus::format);
    add("one byte", Bytes{1}, ExprStatus::format);
    add("unterminated name", Bytes{0, 0, 1, 0, 's', 'i', 'n'}, ExprStatus::format);
    add("missing instruction count", Bytes{0, 0, 0, 0}, ExprStatus::format);
    add("fewer instructions than counted", header(1, {}, 5), ExprStatus::format);
    add("truncated operand", [] { Bytes b = header(0, {}, 1); b.insert(b.end(), {0x5A, 1, 2, 3}); return b; }(),
        ExprStatus::format);
    add("count byte missing", [] { Bytes b = header(0, {}, 1); b.insert(b.end(), {0x04, 1}); return b; }(),
        ExprStatus::format);

    for (auto& c : cases)
        EXPECT_EQ(status_of(c.blob), c.expected) << c.what;

    // the throwing reader raises the matching classes
    EXPECT_THROW(read(cases[0].blob), ex_serializer::unsupported_instruction_error);
    EXPECT_THROW(read(Bytes{}), ex_serializer::format_error);
    BytecodeBuilder u(1);
    u.symbol("nope");
    EXPECT_THROW(read(u.bytes()), ex_serializer::unknown_symbol_error);
    BytecodeBuilder s(1);
    s.call_op(0, 1);
    EXPECT_THROW(read(s.bytes()), ex_serializer::stack_underflow_error);
}

TEST(ExprBytecode, DepthIsBounded)
{
    // One input under n negations makes a tree of depth n + 1, so kMaxExpressionDepth - 1
    // negations reach the limit exactly and one more goes over it.
    auto chain = [](int n) {
        BytecodeBuilder b(1);
        b.push_var(0);
        for (int i = 0; i < n; ++i)
            b.call_op(0, 1);
        return b.bytes();
    };
    EXPECT_EQ(status_of(chain(ex_serializer::kMaxExpressionDepth - 1)), ExprStatus::ok);
    {
        // every recursive operation copes with the deepest tree the reader accepts
        unsigned inputs = 0;
        Bytes deep = chain(ex_serializer::kMaxExpressionDepth - 1);
        ExprPtr root = read(deep, &inputs);
        double x = 2;
        // An even number of negations gives back 2 and an odd number gives -2, so the check holds
        // whatever the parity of the limit.
        EXPECT_EQ(expr_evaluate(root.get(), {&x, 1}), (ex_serializer::kMaxExpressionDepth - 1) % 2 ? -2.0 : 2.0);
        EXPECT_EQ(std::abs(derivative_of(root.get(), 1)), 1.0);
        EXPECT_EQ(expr_to_string(root.get()).size(), static_cast<size_t>(ex_serializer::kMaxExpressionDepth - 1 + 6));
        // The copy is a raw pointer that this block owns. Simplifying and negating take its
        // address because they can put another node at the root, so expr_destroy must get the
        // pointer as it stands afterwards.
        ExprNode* copy = expr_clone(root.get());
        expr_simplify(&copy, SimplifyContext{});
        expr_negate(&copy);
        EXPECT_TRUE(expr_is_complete(copy));
        expr_destroy(copy);
    }
    EXPECT_EQ(status_of(chain(ex_serializer::kMaxExpressionDepth)), ExprStatus::format);
    // 60000 negations and one push still fit the 16-bit instruction count, so it is the depth that
    // fails.
    EXPECT_EQ(status_of(chain(60000)), ExprStatus::format);

    // wide but shallow trees are fine
    BytecodeBuilder wide(1);
    wide.push_var(0);
    // Each round makes the sum so far the left operand of a new addition, so the depth grows by
    // one per round although every right operand is a leaf.
    for (int i = 0; i < 20000; ++i)
        wide.push_var(0).call_op(1, 2);
    EXPECT_EQ(status_of(wide.bytes()), ExprStatus::format); // a left comb: depth 20001
    BytecodeBuilder balanced(1);
    // A std::function, because the lambda calls itself. sum(n) emits both halves before the
    // addition that joins them, giving 2^n leaves at depth n + 1. For 12 that is 4096 leaves and
    // 4095 additions in a tree 13 deep.
    std::function<void(int)> sum = [&](int levels) {
        if (levels == 0) {
            balanced.push_var(0);
            return;
        }
        sum(levels - 1);
        sum(levels - 1);
        balanced.call_op(1, 2);
    };
    sum(12);
    unsigned n = 0;
    ExprPtr root;
    ASSERT_EQ(read_expression_bytecode_coded(balanced.bytes(), false, n, root), ExprStatus::ok);
    double x = 1;
    EXPECT_EQ(expr_evaluate(root.get(), {&x, 1}), 4096.0);
}

TEST(ExprBytecode, CodedEvaluation)
{
    BytecodeBuilder b(2);
    unsigned s = b.symbol("hypot");
    b.push_vars({0, 1}).call_sym(s, 2);
    const Bytes blob = b.bytes();
    const double xy[] = {3, 4};
    double r = 0;
    EXPECT_EQ(evaluate_expression_bytecode(blob, false, xy, r), ExprStatus::ok);
    EXPECT_EQ(r, 5.0);
    EXPECT_EQ(evaluate_expression_bytecode(blob, false, {xy, 1}, r), ExprStatus::input_count_mismatch);
    BytecodeBuilder two(2);
    // Two values without a function read without error, yet there is no single number to return,
    // so evaluation reports incomplete.
    two.push_vars({0, 1});
    EXPECT_EQ(evaluate_expression_bytecode(two.bytes(), false, xy, r), ExprStatus::incomplete);
    EXPECT_EQ(evaluate_expression_bytecode({}, false, xy, r), ExprStatus::format);
    EXPECT_STRNE(expr_status_text(ExprStatus::incomplete), "unknown");

    // random functions read from a file give their nominal value
    BytecodeBuilder g(1);
    unsigned gs = g.symbol("gauss");
    // The first argument, 5, is the nominal value. The input, given as 1, feeds the fourth
    // argument and does not show in the result.
    g.push_double(5).push_double(1).push_double(3).push_var(0).call_sym(gs, 4);
    const double one = 1;
    EXPECT_EQ(evaluate_expression_bytecode(g.bytes(), false, {&one, 1}, r), ExprStatus::ok);
    EXPECT_EQ(r, 5.0);
}

TEST(ExprBytecode, TreeRoundTrip)
{
    auto V = [](uint32_t n) { return expr_make_variable(n); };
    // expr_call takes over the raw nodes it is given, so the outer ExprPtr owns the whole tree.
    // Calls with one, two and three arguments are mixed with variables and constants.
    ExprPtr tree(expr_call(
        ExprType::Conditional,
        {expr_call(ExprType::Gt, {V(0), expr_make_constant(0.25)}),
         expr_call(ExprType::Atan2, {expr_call(ExprType::Sin, {V(1)}), expr_call(ExprType::Phase, {V(2)})}),
         expr_call(ExprType::Pow, {expr_call(ExprType::Negate, {V(0)}), expr_make_constant(3)})}));
    Bytes blob = exprtest::TreeEncoder(3).encode(tree.get());
    ExprPtr back = read(blob);
    EXPECT_EQ(expr_to_string(back.get()), expr_to_string(tree.get()));
    Bytes swapped = exprtest::TreeEncoder(3, true).encode(tree.get());
    EXPECT_EQ(expr_to_string(read(swapped, nullptr, true).get()), expr_to_string(tree.get()));
}

} // namespace
} // namespace orvel
