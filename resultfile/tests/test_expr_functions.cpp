// Values of every function and operator, real and complex, against the C library or closed
// forms, with their domain edges and warnings.
#include "resultfile/expr_bytecode.h"
#include "resultfile/expr_messages.h"
#include "resultfile/expr_montecarlo.h"
#include "resultfile/expr_node.h"
#include "resultfile/tests/expr_bytecode_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <vector>

namespace orvel {
namespace {

using C = expr_complex;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Compared with same(), so it has to be exactly the double that atan2 and phase give for a half
// turn; fewer digits would fail those rows.
const double kPi = 3.14159265358979323846;

// Nodes come back as raw pointers. Each is either passed to expr_call as an argument or put in an
// ExprPtr, and a tree is released through its root alone.
ExprNode* V(uint32_t n) { return expr_make_variable(n); }
ExprNode* K(double v) { return expr_make_constant(v); }

// Builds a new tree on every call, so nothing cached in a node by one evaluation can reach the
// next.
double eval1(ExprType t, double x)
{
    ExprPtr n(expr_call(t, {V(0)}));
    return expr_evaluate(n.get(), {&x, 1});
}
// x is variable 0 and y is variable 1. The order matters for pow, atan2, fmod and the shifts.
double eval2(ExprType t, double x, double y)
{
    ExprPtr n(expr_call(t, {V(0), V(1)}));
    const double xy[] = {x, y};
    return expr_evaluate(n.get(), xy);
}
// complex_value_of takes no table of its own: it reads the inputs of the ExprInputScope in force,
// so the scope must still be open when it runs. The real table is left empty, so a result can come
// only from the complex one.
C ceval1(ExprType t, C z)
{
    ExprPtr n(expr_call(t, {V(0)}));
    ExprInputScope in({}, {&z, 1});
    return complex_value_of(n.get());
}
// The array is declared before the scope that refers to it, so it is destroyed after the scope has
// closed.
C ceval2(ExprType t, C x, C y)
{
    ExprPtr n(expr_call(t, {V(0), V(1)}));
    const C xy[] = {x, y};
    ExprInputScope in({}, xy);
    return complex_value_of(n.get());
}

// Same value: both NaN, or equal with the same sign of zero.
bool same(double a, double b)
{
    // NaN never compares equal to itself, so it needs its own branch. One NaN against a number is
    // a mismatch; the sign and payload of two NaNs are ignored.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // 0.0 == -0.0 holds, so only signbit separates them. Without it pwr(0, 2), which must give
    // -0.0, would also pass with 0.0.
    return a == b && std::signbit(a) == std::signbit(b);
}
// The tolerance is relative for magnitudes above 1 and absolute below it, so values near zero are
// not held to their last digits.
bool close(double a, double b, double tol = 1e-13)
{
    // Infinities must not reach the formula below: infinity against 1 would test infinity <= tol *
    // infinity, which is true, and two equal infinities would subtract to NaN and fail.
    if (std::isnan(a) || std::isnan(b) || std::isinf(a) || std::isinf(b))
        return same(a, b) || (a == b);
    // With the default tolerance, values near 1000 may differ by 1e-10, and values near 0.001 by
    // 1e-13.
    return std::fabs(a - b) <= tol * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}
// The parts are compared one by one because == on complex numbers rejects equal NaNs and ignores
// the sign of a zero.
bool same_c(C a, C b) { return same(a.real(), b.real()) && same(a.imag(), b.imag()); }
// Each part is judged on its own scale, with the floor of 1. A rounding residue of 1e-16 in an
// imaginary part that should be 0 therefore passes.
bool close_ct(C a, C b, double tol) { return close(a.real(), b.real(), tol) && close(a.imag(), b.imag(), tol); }
// EXPECT_PRED2 calls through a function pointer, where default arguments do not apply. Hence this
// fixed-tolerance form, and the explicit tolerance wherever close is used with EXPECT_PRED3.
bool close_c(C a, C b) { return close_ct(a, b, 1e-13); }

// Empties the process-wide catalogue on entry and exit, so text() holds just the messages posted
// while the object lives. It must be declared before the evaluations it observes.
struct Warnings {
    Warnings() { MessageCatalogue::instance().reset(); }
    ~Warnings() { MessageCatalogue::instance().reset(); }
    std::string text() const { return MessageCatalogue::instance().log_text(); }
};

// Holds both zeros, values outside the domains of log, acos and atanh, and the non-finite ones. At
// 700 exp and cosh are still finite, as they overflow just above 709; at 1e300 they give infinity.
const std::vector<double> kReals = {-1e300, -10, -2.5, -1, -0.5, -1e-300, -0.0, 0.0, 1e-300, 0.5, 1, 2.5, 10, 700,
                                    1e300, kInf, -kInf, kNaN};

// Apart from tan, results must equal the C library's to the last bit, so an evaluator that
// replaces a library call by an equivalent formula can fail here. The asinh check at -1e10 rules
// out log(x + sqrt(x*x + 1)): x*x + 1 rounds to 1e20, the sum is 0 and the logarithm is -infinity.
TEST(ExprFunctions, RealOneArgumentAgainstCLibrary)
{
    // The lambdas take and return double, which selects one overload of each std function; the
    // bare overloaded names could not be stored in std::function.
    struct Case {
        ExprType type;
        std::function<double(double)> ref;
    } cases[] = {
        {ExprType::Abs, [](double x) { return std::fabs(x); }},
        {ExprType::Acos, [](double x) { return std::acos(x); }},
        {ExprType::Asin, [](double x) { return std::asin(x); }},
        {ExprType::Atan, [](double x) { return std::atan(x); }},
        {ExprType::Cos, [](double x) { return std::cos(x); }},
        {ExprType::Cosh, [](double x) { return std::cosh(x); }},
        {ExprType::Sin, [](double x) { return std::sin(x); }},
        {ExprType::Sinh, [](double x) { return std::sinh(x); }},
        {ExprType::Exp, [](double x) { return std::exp(x); }},
        {ExprType::Sqrt, [](double x) { return std::sqrt(x); }},
        {ExprType::Tanh, [](double x) { return std::tanh(x); }},
        {ExprType::Log, [](double x) { return std::log(x); }},
        {ExprType::Log10, [](double x) { return std::log10(x); }},
        {ExprType::Floor, [](double x) { return std::floor(x); }},
        {ExprType::Ceil, [](double x) { return std::ceil(x); }},
        {ExprType::Int, [](double x) { return std::trunc(x); }},
        {ExprType::Asinh, [](double x) { return std::asinh(x); }},
        {ExprType::Acosh, [](double x) { return std::acosh(x); }},
        {ExprType::Atanh, [](double x) { return std::atanh(x); }},
        {ExprType::Negate, [](double x) { return -x; }},
        {ExprType::Real, [](double x) { return x; }},
    };
    // log and log10 post warnings for the arguments at or below zero. They are not checked here,
    // but the guard keeps them out of later tests.
    Warnings w;
    for (auto& c : cases)
        for (double x : kReals)
            EXPECT_PRED2(same, eval1(c.type, x), c.ref(x)) << expr_ops(c.type)->name << "(" << x << ")";
    // tan is held to 1e-12 and not to the last bit, and non-finite arguments are left out of its
    // comparison.
    for (double x : kReals) {
        if (std::isfinite(x) && std::cos(x) != 0.0) {
            EXPECT_PRED3(close, eval1(ExprType::Tan, x), std::tan(x), 1e-12) << x;
        }
    }
    // the inverse hyperbolic functions keep their precision far from the origin
    EXPECT_PRED3(close, eval1(ExprType::Asinh, -1e10), -std::log(2e10), 1e-14);
    EXPECT_PRED3(close, eval1(ExprType::Atanh, 1e-20), 1e-20, 1e-14);
}

// Covers results where the expression language differs from the C library or where an argument
// sits on a domain edge.
TEST(ExprFunctions, RealOneArgumentEdges)
{
    // db carries the sign of its argument: -10 gives -20 and 10 gives 20, while zero gives
    // +infinity. nint follows floor(x + 0.5), so -2.5 becomes floor(-2.0) = -2, where std::round
    // would give -3. A real phase is either 0 or pi; NaN falls on the pi side and -0.0 on the 0
    // side. NaN counts as true, so not(NaN) is 0.
    struct Case {
        ExprType type;
        double x, expected;
    } cases[] = {
        {ExprType::Db, 0, kInf},        {ExprType::Db, -10, -20},        {ExprType::Db, 10, 20},
        {ExprType::Db, kNaN, kNaN},     {ExprType::Nint, -2.5, -2},      {ExprType::Nint, 2.5, 3},
        {ExprType::Nint, -0.4, 0.0},   {ExprType::Int, -2.7, -2},       {ExprType::Sgn, kNaN, 0},
        {ExprType::Sgn, -0.0, 0},       {ExprType::Sgn, -3, -1},         {ExprType::Sgn, 1e-300, 1},
        {ExprType::Phase, -1, kPi},     {ExprType::Phase, kNaN, kPi},    {ExprType::Phase, 0, 0},
        {ExprType::Phase, -0.0, 0},     {ExprType::Imag, 5, 0},          {ExprType::Not, 0, 1},
        {ExprType::Not, kNaN, 0},       {ExprType::Not, -0.0, 1},        {ExprType::Not, 2, 0},
        {ExprType::Acos, 1.5, kNaN},    {ExprType::Sqrt, -1, kNaN},      {ExprType::Log, 0, -kInf},
        {ExprType::Atanh, 1, kInf},     {ExprType::Atanh, -1, -kInf},    {ExprType::Acosh, 1, 0},
        {ExprType::Acosh, 0.5, kNaN},   {ExprType::Acosh, -2, kNaN},     {ExprType::Tan, 0, 0},
    };
    // same() also checks the sign of zero, so sgn(-0.0) and nint(-0.4) must give +0.0 and not
    // -0.0.
    for (auto& c : cases)
        EXPECT_PRED2(same, eval1(c.type, c.x), c.expected) << expr_ops(c.type)->name << "(" << c.x << ")";
}

// The bit operators work on 32-bit unsigned values. -1 becomes 4294967295, -1.5 becomes
// 4294967294, and 2^32 + 3 wraps to 3; NaN, infinity and 1e19 count as 0. Shift counts wrap modulo
// 32: a shift by 33 moves one place, and a shift by -1 moves 31 places, so shl(1, -1) is
// 2147483648. shr fills with zeros, so shr(-1, 1) is 2147483647.
TEST(ExprFunctions, RealTwoArguments)
{
    // pwr is the power of the modulus, negated unless x is positive: pwr(-8, 1/3) is -2, pwr(0, 0)
    // is -1 and pwr(0, 2) is -0.0. pow follows std::pow and gives NaN for the first of these. The
    // logical operators return an operand and not 0 or 1: and(2, 3) is 3, or(2, 3) is 2.
    struct Case {
        ExprType type;
        // min and max keep the first operand when a NaN makes the comparison false, so min(1, NaN)
        // is 1 but max(NaN, 1) is NaN. sign takes the modulus of x and turns it negative only for
        // y below zero; 0, -0.0 and NaN leave it positive.
        double x, y, expected;
    } cases[] = {
        {ExprType::Pwr, -8, 1.0 / 3, -2},
        {ExprType::Pwr, 0, 0, -1},
        {ExprType::Pwr, 0, 2, -0.0},
        {ExprType::Pwr, 2, 3, 8},
        {ExprType::Pwr, kNaN, 2, kNaN},
        {ExprType::Pow, -8, 1.0 / 3, kNaN},
        {ExprType::Pow, -2, 3, -8},
        {ExprType::Pow, 0, 0, 1},
        {ExprType::And, 2, 3, 3},
        {ExprType::And, 0, 3, 0},
        {ExprType::And, kNaN, 0, 0},
        {ExprType::Or, 2, 3, 2},
        {ExprType::Or, 0, 3, 3},
        {ExprType::Ne, kNaN, kNaN, 1},
        {ExprType::Eq, kNaN, kNaN, 0},
        {ExprType::Eq, 0.0, -0.0, 1},
        {ExprType::Ge, kNaN, 1, 0},
        {ExprType::Le, 1, kNaN, 0},
        {ExprType::Gt, 2, 1, 1},
        {ExprType::Lt, 2, 1, 0},
        {ExprType::BitAnd, -1, 255, 255},
        {ExprType::Shl, 1, 33, 2},
        {ExprType::Shr, -1, 1, 2147483647},
        {ExprType::BitAnd, 2.7, 3.9, 2},
        {ExprType::BitOr, -1.5, 0, 4294967294.0},
        {ExprType::BitXor, 6, 3, 5},
        {ExprType::BitXnor, 6, 3, 4294967290.0},
        {ExprType::BitOr, kNaN, 5, 5},
        {ExprType::BitOr, 1e19, 5, 5},
        {ExprType::BitOr, -kInf, 1, 1},
        {ExprType::BitOr, 4294967296.0 + 3, 0, 3},
        {ExprType::Shl, 1, -1, 2147483648.0},
        {ExprType::Fmod, 7, 0, 7},
        {ExprType::Fmod, -7, 3, -1},
        {ExprType::Sign, 5, 0, 5},
        {ExprType::Sign, 5, -1, -5},
        {ExprType::Sign, -5, 2, 5},
        {ExprType::Sign, -5, -0.0, 5},
        {ExprType::Sign, -5, kNaN, 5},
        {ExprType::Min, 1, kNaN, 1},
        {ExprType::Max, kNaN, 1, kNaN},
        {ExprType::Min, 2, 1, 1},
        {ExprType::Max, 2, 3, 3},
        {ExprType::Div, 1, 0, kInf},
        {ExprType::Div, 0, 0, kNaN},
        {ExprType::Hypot, 3, 4, 5},
        {ExprType::Hypot, 1e300, 1e300, std::hypot(1e300, 1e300)},
        {ExprType::Atan2, 0, -1, kPi},
        {ExprType::Atan2, -0.0, -1, -kPi},
    };
    Warnings w;
    for (auto& c : cases)
        EXPECT_PRED2(same, eval2(c.type, c.x, c.y), c.expected)
            << expr_ops(c.type)->name << "(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(w.text(), ""); // no real-mode warning among these

    // against the C library over a grid
    const double grid[] = {-3.5, -1, -0.0, 0.0, 0.25, 1, 2, 7.5, kInf, kNaN};
    // Ten values on each axis make 100 pairs, among them both zeros in either position, which
    // decide between 0, pi and their negatives in atan2.
    for (double x : grid)
        for (double y : grid) {
            // This includes the cases where std::pow ignores a NaN: pow(NaN, 0) and pow(1, NaN)
            // are both 1.
            EXPECT_PRED2(same, eval2(ExprType::Pow, x, y), std::pow(x, y)) << x << " " << y;
            EXPECT_PRED2(same, eval2(ExprType::Atan2, x, y), std::atan2(x, y)) << x << " " << y;
            EXPECT_PRED2(same, eval2(ExprType::Hypot, x, y), std::hypot(x, y)) << x << " " << y;
            // Zero divisors of either sign are skipped because the two sides differ by design:
            // fmod(7, 0) gives 7 here, while std::fmod gives NaN. A NaN divisor passes this test
            // and is compared.
            if (y != 0.0) {
                EXPECT_PRED2(same, eval2(ExprType::Fmod, x, y), std::fmod(x, y)) << x << " " << y;
            }
            EXPECT_PRED2(same, eval2(ExprType::Add, x, y), x + y);
            EXPECT_PRED2(same, eval2(ExprType::Sub, x, y), x - y);
            // Evaluation does not shortcut a zero factor, so 0 * infinity stays NaN.
            // Simplification, in contrast, folds a product with a constant 0 to 0.
            EXPECT_PRED2(same, eval2(ExprType::Mul, x, y), x * y);
            // A zero divisor gives the IEEE infinity or NaN; the smallest divisor that a
            // SimplifyContext can set plays no part in evaluation.
            EXPECT_PRED2(same, eval2(ExprType::Div, x, y), x / y);
        }
}

TEST(ExprFunctions, ShortCircuitAndConditional)
{
    // The log is the detector: it stays empty as long as none of the probes below is evaluated.
    Warnings w;
    // log(0) as the operand that must not be evaluated: it would post a warning
    auto probe = [] { return expr_call(ExprType::Log, {K(0)}); };
    // A zero on the left decides the result, so the right operand is skipped.
    ExprPtr a(expr_call(ExprType::And, {K(0), probe()}));
    EXPECT_EQ(value_of(a.get()), 0.0);
    // A nonzero left operand is itself the result of or: 2, not 1.
    ExprPtr o(expr_call(ExprType::Or, {K(2), probe()}));
    EXPECT_EQ(value_of(o.get()), 2.0);
    // NaN counts as true, so the second argument is taken.
    ExprPtr c(expr_call(ExprType::Conditional, {K(kNaN), K(7), probe()}));
    EXPECT_EQ(value_of(c.get()), 7.0);
    // The complex path must skip the untaken branch too, or the empty-log check below would fail.
    EXPECT_EQ(complex_value_of(c.get()), C(7, 0));
    ExprPtr c0(expr_call(ExprType::Conditional, {K(0), probe(), K(8)}));
    EXPECT_EQ(value_of(c0.get()), 8.0);
    // With constant arguments limit yields its first one and leaves the second unevaluated.
    ExprPtr r(expr_call(ExprType::Limit, {K(3), probe()}));
    EXPECT_EQ(value_of(r.get()), 3.0);
    EXPECT_EQ(w.text(), "");
    // Control check: evaluated directly, the probe does post its warning, which gives the empty
    // log above its meaning.
    ExprPtr p(probe());
    EXPECT_EQ(value_of(p.get()), -kInf);
    EXPECT_EQ(w.text(), "log: arg <=0. Results unpredictable\n");
}

TEST(ExprFunctions, RandomFunctionsGiveTheirNominal)
{
    // A "gauss" node read from bytecode evaluates to its first argument (not x - 100).
    for (ExprType t : {ExprType::Gauss, ExprType::Agauss}) {
        ExprPtr g(expr_call(t, {K(5), K(1), K(3), K(0)}));
        EXPECT_EQ(value_of(g.get()), 5.0);
        // Copying twice changes the node's copy bookkeeping but not its value, since no samples
        // have been set.
        ExprPtr copy(expr_clone(g.get()));
        ExprPtr copy2(expr_clone(copy.get()));
        EXPECT_EQ(value_of(copy2.get()), 5.0);
        EXPECT_EQ(complex_value_of(g.get()), C(5, 0));
    }
    // The uniform forms take two or three arguments; with all three the value is still the first.
    for (ExprType t : {ExprType::Unif, ExprType::Aunif}) {
        ExprPtr u(expr_call(t, {K(-2), K(1), K(0)}));
        EXPECT_EQ(value_of(u.get()), -2.0);
    }
}

TEST(ExprFunctions, VariableTables)
{
    // The same nodes serve in every block below. A variable node holds an index and no value, so
    // its result follows the scope in force.
    ExprPtr v0(V(0)), v2(V(2));
    {
        const double r[] = {1.5, 2.5};
        ExprInputScope in(r);
        EXPECT_EQ(value_of(v0.get()), 1.5);
        EXPECT_TRUE(std::isnan(value_of(v2.get()))); // outside the table
        EXPECT_EQ(complex_value_of(v0.get()), C(1.5, 0)); // no complex table: the real one
    }
    {
        // With both tables present each mode reads its own: 3+4i in complex mode and 1.5 in real
        // mode.
        const double r[] = {1.5};
        const C z[] = {C(3, 4)};
        ExprInputScope in(r, z);
        EXPECT_EQ(complex_value_of(v0.get()), C(3, 4));
        EXPECT_EQ(value_of(v0.get()), 1.5);
    }
    // The scopes above have closed and withdrawn their tables, so a variable reads as NaN and not
    // as its last value.
    EXPECT_TRUE(std::isnan(value_of(v0.get()))); // no table at all
    EXPECT_TRUE(std::isnan(complex_value_of(v0.get()).real()));
}

// Includes the origin, real points on branch cuts and points in the left half-plane. C(1e-3, 1e3)
// makes cos and sin overflow, because cosh(1000) is beyond the double range, so infinite parts get
// compared as well.
const std::vector<C> kComplex = {C(0, 0), C(1, 0), C(-1, 0), C(0.5, -2), C(-3, 4), C(1e-3, 1e3), C(2, 0.5),
                                 C(-0.25, -0.75), C(0, 1)};

TEST(ExprFunctions, ComplexOneArgument)
{
    // Several functions use only the real part in complex mode and return an imaginary part of 0:
    // acos, asin, atan, int, nint, floor and ceil. At -3+4i acos is therefore acos(-3), which is
    // NaN. abs gives the modulus, 5 at that point. not is 1 only when both parts are zero, so
    // not(i) is 0.
    struct Case {
        ExprType type;
        std::function<C(C)> ref;
    } cases[] = {
        {ExprType::Cos, [](C z) { return std::cos(z); }},
        {ExprType::Cosh, [](C z) { return std::cosh(z); }},
        {ExprType::Sin, [](C z) { return std::sin(z); }},
        {ExprType::Sinh, [](C z) { return std::sinh(z); }},
        {ExprType::Exp, [](C z) { return std::exp(z); }},
        {ExprType::Sqrt, [](C z) { return std::sqrt(z); }},
        {ExprType::Tanh, [](C z) { return std::tanh(z); }},
        {ExprType::Asinh, [](C z) { return std::asinh(z); }},
        {ExprType::Acosh, [](C z) { return std::acosh(z); }},
        {ExprType::Atanh, [](C z) { return std::atanh(z); }},
        {ExprType::Negate, [](C z) { return -z; }},
        {ExprType::Abs, [](C z) { return C(std::abs(z), 0); }},
        {ExprType::Acos, [](C z) { return C(std::acos(z.real()), 0); }},
        {ExprType::Asin, [](C z) { return C(std::asin(z.real()), 0); }},
        {ExprType::Atan, [](C z) { return C(std::atan(z.real()), 0); }},
        {ExprType::Real, [](C z) { return C(z.real(), 0); }},
        {ExprType::Imag, [](C z) { return C(z.imag(), 0); }},
        {ExprType::Int, [](C z) { return C(std::trunc(z.real()), 0); }},
        {ExprType::Nint, [](C z) { return C(std::floor(z.real() + 0.5), 0); }},
        {ExprType::Floor, [](C z) { return C(std::floor(z.real()), 0); }},
        {ExprType::Ceil, [](C z) { return C(std::ceil(z.real()), 0); }},
        {ExprType::Not, [](C z) { return C(z == C(0, 0) ? 1 : 0, 0); }},
    };
    Warnings w;
    for (auto& c : cases)
        for (C z : kComplex)
            EXPECT_PRED2(close_c, ceval1(c.type, z), c.ref(z)) << expr_ops(c.type)->name << z;
    for (C z : kComplex) {
        // log and log10 would post a warning at the origin and break the empty-log check below;
        // that point is tested separately afterwards.
        if (z == C(0, 0))
            continue;
        EXPECT_PRED2(close_c, ceval1(ExprType::Log, z), std::log(z)) << z;
        EXPECT_PRED2(close_c, ceval1(ExprType::Log10, z), std::log10(z)) << z;
        EXPECT_PRED3(close_ct, ceval1(ExprType::Tan, z), std::tan(z), 1e-12) << z;
    }
    // Negative real points were among those tested: the complex logarithm of -1 is i*pi and posts
    // nothing, whereas real mode warns there.
    EXPECT_EQ(w.text(), "");
    // at zero the logarithms warn and give -infinity
    EXPECT_PRED2(same_c, ceval1(ExprType::Log, C(0, 0)), C(-kInf, 0));
    EXPECT_PRED2(same_c, ceval1(ExprType::Log10, C(0, 0)), C(-kInf, 0));
    // Both messages are present, in call order, because the log accumulates until the guard resets
    // it.
    EXPECT_EQ(w.text(), "log: arg <=0. Results unpredictable\nlog10: arg <=0. Results unpredictable\n");
}

TEST(ExprFunctions, ComplexOneArgumentEdges)
{
    // db is 20*log10 of the modulus with the sign of the real part, so -3+4i has modulus 5 and
    // gives about -13.98. phase runs from -pi/4 up to 7*pi/4: an angle below -pi/4 gets 2*pi
    // added, which turns -pi/2 into 3*pi/2 and -3*pi/4 into 5*pi/4. sgn looks at the real part
    // alone, so 0+5i gives 0.
    struct Case {
        ExprType type;
        C z, expected;
    } cases[] = {
        {ExprType::Db, C(-3, 4), C(-20 * std::log10(5.0), 0)},
        {ExprType::Db, C(3, 4), C(20 * std::log10(5.0), 0)},
        {ExprType::Phase, C(-1, 0), C(kPi, 0)},
        {ExprType::Phase, C(1, -1), C(-kPi / 4, 0)},
        {ExprType::Phase, C(0, 0), C(0, 0)},
        {ExprType::Phase, C(0, 1), C(kPi / 2, 0)},
        {ExprType::Phase, C(0, -1), C(3 * kPi / 2, 0)},
        {ExprType::Phase, C(-1, -1), C(5 * kPi / 4, 0)},
        {ExprType::Sgn, C(-2, 5), C(-1, 0)},
        {ExprType::Sgn, C(0, 5), C(0, 0)},
    };
    for (auto& c : cases)
        EXPECT_PRED2(close_c, ceval1(c.type, c.z), c.expected) << expr_ops(c.type)->name << c.z;
    // Just past the cut at -pi/4 the result jumps by a full turn. The angle here is about 5e-5
    // below -pi/4, so the phase lies about 5e-5 below 7*pi/4, within the 1e-4 allowed.
    C p = ceval1(ExprType::Phase, C(1, -1.0001));
    EXPECT_NEAR(p.real(), 7 * kPi / 4, 1e-4);
    EXPECT_GT(p.real(), kPi);
}

TEST(ExprFunctions, ComplexTwoArguments)
{
    Warnings w;
    for (C x : kComplex)
        for (C y : kComplex) {
            EXPECT_PRED2(close_c, ceval2(ExprType::Add, x, y), x + y);
            EXPECT_PRED2(close_c, ceval2(ExprType::Sub, x, y), x - y);
            EXPECT_PRED2(close_c, ceval2(ExprType::Mul, x, y), x * y);
            if (y != C(0, 0)) {
                EXPECT_PRED2(close_c, ceval2(ExprType::Div, x, y), x / y);
            }
            // The reference takes log(x), which has no finite value at zero. Zero bases are
            // covered by the table below.
            if (x != C(0, 0)) {
                EXPECT_PRED3(close_ct, ceval2(ExprType::Pow, x, y), std::exp(y * std::log(x)), 1e-12) << x << y;
            }
            // Both operands enter through their modulus, so the result is real even for complex
            // arguments.
            EXPECT_PRED2(close_c, ceval2(ExprType::Hypot, x, y), C(std::hypot(std::abs(x), std::abs(y)), 0));
            // Imaginary parts are ignored by atan2.
            EXPECT_PRED2(close_c, ceval2(ExprType::Atan2, x, y), C(std::atan2(x.real(), y.real()), 0));
            // eq compares both parts and posts nothing, unlike the other comparisons, which look
            // at real parts and warn.
            EXPECT_PRED2(same_c, ceval2(ExprType::Eq, x, y), C(x == y ? 1 : 0, 0));
            // The bit operators give 0 in complex mode even for operands that are purely real: 1 &
            // 1 is 0 here but 1 in real mode.
            EXPECT_PRED2(same_c, ceval2(ExprType::BitAnd, x, y), C(0, 0));
            EXPECT_PRED2(same_c, ceval2(ExprType::Shl, x, y), C(0, 0));
        }
    EXPECT_EQ(w.text(), "");
    // A zero base gives 1 for exponent 0, 0 for a positive real part and infinity for -1. fmod
    // uses real parts, so fmod(-7, 3) is -1, but a divisor whose real part is 0 returns x whole,
    // 7+2i. sign puts the modulus 5 under the sign of the real part of y. In and and or an operand
    // is true when either part is nonzero, so i selects or is returned whole.
    struct Case {
        ExprType type;
        C x, y, expected;
    } cases[] = {
        {ExprType::Pow, C(0, 0), C(0, 0), C(1, 0)},   {ExprType::Pow, C(0, 0), C(2, 1), C(0, 0)},
        {ExprType::Pow, C(0, 0), C(-1, 0), C(kInf, 0)},
        {ExprType::Fmod, C(7, 2), C(0, 5), C(7, 2)},  {ExprType::Fmod, C(-7, 2), C(3, 5), C(-1, 0)},
        {ExprType::Sign, C(3, 4), C(-1, 9), C(-5, 0)}, {ExprType::Sign, C(3, 4), C(0, -9), C(5, 0)},
        {ExprType::And, C(0, 1), C(5, 5), C(5, 5)},   {ExprType::And, C(0, 0), C(5, 5), C(0, 0)},
        {ExprType::Or, C(0, 1), C(5, 5), C(0, 1)},    {ExprType::Or, C(0, 0), C(5, 5), C(5, 5)},
        {ExprType::Eq, C(1, 2), C(1, 3), C(0, 0)},
    };
    for (auto& c : cases)
        EXPECT_PRED2(same_c, ceval2(c.type, c.x, c.y), c.expected) << expr_ops(c.type)->name << c.x << c.y;
    EXPECT_EQ(w.text(), "");

    // pwr: signed power of the modulus, with a warning on every complex evaluation
    EXPECT_PRED2(close_c, ceval2(ExprType::Pwr, C(-8, 0), C(1.0 / 3, 0)), C(-2, 0));
    // The phase of the base is dropped: 3+4i has modulus 5 and gives 25, while its true square is
    // -7+24i.
    EXPECT_PRED2(close_c, ceval2(ExprType::Pwr, C(3, 4), C(2, 0)), C(25, 0));
    // The exponent keeps its imaginary part: 2 to the power i is exp(i*log 2).
    EXPECT_PRED2(close_c, ceval2(ExprType::Pwr, C(2, 0), C(0, 1)), std::exp(C(0, 1) * std::log(2.0)));
    // Three evaluations, three messages: repeats are not merged, and the first one warned although
    // both its arguments were real.
    EXPECT_EQ(w.text(), "pwr: arg is complex. Results unpredictable\npwr: arg is complex. Results unpredictable\n"
                        "pwr: arg is complex. Results unpredictable\n");
}

TEST(ExprFunctions, ComplexComparisonsWarnAlways)
{
    // The warning comes even when both imaginary parts are 0, as in the first row. Only real parts
    // count, so ne(1+i, 1+2i) is 0 although eq distinguishes values like these; in complex mode ne
    // is not the opposite of eq. min and max return the chosen real part with imaginary part 0, so
    // 0.5+7i becomes 0.5.
    struct Case {
        ExprType type;
        C x, y, expected;
        const char* warning;
    } cases[] = {
        {ExprType::Gt, C(2, 0), C(1, 0), C(1, 0), "'>' : comparing real parts of complex args"},
        {ExprType::Lt, C(2, 9), C(1, 0), C(0, 0), "'<' : comparing real parts of complex args"},
        {ExprType::Ge, C(1, 0), C(1, 5), C(1, 0), "'>=' : comparing real parts of complex args"},
        {ExprType::Le, C(kNaN, 0), C(1, 0), C(0, 0), "'<=' : comparing real parts of complex args"},
        {ExprType::Ne, C(1, 1), C(1, 2), C(0, 0), "'!=' : comparing real parts of complex args"},
        {ExprType::Ne, C(kNaN, 0), C(kNaN, 0), C(1, 0), "'!=' : comparing real parts of complex args"},
        {ExprType::Min, C(1, 0), C(0.5, 7), C(0.5, 0), "min : comparing real parts of complex args"},
        {ExprType::Max, C(1, 0), C(0.5, 7), C(1, 0), "max : comparing real parts of complex args"},
        {ExprType::Max, C(1, 0), C(1, 7), C(1, 0), "max : comparing real parts of complex args"},
    };
    for (auto& c : cases) {
        // Declared inside the loop so that each row starts from an empty log.
        Warnings w;
        EXPECT_PRED2(same_c, ceval2(c.type, c.x, c.y), c.expected) << expr_ops(c.type)->name;
        EXPECT_EQ(w.text(), std::string(c.warning) + "\n");
    }
}

TEST(ExprFunctions, RealWarnings)
{
    // -0.0 meets the condition arg <= 0 and warns, while NaN fails every ordered comparison and
    // stays silent. sqrt(-1) and acos(2) give NaN and db(0) gives infinity without any message.
    struct Case {
        ExprType type;
        double x;
        const char* warning;
    } cases[] = {
        {ExprType::Log, 0, "log: arg <=0. Results unpredictable\n"},
        {ExprType::Log, -1, "log: arg <=0. Results unpredictable\n"},
        {ExprType::Log, kNaN, ""},
        {ExprType::Log, 1, ""},
        {ExprType::Log10, -0.0, "log10: arg <=0. Results unpredictable\n"},
        {ExprType::Log10, -kInf, "log10: arg <=0. Results unpredictable\n"},
        {ExprType::Sqrt, -1, ""},
        {ExprType::Acos, 2, ""},
        {ExprType::Db, 0, ""},
    };
    for (auto& c : cases) {
        Warnings w;
        // The value is discarded; only the effect on the log is of interest.
        eval1(c.type, c.x);
        EXPECT_EQ(w.text(), c.warning) << expr_ops(c.type)->name << "(" << c.x << ")";
    }
}

// Evaluation leaves values in the nodes for a later derivative. What they mean depends on the
// function and on the mode of the last evaluation.
TEST(ExprFunctions, CachesHoldWhatDerivativesRead)
{
    ExprPtr mul(expr_call(ExprType::Mul, {V(0), V(1)}));
    const double xy[] = {3, 4};
    expr_evaluate(mul.get(), xy);
    auto* m = static_cast<ExprBinaryCached*>(mul.get());
    // Real mode packs both operands into the first slot: 3 as its real part and 4 as its imaginary
    // part.
    EXPECT_EQ(m->cache[0], C(3, 4));
    const C z[] = {C(1, 2), C(3, -1)};
    {
        ExprInputScope in({}, z);
        complex_value_of(mul.get());
    }
    // Complex mode uses one slot for each operand and overwrites the packed real pair.
    EXPECT_EQ(m->cache[0], C(1, 2));
    EXPECT_EQ(m->cache[1], C(3, -1));

    ExprPtr tan(expr_call(ExprType::Tan, {V(0)}));
    double x = 0.3;
    expr_evaluate(tan.get(), {&x, 1});
    // The tan node keeps cos(x), from which the derivative 1/cos(x)^2 follows.
    EXPECT_EQ(static_cast<ExprUnaryCached*>(tan.get())->cache.real(), std::cos(0.3));
    ExprPtr sq(expr_call(ExprType::Sqrt, {V(0)}));
    x = 2;
    expr_evaluate(sq.get(), {&x, 1});
    // The sqrt node keeps its own result, from which the derivative 1/(2*sqrt(x)) follows.
    EXPECT_EQ(static_cast<ExprUnaryCached*>(sq.get())->cache.real(), std::sqrt(2.0));
}

TEST(ExprFunctions, StoredExpressionEvaluatesThroughTheReader)
{
    // 20*log10(hypot(v0, v1)) - if(v2 > 0, v2, -v2)
    exprtest::BytecodeBuilder b(3);
    // The indices returned here are what call_sym needs later, so the symbols are registered
    // before the code that calls them.
    unsigned lg = b.symbol("log10"), hy = b.symbol("hypot"), cond = b.symbol("if");
    // Operands are pushed before the operator that takes them: 20 waits while hypot(3, 4) = 5 and
    // log10(5) are formed, and the two-operand call then multiplies them to about 13.98.
    b.push_double(20).push_vars({0, 1}).call_sym(hy, 2).call_sym(lg, 1).call_op(3, 2);
    // Pushes the condition and both branches, then calls the conditional with three arguments. For
    // v2 = -2 the condition is false, so the result is -(-2) = 2.
    b.push_var(2).push_int(0, 1).call_op(10, 2).push_var(2).push_var(2).call_op(0, 1).call_sym(cond, 3);
    // Subtracts the conditional from the product: about 13.98 - 2 = 11.98.
    b.call_op(2, 2);
    const double in[] = {3, 4, -2};
    double r = 0;
    // ASSERT and not EXPECT, because r means nothing unless the evaluation succeeded.
    ASSERT_EQ(evaluate_expression_bytecode(b.bytes(), false, in, r), ExprStatus::ok);
    EXPECT_DOUBLE_EQ(r, 20 * std::log10(5.0) - 2);
}

} // namespace
} // namespace orvel
