// Derivatives against finite differences, and the selection, zero and warning rules.
#include "resultfile/expr_bytecode.h"
#include "resultfile/expr_messages.h"
#include "resultfile/expr_montecarlo.h"
#include "resultfile/expr_node.h"
#include "resultfile/tests/expr_bytecode_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <limits>
#include <sstream>
#include <vector>

namespace orvel {
namespace {

using C = expr_complex;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

ExprNode* V(uint32_t n) { return expr_make_variable(n); }
ExprNode* K(double v) { return expr_make_constant(v); }

// Clears the shared message catalogue on entry and on exit, so text() holds just what was logged
// during this object's life and nothing leaks into the next test. Two alive at once would wipe
// each other's log.
struct Warnings {
    Warnings() { MessageCatalogue::instance().reset(); }
    ~Warnings() { MessageCatalogue::instance().reset(); }
    std::string text() const { return MessageCatalogue::instance().log_text(); }
};

// Derivative of the tree at the values with respect to wrt, and its central difference.
struct RealCheck {
    double analytic, numeric;
};
RealCheck check_real(ExprNode* tree, std::vector<double> at, uint32_t wrt)
{
    std::vector<double> v = at;
    double analytic;
    {
        ExprInputScope in(v);
        // derivative_of works from the values that this call leaves in the nodes, so the tree is
        // evaluated first, within the same input scope.
        value_of(tree);
        analytic = derivative_of(tree, wrt);
    }
    // The step grows with the largest input, to 2.5e-5 for an input of 25, so that rounding
    // doesn't swallow it. It never falls below 1e-6.
    double h = 1e-6;
    for (double x : at)
        h = std::max(h, 1e-6 * std::fabs(x));
    // With several bits in wrt, all the selected inputs move together, so the difference estimates
    // the sum of their partial derivatives, which is also what derivative_of returns. Input i
    // answers to bit i % 32, as it does in the tree's masks.
    auto f = [&](double s) {
        std::vector<double> w = at;
        for (size_t i = 0; i < w.size(); ++i)
            if (wrt & (1u << (i % 32)))
                w[i] += s;
        ExprInputScope in(w);
        return value_of(tree);
    };
    return {analytic, (f(h) - f(-h)) / (2 * h)};
}

struct ComplexCheck {
    C analytic, numeric;
};
// Complex inputs; the selected inputs move along the real axis.
ComplexCheck check_complex(ExprNode* tree, std::vector<C> at, uint32_t wrt)
{
    C analytic;
    {
        ExprInputScope in({}, at);
        complex_value_of(tree);
        analytic = complex_derivative_of(tree, wrt);
    }
    double h = 1e-6;
    // Real, Imag and Phase have no single complex derivative: their slope depends on the direction
    // of the step. Stepping along the real axis picks the slope that complex_derivative_of is
    // compared with.
    auto f = [&](double s) {
        std::vector<C> w = at;
        for (size_t i = 0; i < w.size(); ++i)
            if (wrt & (1u << (i % 32)))
                w[i] += s;
        ExprInputScope in({}, w);
        return complex_value_of(tree);
    };
    return {analytic, (f(h) - f(-h)) / (2 * h)};
}

bool agree(double a, double n)
{
    // The tolerance is relative above 1 and absolute below: a slope of 100 may be off by 0.002,
    // one of 0.01 by 0.00002. A NaN on either side makes the comparison false and so fails.
    return std::fabs(a - n) <= 2e-5 * std::max(1.0, std::fabs(n));
}
bool agree_c(C a, C n) { return agree(a.real(), n.real()) && agree(a.imag(), n.imag()); }

TEST(ExprDerivative, OneArgumentAgainstFiniteDifferences)
{
    // The points keep clear of places without a two-sided slope: abs skips 0, asin and acos stay
    // strictly between -1 and 1, and acosh stays above 1.
    struct Case {
        ExprType type;
        std::vector<double> xs;
    } cases[] = {
        {ExprType::Negate, {-2, 0.5}},
        {ExprType::Abs, {-2, 0.5}},
        {ExprType::Acos, {-0.7, 0.2, 0.9}},
        {ExprType::Asin, {-0.7, 0.2, 0.9}},
        {ExprType::Atan, {-3, 0, 0.5}},
        {ExprType::Cos, {-3, 0.1, 2}},
        {ExprType::Cosh, {-2, 0.1, 1.5}},
        {ExprType::Sin, {-3, 0.1, 2}},
        {ExprType::Sinh, {-2, 0.1, 1.5}},
        {ExprType::Exp, {-2, 0, 3}},
        {ExprType::Sqrt, {0.01, 2, 50}},
        {ExprType::Tan, {-1.2, 0.3, 1.4}},
        {ExprType::Tanh, {-2, 0.2, 1}},
        {ExprType::Log, {0.01, 1, 30}},
        {ExprType::Log10, {0.01, 1, 30}},
        {ExprType::Real, {-2, 3}},
        {ExprType::Asinh, {-5, 0, 2}},
        {ExprType::Acosh, {1.2, 3, 40}},
        {ExprType::Atanh, {-0.8, 0, 0.5}},
    };
    for (auto& c : cases) {
        // f(2*x0 + x1) exercises the chain rule and the selection of inputs
        ExprPtr tree(expr_call(c.type, {expr_call(ExprType::Add, {expr_call(ExprType::Mul, {K(2), V(0)}), V(1)})}));
        // Setting x0 to x / 2 and x1 to 0 puts exactly x into the function. Masks 1, 2 and 3 then
        // expect 2, 1 and 3 times its slope at x; for exp at 0 that is 2, 1 and 3.
        for (double x : c.xs) {
            for (uint32_t wrt : {1u, 2u, 3u}) {
                RealCheck r = check_real(tree.get(), {x / 2, 0.0}, wrt);
                EXPECT_PRED2(agree, r.analytic, r.numeric) << expr_ops(c.type)->name << " at " << x << " wrt " << wrt;
            }
        }
    }
}

TEST(ExprDerivative, TwoArgumentsAgainstFiniteDifferences)
{
    // wrt masks per point: 1 the first input, 2 the second, 3 both. Where the function has no
    // two-sided neighbourhood along an input (a negative base along the exponent, a zero base,
    // sign's jump at y = 0) only the other input is checked.
    struct Point {
        double x, y;
        std::vector<uint32_t> masks;
    };
    const std::vector<uint32_t> all = {1, 2, 3};
    struct Case {
        ExprType type;
        std::vector<Point> points;
    } cases[] = {
        {ExprType::Add, {{1, 2, all}}},
        {ExprType::Sub, {{1, 2, all}}},
        {ExprType::Mul, {{-1.5, 2, all}, {3, 0.25, all}}},
        {ExprType::Div, {{-1.5, 2, all}, {3, 0.25, all}}},
        {ExprType::Pow, {{2, 3, all}, {0.5, -1.5, all}, {-2, 3, {1}}, {-1.5, 2, {1}}, {0, 1, {1}}, {0, 2, {1}}}},
        {ExprType::Pwr, {{2, 3, all}, {0.5, -1.5, all}, {-2, 3, all}, {-1.5, 2.5, all}, {0, 1, {1}}, {0, 2, {1}}, {0, 3.5, {1}}}},
        {ExprType::Atan2, {{1, 2, all}, {-1, -0.5, all}, {0.3, -2, all}}},
        {ExprType::Sign, {{2, 1, all}, {-2, 1, all}, {2, -1, all}, {-2, -3, all}, {-2, 0, {1}}, {3, 0, {1}}}},
        {ExprType::Min, {{1, 2, all}, {2, 1, all}}},
        {ExprType::Max, {{1, 2, all}, {2, 1, all}}},
        {ExprType::Hypot, {{3, 4, all}, {-1, 0.5, all}, {0, 2, all}}},
    };
    Warnings w;
    for (auto& c : cases) {
        ExprPtr tree(expr_call(c.type, {V(0), V(1)}));
        // Pow has mask 1 alone at (-2, 3) because a step in the exponent would make it
        // non-integer, which for a negative base gives NaN and a warning, and the log must end up
        // empty. Pwr takes (-1.5, 2.5) silently with all three masks.
        for (const Point& p : c.points)
            for (uint32_t wrt : p.masks) {
                RealCheck r = check_real(tree.get(), {p.x, p.y}, wrt);
                EXPECT_PRED2(agree, r.analytic, r.numeric)
                    << expr_ops(c.type)->name << "(" << p.x << ", " << p.y << ") wrt " << wrt;
            }
    }
    EXPECT_EQ(w.text(), "");
}

TEST(ExprDerivative, ComplexAgainstFiniteDifferences)
{
    // There is one point in each quadrant and none on the real axis, so a small step parallel to
    // that axis doesn't cross the branch cut of log or sqrt.
    const std::vector<C> points = {C(0.3, 0.4), C(-0.7, 0.2), C(1.5, -0.5), C(-2, -1)};
    struct Case {
        ExprType type;
        bool two;
    } cases[] = {
        {ExprType::Negate, false}, {ExprType::Cos, false},   {ExprType::Cosh, false},  {ExprType::Sin, false},
        {ExprType::Sinh, false},   {ExprType::Exp, false},   {ExprType::Sqrt, false},  {ExprType::Tan, false},
        {ExprType::Tanh, false},   {ExprType::Log, false},   {ExprType::Log10, false}, {ExprType::Real, false},
        {ExprType::Imag, false},   {ExprType::Phase, false}, {ExprType::Asinh, false}, {ExprType::Acosh, false},
        {ExprType::Atanh, false},  {ExprType::Add, true},    {ExprType::Sub, true},    {ExprType::Mul, true},
        {ExprType::Div, true},     {ExprType::Pow, true},    {ExprType::Hypot, true},  {ExprType::Atan2, true},
    };
    Warnings w;
    for (auto& c : cases) {
        ExprPtr tree(c.two ? expr_call(c.type, {V(0), V(1)}) : expr_call(c.type, {V(0)}));
        for (C x : points)
            for (uint32_t wrt : {1u, 2u, 3u}) {
                // A one-argument tree holds just input 0, so mask 2 would select nothing and mask
                // 3 would repeat mask 1.
                if (!c.two && wrt != 1u)
                    continue;
                ComplexCheck r = check_complex(tree.get(), {x, C(0.6, -0.3)}, wrt);
                EXPECT_PRED2(agree_c, r.analytic, r.numeric) << expr_ops(c.type)->name << " at " << x << " wrt " << wrt;
            }
    }
    // pwr with a real-valued base
    ExprPtr pwr(expr_call(ExprType::Pwr, {V(0), V(1)}));
    for (C x : {C(2, 0), C(-1.5, 0)})
        for (uint32_t wrt : {1u, 2u, 3u}) {
            ComplexCheck r = check_complex(pwr.get(), {x, C(1.5, 0.5)}, wrt);
            EXPECT_PRED2(agree_c, r.analytic, r.numeric) << "pwr at " << x << " wrt " << wrt;
        }
    // a chain: sin(x * exp(y))
    ExprPtr chain(expr_call(ExprType::Sin, {expr_call(ExprType::Mul, {V(0), expr_call(ExprType::Exp, {V(1)})})}));
    for (uint32_t wrt : {1u, 2u, 3u}) {
        ComplexCheck r = check_complex(chain.get(), {C(0.2, 0.3), C(-0.1, 0.7)}, wrt);
        EXPECT_PRED2(agree_c, r.analytic, r.numeric) << wrt;
    }
    const std::string log = w.text();
    // only pwr warns here: on each of its 18 evaluations and 6 derivatives
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 24);
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("pwr", 0), 0u) << line;
}

double d_at(ExprNode* tree, std::vector<double> at, uint32_t wrt)
{
    ExprInputScope in(at);
    value_of(tree);
    return derivative_of(tree, wrt);
}

TEST(ExprDerivative, SelectionByMasks)
{
    // trees read from bytecode carry their masks: no simplification pass is needed
    exprtest::BytecodeBuilder b(2);
    // Operator 3 multiplies, so this is x0 * x0, with slope 6 at 3. Input 1 is declared but not
    // used in the tree, and its mask gives 0.
    b.push_vars({0, 0}).call_op(3, 2);
    unsigned n = 0;
    ExprPtr xx = ex_serializer::read_expression_bytecode(b.bytes().data(), b.bytes().size(), n, false);
    EXPECT_EQ(d_at(xx.get(), {3, 0}, 1), 6.0);
    EXPECT_EQ(d_at(xx.get(), {3, 0}, 2), 0.0);

    ExprPtr sum(expr_call(ExprType::Add, {V(0), V(1)}));
    EXPECT_EQ(d_at(sum.get(), {1, 1}, 3), 2.0);
    EXPECT_EQ(d_at(sum.get(), {1, 1}, 2), 1.0);

    // a node assembled by hand without masks selects nothing until simplified
    ExprNode* raw = expr_make(ExprType::Mul);
    raw->ops->args(raw)[0] = V(0);
    raw->ops->args(raw)[1] = V(0);
    EXPECT_EQ(d_at(raw, {3}, 1), 0.0);
    expr_simplify(&raw, SimplifyContext{});
    EXPECT_EQ(d_at(raw, {3}, 1), 6.0);
    expr_destroy(raw);

    // input 32 shares bit 0 with input 0
    ExprPtr far(expr_call(ExprType::Mul, {V(32), V(1)}));
    // Index 32 needs 33 values. Bit 0 selects input 32, since 32 % 32 is 0, and the slope of x32 *
    // x1 along it is x1, here 5.
    std::vector<double> at(33, 1.0);
    at[1] = 5;
    EXPECT_EQ(d_at(far.get(), at, 1), 5.0);

    // wrt 0 gives 0 everywhere, silently
    Warnings w;
    // Mask 2 names an input that isn't in this tree, so it stays as silent as mask 0. Once input 0
    // is selected, both functions warn and still give 0, in argument order: db before nint.
    ExprPtr nd(expr_call(ExprType::Add, {expr_call(ExprType::Db, {V(0)}), expr_call(ExprType::Nint, {V(0)})}));
    EXPECT_EQ(d_at(nd.get(), {2}, 0), 0.0);
    EXPECT_EQ(d_at(nd.get(), {2}, 2), 0.0);
    EXPECT_EQ(w.text(), "");
    EXPECT_EQ(d_at(nd.get(), {2}, 1), 0.0);
    EXPECT_EQ(w.text(), "db derivative: non differentiable. setting to zero\n"
                        "nint derivative: non differentiable. setting to zero\n");
}

TEST(ExprDerivative, EdgeValues)
{
    // Results are compared exactly. At singular points such as atanh at 1 or hypot at the origin
    // the expected result is 1e20, but division keeps its infinity: -1 / 0^2. At a tie, min and
    // max take the slope of their second argument. Sign counts a y of 0 as positive, so at (-3, 0)
    // it has the slope of |x|, which is -1.
    struct Case {
        ExprType type;
        std::vector<double> at;
        uint32_t wrt;
        double expected;
    } cases[] = {
        {ExprType::Atan2, {0, 0}, 3, 1e20},
        {ExprType::Hypot, {0, 0}, 3, 1e20},
        {ExprType::Atanh, {1}, 1, 1e20},
        {ExprType::Atanh, {-1}, 1, 1e20},
        {ExprType::Acosh, {1}, 1, 1e20},
        {ExprType::Acosh, {-1}, 1, 1e20},
        {ExprType::Abs, {0}, 1, 1},
        {ExprType::Min, {2, 2}, 1, 0},
        {ExprType::Min, {2, 2}, 2, 1},
        {ExprType::Max, {2, 2}, 2, 1},
        {ExprType::Pwr, {0, 2}, 1, 0},
        {ExprType::Pwr, {0, 1}, 1, 1},
        {ExprType::Pow, {0, 1}, 1, 1},
        {ExprType::Pow, {0, 0}, 1, 0},
        {ExprType::Pow, {kNaN, 2}, 1, 0},
        {ExprType::Sign, {-3, 0}, 1, -1},
        {ExprType::Sign, {3, 0}, 3, 1},
        {ExprType::Div, {1, 0}, 2, -std::numeric_limits<double>::infinity()},
        {ExprType::Floor, {1.5}, 1, 0},
        {ExprType::Fmod, {5, 3}, 3, 0},
        {ExprType::Gt, {5, 3}, 3, 0},
        {ExprType::Sgn, {5}, 1, 0},
        {ExprType::Phase, {5}, 1, 0},
        {ExprType::Imag, {5}, 1, 0},
    };
    for (auto& c : cases) {
        ExprPtr tree(c.at.size() == 1 ? expr_call(c.type, {V(0)}) : expr_call(c.type, {V(0), V(1)}));
        EXPECT_EQ(d_at(tree.get(), c.at, c.wrt), c.expected) << expr_ops(c.type)->name;
    }

    Warnings w;
    ExprPtr pw(expr_call(ExprType::Pow, {V(0), V(1)}));
    EXPECT_TRUE(std::isnan(d_at(pw.get(), {-2, 0.5}, 1)));
    EXPECT_EQ(w.text(), "pow: non-integer exponent for -ve real arg. Results unpredictable\n");
    MessageCatalogue::instance().reset();
    ExprPtr cube(expr_call(ExprType::Pow, {V(0), V(1)}));
    // The base's slope is y * x^(y-1) = 3 * (-2)^2 = 12. The exponent's slope is x^y * ln|x| = -8
    // * ln 2; the absolute value keeps the logarithm real for a negative base.
    EXPECT_DOUBLE_EQ(d_at(cube.get(), {-2, 3}, 1), 12);
    EXPECT_DOUBLE_EQ(d_at(cube.get(), {-2, 3}, 2), -8 * std::log(2.0));
    EXPECT_EQ(w.text(), "");
}

TEST(ExprDerivative, ForwardingTypes)
{
    // conditional: the branch of the cached condition, whatever the mask
    ExprPtr c(expr_call(ExprType::Conditional, {V(0), expr_call(ExprType::Mul, {K(3), V(1)}), expr_call(ExprType::Mul, {K(5), V(1)})}));
    EXPECT_EQ(d_at(c.get(), {1, 0}, 2), 3.0);
    EXPECT_EQ(d_at(c.get(), {0, 0}, 2), 5.0);
    // Clearing the root's mask changes nothing, as the conditional passes the request on to the
    // chosen branch, whose own mask still decides.
    static_cast<ExprMasked*>(c.get())->dependency_mask = 0;
    EXPECT_EQ(d_at(c.get(), {0, 0}, 2), 5.0);

    // Gauss takes the slope of its first argument, the nominal value x0 * x0, which at 3 is 2 * 3
    // = 6.
    ExprPtr g(expr_call(ExprType::Gauss, {expr_call(ExprType::Mul, {V(0), V(0)}), K(1), K(1), K(0)}));
    EXPECT_EQ(d_at(g.get(), {3}, 1), 6.0);

    // a sweep whose instance data has samples gives 0
    ExprNode* copy = expr_clone(g.get());
    {
        double x = 3;
        ExprInputScope in({&x, 1});
        expr_simplify(&copy, SimplifyContext{});
    }
    ASSERT_EQ(expr_type(copy), ExprType::Sweep);
    EXPECT_EQ(d_at(copy, {3}, 1), 6.0);
    const double samples[] = {1, 2};
    // The samples are set through g, yet the slope of the copy drops from 6 to 0: the clone shares
    // its instance data with the original.
    static_cast<ExprRandom*>(g.get())->shared->set_samples(samples, 2);
    EXPECT_EQ(d_at(copy, {3}, 1), 0.0);
    expr_destroy(copy);
}

TEST(ExprDerivative, ComplexWarnings)
{
    struct Case {
        ExprType type;
        bool two;
        const char* warning;
    } cases[] = {
        {ExprType::Pwr, true, "pwr derivative: arg is complex. Results unpredictable\n"},
        {ExprType::Abs, false, "abs derivative: arg is complex. Results unpredictable\n"},
        {ExprType::Acos, false, "acos derivative: arg is complex. Results unpredictable\n"},
        {ExprType::Asin, false, "asin derivative: arg is complex. Results unpredictable\n"},
        {ExprType::Atan, false, "atan derivative: arg is complex. Results unpredictable\n"},
        {ExprType::Sign, true, "sign derivative: arg is complex. Results unpredictable\n"},
        {ExprType::Min, true, "min derivative: comparing real parts of complex args\n"},
        {ExprType::Max, true, "max derivative : comparing real parts of complex args\n"},
        {ExprType::Db, false, "db derivative: non differentiable. setting to zero\n"},
        {ExprType::Nint, false, "nint derivative: non differentiable. setting to zero\n"},
        {ExprType::Cos, false, ""},
    };
    const C at[] = {C(0.3, 0.1), C(0.5, 0)};
    for (auto& c : cases) {
        ExprPtr tree(c.two ? expr_call(c.type, {V(0), V(1)}) : expr_call(c.type, {V(0)}));
        ExprInputScope in({}, at);
        complex_value_of(tree.get());
        // Created after the evaluation, so its constructor clears whatever complex_value_of logged
        // and the text below comes from the derivatives alone.
        Warnings w;
        complex_derivative_of(tree.get(), 4); // selects nothing: silent
        EXPECT_EQ(w.text(), "");
        complex_derivative_of(tree.get(), 1);
        EXPECT_EQ(w.text(), c.warning) << expr_ops(c.type)->name;
    }
}

} // namespace
} // namespace orvel
