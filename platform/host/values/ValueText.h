// Text helpers of the value library: number scanning, unit suffixes and number formatting.
#pragma once

#include <complex>
#include <cstddef>
#include <string_view>

#include "platform/host/core/AString.h"

namespace valtext {

// Scans a plain decimal number (no sign) at `pos`: digits, an optional point and
// digits, an optional exponent. Returns the end position, or `pos` when there is no
// number there. The value is set on success.
size_t ScanUnsignedNumber(std::wstring_view s, size_t pos, double& value);

// The unsigned decimal number text times 10^pow10, correctly rounded (no error of a
// separate multiplication). False when the text is not such a number.
bool ScaleDecimal(std::wstring_view numberText, int pow10, double& value);
// The same number written with its decimal exponent moved by pow10 ("4.7" and 3 give
// "4.7e3"); exact, as ScaleDecimal reads it back.
AString ShiftDecimalText(std::wstring_view numberText, int pow10);
// k when the factor is 10^k (within rounding of the literal), else false.
bool DecimalPower(double factor, int& pow10);

// A unit suffix after a number: a unit of the table (exact spelling, then a bare SI
// prefix, then the unit ignoring case). Returns false for an unknown suffix.
// An SI prefix gives kNoUnit and its scale.
bool LookupSuffix(std::wstring_view suffix, int& fullUnitType, double& scale, int* prefixPow10 = nullptr);

struct NumberWithUnit {
    double number = 0;   // in the explicit unit (SI prefixes applied)
    int units = 90;      // explicit unit, 90 when none
    AString numberText;  // the number as typed (sign, digits, SI prefix)
    AString unitText;    // the unit as typed, empty when none
    bool prefixed = false;  // the number ends in an SI prefix ("10k")
    bool negative = false;
    AString digits;         // the unsigned number as typed, without prefix and unit
    int prefixPow10 = 0;    // the SI prefix as a power of ten
};

// The number's value in SI units when it is given in `units` (its explicit unit, or the
// default unit for a bare number); exact for units that scale by a power of ten.
double NumberToSI(const NumberWithUnit& nu, int units);

// The whole text (blanks around allowed) is a signed number with an optional unit.
bool ParseNumberWithUnit(std::wstring_view text, NumberWithUnit& out);

// The whole text is a complex number; `units` is the explicit unit (90 when none).
bool ParseComplex(std::wstring_view text, std::complex<double>& z, int& units);

// Formats one double with a printf format for one double; an empty or unusable
// format gives the shortest of "%.15g" and "%.17g" that reads back exactly.
// NaN gives "nan", infinities "inf" and "-inf".
AString FormatDouble(double x, const AString& format);

inline bool IsIdentStart(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L'$';
}
inline bool IsIdentChar(wchar_t c) { return IsIdentStart(c) || (c >= L'0' && c <= L'9'); }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
inline bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}
std::wstring_view TrimView(std::wstring_view s);

}  // namespace valtext
