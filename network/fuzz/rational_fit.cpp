// Rational fitting on arbitrary numbers: continued-fraction fits, error estimates and
// adaptive fits of byte-chosen sizes, indices and values (including NaN, infinities, zeros,
// repeated frequencies and extreme magnitudes). Any failed consistency check aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "network/ContinuedFraction.h"
#include "network/FitError.h"
#include "network/RationalFit.h"
#include "platform/host/core/Assert.h"

namespace {

// Deals the input out one byte at a time. Once it is used up, every draw reads as 0, so Number()
// then gives (0 - 100) / 16 = -6.25 and nothing reads past the end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool More() const { return p_ < end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    // The bound is inclusive: Small(2) gives 0, 1 or 2.
    int Small(int most) { return Byte() % (most + 1); }
    // A number: mostly small multiples of 1/16, sometimes a special value.
    double Number()
    {
        // Bytes 0 to 199 map to -6.25 up to 6.1875; the other 56 wrap around the table of special
        // values.
        const uint8_t b = Byte();
        if (b < 200)
            return (b - 100) / 16.0;
        static const double special[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(), 1e-300, 1e300, 1e-31, 1e-15,
                                         std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                                         1e9, 3e9, 2e9, 1.0, 0.5};
        return special[(b - 200) % (sizeof special / sizeof special[0])];
    }
    AComplex Complex()
    {
        // The real part is drawn in its own statement because C++ leaves the order of argument
        // evaluation open; the same bytes thus give the same number under any compiler.
        const double re = Number();
        return AComplex(re, Number());
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

void FuzzFraction(Reader& r)
{
    const int count = r.Small(9);
    // One sample fewer than count, exactly count, or one more; a count of 0 can give -1, which
    // leaves both lists empty.
    const int have = count + r.Small(2) - 1;
    std::vector<double> F;
    std::vector<AComplex> V;
    for (int i = 0; i < have; ++i) {
        F.push_back(r.Number());
        V.push_back(r.Complex());
    }
    std::vector<int> index;
    if (r.Byte() & 1) {
        // Entries run from -1 to 11 while at most ten samples exist, so indices can be out of
        // range on either side or repeated.
        for (int i = 0; i < count; ++i)
            index.push_back(r.Small(12) - 1);
    }
    ContinuedFraction cf;
    cf.Fit(count, F, V, index);
    for (int i = 0; i < 4; ++i)
        cf.Evaluate(r.Complex());
    for (double x : F)
        cf.EvaluateAt(x);
}

void FuzzEstimate(Reader& r)
{
    const int elements = r.Small(11);
    const int length = r.Small(6);
    std::vector<double> f;
    for (int i = 0; i < length; ++i)
        f.push_back(r.Number());
    RealVector F(length);
    for (int i = 0; i < length; ++i)
        F[i] = f[static_cast<size_t>(i)];
    ElementSampleLists E;
    for (int e = 0; e < elements; ++e) {
        // A byte divisible by 8 makes this element's list one value shorter than F.
        ComplexVector v(length - (r.Byte() % 8 == 0 ? 1 : 0));
        for (int i = 0; i < v.Size(); ++i)
            v[i] = r.Complex();
        E.push_back(std::move(v));
    }
    const int m = r.Small(6) - 1;
    std::vector<int> P, R;
    if (r.Byte() & 1) {
        for (int i = 0; i < std::max(m, 0); ++i)
            P.push_back(r.Small(7) - 1);
    }
    const int b = r.Small(5) - 1;
    // The bound is drawn again at each test, yet R ends up with b - 1 or b entries. For b = 3, i =
    // 0 and 1 pass, i = 2 passes on an odd byte and i = 3 never does.
    for (int i = 0; i < std::max(b, 0) + r.Small(1) - 1; ++i)
        R.push_back(r.Small(7) - 1);
    ratPoly_method est;
    est.SetValueScale(r.Complex());
    est.SetFilterTolerance(r.Number());
    est.Estimate(m, P, F, E, b, R);
    est.ErrorAt(r.Number(), r.Small(12) - 1);
    est.MagnitudeAt(r.Number(), r.Small(12) - 1);
}

void FuzzAdaptive(Reader& r)
{
    // The ends are drawn independently, so the range may be reversed, empty or not finite.
    const double lo = r.Number() * 1e9;
    const double hi = r.Number() * 1e9;
    const int n = r.Small(2);
    const double tol = std::fabs(r.Number()) * 1e-3;
    AdaptiveInterp fit(lo, hi, n, tol, r.Small(6));
    int estimates = 0;
    for (int op = 0; op < 16 && r.More(); ++op) {
        switch (r.Small(5)) {
        case 0: {
            const int rows = r.Small(3);
            ComplexMatrix S(rows, r.Byte() & 1 ? rows : r.Small(3));
            for (int i = 0; i < S.Size(); ++i)
                S.Data()[i] = r.Complex();
            // Kinds run from -1 to 7, so only the low side is invalid here; a byte divisible by 16
            // passes null.
            fit.AddMatrixSample(r.Small(8) - 1, r.Number() * 1e9, r.Byte() % 16 ? &S : nullptr);
            break;
        }
        case 1: {
            ComplexVector v(r.Small(3));
            for (int i = 0; i < v.Size(); ++i)
                v[i] = r.Complex();
            fit.AddSample(r.Small(8) - 1, r.Number() * 1e9, &v);
            break;
        }
        case 2:
            // Two calls per input at most, which bounds the time spent on estimates.
            if (estimates++ < 2) {
                double f = 0.0;
                fit.NextFrequency(f);
            }
            break;
        case 3:
            // Kinds -1 to 8 reach one past the valid ones on both sides.
            fit.Evaluate(r.Small(9) - 1, r.Number() * 1e9);
            break;
        case 4:
            fit.SetLastSuggestion(r.Number());
            break;
        default:
            // Draws 4 and 5 both land here, so the range can change while samples are already
            // stored.
            fit.SetRange(r.Number() * 1e9, r.Number() * 1e9, r.Number());
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool handler = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) -> brv::AssertAnswer { std::abort(); });
        return true;
    }();
    (void)handler;
    Reader r(data, size);
    // The first byte modulo 3 picks the target and the remaining bytes drive it.
    switch (r.Small(2)) {
    case 0:
        FuzzFraction(r);
        break;
    case 1:
        FuzzEstimate(r);
        break;
    default:
        FuzzAdaptive(r);
        break;
    }
    return 0;
}
