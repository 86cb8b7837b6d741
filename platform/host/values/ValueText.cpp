/*
 * Turns typed numbers into doubles, powers of ten and units, and turns doubles back into text.
 * ParseNumberWithUnit and ParseComplex trim the text, scan digits with ScanUnsignedNumber and
 * resolve a suffix through LookupSuffix; a scanner that finds no number returns the position it
 * started from. The typed digits and the power of ten of a prefix are kept apart, so that
 * ScaleDecimal and NumberToSI can convert the decimal text once instead of multiplying a rounded
 * double. No state is kept between calls.
 */
#include "platform/host/values/ValueText.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/values/Units.h"

namespace valtext {

std::wstring_view TrimView(std::wstring_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

size_t ScanUnsignedNumber(std::wstring_view s, size_t pos, double& value)
{
    size_t i = pos;
    // Digits on both sides of the point share this count, so "5." and ".5" are numbers and a lone
    // "." is not.
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == L'.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return pos;
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == L'+' || s[j] == L'-'))
            ++j;
        // An exponent is taken when a digit follows it; in "5e" or "5e+" the scan ends before the
        // "e", which is left to the caller as a suffix.
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    std::string buf;
    buf.reserve(i - pos);
    for (size_t k = pos; k < i; ++k)
        buf.push_back(static_cast<char>(s[k]));
    double v = 0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        v = std::strtod(buf.c_str(), nullptr);  // overflow gives inf, underflow 0
    else if (r.ec != std::errc() || r.ptr != buf.data() + buf.size())
        return pos;
    value = v;
    return i;
}

// Joins both powers of ten in one text and converts once, so there is one rounding: "4.7e3" with 3
// becomes "4.7e6". A sign in front, or a character outside digits, point and exponent, gives
// false.
bool ScaleDecimal(std::wstring_view numberText, int pow10, double& value)
{
    std::string mantissa;
    long exponent = 0;
    size_t i = 0;
    for (; i < numberText.size() && numberText[i] != L'e' && numberText[i] != L'E'; ++i) {
        const wchar_t c = numberText[i];
        if (!IsDigit(c) && c != L'.')
            return false;
        mantissa.push_back(static_cast<char>(c));
    }
    if (mantissa.empty())
        return false;
    if (i < numberText.size()) {
        ++i;
        bool neg = false;
        if (i < numberText.size() && (numberText[i] == L'+' || numberText[i] == L'-'))
            neg = numberText[i++] == L'-';
        if (i >= numberText.size())
            return false;
        for (; i < numberText.size(); ++i) {
            if (!IsDigit(numberText[i]))
                return false;
            if (exponent < 100000000)  // beyond any double either way
                exponent = exponent * 10 + (numberText[i] - L'0');
        }
        if (neg)
            exponent = -exponent;
    }
    const std::string text = mantissa + "e" + std::to_string(exponent + pow10);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        v = std::strtod(text.c_str(), nullptr);
    else if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return false;
    value = v;
    return true;
}

// Keeps the mantissa as typed and rewrites the exponent alone: "4.7e-2" with 3 gives -2 + 3 = 1,
// hence "4.7e1". The text must be a valid unsigned number already, since nothing here refuses one.
AString ShiftDecimalText(std::wstring_view numberText, int pow10)
{
    if (pow10 == 0)
        return AString(numberText);
    size_t e = 0;
    while (e < numberText.size() && numberText[e] != L'e' && numberText[e] != L'E')
        ++e;
    long exponent = 0;
    if (e < numberText.size()) {
        size_t i = e + 1;
        bool neg = false;
        if (i < numberText.size() && (numberText[i] == L'+' || numberText[i] == L'-'))
            neg = numberText[i++] == L'-';
        for (; i < numberText.size() && IsDigit(numberText[i]); ++i)
            if (exponent < 100000000)
                exponent = exponent * 10 + (numberText[i] - L'0');
        if (neg)
            exponent = -exponent;
    }
    return AString(numberText.substr(0, e)) + L"e" + AString(std::to_wstring(exponent + pow10));
}

bool DecimalPower(double factor, int& pow10)
{
    // Written as a negation so that NaN is refused as well as zero and negative factors.
    if (!(factor > 0))
        return false;
    const double lg = std::log10(factor);
    const double k = std::round(lg);
    // A factor of 2.54 has a logarithm near 0.405, too far from 0, and fails. Infinity passes the
    // first test, as inf - inf is NaN, and is stopped by the limit of 300.
    if (std::fabs(lg - k) > 1e-12 || std::fabs(k) > 300)
        return false;
    pow10 = static_cast<int>(k);
    return true;
}

double NumberToSI(const NumberWithUnit& nu, int units)
{
    const UnitDefinition* d = Units::GetUnitDef(units);
    int k = 0;
    // A number in a unit of decimal scale is converted from its digits: "5" with a unit of power 9
    // becomes ScaleDecimal("5", 9) = 5e9. A unit without such a power, or a number without digits,
    // takes the conversion at the end.
    if ((!d || d->GetDecimalPower(k)) && !nu.digits.empty()) {
        if (nu.prefixPow10 == 0 && k == 0)
            return nu.number;  // read exactly already
        double v = 0;
        if (ScaleDecimal(nu.digits, nu.prefixPow10 + k, v))
            return nu.negative ? -v : v;
    }
    return Units::ConvertToSI(nu.number, units);
}

namespace {

bool PrefixScale(wchar_t c, double& scale, int& pow10)
{
    switch (c) {
    case L'f': pow10 = -15; break;
    case L'p': pow10 = -12; break;
    case L'n': pow10 = -9; break;
    case L'u': pow10 = -6; break;
    case L'm': pow10 = -3; break;
    case L'k': pow10 = 3; break;
    case L'M': pow10 = 6; break;
    case L'G': pow10 = 9; break;
    case L'T': pow10 = 12; break;
    default: return false;
    }
    scale = std::pow(10.0, pow10);
    return true;
}

}  // namespace

bool LookupSuffix(std::wstring_view suffix, int& fullUnitType, double& scale, int* prefixPow10)
{
    scale = 1.0;
    if (prefixPow10)
        *prefixPow10 = 0;
    fullUnitType = Units::kNoUnit;
    if (suffix.empty())
        return true;
    if (suffix.size() > 16)
        return false;
    const AString text(suffix);
    // Exact spelling of a unit first ("F" farad, "S" siemens, "m"... is no unit).
    const UnitDefinition* d = Units::GetUnitDef(text, Units::kAnyUnit);
    if (d && d->GetUnitString() == text) {
        fullUnitType = d->GetFullUnitType();
        return true;
    }
    int p = 0;
    // Tried before a unit found in another spelling, so that "f" is the prefix 10^-15 and not the
    // unit "F".
    if (suffix.size() == 1 && PrefixScale(suffix[0], scale, p)) {
        if (prefixPow10)
            *prefixPow10 = p;
        return true;
    }
    if (d) {
        fullUnitType = d->GetFullUnitType();
        return true;
    }
    return false;
}

// Splits the text into sign, unsigned digits and suffix, and writes out at the very end, so a
// refusal leaves it as it was.
bool ParseNumberWithUnit(std::wstring_view text, NumberWithUnit& out)
{
    const std::wstring_view s = TrimView(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) {
        negative = s[i] == L'-';
        ++i;
    }
    double v = 0;
    const size_t end = ScanUnsignedNumber(s, i, v);
    if (end == i)
        return false;
    size_t j = end;
    while (j < s.size() && IsBlank(s[j]))
        ++j;
    const std::wstring_view suffix = s.substr(j);
    // Blanks, operators and "$" in the suffix refuse the text, so "5*2" or "5 GHz x" is no number
    // here.
    for (wchar_t c : suffix)
        if (!IsIdentChar(c) || c == L'$')
            return false;
    int units = Units::kNoUnit;
    double scale = 1.0;
    int prefixPow10 = 0;
    if (!LookupSuffix(suffix, units, scale, &prefixPow10))
        return false;
    const std::wstring_view digits = s.substr(i, end - i);
    // The prefix is applied to the digits and not to the rounded double: "4.7k" is converted as
    // "4.7e3". Without a prefix scale is 1.
    if (prefixPow10 != 0 && !ScaleDecimal(digits, prefixPow10, v))
        return false;
    else if (prefixPow10 == 0)
        v *= scale;
    if (!std::isfinite(v))
        return false;  // out of the range of a double
    out.number = negative ? -v : v;
    out.negative = negative;
    out.digits = AString(digits);
    out.prefixPow10 = prefixPow10;
    out.units = units;
    out.prefixed = units == Units::kNoUnit && !suffix.empty();
    // For a bare number or one with a prefix, numberText is the whole trimmed text, "10k" for
    // example; with a unit it ends at the digits, so "5 GHz" gives "5" and "GHz".
    if (units == Units::kNoUnit) {
        out.numberText = AString(s);
        out.unitText.clear();
    } else {
        out.numberText = AString(s.substr(0, end));
        out.unitText = AString(suffix);
    }
    return true;
}

namespace {

// A signed real number at `pos` (blanks skipped before it); returns the end or pos.
size_t ScanSigned(std::wstring_view s, size_t pos, double& v)
{
    size_t i = pos;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) {
        neg = s[i] == L'-';
        ++i;
        while (i < s.size() && IsBlank(s[i]))
            ++i;
    }
    double x = 0;
    const size_t e = ScanUnsignedNumber(s, i, x);
    // Returning pos gives back the blanks and the sign passed over, so the caller can read them
    // anew, as in "-j".
    if (e == i)
        return pos;
    v = neg ? -x : x;
    return e;
}

bool IsImagUnit(wchar_t c) { return c == L'j' || c == L'i'; }

bool ParseComplexBody(std::wstring_view s, std::complex<double>& z)
{
    s = TrimView(s);
    if (s.empty())
        return false;
    // "(re, im)" pair form.
    if (s.front() == L'(' && s.back() == L')') {
        const std::wstring_view inner = s.substr(1, s.size() - 2);
        const size_t comma = inner.find(L',');
        if (comma == std::wstring_view::npos) {
            s = TrimView(inner);  // one level of parentheses only
            // An inner "(" is refused, so the call below cannot enter this branch again.
            if (s.empty() || s.front() == L'(')
                return false;
            return ParseComplexBody(s, z);
        }
        double re = 0, im = 0;
        const std::wstring_view a = TrimView(inner.substr(0, comma));
        const std::wstring_view b = TrimView(inner.substr(comma + 1));
        // Both halves must be consumed to the end. The empty tests are needed because ScanSigned
        // returns 0 for an empty half, which equals its size.
        if (ScanSigned(a, 0, re) != a.size() || a.empty() || ScanSigned(b, 0, im) != b.size() || b.empty())
            return false;
        z = {re, im};
        return true;
    }
    // "j", "-j", "2j", "1+2j", "1-j2", "1".
    double first = 0;
    size_t i = ScanSigned(s, 0, first);
    bool haveFirst = i != 0;
    if (!haveFirst) {
        // "j", "+j", "-j", "j2"
        size_t k = 0;
        bool neg = false;
        if (k < s.size() && (s[k] == L'+' || s[k] == L'-')) {
            neg = s[k] == L'-';
            ++k;
        }
        if (k < s.size() && IsImagUnit(s[k])) {
            double m = 1;
            size_t e = ScanUnsignedNumber(s, k + 1, m);
            // "j" and "-j" have no digits after the letter and mean 1; "-j2" gives {0, -2}.
            if (e == k + 1)
                m = 1;
            if (TrimView(s.substr(e)).empty()) {
                z = {0, neg ? -m : m};
                return true;
            }
        }
        return false;
    }
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i == s.size()) {
        z = {first, 0};
        return true;
    }
    if (IsImagUnit(s[i]) && TrimView(s.substr(i + 1)).empty()) {
        z = {0, first};
        return true;
    }
    // second part: sign, optional number, j, optional number
    if (s[i] != L'+' && s[i] != L'-')
        return false;
    const bool neg = s[i] == L'-';
    ++i;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    double m = 1;
    bool haveNumber = false;
    // The number may stand before or after the letter, not on both sides: "1-2j" reads 2 here,
    // "1-j2" reads it after the letter, and "1+2j3" fails on the text left over.
    size_t e = ScanUnsignedNumber(s, i, m);
    if (e != i) {
        haveNumber = true;
        i = e;
        while (i < s.size() && IsBlank(s[i]))
            ++i;
    }
    if (i >= s.size() || !IsImagUnit(s[i]))
        return false;
    ++i;
    if (!haveNumber) {
        e = ScanUnsignedNumber(s, i, m);
        if (e == i)
            m = 1;
        i = e;
    }
    if (!TrimView(s.substr(i)).empty())
        return false;
    z = {first, neg ? -m : m};
    return true;
}

}  // namespace

namespace {
bool ParseComplexText(std::wstring_view text, std::complex<double>& z, int& units);
}

// Works on copies, so z and units stay as they were when the text does not read or a part is not
// finite after scaling.
bool ParseComplex(std::wstring_view text, std::complex<double>& z, int& units)
{
    std::complex<double> w;
    int u = Units::kNoUnit;
    if (!ParseComplexText(text, w, u) || !std::isfinite(w.real()) || !std::isfinite(w.imag()))
        return false;
    z = w;
    units = u;
    return true;
}

namespace {

bool ParseComplexText(std::wstring_view text, std::complex<double>& z, int& units)
{
    const std::wstring_view s = TrimView(text);
    units = Units::kNoUnit;
    if (s.empty())
        return false;
    // "(body)unit"
    if (s.front() == L'(') {
        const size_t close = s.rfind(L')');
        if (close != std::wstring_view::npos && close + 1 < s.size()) {
            // s is trimmed, so this suffix is not empty. "(1+2j)k" splits into "(1+2j)" and "k"
            // and gives {1000, 2000}; a unit has scale 1, so the parts stay in that unit.
            const std::wstring_view suffix = TrimView(s.substr(close + 1));
            double scale = 1;
            int u = Units::kNoUnit;
            if (!LookupSuffix(suffix, u, scale))
                return false;
            std::complex<double> w;
            if (!ParseComplexBody(s.substr(0, close + 1), w))
                return false;
            z = w * scale;
            units = u;
            return true;
        }
    }
    return ParseComplexBody(s, z);
}

}  // namespace

namespace {

// Accepts a printf format with exactly one conversion for a double and nothing unsafe.
bool IsDoubleFormat(const std::string& f)
{
    int conversions = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < f.size() && std::string("-+ #0").find(f[j]) != std::string::npos)
            ++j;
        while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])))
            ++j;
        if (j < f.size() && f[j] == '.') {
            ++j;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])))
                ++j;
        }
        if (j < f.size() && f[j] == 'l')
            ++j;
        // "%*g", "%s" and "%Lg" fail here: each would make snprintf read something other than the
        // one double passed.
        if (j >= f.size() || std::string("eEfFgGaA").find(f[j]) == std::string::npos)
            return false;
        ++conversions;
        i = j;
    }
    return conversions == 1 && f.size() < 64;
}

AString Printf(const char* format, double x)
{
    char buf[512];
    // snprintf returns the length it wanted, not the length written: 1e300 with "%.400f" wants 702
    // characters, of which 511 are kept.
    const int n = std::snprintf(buf, sizeof buf, format, x);
    if (n < 0)
        return AString();
    return AString(std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1));
}

}  // namespace

AString FormatDouble(double x, const AString& format)
{
    if (std::isnan(x))
        return L"nan";
    if (std::isinf(x))
        return x < 0 ? L"-inf" : L"inf";
    if (!format.empty()) {
        const std::string f = format.UTF8();
        if (IsDoubleFormat(f))
            return Printf(f.c_str(), x);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    // 17 significant digits suffice to read a double back exactly. 0.1 stays "0.1" with 15, while
    // 0.1 + 0.2 would give "0.3", a different double, and becomes "0.30000000000000004".
    if (std::strtod(buf, nullptr) != x)
        std::snprintf(buf, sizeof buf, "%.17g", x);
    return AString(std::string(buf));
}

}  // namespace valtext
