// Complex numbers of the network data, with the module's own arithmetic rules:
// division by a zero divisor gives infinity in both parts, the square root is the
// principal one, and a product whose left factor is real takes the short path.
#pragma once

#include <cmath>
#include <limits>

// Limits of the complex number type (the host's infinity value).
template <typename T>
struct AComplex_limits {
    static constexpr T kInfinity = std::numeric_limits<T>::infinity();
};

// A complex number of two doubles: real part, imaginary part. Default 0 + 0j.
struct AComplex {
    double re = 0.0;
    double im = 0.0;

    constexpr AComplex() = default;
    constexpr AComplex(double r, double i = 0.0) : re(r), im(i) {}

    constexpr double Real() const { return re; }
    constexpr double Imag() const { return im; }

    constexpr bool operator==(const AComplex& o) const { return re == o.re && im == o.im; }
    constexpr bool operator!=(const AComplex& o) const { return !(*this == o); }

    inline AComplex& operator+=(const AComplex& b);
    inline AComplex& operator-=(const AComplex& b);
    inline AComplex& operator*=(const AComplex& b);
    inline AComplex& operator/=(const AComplex& b);
    inline AComplex& operator/=(double x);
};

// ---- the arithmetic -------------------------------------------------------

inline AComplex ComplexAdd(const AComplex& a, const AComplex& b) { return {a.re + b.re, a.im + b.im}; }
inline AComplex ComplexSubtract(const AComplex& a, const AComplex& b) { return {a.re - b.re, a.im - b.im}; }

// a·b; a real left factor skips the cross terms.
inline AComplex ComplexMultiply(const AComplex& a, const AComplex& b)
{
    if (a.im == 0.0)
        return {a.re * b.re, a.re * b.im};
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline void ComplexMultiplyAssign(AComplex& a, const AComplex& b) { a = ComplexMultiply(a, b); }

// a /= b; a zero divisor makes both parts infinite.
inline void ComplexDivideAssign(AComplex& a, const AComplex& b)
{
    const double d = b.re * b.re + b.im * b.im;
    if (d == 0.0) {
        a.re = AComplex_limits<double>::kInfinity;
        a.im = AComplex_limits<double>::kInfinity;
        return;
    }
    const double e = 1.0 / d;
    const double r = (a.re * b.re + a.im * b.im) * e;
    const double i = (a.im * b.re - a.re * b.im) * e;
    a.re = r;
    a.im = i;
}

// a / b without a test for a zero divisor.
inline AComplex ComplexDivide(const AComplex& a, const AComplex& b)
{
    const double e = 1.0 / (b.re * b.re + b.im * b.im);
    return {(a.re * b.re + a.im * b.im) * e, (a.im * b.re - a.re * b.im) * e};
}

// a / x; a zero divisor makes both parts infinite.
inline AComplex ComplexDivideByReal(const AComplex& a, double x)
{
    if (x == 0.0)
        return {AComplex_limits<double>::kInfinity, AComplex_limits<double>::kInfinity};
    const double e = 1.0 / x;
    return {a.re * e, a.im * e};
}

inline AComplex ComplexScaleByInt(int k, const AComplex& a) { return {k * a.re, k * a.im}; }

// Principal square root.
inline AComplex ComplexSqrt(const AComplex& a)
{
    if (a.re == 0.0 && a.im == 0.0)
        return {0.0, 0.0};
    const double c = std::sqrt((std::sqrt(a.re * a.re + a.im * a.im) + std::fabs(a.re)) * 0.5);
    const double d = a.im / c * 0.5;
    if (a.re > 0.0)
        return {c, d};
    if (a.im >= 0.0)
        return {d, c};
    return {-d, -c};
}

inline AComplex ComplexCos(const AComplex& a)
{
    return {std::cos(a.re) * std::cosh(a.im), -std::sin(a.re) * std::sinh(a.im)};
}

inline AComplex ComplexSin(const AComplex& a)
{
    return {std::sin(a.re) * std::cosh(a.im), std::cos(a.re) * std::sinh(a.im)};
}

// x^k by repeated squaring; x^0 = 1 for every x.
inline double PowInt(double x, int k)
{
    unsigned m = k < 0 ? 0u - static_cast<unsigned>(k) : static_cast<unsigned>(k);
    double p = x;
    double r = 1.0;
    for (;;) {
        if (m & 1u)
            r *= p;
        if (m < 2u)
            break;
        m /= 2u;
        p *= p;
    }
    return k < 0 ? 1.0 / r : r;
}

// Modulus sqrt(re² + im²).
inline double ComplexAbs(const AComplex& a) { return std::sqrt(a.re * a.re + a.im * a.im); }
inline AComplex ComplexConj(const AComplex& a) { return {a.re, -a.im}; }

// ---- operators, by the rules above ----------------------------------------

inline AComplex operator+(const AComplex& a, const AComplex& b) { return ComplexAdd(a, b); }
inline AComplex operator-(const AComplex& a, const AComplex& b) { return ComplexSubtract(a, b); }
inline AComplex operator-(const AComplex& a) { return {-a.re, -a.im}; }
inline AComplex operator*(const AComplex& a, const AComplex& b) { return ComplexMultiply(a, b); }
inline AComplex operator*(double x, const AComplex& a) { return {x * a.re, x * a.im}; }
inline AComplex operator*(const AComplex& a, double x) { return {a.re * x, a.im * x}; }
inline AComplex operator*(int k, const AComplex& a) { return ComplexScaleByInt(k, a); }
inline AComplex operator/(const AComplex& a, const AComplex& b) { return ComplexDivide(a, b); }
inline AComplex operator/(const AComplex& a, double x) { return ComplexDivideByReal(a, x); }

inline AComplex& AComplex::operator+=(const AComplex& b) { re += b.re; im += b.im; return *this; }
inline AComplex& AComplex::operator-=(const AComplex& b) { re -= b.re; im -= b.im; return *this; }
inline AComplex& AComplex::operator*=(const AComplex& b) { ComplexMultiplyAssign(*this, b); return *this; }
inline AComplex& AComplex::operator/=(const AComplex& b) { ComplexDivideAssign(*this, b); return *this; }
inline AComplex& AComplex::operator/=(double x) { *this = ComplexDivideByReal(*this, x); return *this; }

inline AComplex sqrt(const AComplex& a) { return ComplexSqrt(a); }
inline AComplex cos(const AComplex& a) { return ComplexCos(a); }
inline AComplex sin(const AComplex& a) { return ComplexSin(a); }
inline double abs(const AComplex& a) { return ComplexAbs(a); }
inline AComplex conj(const AComplex& a) { return ComplexConj(a); }
