// Values and derivatives of every expression node type, in real and complex mode.
#include "resultfile/expr_messages.h"
#include "resultfile/expr_node.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvel {

namespace {

using C = expr_complex;
// The value of a variable that has no input behind it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHuge = 1e20; // stands for an infinite slope
// Used in the slope of log10, which is 1 / (x * ln 10).
const double kLn10 = std::log(10.0);

double pi_value()
{
    static const double pi = 4.0 * std::atan(1.0);
    return pi;
}

// ---- small helpers ---------------------------------------------------------------------

inline void ev(ExprNode* n, double* o) { n->ops->eval(n, o); }
inline void evc(ExprNode* n, C* o) { n->ops->eval_complex(n, o); }
// Derivatives do not evaluate anything. The cached node types read what the last evaluation left
// in their caches, so a tree must first be evaluated in the same mode, real or complex, and at the
// same inputs for which the slope is wanted. w is a bit mask of the variables to differentiate by.
inline double dv(const ExprNode* n, uint32_t w)
{
    double d;
    n->ops->derivative(n, &d, w);
    return d;
}
inline C dvc(const ExprNode* n, uint32_t w)
{
    C d;
    n->ops->derivative_complex(n, &d, w);
    return d;
}

// These casts are unchecked. They hold because kMath installs each function only for node types
// with the matching layout.
inline ExprUnary* U(ExprNode* n) { return static_cast<ExprUnary*>(n); }
inline const ExprUnary* U(const ExprNode* n) { return static_cast<const ExprUnary*>(n); }
inline ExprUnaryCached* UC(ExprNode* n) { return static_cast<ExprUnaryCached*>(n); }
inline const ExprUnaryCached* UC(const ExprNode* n) { return static_cast<const ExprUnaryCached*>(n); }
inline ExprBinary* B(ExprNode* n) { return static_cast<ExprBinary*>(n); }
inline const ExprBinary* B(const ExprNode* n) { return static_cast<const ExprBinary*>(n); }
inline ExprBinaryCached* BC(ExprNode* n) { return static_cast<ExprBinaryCached*>(n); }
inline const ExprBinaryCached* BC(const ExprNode* n) { return static_cast<const ExprBinaryCached*>(n); }

// Tests whether the node depends on any variable in wrt: a dependency mask of 101 and a wrt of 100
// (binary) share a bit. Valid only for nodes that carry a mask, which is why constants and lists
// use zero_d instead.
inline bool selected(const ExprNode* n, uint32_t wrt)
{
    return (static_cast<const ExprMasked*>(n)->dependency_mask & wrt) != 0;
}

// A NaN part compares unequal to zero, so NaN counts as nonzero and, for instance, selects the
// first branch of a conditional.
inline bool nonzero(const C& z) { return z.real() != 0.0 || z.imag() != 0.0; }

void warn(const char* text) { expr_warn(text); }

// x0**e for a zero base: 1 for e = 0, 0 when Re e > 0, else infinity.
C complex_zero_power(const C& e)
{
    // Tested before the real part, since a zero exponent would otherwise fall through to infinity.
    // An exponent such as 2i, nonzero but with a zero real part, does end there.
    if (!nonzero(e))
        return C(1.0, 0.0);
    if (e.real() > 0.0)
        return C(0.0, 0.0);
    return C(kInf, 0.0);
}

C complex_power(const C& x, const C& y)
{
    // The logarithm of zero is infinite and would turn the product below into NaN for many
    // exponents, so a zero base is handled apart. Otherwise the principal branch is used: -1 to
    // the power 0.5 gives i.
    if (!nonzero(x))
        return complex_zero_power(y);
    return std::exp(y * std::log(x));
}

// a real positive (or zero) base raised to a complex power
C real_base_power(double r, const C& y)
{
    // r must not be negative: the logarithm is the real one, and a negative r would yield NaN.
    if (r == 0.0)
        return complex_zero_power(y);
    return std::exp(y * std::log(r));
}

// Bit-operator operand: the floor of the value as a 64-bit integer, its low 32 bits; values
// with no 64-bit integer form give 0.
uint32_t bit_word(double v)
{
    double f = std::floor(v);
    // The negated form also catches NaN, for which both comparisons are false. The upper bound is
    // exclusive because 2^63 itself does not fit into int64_t, and converting such a value is
    // undefined.
    if (!(f >= -9223372036854775808.0 && f < 9223372036854775808.0))
        return 0;
    // Going through the signed type keeps the two's complement bits of negatives: -1.5 floors to
    // -2 and gives 0xFFFFFFFE, while 4294967297 (2^32 + 1) gives 1.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(f)));
}

// ---- leaves ----------------------------------------------------------------------------

void const_eval(ExprNode* n, double* o) { *o = static_cast<ExprConstant*>(n)->value; }
void const_eval_c(ExprNode* n, C* o) { *o = C(static_cast<ExprConstant*>(n)->value, 0.0); }
// Shared by leaves without inputs and by step-like functions such as floor and the comparisons,
// whose slope is taken as zero everywhere. It never descends into the arguments and posts no
// warning.
void zero_d(const ExprNode*, double* o, uint32_t) { *o = 0.0; }
void zero_dc(const ExprNode*, C* o, uint32_t) { *o = C(0.0, 0.0); }

// Reads the input array that is current for this evaluation; an index past its end or a missing
// array gives NaN instead of a read out of bounds.
void var_eval(ExprNode* n, double* o)
{
    uint32_t i = static_cast<ExprVariable*>(n)->index;
    *o = (i < current_value_count && current_real_values) ? current_real_values[i] : kNaN;
}
void var_eval_c(ExprNode* n, C* o)
{
    uint32_t i = static_cast<ExprVariable*>(n)->index;
    // Complex inputs win when both arrays are set; with real inputs alone, each value is widened
    // with a zero imaginary part, so a complex evaluation also works on real data.
    if (i >= current_value_count)
        *o = C(kNaN, 0.0);
    else if (current_complex_values)
        *o = current_complex_values[i];
    else if (current_real_values)
        *o = C(current_real_values[i], 0.0);
    else
        *o = C(kNaN, 0.0);
}
// One if the mask w includes this variable, otherwise zero; the outer nodes build their chain rule
// on it.
void var_d(const ExprNode* n, double* o, uint32_t w) { *o = selected(n, w) ? 1.0 : 0.0; }
void var_dc(const ExprNode* n, C* o, uint32_t w) { *o = C(selected(n, w) ? 1.0 : 0.0, 0.0); }

// A list has no value of its own. Evaluating one posts message 22 with the expression attached and
// yields 0, and its items are not evaluated.
void list_eval(ExprNode* n, double* o)
{
    MessageCatalogue::instance().set_code(22).add_expression(n).emit(0);
    *o = 0.0;
}
void list_eval_c(ExprNode* n, C* o)
{
    MessageCatalogue::instance().set_code(22).add_expression(n).emit(0);
    *o = C(0.0, 0.0);
}

// ---- plain one-argument ----------------------------------------------------------------

void neg_eval(ExprNode* n, double* o) { ev(U(n)->args[0], o); *o = -*o; }
// The argument is evaluated straight into the output and changed in place; no cache is needed
// because the slope does not depend on the value.
void neg_eval_c(ExprNode* n, C* o) { evc(U(n)->args[0], o); *o = -*o; }
void neg_d(const ExprNode* n, double* o, uint32_t w) { *o = selected(n, w) ? -dv(U(n)->args[0], w) : 0.0; }
void neg_dc(const ExprNode* n, C* o, uint32_t w) { *o = selected(n, w) ? -dvc(U(n)->args[0], w) : C(0.0, 0.0); }

// Any nonzero value, NaN included, gives 0; only zero gives 1.
void not_eval(ExprNode* n, double* o) { ev(U(n)->args[0], o); *o = (*o == 0.0) ? 1.0 : 0.0; }
void not_eval_c(ExprNode* n, C* o) { evc(U(n)->args[0], o); *o = C(nonzero(*o) ? 0.0 : 1.0, 0.0); }

void floor_eval(ExprNode* n, double* o) { ev(U(n)->args[0], o); *o = std::floor(*o); }
// The complex forms of floor and ceil use the real part alone: the floor of 2.5+3i is 2.
void floor_eval_c(ExprNode* n, C* o) { evc(U(n)->args[0], o); *o = C(std::floor(o->real()), 0.0); }
void ceil_eval(ExprNode* n, double* o) { ev(U(n)->args[0], o); *o = std::ceil(*o); }
void ceil_eval_c(ExprNode* n, C* o) { evc(U(n)->args[0], o); *o = C(std::ceil(o->real()), 0.0); }

// ---- cached one-argument: the argument's value goes to the cache -------------------------

// Real evaluation of a function of the argument, caching the argument.
template <double (*F)(double)>
void arg_cached_eval(ExprNode* n, double* o)
{
    double x;
    ev(UC(n)->args[0], &x);
    // Real mode uses only the real part of the cache, and unary_d reads just that part. The value
    // is stored here because F's slope is a function of the argument x.
    UC(n)->cache.real(x);
    *o = F(x);
}
template <C (*F)(const C&)>
void arg_cached_eval_c(ExprNode* n, C* o)
{
    C x;
    evc(UC(n)->args[0], &x);
    // The whole complex argument is kept for unary_dc, even for functions that use just its real
    // part for their value.
    UC(n)->cache = x;
    *o = F(x);
}
// Result cached ("exp", "sqrt", "tanh").
template <double (*F)(double)>
void result_cached_eval(ExprNode* n, double* o)
{
    double x;
    ev(UC(n)->args[0], &x);
    *o = F(x);
    // Stores the result, not the argument, since these slopes are cheapest in terms of it: exp' =
    // e, sqrt' = 1 / (2s), tanh' = 1 - t^2. For sqrt(9) the cache holds 3 and the slope is 1/6.
    // The g_ functions paired with this template expect exactly that.
    UC(n)->cache.real(*o);
}
template <C (*F)(const C&)>
void result_cached_eval_c(ExprNode* n, C* o)
{
    C x;
    evc(UC(n)->args[0], &x);
    *o = F(x);
    UC(n)->cache = *o;
}

double f_abs(double x) { return std::fabs(x); }
double f_acos(double x) { return std::acos(x); }
double f_asin(double x) { return std::asin(x); }
double f_atan(double x) { return std::atan(x); }
double f_cos(double x) { return std::cos(x); }
double f_cosh(double x) { return std::cosh(x); }
double f_sin(double x) { return std::sin(x); }
double f_sinh(double x) { return std::sinh(x); }
double f_exp(double x) { return std::exp(x); }
double f_sqrt(double x) { return std::sqrt(x); }
double f_tanh(double x) { return std::tanh(x); }
// The decibel figure changes sign with the argument: 100 gives 40 and -100 gives -40.
double f_db(double x) { return x > 0.0 ? 20.0 * std::log10(std::fabs(x)) : -20.0 * std::log10(std::fabs(x)); }
double f_real(double x) { return x; }
double f_imag(double) { return 0.0; }
// A real number has phase 0, or pi when it is negative.
double f_phase(double x) { return x >= 0.0 ? 0.0 : pi_value(); }
// Truncates toward zero, so -2.7 gives -2.
double f_int(double x) { return std::trunc(x); }
// Halves round upward, not away from zero: 2.5 gives 3 and -2.5 gives -2.
double f_nint(double x) { return std::floor(x + 0.5); }
double f_sgn(double x) { return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0); }
double f_asinh(double x) { return std::asinh(x); }
double f_acosh(double x) { return std::acosh(x); }
double f_atanh(double x) { return std::atanh(x); }

C c_abs(const C& z) { return C(std::abs(z), 0.0); }
// The complex forms of acos, asin and atan use the real part only, so acos and asin of a real part
// outside -1 to 1 give NaN here too.
C c_acos(const C& z) { return C(std::acos(z.real()), 0.0); }
C c_asin(const C& z) { return C(std::asin(z.real()), 0.0); }
C c_atan(const C& z) { return C(std::atan(z.real()), 0.0); }
C c_cos(const C& z) { return std::cos(z); }
C c_cosh(const C& z) { return std::cosh(z); }
C c_sin(const C& z) { return std::sin(z); }
C c_sinh(const C& z) { return std::sinh(z); }
C c_exp(const C& z) { return std::exp(z); }
C c_sqrt(const C& z) { return std::sqrt(z); }
C c_tanh(const C& z) { return std::tanh(z); }
C c_db(const C& z)
{
    // The modulus gives the size and the sign of the real part gives the sign, which matches f_db
    // for real input.
    double m = 20.0 * std::log10(std::abs(z));
    return C(z.real() > 0.0 ? m : -m, 0.0);
}
C c_real(const C& z) { return C(z.real(), 0.0); }
C c_imag(const C& z) { return C(z.imag(), 0.0); }
C c_int(const C& z) { return C(std::trunc(z.real()), 0.0); }
C c_nint(const C& z) { return C(std::floor(z.real() + 0.5), 0.0); }
C c_sgn(const C& z) { return C(f_sgn(z.real()), 0.0); }
C c_asinh(const C& z) { return std::asinh(z); }
C c_acosh(const C& z) { return std::acosh(z); }
C c_atanh(const C& z) { return std::atanh(z); }

// The angle runs from -pi/4 up to 7*pi/4, unlike std::arg, whose range is -pi to pi. For z = -i
// the second branch gives pi/2 + 0, then adds pi, so the result is 3*pi/2.
C c_phase(const C& z)
{
    static const double pi = 4.0 * std::atan(1.0);
    const double a = z.real(), b = z.imag();
    // Both components zero would give 0/0 below; the phase of zero is defined as 0.
    if (a == 0.0 && b == 0.0)
        return C(0.0, 0.0);
    double p;
    // Dividing by the larger component keeps the ratio within -1 to 1 and the divisor nonzero. The
    // first branch covers directions near the real axis, the second those near the imaginary axis.
    if (std::fabs(a) >= std::fabs(b)) {
        p = std::atan(b / a);
        // atan cannot tell opposite directions apart, so a negative real part is moved by half a
        // turn.
        if (a < 0.0)
            p += pi;
    } else {
        p = pi / 2.0 + std::atan(-a / b);
        if (b < 0.0)
            p += pi;
    }
    return C(p, 0.0);
}

void tan_eval(ExprNode* n, double* o)
{
    double x;
    ev(UC(n)->args[0], &x);
    // Neither the argument nor the result is cached here but the cosine, so tan cannot use the two
    // templates above; g_tan and h_tan expect it.
    UC(n)->cache.real(std::cos(x)); // the derivative's 1 / cos^2
    *o = std::tan(x);
}
void tan_eval_c(ExprNode* n, C* o)
{
    C x;
    evc(UC(n)->args[0], &x);
    UC(n)->cache = std::cos(x);
    // not sin / cos: both overflow far from the real axis, where the tangent is close to +-i
    *o = std::tan(x);
}

void log_eval(ExprNode* n, double* o)
{
    double x;
    ev(UC(n)->args[0], &x);
    UC(n)->cache.real(x);
    // The warning does not stop the computation: zero still gives minus infinity and a negative
    // argument gives NaN.
    if (x <= 0.0)
        warn("log: arg <=0. Results unpredictable");
    *o = std::log(x);
}
void log_eval_c(ExprNode* n, C* o)
{
    C x;
    evc(UC(n)->args[0], &x);
    UC(n)->cache = x;
    // Only zero is special in complex mode; a negative real argument has a proper logarithm, for
    // -1 the value i*pi, and posts no warning.
    if (!nonzero(x)) {
        warn("log: arg <=0. Results unpredictable");
        *o = C(-kInf, 0.0);
        return;
    }
    *o = std::log(x);
}
void log10_eval(ExprNode* n, double* o)
{
    double x;
    ev(UC(n)->args[0], &x);
    UC(n)->cache.real(x);
    // Same handling as in log_eval: warn, then return whatever the library function yields.
    if (x <= 0.0)
        warn("log10: arg <=0. Results unpredictable");
    *o = std::log10(x);
}
void log10_eval_c(ExprNode* n, C* o)
{
    C x;
    evc(UC(n)->args[0], &x);
    UC(n)->cache = x;
    // As in log_eval_c, zero warns and returns minus infinity with a clean zero imaginary part.
    if (!nonzero(x)) {
        warn("log10: arg <=0. Results unpredictable");
        *o = C(-kInf, 0.0);
        return;
    }
    *o = std::log10(x);
}

// ---- plain two-argument ----------------------------------------------------------------

void add_eval(ExprNode* n, double* o)
{
    // Two locals are needed because both operand values must exist at once. Nothing is cached, as
    // the slope of a sum or difference does not use the operand values.
    double x, y;
    ev(B(n)->args[0], &x);
    ev(B(n)->args[1], &y);
    *o = x + y;
}
void add_eval_c(ExprNode* n, C* o)
{
    C x, y;
    evc(B(n)->args[0], &x);
    evc(B(n)->args[1], &y);
    *o = x + y;
}
void sub_eval(ExprNode* n, double* o)
{
    double x, y;
    ev(B(n)->args[0], &x);
    ev(B(n)->args[1], &y);
    *o = x - y;
}
void sub_eval_c(ExprNode* n, C* o)
{
    C x, y;
    evc(B(n)->args[0], &x);
    evc(B(n)->args[1], &y);
    *o = x - y;
}
void add_d(const ExprNode* n, double* o, uint32_t w)
{
    // The mask check cuts off the whole subtree when it does not contain a selected variable.
    if (!selected(n, w)) { *o = 0.0; return; }
    // An operand that does not depend on w contributes zero, so no case distinction is needed.
    double dx = dv(B(n)->args[0], w), dy = dv(B(n)->args[1], w);
    *o = dx + dy;
}
void add_dc(const ExprNode* n, C* o, uint32_t w)
{
    if (!selected(n, w)) { *o = C(0.0, 0.0); return; }
    C dx = dvc(B(n)->args[0], w), dy = dvc(B(n)->args[1], w);
    *o = dx + dy;
}
void sub_d(const ExprNode* n, double* o, uint32_t w)
{
    if (!selected(n, w)) { *o = 0.0; return; }
    double dx = dv(B(n)->args[0], w), dy = dv(B(n)->args[1], w);
    *o = dx - dy;
}
void sub_dc(const ExprNode* n, C* o, uint32_t w)
{
    if (!selected(n, w)) { *o = C(0.0, 0.0); return; }
    C dx = dvc(B(n)->args[0], w), dy = dvc(B(n)->args[1], w);
    *o = dx - dy;
}

void and_eval(ExprNode* n, double* o)
{
    // The result is an operand's value, not 0 or 1: 2 and 3 gives 3. When the first operand is
    // zero the second is not evaluated at all, so its caches keep old contents and its warnings
    // are not posted.
    ev(B(n)->args[0], o);
    if (*o != 0.0)
        ev(B(n)->args[1], o);
}
void and_eval_c(ExprNode* n, C* o)
{
    evc(B(n)->args[0], o);
    if (nonzero(*o))
        evc(B(n)->args[1], o);
}
void or_eval(ExprNode* n, double* o)
{
    // The first nonzero operand is the result: 5 or x gives 5 without evaluating x, and 0 or 3
    // gives 3.
    ev(B(n)->args[0], o);
    if (*o == 0.0)
        ev(B(n)->args[1], o);
}
void or_eval_c(ExprNode* n, C* o)
{
    evc(B(n)->args[0], o);
    if (!nonzero(*o))
        evc(B(n)->args[1], o);
}

// ---- cached two-argument ---------------------------------------------------------------

// Evaluates both operands and caches them (real mode: first in the real part, second in the
// imaginary part of the first cache).
inline void operands(ExprNode* n, double& x, double& y)
{
    ev(BC(n)->args[0], &x);
    ev(BC(n)->args[1], &y);
    // Overwrites both parts of the first cache and leaves the second one alone; cx and cy unpack
    // it again.
    BC(n)->cache[0] = C(x, y);
}
inline void operands_c(ExprNode* n, C& x, C& y)
{
    evc(BC(n)->args[0], &x);
    evc(BC(n)->args[1], &y);
    // Complex mode needs a full cache entry per operand, a different layout from real mode. A real
    // derivative after a complex evaluation would therefore take the first operand's imaginary
    // part for the second operand.
    BC(n)->cache[0] = x;
    BC(n)->cache[1] = y;
}
// Valid after a real evaluation only; ccx and ccy are the counterparts for complex mode.
inline double cx(const ExprNode* n) { return BC(n)->cache[0].real(); }
inline double cy(const ExprNode* n) { return BC(n)->cache[0].imag(); }
inline C ccx(const ExprNode* n) { return BC(n)->cache[0]; }
inline C ccy(const ExprNode* n) { return BC(n)->cache[1]; }

template <double (*F)(double, double)>
void bin_eval(ExprNode* n, double* o)
{
    double x, y;
    operands(n, x, y);
    *o = F(x, y);
}
// Complex form; warning (if any) posted before the operands are evaluated.
template <C (*F)(const C&, const C&), const char* Warning>
void bin_eval_c(ExprNode* n, C* o)
{
    // Decided at compile time, so types without a warning carry no test. The warning depends on
    // the mode alone: it is posted on each complex evaluation, even if both operands turn out to
    // be real.
    if constexpr (Warning != nullptr)
        warn(Warning);
    C x, y;
    operands_c(n, x, y);
    *o = F(x, y);
}

double f_mul(double x, double y) { return x * y; }
double f_div(double x, double y) { return x / y; }
double f_pow(double x, double y) { return std::pow(x, y); }
// A power that keeps the sign of the base: pwr(-2, 2) is -4, where pow(-2, 2) is 4. Working on the
// absolute value also makes fractional exponents usable for negative bases.
double f_pwr(double x, double y) { return (x > 0.0 ? 1.0 : -1.0) * std::pow(std::fabs(x), y); }
// The first operand is the ordinate and the second the abscissa, as in std::atan2; g_atan2 depends
// on this order.
double f_atan2(double x, double y) { return std::atan2(x, y); }
double f_eq(double x, double y) { return x == y ? 1.0 : 0.0; }
double f_ne(double x, double y) { return x != y ? 1.0 : 0.0; }
double f_gt(double x, double y) { return x > y ? 1.0 : 0.0; }
double f_lt(double x, double y) { return x < y ? 1.0 : 0.0; }
double f_ge(double x, double y) { return x >= y ? 1.0 : 0.0; }
double f_le(double x, double y) { return x <= y ? 1.0 : 0.0; }
// The bit operators work on 32-bit unsigned words, and every such word is exact as a double.
// Results are never negative: -1 and 255 give 255.
double f_band(double x, double y) { return static_cast<double>(bit_word(x) & bit_word(y)); }
double f_bor(double x, double y) { return static_cast<double>(bit_word(x) | bit_word(y)); }
double f_bxor(double x, double y) { return static_cast<double>(bit_word(x) ^ bit_word(y)); }
// The complement is taken within 32 bits, so equal operands give 4294967295.
double f_bxnor(double x, double y) { return static_cast<double>(~(bit_word(x) ^ bit_word(y))); }
// Masking with 31 keeps the shift count below the word size, as C++ requires: a count of 33 shifts
// by 1. Bits moved past the top are lost.
double f_shl(double x, double y) { return static_cast<double>(bit_word(x) << (bit_word(y) & 31u)); }
double f_shr(double x, double y) { return static_cast<double>(bit_word(x) >> (bit_word(y) & 31u)); }
// The size of x with the sign of y: sign(3, -2) is -3. A zero y, even a negative zero, counts as
// positive.
double f_sign(double x, double y) { return y < 0.0 ? -std::fabs(x) : std::fabs(x); }
// On a tie, or when either operand is NaN, the comparison is false and the first operand is
// returned; f_max behaves the same way.
double f_min(double x, double y) { return y < x ? y : x; }
double f_max(double x, double y) { return x < y ? y : x; }
double f_hypot(double x, double y) { return std::hypot(x, y); }
// A zero divisor returns x unchanged, where std::fmod would give NaN.
double f_fmod(double x, double y) { return y == 0.0 ? x : std::fmod(x, y); }

C c_mul(const C& x, const C& y) { return x * y; }
C c_div(const C& x, const C& y) { return x / y; }
C c_pow(const C& x, const C& y) { return complex_power(x, y); }
// The sign comes from the real part of x and the size from its modulus, so the base handed to
// real_base_power is never negative.
C c_pwr(const C& x, const C& y) { return (x.real() > 0.0 ? 1.0 : -1.0) * real_base_power(std::abs(x), y); }
C c_atan2(const C& x, const C& y) { return C(std::atan2(x.real(), y.real()), 0.0); }
// Equality compares both parts, while c_ne looks at the real parts only. For 1+i and 1+2i both of
// them therefore return 0.
C c_eq(const C& x, const C& y) { return C(x == y ? 1.0 : 0.0, 0.0); }
C c_ne(const C& x, const C& y) { return C(x.real() != y.real() ? 1.0 : 0.0, 0.0); }
C c_gt(const C& x, const C& y) { return C(x.real() > y.real() ? 1.0 : 0.0, 0.0); }
C c_lt(const C& x, const C& y) { return C(x.real() < y.real() ? 1.0 : 0.0, 0.0); }
C c_ge(const C& x, const C& y) { return C(x.real() >= y.real() ? 1.0 : 0.0, 0.0); }
C c_le(const C& x, const C& y) { return C(x.real() <= y.real() ? 1.0 : 0.0, 0.0); }
C c_sign(const C& x, const C& y) { return C(std::abs(x) * (y.real() < 0.0 ? -1.0 : 1.0), 0.0); }
// Works on the real parts and drops the imaginary ones from the result.
C c_min(const C& x, const C& y) { return C(y.real() < x.real() ? y.real() : x.real(), 0.0); }
C c_max(const C& x, const C& y) { return C(x.real() < y.real() ? y.real() : x.real(), 0.0); }
C c_hypot(const C& x, const C& y) { return C(std::hypot(std::abs(x), std::abs(y)), 0.0); }
// A divisor with a zero real part returns x whole, imaginary part included; any other divisor
// reduces the result to the real parts.
C c_fmod(const C& x, const C& y) { return y.real() == 0.0 ? x : C(std::fmod(x.real(), y.real()), 0.0); }

// Named arrays, not literals, because a string literal cannot be a template argument, while the
// address of an object with static storage can.
constexpr char kWarnPwr[] = "pwr: arg is complex. Results unpredictable";
constexpr char kWarnGt[] = "'>' : comparing real parts of complex args";
constexpr char kWarnLt[] = "'<' : comparing real parts of complex args";
constexpr char kWarnGe[] = "'>=' : comparing real parts of complex args";
constexpr char kWarnLe[] = "'<=' : comparing real parts of complex args";
constexpr char kWarnNe[] = "'!=' : comparing real parts of complex args";
constexpr char kWarnMin[] = "min : comparing real parts of complex args";
constexpr char kWarnMax[] = "max : comparing real parts of complex args";
// Passed as the Warning argument by types that have nothing to report.
constexpr const char* kNoWarning = nullptr;

// The bit operators have no complex form: (0, 0), nothing evaluated.
void bits_eval_c(ExprNode*, C* o) { *o = C(0.0, 0.0); }

// ---- conditional -----------------------------------------------------------------------

void cond_eval(ExprNode* n, double* o)
{
    auto* c = static_cast<ExprConditional*>(n);
    double x;
    ev(c->args[0], &x);
    // Remembered so that cond_d follows the same branch that produced the value.
    c->cache[0].real(x);
    // args[0] is the condition, args[1] the value for a nonzero condition and args[2] the one for
    // zero. Only the chosen branch is evaluated, so the other one's caches are not refreshed.
    ev(c->args[x == 0.0 ? 2 : 1], o);
}
void cond_eval_c(ExprNode* n, C* o)
{
    auto* c = static_cast<ExprConditional*>(n);
    C x;
    evc(c->args[0], &x);
    c->cache[0] = x;
    evc(c->args[nonzero(x) ? 1 : 2], o);
}
void cond_d(const ExprNode* n, double* o, uint32_t w)
{
    // The branch is chosen from the cached condition, never by evaluating again: the caches below
    // the other branch may be stale. The condition itself adds nothing to the slope.
    auto* c = static_cast<const ExprConditional*>(n);
    *o = dv(c->args[c->cache[0].real() == 0.0 ? 2 : 1], w);
}
void cond_dc(const ExprNode* n, C* o, uint32_t w)
{
    // Uses the same nonzero test as cond_eval_c, so value and slope come from the same branch.
    auto* c = static_cast<const ExprConditional*>(n);
    *o = dvc(c->args[nonzero(c->cache[0]) ? 1 : 2], w);
}

// ---- derivatives of the cached one-argument types --------------------------------------

// Real chain rule: G(cache, dx).
template <double (*G)(double, double)>
void unary_d(const ExprNode* n, double* o, uint32_t w)
{
    // An unselected node returns zero without touching its cache or its argument.
    if (!selected(n, w)) { *o = 0.0; return; }
    double dx = dv(UC(n)->args[0], w);
    *o = G(UC(n)->cache.real(), dx);
}
template <C (*G)(const C&, const C&), const char* Warning>
void unary_dc(const ExprNode* n, C* o, uint32_t w)
{
    if (!selected(n, w)) { *o = C(0.0, 0.0); return; }
    // Posted only after the dependency check, so a slope that is zero because nothing selected
    // lies below stays silent.
    if constexpr (Warning != nullptr)
        warn(Warning);
    C dx = dvc(UC(n)->args[0], w);
    *o = G(UC(n)->cache, dx);
}

// At x = 0, where abs has a corner, the right-hand slope is used.
double g_abs(double x, double dx) { return x < 0.0 ? -dx : dx; }
double g_acos(double x, double dx) { return -dx / std::sqrt(1.0 - x * x); }
double g_asin(double x, double dx) { return dx / std::sqrt(1.0 - x * x); }
double g_atan(double x, double dx) { return dx / (1.0 + x * x); }
double g_cos(double x, double dx) { return -std::sin(x) * dx; }
double g_cosh(double x, double dx) { return std::sinh(x) * dx; }
double g_sin(double x, double dx) { return std::cos(x) * dx; }
double g_sinh(double x, double dx) { return std::cosh(x) * dx; }
// For exp, sqrt and tanh the first parameter is the cached result, not the argument; see
// result_cached_eval.
double g_exp(double e, double dx) { return e * dx; }
double g_sqrt(double s, double dx) { return dx / (2.0 * s); }
// c is the cached cosine of the argument, so this is dx / cos^2.
double g_tan(double c, double dx) { return dx / (c * c); }
double g_tanh(double t, double dx) { return (1.0 - t * t) * dx; }
double g_log(double x, double dx) { return dx / x; }
double g_log10(double x, double dx) { return dx / (x * kLn10); }
// The cached value is irrelevant here, since the slope is the argument's own.
double g_real(double, double dx) { return dx; }
double g_asinh(double x, double dx)
{
    double d = std::sqrt(x * x + 1.0);
    return d == 0.0 ? kHuge : dx / d;
}
double g_acosh(double x, double dx)
{
    double d = std::sqrt(x * x - 1.0);
    // At x = 1 the slope is infinite and the fixed large value stands in, whatever dx is. For x =
    // 2 the result is dx / sqrt(3).
    return d == 0.0 ? kHuge : dx / d;
}
double g_atanh(double x, double dx)
{
    double d = 1.0 - x * x;
    // Zero at x = 1 and x = -1, the ends of the range of atanh, where kHuge replaces a division by
    // zero.
    return d == 0.0 ? kHuge : dx / d;
}

// Follows the sign of the real part, although the complex value is the modulus; on the real axis
// the two agree with g_abs.
C h_abs(const C& x, const C& dx) { return x.real() < 0.0 ? -dx : dx; }
C h_acos(const C& x, const C& dx) { return -dx / std::sqrt(1.0 - x * x); }
C h_asin(const C& x, const C& dx) { return dx / std::sqrt(1.0 - x * x); }
C h_atan(const C& x, const C& dx) { return dx / (1.0 + x * x); }
C h_cos(const C& x, const C& dx) { return -std::sin(x) * dx; }
C h_cosh(const C& x, const C& dx) { return std::sinh(x) * dx; }
C h_sin(const C& x, const C& dx) { return std::cos(x) * dx; }
C h_sinh(const C& x, const C& dx) { return std::cosh(x) * dx; }
C h_exp(const C& e, const C& dx) { return e * dx; }
C h_sqrt(const C& s, const C& dx) { return dx / (2.0 * s); }
C h_tan(const C& c, const C& dx) { return dx / (c * c); }
C h_tanh(const C& t, const C& dx) { return (1.0 - t * t) * dx; }
C h_log(const C& x, const C& dx) { return dx * (1.0 / x); }
C h_log10(const C& x, const C& dx) { return dx / (x * kLn10); }
// Taking the real part is linear, so its slope is the real part of dx; h_imag does the same with
// the imaginary part.
C h_real(const C&, const C& dx) { return C(dx.real(), 0.0); }
C h_imag(const C&, const C& dx) { return C(dx.imag(), 0.0); }
// The slope of the phase angle along the path of x (the value is real).
C h_phase(const C& x, const C& dx)
{
    // From the angle atan(b/a): its slope is (a*b' - b*a') / (a^2 + b^2). For x = 1+i and dx = i
    // this is (1*1 - 1*0) / 2 = 0.5. The half turns that c_phase adds are constants and do not
    // appear.
    const double a = x.real(), b = x.imag();
    return C((a * dx.imag() - b * dx.real()) / (a * a + b * b), 0.0);
}
C h_asinh(const C& x, const C& dx)
{
    // Zero at x = i and x = -i, where the large value replaces the division.
    C d = std::sqrt(x * x + 1.0);
    return nonzero(d) ? dx / d : C(kHuge, 0.0);
}
C h_acosh(const C& x, const C& dx)
{
    // Two separate roots keep the principal branch of acosh: at x = -2 the product is -sqrt(3),
    // while a single root of x*x - 1 would give +sqrt(3) and the wrong sign.
    C d = std::sqrt(x - 1.0) * std::sqrt(x + 1.0);
    return nonzero(d) ? dx / d : C(kHuge, 0.0);
}
C h_atanh(const C& x, const C& dx)
{
    C d = 1.0 - x * x;
    return nonzero(d) ? dx / d : C(kHuge, 0.0);
}

constexpr char kWarnDAbs[] = "abs derivative: arg is complex. Results unpredictable";
constexpr char kWarnDAcos[] = "acos derivative: arg is complex. Results unpredictable";
constexpr char kWarnDAsin[] = "asin derivative: arg is complex. Results unpredictable";
constexpr char kWarnDAtan[] = "atan derivative: arg is complex. Results unpredictable";
constexpr char kWarnDPwr[] = "pwr derivative: arg is complex. Results unpredictable";
constexpr char kWarnDSign[] = "sign derivative: arg is complex. Results unpredictable";
constexpr char kWarnDMin[] = "min derivative: comparing real parts of complex args";
constexpr char kWarnDMax[] = "max derivative : comparing real parts of complex args";
constexpr char kWarnDb[] = "db derivative: non differentiable. setting to zero";
constexpr char kWarnNint[] = "nint derivative: non differentiable. setting to zero";
// Used by the real-mode g_pow, which warns at run time because it has to look at the base and the
// exponent first.
constexpr char kWarnPowNeg[] = "pow: non-integer exponent for -ve real arg. Results unpredictable";

template <const char* Warning>
void nondiff_d(const ExprNode* n, double* o, uint32_t w)
{
    // The slope is reported as zero either way; the warning appears only if a selected variable is
    // involved and the zero is thus a substitute.
    if (selected(n, w))
        warn(Warning);
    *o = 0.0;
}
template <const char* Warning>
void nondiff_dc(const ExprNode* n, C* o, uint32_t w)
{
    // Same rule as the real form: silent when nothing selected lies below this node.
    if (selected(n, w))
        warn(Warning);
    *o = C(0.0, 0.0);
}

// ---- derivatives of the cached two-argument types --------------------------------------

template <double (*G)(double x, double y, double dx, double dy)>
void binary_d(const ExprNode* n, double* o, uint32_t w)
{
    if (!selected(n, w)) { *o = 0.0; return; }
    // Operand slopes come from the tree and operand values from the cache, so G needs no
    // evaluation. A zero slope of one operand simply drops its term.
    double dx = dv(BC(n)->args[0], w), dy = dv(BC(n)->args[1], w);
    *o = G(cx(n), cy(n), dx, dy);
}
template <C (*G)(const C& x, const C& y, const C& dx, const C& dy), const char* Warning>
void binary_dc(const ExprNode* n, C* o, uint32_t w)
{
    if (!selected(n, w)) { *o = C(0.0, 0.0); return; }
    if constexpr (Warning != nullptr)
        warn(Warning);
    // The slopes are fetched after the warning, so this node's message precedes those of its
    // operands.
    C dx = dvc(BC(n)->args[0], w), dy = dvc(BC(n)->args[1], w);
    *o = G(ccx(n), ccy(n), dx, dy);
}

double g_mul(double x, double y, double dx, double dy) { return dx * y + dy * x; }
// Quotient rule: x = 6, y = 2, dx = 1, dy = 0 gives 2 / 4 = 0.5.
double g_div(double x, double y, double dx, double dy) { return (dx * y - dy * x) / (y * y); }
double g_atan2(double x, double y, double dx, double dy)
{
    // For x = 0, y = 2, dx = 1, dy = 0 the slope is 2 / 4 = 0.5. At the origin the angle is
    // undefined and kHuge is returned.
    double r = x * x + y * y;
    return r == 0.0 ? kHuge : (dx * y - dy * x) / r;
}
// At a tie the slope is the second operand's; g_max does the same.
double g_min(double x, double y, double dx, double dy) { return y > x ? dx : dy; }
double g_max(double x, double y, double dx, double dy) { return x > y ? dx : dy; }
double g_sign(double x, double y, double dx, double)
{
    // the value is |x| for y >= 0 (and NaN), -|x| for y < 0
    double k = y < 0.0 ? -1.0 : 1.0;
    // The inner factor is the slope of |x|. With x = -3, y = -1 and dx = 1 the value is -|x| = x,
    // and the slope is -1 * -1 = 1. The second operand acts through its sign only, so its slope is
    // ignored.
    return k * (x < 0.0 ? -dx : dx);
}
// Slope of x**y at a zero base along x: y * 0**(y-1); 0 for y = 0.
double zero_base_slope(double y, double dx) { return y == 0.0 ? 0.0 : y * std::pow(0.0, y - 1.0) * dx; }
double g_pow(double x, double y, double dx, double dy)
{
    // General rule x^y * (ln x * dy + y * dx / x): for x = 2, y = 3, dx = 1, dy = 0 it gives 8 *
    // 3/2 = 12.
    if (x > 0.0)
        return std::pow(x, y) * (std::log(x) * dy + dx * y / x);
    if (x < 0.0) {
        // An exponent counts as an integer only within the 32-bit signed range; larger whole
        // numbers draw the warning too.
        const bool integral = y >= -2147483648.0 && y < 2147483648.0 && y == std::trunc(y);
        if (!integral)
            warn(kWarnPowNeg);
        // The absolute value keeps the logarithm finite for a negative base, and pow supplies the
        // sign: x = -2, y = 3, dx = 1, dy = 0 gives -8 * (3 / -2) = 12.
        return std::pow(x, y) * (std::log(std::fabs(x)) * dy + dx * y / x);
    }
    // Handled apart because both the logarithm and the division by x fail at zero; the exponent's
    // own slope dy is not used here.
    if (x == 0.0)
        return zero_base_slope(y, dx);
    return 0.0; // NaN base
}
double g_pwr(double x, double y, double dx, double dy)
{
    if (x > 0.0)
        return std::pow(x, y) * (std::log(x) * dy + dx * y / x);
    if (x == 0.0)
        return zero_base_slope(y, dx);
    // For a negative base the value is -(|x|^y), hence the outer minus. With x = -2, y = 2, dx =
    // 1, dy = 0 this is -(4 * (2 / -2)) = 4, which matches the slope of -x^2 there.
    return -(std::pow(-x, y) * (std::log(-x) * dy + dx * y / x));
}

void hypot_d(const ExprNode* n, double* o, uint32_t w)
{
    if (!selected(n, w)) { *o = 0.0; return; }
    double x = cx(n), y = cy(n);
    double h = std::hypot(x, y);
    // At the origin the slope is undefined. The return comes before the operand slopes are
    // requested, which is why hypot does not go through binary_d.
    if (h == 0.0) { *o = kHuge; return; }
    double dx = dv(BC(n)->args[0], w), dy = dv(BC(n)->args[1], w);
    *o = (dx * x + dy * y) / h;
}
void hypot_dc(const ExprNode* n, C* o, uint32_t w)
{
    if (!selected(n, w)) { *o = C(0.0, 0.0); return; }
    C x = ccx(n), y = ccy(n);
    // The value is real, built from the two moduli, and so is the slope. For x = 3+4i, y = 0, dx =
    // 1, dy = 0 it is the real part of conj(x), 3, divided by 5, which is 0.6.
    double h = std::hypot(std::abs(x), std::abs(y));
    if (h == 0.0) { *o = C(kHuge, 0.0); return; }
    C dx = dvc(BC(n)->args[0], w), dy = dvc(BC(n)->args[1], w);
    // slope of the (real) modulus along the path of the operands
    *o = C(((std::conj(x) * dx).real() + (std::conj(y) * dy).real()) / h, 0.0);
}

C h_mul(const C& x, const C& y, const C& dx, const C& dy) { return y * dx + x * dy; }
C h_div(const C& x, const C& y, const C& dx, const C& dy) { return (y * dx - x * dy) / (y * y); }
C h_atan2(const C& x, const C& y, const C& dx, const C& dy)
{
    // the value is atan2 of the real parts; so is its slope
    double a = x.real(), b = y.real();
    // Same formula and same kHuge at the origin as g_atan2, applied to the real parts of operands
    // and slopes.
    double r = a * a + b * b;
    return r == 0.0 ? C(kHuge, 0.0) : C((dx.real() * b - dy.real() * a) / r, 0.0);
}
// Chooses by real parts and returns the chosen operand's complex slope whole; a tie goes to the
// second operand, as in real mode.
C h_min(const C& x, const C& y, const C& dx, const C& dy) { return x.real() < y.real() ? dx : dy; }
C h_max(const C& x, const C& y, const C& dx, const C& dy) { return y.real() < x.real() ? dx : dy; }
C h_sign(const C& x, const C& y, const C& dx, const C&)
{
    // As in g_sign, with the real parts deciding both signs.
    double k = y.real() < 0.0 ? -1.0 : 1.0;
    return k * (x.real() < 0.0 ? -dx : dx);
}
C zero_base_slope_c(const C& y, const C& dx)
{
    // The zero exponent is sorted out first, because 0 times an infinite power would be NaN. For y
    // = 1 the power is 0^0 = 1 and the slope is dx; for y = 2 it is 0.
    return nonzero(y) ? y * complex_zero_power(y - 1.0) * dx : C(0.0, 0.0);
}
C h_pow(const C& x, const C& y, const C& dx, const C& dy)
{
    // Keeps log(x) and the division by x away from a zero base.
    if (!nonzero(x))
        return zero_base_slope_c(y, dx);
    return complex_power(x, y) * (std::log(x) * dy + dx * y / x);
}
C h_pwr(const C& x, const C& y, const C& dx, const C& dy)
{
    // Works from the real part of the base alone, in the same three cases as g_pwr, with the
    // exponent still complex.
    const double r = x.real();
    if (r > 0.0)
        return real_base_power(r, y) * (std::log(r) * dy + dx * y / r);
    if (r == 0.0)
        return zero_base_slope_c(y, dx);
    return -(real_base_power(-r, y) * (std::log(-r) * dy + dx * y / r));
}

// ---- installation ----------------------------------------------------------------------

struct MathOps {
    // Selects the slot in the operations table, so the order of rows in kMath does not matter.
    ExprType type;
    void (*eval)(ExprNode*, double*);
    void (*eval_complex)(ExprNode*, C*);
    // Must match eval in the same row: it reads the cache in the form in which eval wrote it.
    void (*derivative)(const ExprNode*, double*, uint32_t);
    void (*derivative_complex)(const ExprNode*, C*, uint32_t);
};

// One row per node type, and the functions in a row belong together. Pairing g_exp with
// arg_cached_eval, for example, would compile but feed the argument where the result is expected.
// Imag and Phase use zero_d in real mode, where their values are constant apart from the phase's
// jump, but have true slopes in complex mode. A new type needs a row here to get its four
// functions.
const MathOps kMath[] = {
    {ExprType::Constant, const_eval, const_eval_c, zero_d, zero_dc},
    {ExprType::Variable, var_eval, var_eval_c, var_d, var_dc},
    {ExprType::ArgList, list_eval, list_eval_c, zero_d, zero_dc},
    {ExprType::Negate, neg_eval, neg_eval_c, neg_d, neg_dc},
    {ExprType::Not, not_eval, not_eval_c, zero_d, zero_dc},
    {ExprType::Floor, floor_eval, floor_eval_c, zero_d, zero_dc},
    {ExprType::Ceil, ceil_eval, ceil_eval_c, zero_d, zero_dc},
    {ExprType::Abs, arg_cached_eval<f_abs>, arg_cached_eval_c<c_abs>, unary_d<g_abs>, unary_dc<h_abs, kWarnDAbs>},
    {ExprType::Acos, arg_cached_eval<f_acos>, arg_cached_eval_c<c_acos>, unary_d<g_acos>, unary_dc<h_acos, kWarnDAcos>},
    {ExprType::Asin, arg_cached_eval<f_asin>, arg_cached_eval_c<c_asin>, unary_d<g_asin>, unary_dc<h_asin, kWarnDAsin>},
    {ExprType::Atan, arg_cached_eval<f_atan>, arg_cached_eval_c<c_atan>, unary_d<g_atan>, unary_dc<h_atan, kWarnDAtan>},
    {ExprType::Cos, arg_cached_eval<f_cos>, arg_cached_eval_c<c_cos>, unary_d<g_cos>, unary_dc<h_cos, kNoWarning>},
    {ExprType::Cosh, arg_cached_eval<f_cosh>, arg_cached_eval_c<c_cosh>, unary_d<g_cosh>, unary_dc<h_cosh, kNoWarning>},
    {ExprType::Exp, result_cached_eval<f_exp>, result_cached_eval_c<c_exp>, unary_d<g_exp>, unary_dc<h_exp, kNoWarning>},
    {ExprType::Sin, arg_cached_eval<f_sin>, arg_cached_eval_c<c_sin>, unary_d<g_sin>, unary_dc<h_sin, kNoWarning>},
    {ExprType::Sinh, arg_cached_eval<f_sinh>, arg_cached_eval_c<c_sinh>, unary_d<g_sinh>, unary_dc<h_sinh, kNoWarning>},
    {ExprType::Sqrt, result_cached_eval<f_sqrt>, result_cached_eval_c<c_sqrt>, unary_d<g_sqrt>, unary_dc<h_sqrt, kNoWarning>},
    {ExprType::Tan, tan_eval, tan_eval_c, unary_d<g_tan>, unary_dc<h_tan, kNoWarning>},
    {ExprType::Tanh, result_cached_eval<f_tanh>, result_cached_eval_c<c_tanh>, unary_d<g_tanh>, unary_dc<h_tanh, kNoWarning>},
    {ExprType::Log10, log10_eval, log10_eval_c, unary_d<g_log10>, unary_dc<h_log10, kNoWarning>},
    {ExprType::Log, log_eval, log_eval_c, unary_d<g_log>, unary_dc<h_log, kNoWarning>},
    {ExprType::Db, arg_cached_eval<f_db>, arg_cached_eval_c<c_db>, nondiff_d<kWarnDb>, nondiff_dc<kWarnDb>},
    {ExprType::Real, arg_cached_eval<f_real>, arg_cached_eval_c<c_real>, unary_d<g_real>, unary_dc<h_real, kNoWarning>},
    {ExprType::Imag, arg_cached_eval<f_imag>, arg_cached_eval_c<c_imag>, zero_d, unary_dc<h_imag, kNoWarning>},
    {ExprType::Phase, arg_cached_eval<f_phase>, arg_cached_eval_c<c_phase>, zero_d, unary_dc<h_phase, kNoWarning>},
    {ExprType::Int, arg_cached_eval<f_int>, arg_cached_eval_c<c_int>, zero_d, zero_dc},
    {ExprType::Nint, arg_cached_eval<f_nint>, arg_cached_eval_c<c_nint>, nondiff_d<kWarnNint>, nondiff_dc<kWarnNint>},
    {ExprType::Sgn, arg_cached_eval<f_sgn>, arg_cached_eval_c<c_sgn>, zero_d, zero_dc},
    {ExprType::Asinh, arg_cached_eval<f_asinh>, arg_cached_eval_c<c_asinh>, unary_d<g_asinh>, unary_dc<h_asinh, kNoWarning>},
    {ExprType::Acosh, arg_cached_eval<f_acosh>, arg_cached_eval_c<c_acosh>, unary_d<g_acosh>, unary_dc<h_acosh, kNoWarning>},
    {ExprType::Atanh, arg_cached_eval<f_atanh>, arg_cached_eval_c<c_atanh>, unary_d<g_atanh>, unary_dc<h_atanh, kNoWarning>},
    {ExprType::Add, add_eval, add_eval_c, add_d, add_dc},
    {ExprType::Sub, sub_eval, sub_eval_c, sub_d, sub_dc},
    {ExprType::And, and_eval, and_eval_c, zero_d, zero_dc},
    {ExprType::Or, or_eval, or_eval_c, zero_d, zero_dc},
    {ExprType::Mul, bin_eval<f_mul>, bin_eval_c<c_mul, kNoWarning>, binary_d<g_mul>, binary_dc<h_mul, kNoWarning>},
    {ExprType::Div, bin_eval<f_div>, bin_eval_c<c_div, kNoWarning>, binary_d<g_div>, binary_dc<h_div, kNoWarning>},
    {ExprType::Pow, bin_eval<f_pow>, bin_eval_c<c_pow, kNoWarning>, binary_d<g_pow>, binary_dc<h_pow, kNoWarning>},
    {ExprType::Pwr, bin_eval<f_pwr>, bin_eval_c<c_pwr, kWarnPwr>, binary_d<g_pwr>, binary_dc<h_pwr, kWarnDPwr>},
    {ExprType::Atan2, bin_eval<f_atan2>, bin_eval_c<c_atan2, kNoWarning>, binary_d<g_atan2>, binary_dc<h_atan2, kNoWarning>},
    {ExprType::Eq, bin_eval<f_eq>, bin_eval_c<c_eq, kNoWarning>, zero_d, zero_dc},
    {ExprType::Ne, bin_eval<f_ne>, bin_eval_c<c_ne, kWarnNe>, zero_d, zero_dc},
    {ExprType::Gt, bin_eval<f_gt>, bin_eval_c<c_gt, kWarnGt>, zero_d, zero_dc},
    {ExprType::Lt, bin_eval<f_lt>, bin_eval_c<c_lt, kWarnLt>, zero_d, zero_dc},
    {ExprType::Ge, bin_eval<f_ge>, bin_eval_c<c_ge, kWarnGe>, zero_d, zero_dc},
    {ExprType::Le, bin_eval<f_le>, bin_eval_c<c_le, kWarnLe>, zero_d, zero_dc},
    {ExprType::BitAnd, bin_eval<f_band>, bits_eval_c, zero_d, zero_dc},
    {ExprType::BitOr, bin_eval<f_bor>, bits_eval_c, zero_d, zero_dc},
    {ExprType::BitXor, bin_eval<f_bxor>, bits_eval_c, zero_d, zero_dc},
    {ExprType::BitXnor, bin_eval<f_bxnor>, bits_eval_c, zero_d, zero_dc},
    {ExprType::Shl, bin_eval<f_shl>, bits_eval_c, zero_d, zero_dc},
    {ExprType::Shr, bin_eval<f_shr>, bits_eval_c, zero_d, zero_dc},
    {ExprType::Sign, bin_eval<f_sign>, bin_eval_c<c_sign, kNoWarning>, binary_d<g_sign>, binary_dc<h_sign, kWarnDSign>},
    {ExprType::Min, bin_eval<f_min>, bin_eval_c<c_min, kWarnMin>, binary_d<g_min>, binary_dc<h_min, kWarnDMin>},
    {ExprType::Max, bin_eval<f_max>, bin_eval_c<c_max, kWarnMax>, binary_d<g_max>, binary_dc<h_max, kWarnDMax>},
    {ExprType::Hypot, bin_eval<f_hypot>, bin_eval_c<c_hypot, kNoWarning>, hypot_d, hypot_dc},
    {ExprType::Fmod, bin_eval<f_fmod>, bin_eval_c<c_fmod, kNoWarning>, zero_d, zero_dc},
    {ExprType::Conditional, cond_eval, cond_eval_c, cond_d, cond_dc},
};

} // namespace

// Fills in the four math entries for the types listed in kMath and leaves the other fields, such
// as arg_count and args, as they are. The table must be large enough to be indexed by the highest
// type listed, and it has to be filled before the first node is evaluated through it.
void expr_install_math(ExprOps* table)
{
    for (const MathOps& m : kMath) {
        ExprOps& o = table[static_cast<int>(m.type)];
        o.eval = m.eval;
        o.eval_complex = m.eval_complex;
        o.derivative = m.derivative;
        o.derivative_complex = m.derivative_complex;
    }
}

} // namespace orvel
