#include "soldata/OrvelSolutionTransform.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

const char kSource[] = "OrvelSolutionTransform";

using Complex = std::complex<double>;

// Bins DecimateMinMax makes at most (two points each).
constexpr double kMaxBins = double(1 << 24);

bool SameLengths(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders)
{
    return !x.empty() && y.size() == x.size() && orders.size() == x.size();
}

// The Lagrange polynomial through samples first .. last evaluated at t.
double Lagrange(const std::vector<double>& x, const std::vector<double>& y, size_t first, size_t last, double t)
{
    double sum = 0.0;
    for (size_t m = first; m <= last; ++m) {
        double term = y[m];
        for (size_t l = first; l <= last; ++l)
            if (l != m) term *= (t - x[l]) / (x[m] - x[l]);
        sum += term;
    }
    return sum;
}

// The number of samples before interval i that its order uses (1 for a line).
size_t OrderSpan(int32_t order) { return order == 2 || order == 3 ? static_cast<size_t>(order) : 1; }

// The local polynomial of interval i (1 <= i < n) at t. With fewer samples before i than its
// order needs, the line through i-1 and i stands in.
double LocalPolynomial(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders,
                       size_t i, double t)
{
    size_t span = OrderSpan(orders[i]);
    if (span > i) span = 1;
    return Lagrange(x, y, i - span, i, t);
}

// The plain product (std::complex's operator checks for infinities through a library call).
inline Complex Mul(Complex a, Complex b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Taylor coefficients of J_d(theta) = integral over [0, 1] of u^d exp(-j theta u) du =
// P_d(theta^2) - j theta Q_d(theta^2), for d = 0 .. 3 and powers of theta^2 below kTerms.
constexpr int kTerms = 13;
struct MomentSeries {
    double p[4][kTerms], q[4][kTerms];
    MomentSeries()
    {
        double even = 1.0, odd = 1.0; // (2m)!, (2m + 1)!
        for (int m = 0; m < kTerms; ++m) {
            if (m > 0) {
                even *= double(2 * m - 1) * double(2 * m);
                odd *= double(2 * m) * double(2 * m + 1);
            }
            const double sign = m % 2 ? -1.0 : 1.0;
            for (int d = 0; d < 4; ++d) {
                p[d][m] = sign / (even * double(2 * m + d + 1));
                q[d][m] = sign / (odd * double(2 * m + d + 2));
            }
        }
    }
};
const MomentSeries kSeries;

// J_0 .. J_order at |theta| >= 2 by the upward recurrence J_d = (d J_{d-1} - e) / (j theta),
// stable enough there for d <= 3; e = exp(-j theta) = ev conj(eu), the phases at the piece's ends.
inline void UnitMomentsByRecurrence(double theta, int order, const Complex& ev, const Complex& eu, Complex J[4])
{
    const Complex e = Mul(ev, std::conj(eu));
    const Complex over(0.0, -1.0 / theta); // 1 / (j theta)
    J[0] = Mul(1.0 - e, over);
    for (int d = 1; d <= order; ++d) J[d] = Mul(double(d) * J[d - 1] - e, over);
}

// Terms of the series that |theta| below `bound` needs for full precision.
inline int SeriesTerms(double bound) { return bound < 1e-3 ? 3 : bound < 0.05 ? 5 : bound < 0.5 ? 8 : kTerms; }

// Coefficients c[0..3] of the polynomial through samples first .. last in s = t - u.
void ShiftedCoefficients(const std::vector<double>& x, const std::vector<double>& y, size_t first, size_t last,
                         double u, double c[4])
{
    std::fill(c, c + 4, 0.0);
    for (size_t m = first; m <= last; ++m) {
        double basis[4] = {1.0, 0.0, 0.0, 0.0}; // product of (s + u - x_l) / (x_m - x_l)
        int degree = 0;
        for (size_t l = first; l <= last; ++l) {
            if (l == m) continue;
            const double scale = 1.0 / (x[m] - x[l]);
            const double shift = (u - x[l]) * scale;
            for (int d = degree + 1; d >= 1; --d) basis[d] = basis[d] * shift + basis[d - 1] * scale;
            basis[0] *= shift;
            ++degree;
        }
        for (int d = 0; d <= degree; ++d) c[d] += y[m] * basis[d];
    }
}

// One piece [u, u + h] of the window with the polynomial of its interval in s = t - u.
struct Piece {
    double u, h;
    int order;
    double c[4];
};

// Adds the piece [u, v] in interval i when its interval has a polynomial of order 1 to 3 with
// its samples; any other piece adds nothing.
void AddPiece(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders, size_t i,
              double u, double v, std::vector<Piece>& pieces)
{
    if (i >= x.size() || !(v > u)) return;
    const int32_t order = orders[i];
    if (order < 1 || order > 3 || static_cast<size_t>(order) > i) return;
    Piece p{u, v - u, order, {}};
    ShiftedCoefficients(x, y, i - order, i, u, p.c);
    pieces.push_back(p);
}

// exp(-j omega_k t) for every frequency: with frequencies evenly spaced (harmonics), one
// rotation per step instead of one sine and cosine per frequency.
void Phases(double t, const std::vector<double>& omegas, bool even, std::vector<Complex>& out)
{
    if (even) {
        const Complex step = std::polar(1.0, -(omegas[1] - omegas[0]) * t);
        out[0] = std::polar(1.0, -omegas[0] * t);
        for (size_t k = 1; k < omegas.size(); ++k) out[k] = Mul(out[k - 1], step);
        return;
    }
    for (size_t k = 0; k < omegas.size(); ++k) out[k] = std::polar(1.0, -omegas[k] * t);
}

// Whether the frequencies are evenly spaced to rounding.
bool EvenlySpaced(const std::vector<double>& omegas)
{
    if (omegas.size() < 3) return false;
    const double step = omegas[1] - omegas[0];
    for (size_t k = 2; k < omegas.size(); ++k) {
        const double expected = omegas[0] + double(k) * step;
        if (!(std::fabs(omegas[k] - expected) <= 1e-14 * std::max(std::fabs(omegas[k]), std::fabs(step)))) return false;
    }
    return true;
}

// Adds to A[k] the integral of every piece times exp(-j omega_k t): the sum over d of
// c_d h^(d+1) J_d(omega_k h), times the phase at the piece's start. Below |theta| = 2 the series
// of the J_d are combined per piece into two polynomials in theta^2, so each frequency costs
// two short Horner evaluations.
void IntegratePieces(const std::vector<Piece>& pieces, const std::vector<double>& omegas, std::vector<Complex>& A)
{
    const size_t K = omegas.size();
    const bool even = EvenlySpaced(omegas);
    double maxOmega = 0.0;
    for (double w : omegas) maxOmega = std::max(maxOmega, std::fabs(w));
    std::vector<Complex> Eu(K), Ev(K);
    double last = std::numeric_limits<double>::quiet_NaN();
    for (const Piece& p : pieces) {
        if (!(p.u == last)) Phases(p.u, omegas, even, Eu); // pieces that follow on share the phases
        last = p.u + p.h;
        Phases(last, omegas, even, Ev);

        double w[4]; // c_d h^(d+1)
        double hp = p.h;
        for (int d = 0; d <= p.order; ++d, hp *= p.h) w[d] = p.c[d] * hp;
        const int terms = SeriesTerms(std::min(maxOmega * p.h, 2.0));
        double W[kTerms], V[kTerms];
        for (int m = 0; m < terms; ++m) {
            W[m] = V[m] = 0.0;
            for (int d = 0; d <= p.order; ++d) {
                W[m] += w[d] * kSeries.p[d][m];
                V[m] += w[d] * kSeries.q[d][m];
            }
        }
        for (size_t k = 0; k < K; ++k) {
            const double theta = omegas[k] * p.h;
            Complex sum;
            if (std::fabs(theta) < 2.0) {
                const double t2 = theta * theta;
                double P = W[terms - 1], Q = V[terms - 1];
                for (int m = terms - 2; m >= 0; --m) {
                    P = P * t2 + W[m];
                    Q = Q * t2 + V[m];
                }
                sum = Complex(P, -theta * Q);
            } else {
                Complex J[4];
                UnitMomentsByRecurrence(theta, p.order, Ev[k], Eu[k], J);
                sum = 0.0;
                for (int d = 0; d <= p.order; ++d) sum += w[d] * J[d];
            }
            A[k] += Mul(Eu[k], sum);
        }
        Eu.swap(Ev);
    }
}

} // namespace

size_t InterpolateAt(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders,
                     const std::vector<double>& queries, std::vector<double>& out)
{
    out.clear();
    if (!SameLengths(x, y, orders) || queries.size() < 2) return 0;
    out.reserve(queries.size());
    const size_t n = x.size();
    size_t last = n; // the previous query's sample index (n: none yet)
    for (double q : queries) {
        // The first sample not below q: the previous query's or the next one when q lies in
        // their interval (grids ascend), else by bisection.
        size_t i;
        if (last < n && q <= x[last] && (last == 0 || x[last - 1] < q))
            i = last;
        else if (last + 1 < n && x[last] < q && q <= x[last + 1])
            i = last + 1;
        else
            i = static_cast<size_t>(std::lower_bound(x.begin(), x.end(), q) - x.begin());
        last = i;
        if (i == 0) {
            out.push_back(y[0]);
            continue;
        }
        if (i >= n) { // beyond the last sample: the last value holds
            out.push_back(y[n - 1]);
            continue;
        }
        if (orders[i] == 2 && !BRV_ASSERT_TEXT(kSource, i >= 2, "index >= 2")) return 0;
        if (orders[i] == 3 && !BRV_ASSERT_TEXT(kSource, i >= 3, "index >= 3")) return 0;
        out.push_back(LocalPolynomial(x, y, orders, i, q));
    }
    return queries.size();
}

size_t ResampleUniform(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders,
                       double low, double high, size_t count, std::vector<double>& grid, std::vector<double>& out)
{
    grid.clear();
    out.clear();
    if (!(low < high) || x.empty() || y.size() != x.size() || count < 2) return 0;
    const double a = std::max(low, x.front());
    const double b = std::min(high, x.back());
    if (!(a < b)) return 0;
    grid.resize(count);
    for (size_t i = 0; i < count; ++i) grid[i] = a + double(i) * (b - a) / double(count - 1);
    return InterpolateAt(x, y, orders, grid, out);
}

size_t DecimateMinMax(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders,
                      double low, double high, double width, std::vector<double>& outX, std::vector<double>& outY)
{
    outX.clear();
    outY.clear();
    if (!SameLengths(x, y, orders) || !(width > 0) || !std::isfinite(width)) return 0;
    const size_t n = x.size();
    const double a = std::max(low, x.front());
    const double b = std::min(high, x.back());
    double binCount = 1.0;
    if (b > a) binCount = std::floor((b - a) / width) + 1.0;
    if (!(binCount <= kMaxBins)) return 0;
    const size_t bins = static_cast<size_t>(binCount);
    outX.reserve(2 * bins + 2);
    outY.reserve(2 * bins + 2);
    auto emit = [&](double t, double v) {
        outX.push_back(t);
        outY.push_back(v);
    };

    if (x.front() < a) emit(x.front(), y.front());
    size_t hi = 0;
    for (size_t j = 0; j < bins; ++j) {
        const double centre = j + 1 == bins ? b : a + double(j) * width;
        size_t lo;
        if (j == 0) {
            lo = static_cast<size_t>(std::lower_bound(x.begin(), x.end(), centre - width / 2) - x.begin());
            hi = lo;
        } else {
            lo = hi;
        }
        hi = static_cast<size_t>(std::lower_bound(x.begin() + hi, x.end(), centre + width / 2) - x.begin());
        if (hi <= lo) {
            hi = lo;
            if (lo == 0)
                emit(centre, y.front());
            else if (lo >= n - 1)
                emit(centre, y.back());
            else
                emit(centre, LocalPolynomial(x, y, orders, lo, centre));
        } else if (hi - lo == 1) {
            emit(x[lo], y[lo]);
        } else {
            size_t iMax = lo, iMin = lo;
            for (size_t k = lo + 1; k < hi; ++k) {
                if (y[k] > y[iMax]) iMax = k;
                if (y[k] < y[iMin]) iMin = k;
            }
            const size_t first = std::min(iMin, iMax), second = std::max(iMin, iMax);
            emit(x[first], y[first]);
            if (second != first) emit(x[second], y[second]);
        }
    }
    if (b < x.back()) emit(x.back(), y.back());
    return outX.size();
}

size_t FourierIntegrate(const std::vector<double>& x, const std::vector<int32_t>& orders, const std::vector<double>& y,
                        double start, double length, const std::vector<double>& frequencies, std::vector<double>& re,
                        std::vector<double>& im)
{
    re.clear();
    im.clear();
    if (!SameLengths(x, y, orders) || !(length > 0) || frequencies.empty()) return 0;
    const size_t n = x.size();
    const double end = start + length;
    const size_t i0 = static_cast<size_t>(std::lower_bound(x.begin(), x.end(), start) - x.begin());
    const size_t i1 = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), end) - x.begin());
    BRV_ASSERT_TEXT(kSource, n >= 2 && i0 <= n - 2, "false");

    // The window must not begin inside an interval without a polynomial.
    if (i0 < n) {
        const int32_t o = orders[i0];
        const bool none = o == 0 || (o == 1 && i0 == 0) || (o == 2 && i0 < 2) || (o == 3 && i0 < 3);
        if (none) BRV_ASSERT_TEXT(kSource, x[i0] == start && i0 + 1 < n && orders[i0 + 1] == 1, "false");
    }

    std::vector<double> omegas(frequencies.size());
    for (size_t k = 0; k < frequencies.size(); ++k) omegas[k] = 2.0 * std::numbers::pi * frequencies[k];
    std::vector<Piece> pieces;
    if (i0 < n && x[i0] <= end) {
        pieces.reserve(i1 - i0 + 1);
        if (start < x[i0]) AddPiece(x, y, orders, i0, start, x[i0], pieces);
        for (size_t i = i0 + 1; i < i1; ++i) AddPiece(x, y, orders, i, x[i - 1], x[i], pieces);
        if (i1 > 0 && i1 < n && end > x[i1 - 1]) AddPiece(x, y, orders, i1, x[i1 - 1], end, pieces);
    } else if (i0 < n) {
        AddPiece(x, y, orders, i0, start, end, pieces);
    }
    std::vector<Complex> A(frequencies.size(), 0.0);
    IntegratePieces(pieces, omegas, A);

    re.resize(A.size());
    im.resize(A.size());
    for (size_t k = 0; k < A.size(); ++k) {
        const double scale = (k == 0 ? 1.0 : 2.0) / length;
        re[k] = A[k].real() * scale;
        im[k] = A[k].imag() * scale;
    }
    return A.size();
}

bool PlanSpectralLines(uint32_t point, const std::vector<double>& frequencies, SpectralLinePlan& plan,
                       orvel::sdf_reader_interface* reader)
{
    plan.lineFrequencies.clear();
    plan.terms.clear();
    const size_t m = frequencies.size();
    if (!reader || m == 0) return false;

    // Matrix 1: the mixing indices, lines x tones, first dimension fastest.
    std::vector<uint32_t> dims;
    reader->matrix_dims(dims, point, 1);
    if (dims.size() != 2 || dims[0] != m) return false;
    const size_t tones = dims[1];
    const uint64_t count = uint64_t(m) * tones;
    const uint64_t bytes = reader->matrix_size(point, 1);
    if (count == 0 || (bytes != count * 4 && bytes != count * 8)) return false;
    std::vector<double> raw((bytes + 7) / 8);
    std::vector<uint32_t> readDims;
    if (!reader->read_matrix_with_dims(point, 1, raw.data(), raw.size() * sizeof(double), readDims) || readDims != dims)
        return false;
    std::vector<int32_t> indices(count);
    if (bytes == count * 4) {
        std::memcpy(indices.data(), raw.data(), count * 4);
    } else {
        for (size_t k = 0; k < count; ++k) {
            const double v = raw[k];
            indices[k] = std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
        }
    }

    size_t h = m;
    if (tones == 1 && frequencies.back() == 0 && m > 1) --h;

    struct Line {
        double frequency;
        std::vector<int32_t> mixing;
        size_t source;
        bool conjugated;
    };
    std::vector<Line> lines(h);
    for (size_t i = 0; i < h; ++i) {
        Line& l = lines[i];
        l.conjugated = frequencies[i] < 0;
        l.frequency = std::fabs(frequencies[i]);
        l.source = i;
        l.mixing.resize(tones);
        for (size_t t = 0; t < tones; ++t) {
            const int32_t v = indices[i + m * t];
            l.mixing[t] = l.conjugated ? (v == std::numeric_limits<int32_t>::min() ? v : -v) : v;
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.mixing < b.mixing; });
    lines.erase(std::unique(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.mixing == b.mixing; }),
                lines.end());
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.frequency < b.frequency; });
    plan.terms.reserve(lines.size());
    for (const Line& l : lines) {
        if (plan.lineFrequencies.empty() || l.frequency != plan.lineFrequencies.back())
            plan.lineFrequencies.push_back(l.frequency);
        plan.terms.push_back({l.source, plan.lineFrequencies.size() - 1, l.conjugated});
    }
    return true;
}

void MergeSpectralLines(uint32_t point, const std::vector<double>& frequencies, const std::vector<double>& re,
                        const std::vector<double>& im, std::vector<double>& lineFrequencies,
                        std::vector<AComplex>& amplitudes, orvel::sdf_reader_interface* reader)
{
    lineFrequencies.clear();
    amplitudes.clear();
    const size_t m = frequencies.size();
    if (m == 0 || re.size() != m || im.size() != m) return;
    SpectralLinePlan plan;
    if (!PlanSpectralLines(point, frequencies, plan, reader)) return;
    amplitudes.assign(plan.lineFrequencies.size(), AComplex(0.0, 0.0));
    std::vector<bool> started(plan.lineFrequencies.size(), false);
    for (const SpectralLinePlan::Term& term : plan.terms) {
        const AComplex a(re[term.source], term.conjugated ? -im[term.source] : im[term.source]);
        if (started[term.line]) {
            amplitudes[term.line] += a;
        } else {
            amplitudes[term.line] = a;
            started[term.line] = true;
        }
    }
    lineFrequencies = std::move(plan.lineFrequencies);
}

double SynthesizeWaveform(double t, const std::vector<double>& lineFrequencies, const std::vector<AComplex>& amplitudes)
{
    if (amplitudes.empty()) return 0.0;
    double value = amplitudes[0].re;
    const size_t n = std::min(lineFrequencies.size(), amplitudes.size());
    for (size_t k = 1; k < n; ++k) {
        const double phase = 2.0 * std::numbers::pi * lineFrequencies[k] * t;
        value += 2.0 * (amplitudes[k].re * std::cos(phase) - amplitudes[k].im * std::sin(phase));
    }
    return value;
}

size_t TimeWaveformFromHarmonics(uint32_t point, const std::vector<double>& frequencies, const std::vector<double>& re,
                                 const std::vector<double>& im, std::vector<double>& times,
                                 std::vector<double>& values, unsigned periods, orvel::sdf_reader_interface* reader)
{
    times.clear();
    values.clear();
    if (frequencies.empty() || re.size() != frequencies.size() || im.size() != frequencies.size()) return 0;
    std::vector<double> F;
    std::vector<AComplex> A;
    MergeSpectralLines(point, frequencies, re, im, F, A, reader);
    if (F.empty()) return 0;

    // The period of the second stored frequency; without one, of the lowest non-zero line.
    double base = frequencies.size() > 1 ? std::fabs(frequencies[1]) : 0.0;
    if (!(base > 0) || !std::isfinite(base)) {
        base = 0.0;
        for (double f : F)
            if (f > 0 && std::isfinite(f)) {
                base = f;
                break;
            }
    }
    if (base == 0.0) return 0;
    const double dt = 0.001 / base;
    const size_t count = size_t(periods) * 1000;
    times.resize(count);
    values.resize(count);
    for (size_t n = 0; n < count; ++n) {
        times[n] = double(n) * dt;
        values[n] = SynthesizeWaveform(times[n], F, A);
    }
    return count;
}
