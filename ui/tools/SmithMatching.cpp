/*
 * Converts ladder-network elements between the normalised numbers a chart holds and the component
 * values a person reads, and runs the dialog page that shows and edits them. An element carries a
 * and b, whose meaning follows its kind: impedance parts in series, admittance parts in shunt, a
 * ratio for the transformer, an angle or susceptance plus a characteristic impedance for lines.
 * The arithmetic class holds just the reference impedance. The page turns chart reports into three
 * text fields and sends a typed field back to the chart; during a frequency change the same report
 * re-solves the element instead.
 */
#include "ui/tools/SmithMatching.h"

#include "platform/host/report/Plot2d.h"
#include "platform/host/values/Units.h"
#include "ui/tools/SmithTool.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cwctype>

namespace {

constexpr float kPi = 3.1415926f;
constexpr float kHalfPi = 1.5707963f;
constexpr float kDegreesPerRadian = 57.29578f;
// Finite replacements for results a float cannot hold or a zero divisor would spoil: kHuge stays
// below the float limit of about 3.4e38 even after a multiplication by 2π, and kGuard serves as a
// very large normalised or component value.
constexpr float kHuge = 9.5e36f;
constexpr float kGuard = 1000.0f;

// The label format of each kind.
const wchar_t* LabelFormat(int kind)
{
    // A kind without a format yields null, which GetElementTexts tests before formatting; its
    // label then stays empty.
    switch (kind) {
    case kMatchStart: return L"Z%d";
    case kMatchSeriesRes:
    case kMatchShuntRes: return L"R%d";
    case kMatchSeriesCap:
    case kMatchShuntCap: return L"C%d";
    case kMatchSeriesInd:
    case kMatchShuntInd: return L"L%d";
    case kMatchTransformer: return L"TR%d";
    case kMatchSeriesLine:
    case kMatchShuntLine:
    case kMatchStub: return L"TL%d";
    default: return nullptr;
    }
}

bool IsLine(int kind)
{
    return kind == kMatchSeriesLine || kind == kMatchShuntLine || kind == kMatchStub;
}

// A value in the unit of its kind scaled to its magnitude, with the format.
AString ScaledText(float value, int siUnit, const wchar_t* format)
{
    // The scale of the value a little above it: a float a hair below a power of a thousand
    // (1e-12 as a float) still shows in the larger unit.
    const Units::FullUnitType unit = Units::GetScaleUnits(value * (1.0 + 1e-6), siUnit);
    // The small increase serves the choice of unit alone; the number shown is converted from the
    // unchanged value.
    return Units::FormatDouble(Units::ConvertFromSI(value, unit), AString(format)) + Units::GetUnitString(unit);
}

// "re+imj" or "re-imj" of two formatted parts; the imaginary part written as a magnitude.
AString JoinComplex(const AString& re, const AString& imMagnitude, bool negative)
{
    // The format supplies the sign, so the caller must pass a magnitude; a negative part would
    // print as "+-" or "--".
    return AString::Format(negative ? L"%s-%sj" : L"%s+%sj", re, imMagnitude);
}

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------

float MatchArithmetic::Z0() const
{
    // The 0.1 keeps divisions by the reference finite when Zr is exactly zero. Any other Zr,
    // however small, passes unchanged.
    return IsZero(m_zr) ? 0.1f : m_zr;
}

float MatchArithmetic::Omega(double frequency)
{
    return static_cast<float>(frequency) * 6.2831852f;
}

// Links electrical and physical length: length = 2·θ·k, with k the result here. At 1 GHz w is
// about 6.283e9 and k about 0.02387, so a quarter turn of 1.5708 rad gives 0.075 m, a quarter of
// the 0.3 m wavelength at 3e8 m/s.
float MatchArithmetic::HalfWavelengthFactor(float w)
{
    return IsZero(w) ? kHuge : 3e8f / (2.0f * w);
}

bool MatchArithmetic::IsNearlyEqual(double a, double b, double scale, double relTol, double absTol)
{
    // Non-finite operands compare unequal, even to themselves. The absolute tests come first, so a
    // zero relTol leaves a purely absolute comparison.
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    if (std::fabs(a) <= absTol && std::fabs(b) <= absTol) return true;
    if (std::fabs(a - b) <= absTol) return true;
    if (relTol == 0.0) return false;
    return std::fabs(a - b) <= scale * relTol;
}

bool MatchArithmetic::IsZero(float v)
{
    // With the scale equal to |v|, the relative test asks whether |v| <= |v|·1e-14, which no
    // nonzero value meets. A tiny value such as 1e-30 is therefore not zero here, and neither is
    // NaN.
    return IsNearlyEqual(v, 0.0, std::max(std::fabs(static_cast<double>(v)), 0.0), 1e-14, 0.0);
}

AString MatchArithmetic::GetElementValueText(const MatchElement& e, double frequency) const
{
    const float w = Omega(frequency);
    const float z0 = Z0();
    switch (e.kind) {
    case kMatchStart: {
        const float m = 1.0f / ((m_zr * m_zr - m_zi * m_zi) / (m_zi * m_zi + m_zr * m_zr));
        const float r = (m_zr * e.a + m_zi * e.b) * m;
        const float x = (m_zr * e.b - m_zi * e.a) * m;
        // The minus sign is written by the format and x negated, so -10 prints as "-10.00j" and
        // not as "+-10.00j".
        return x < 0 ? AString::Format(L"%.2f-%.2fj", r, -x) : AString::Format(L"%.2f+%.2fj", r, x);
    }
    case kMatchSeriesRes: return ScaledText(z0 * e.a, Units::kOhm, L"%.2f");
    case kMatchSeriesCap: {
        // Here b is a normalised reactance, negative for a capacitor, hence the minus sign. With
        // 50 ohm, 1 GHz and b = -1 the result is 1 / (50 · 6.283e9), about 3.18e-12 F.
        const float c = IsZero(e.b) || IsZero(w) ? kGuard : -1.0f / (z0 * w * e.b);
        return ScaledText(c, Units::kFarad, L"%.2f");
    }
    case kMatchSeriesInd: {
        // The reactance b·z0 divided by w: b = 1 at 50 ohm and 1 GHz gives about 7.96e-9 H.
        const float l = IsZero(w) ? kGuard : (e.b / w) * z0;
        return ScaledText(l, Units::kHenry, L"%.2f");
    }
    case kMatchSeriesLine:
    case kMatchShuntLine:
    // A line's value text holds its characteristic impedance b, with no length.
    // SetElementFromValueText relies on the missing comma to keep the present electrical length.
    case kMatchStub: return ScaledText(e.b, Units::kOhm, L"%.1f");
    case kMatchTransformer: {
        // a is an impedance ratio and n the turns ratio behind it: a = 0.25 shows as 2.00. The
        // setter inverts this with 1 / n².
        const float n = IsZero(e.a) ? kGuard : 1.0f / std::sqrt(e.a);
        return AString::Format(L"%.2f", n);
    }
    case kMatchShuntRes: return ScaledText(IsZero(e.a) ? kGuard : z0 / e.a, Units::kOhm, L"%.2f");
    case kMatchShuntCap: {
        // For shunt parts b is a normalised susceptance, so the capacitance is b / (z0·w). The
        // magnitude is taken, so the sign of b does not reach the text.
        const float c = IsZero(w) ? kGuard : std::fabs(e.b / (z0 * w));
        return ScaledText(c, Units::kFarad, L"%.2f");
    }
    case kMatchShuntInd: {
        const float l = IsZero(e.b) || IsZero(w) ? kGuard : -(z0 / (w * e.b));
        return ScaledText(l, Units::kHenry, L"%.2f");
    }
    default: return AString();
    }
}

// Recovers θ in radians from the chart values. Series lines store an angle in a, and their length
// also depends on the start impedance; the two shunt kinds store a susceptance in a, which gives θ
// directly through an arctangent. Kinds that are not lines give 0.
float MatchArithmetic::ElectricalLength(const MatchElement& e) const
{
    const float z0 = Z0();
    float theta = 0.0f;
    switch (e.kind) {
    case kMatchSeriesLine: {
        const float r = z0 * e.fromR;
        const float x = z0 * e.fromX;
        const float zc = e.b;
        const float s = z0 * r + zc * zc;
        const float d = s * s + x * x * z0 * z0;
        // A zero denominator would make n1 and n2 infinite or NaN, so half the chart angle is used
        // instead.
        if (d == 0.0f) {
            theta = e.a / 2.0f;
            break;
        }
        // n1 and n2 describe the tangent of θ as a shifted and scaled tangent of the half angle.
        // When zc equals z0, n1 is 0 and n2 is 1 for any start, so θ is simply a/2: an angle of
        // π/2 means 45 degrees. SeriesLineAngle repeats these expressions and must change together
        // with them.
        const float n1 = (z0 * z0 - zc * zc) * x * zc / d;
        const float n2 = zc * (z0 * ((r + z0) * r + x * x + zc * zc) + r * zc * zc) / d;
        // A line without impedance turns nothing: its angle alone gives the length.
        if (n2 == 0.0f) {
            theta = e.a / 2.0f;
            break;
        }
        // The inner arctangent sets the offset that makes a = 0 give θ = 0: the tangent term is
        // then -n1/n2, and n1 cancels.
        theta = std::atan(n1 + n2 * std::tan(e.a / 2.0f + std::atan(-n1 / n2)));
        break;
    }
    // Solves cot θ = -a·b/z0. The result already lies between 0 and π, so it skips the folding
    // below: a = -1 with b = z0 gives π/2 - π/4, that is 45 degrees.
    case kMatchShuntLine: return kHalfPi - std::atan(-(e.a / z0) * e.b);
    case kMatchStub: theta = std::atan((e.a / z0) * e.b); break;
    default: return 0.0f;
    }
    // The arctangent covers -π/2 to π/2, while a length is shown from 0 up to π. A result of -π/4
    // becomes 3π/4, which has the same tangent.
    if (theta < 0) theta += kPi;
    return theta;
}

// Inverse of the series case in ElectricalLength, used when a length is typed or b changes. The
// angle may come out negative: with zc equal to z0, θ = 3π/4 gives -π/2, a full turn away from
// 3π/2, and ElectricalLength folds it back to 3π/4.
float MatchArithmetic::SeriesLineAngle(const MatchElement& e, float theta) const
{
    const float z0 = Z0();
    const float r = z0 * e.fromR;
    const float x = z0 * e.fromX;
    const float zc = e.b;
    const float s = z0 * r + zc * zc;
    const float d = s * s + x * x * z0 * z0;
    if (d == 0.0f) return 2.0f * theta;
    const float n1 = (z0 * z0 - zc * zc) * x * zc / d;
    const float n2 = zc * (z0 * ((r + z0) * r + x * x + zc * zc) + r * zc * zc) / d;
    if (n2 == 0.0f) return 2.0f * theta;
    return 2.0f * (std::atan((std::tan(theta) - n1) / n2) - std::atan(-n1 / n2));
}

AString MatchArithmetic::FormatPart(float v, bool impedancePartZero)
{
    if (impedancePartZero) return AString(L"0.0");
    const float m = std::fabs(v);
    // Precision grows as the value shrinks, and values beyond both ends use an exponent: 1.5 gives
    // "1.50", 0.05 "0.050", 0.005 "0.0050" and 0.0005 "5e-04". An exact zero must be flagged by
    // the caller, or it would take the exponent form too.
    const wchar_t* format = m > 99999.9f || m < 0.001f ? L"%.0e" : m < 0.01f ? L"%.4f" : m < 0.1f ? L"%.3f" : L"%.2f";
    return AString::Format(format, static_cast<double>(v));
}

MatchArithmetic::Texts MatchArithmetic::GetElementTexts(const MatchElement& e, double frequency) const
{
    Texts texts;
    if (const wchar_t* format = LabelFormat(e.kind)) texts.label = AString::Format(format, e.index);
    texts.value = GetElementValueText(e, frequency);
    if (IsLine(e.kind)) {
        // For lines this field carries degrees and the admittance stays empty; SetLabelsForKind
        // renames the field to match.
        texts.impedance = AString::Format(L"%.1f deg", ElectricalLength(e) * kDegreesPerRadian);
        return texts;
    }
    float p = e.a, q = e.b;
    switch (e.kind) {
    case kMatchTransformer:
        // Shows the transformer as the series impedance that would make the same move, from the
        // start to a times the start. With a = 0.25 and fromR = 2 the real part is -1.5, and
        // ApplyImpedanceText gets back (-1.5 + 2) / 2 = 0.25.
        p = (e.a - 1.0f) * e.fromR;
        q = (e.a - 1.0f) * e.fromX;
        break;
    case kMatchShuntRes:
        p = IsZero(e.a) ? 0.0f : 1.0f / e.a;
        q = 0.0f;
        break;
    case kMatchShuntCap:
    case kMatchShuntInd:
        p = 0.0f;
        // The impedance of a susceptance b is 1/(jb) = -j/b, so b = 2 shows as 0.0-0.50j. An open
        // branch, with b zero, shows as 0.
        q = IsZero(e.b) ? 0.0f : -1.0f / e.b;
        break;
    default: break;
    }
    float m = p * p + q * q;
    // Squares overflow to infinity well before the parts do; the cap keeps the divisor finite.
    if (std::fabs(m) > kHuge) m = kHuge;
    float g = 0.0f, s = 0.0f;
    // A zero impedance has no finite admittance, so g and s stay 0.
    if (!IsZero(m)) {
        g = p / m;
        s = -q / m;
    }
    const bool pZero = IsZero(p), qZero = IsZero(q);
    // The zero flags of p and q serve the admittance as well, because g and s are those parts
    // divided by m.
    texts.impedance = JoinComplex(FormatPart(p, pZero), FormatPart(std::fabs(q), qZero), !qZero && q < 0);
    texts.admittance = JoinComplex(FormatPart(g, pZero), FormatPart(std::fabs(s), qZero), !qZero && s < 0);
    return texts;
}

AString MatchArithmetic::ValuePart(const AString& text)
{
    const std::wstring s(text);
    const size_t eq = s.find(L'=');
    // Exactly one "=" marks a label: "R1=50" gives "50", while a text with two of them comes back
    // whole.
    if (eq == std::wstring::npos || s.find(L'=', eq + 1) != std::wstring::npos) return text;
    return AString(s.substr(eq + 1));
}

// Unreadable text gives 0, the same as a typed 0; ok is what tells the two apart.
float MatchArithmetic::ParseNumber(const AString& text, bool* ok)
{
    double v = 0.0;
    const bool read = Units::TextToFloat(text, v, Units::kNoUnit);
    if (ok) *ok = read;
    return read ? static_cast<float>(v) : 0.0f;
}

float MatchArithmetic::ParseLength(const AString& text)
{
    // A length unit first: a trailing "m" is the metre here, not the milli prefix.
    const std::wstring s(AString(text).Trimmed());
    size_t cut = s.size();
    while (cut > 0 && std::iswalpha(s[cut - 1])) --cut;
    // Needs both a number part and a letter suffix: "5mm" splits into "5" and "mm". Text that is
    // all letters, has no suffix, or ends in something that is not a length unit goes to
    // ParseNumber whole.
    if (cut > 0 && cut < s.size()) {
        const std::wstring suffix = s.substr(cut);
        const Units::FullUnitType unit =
            suffix == L"m" ? Units::kMeter : Units::GetFullUnitType(AString(suffix), Units::kLength);
        double v = 0.0;
        if (unit != Units::kInvalidUnits && Units::TextToFloat(AString(s.substr(0, cut)), v, Units::kNoUnit))
            return static_cast<float>(Units::ConvertToSI(v, unit));
    }
    return ParseNumber(text);
}

void MatchArithmetic::ParseComplexText(const AString& text, float& re, float& im)
{
    const AString value = ValuePart(text);
    std::complex<double> z;
    double real = 0.0;
    // The complex reading is tried first; a text it rejects may still be a plain real number.
    if (Units::TextToComplex(value, z, Units::kNoUnit)) {
        re = static_cast<float>(z.real());
        im = static_cast<float>(z.imag());
    } else if (Units::TextToFloat(value, real, Units::kNoUnit)) {
        re = static_cast<float>(real);
        im = 0.0f;
    } else {
        re = im = 0.0f;
    }
}

// Reverses GetElementValueText for the given frequency, writing a, b or both according to kind.
// For lines the text is an impedance, optionally followed by a comma and a physical length.
void MatchArithmetic::SetElementFromValueText(MatchElement& e, const AString& text, double frequency) const
{
    const float w = Omega(frequency);
    const float k = HalfWavelengthFactor(w);
    const float z0 = Z0();
    const AString value = ValuePart(text);
    switch (e.kind) {
    case kMatchNone: e.a = e.b = 0.0f; return;
    case kMatchStart: {
        float u1 = 0, u2 = 0;
        ParseComplexText(value, u1, u2);
        // Solves for the normalised start point of a typed impedance. With a real reference of 50,
        // "25-10j" gives a = 0.5 and b = -0.2.
        e.a = (u2 * m_zi + u1 * m_zr) / (m_zi * m_zi + m_zr * m_zr);
        e.b = (u2 - e.a * m_zi) / m_zr;
        return;
    }
    case kMatchSeriesLine:
    case kMatchShuntLine:
    case kMatchStub: {
        const std::wstring s(value);
        const size_t comma = s.find(L',');
        const float u1 = ParseNumber(AString(s.substr(0, comma)));
        // Without a comma the length comes from the element as it stands, so this must run before
        // e.b is overwritten below. The factor k then cancels and the electrical length is kept,
        // also at zero frequency, where k is kHuge.
        const float u2 = comma != std::wstring::npos ? ParseLength(AString(s.substr(comma + 1)))
                                                     : 2.0f * ElectricalLength(e) * k;
        if (e.kind == kMatchSeriesLine) {
            e.b = u1;
            e.a = u2 / k;
        } else if (e.kind == kMatchShuntLine) {
            e.b = u1;
            // The susceptance is -cot(θ)·z0/u1. A zero impedance or a zero length would make it
            // infinite, so kGuard stands in with the same negative sign.
            if (IsZero(u1))
                e.a = -kGuard;
            else if (IsZero(u2))
                e.a = -kGuard * z0 / u1;
            else
                e.a = std::tan(kHalfPi - u2 / (2.0f * k)) * (-1.0f / u1) * z0;
        } else {
            float t = u2 / (2.0f * k);
            // Folds a negative length by half a turn, which leaves the tangent unchanged.
            if (t < 0) t += kPi;
            e.b = u1;
            if (IsZero(u1))
                e.a = -kGuard;
            else if (IsZero(t - kHalfPi))
                e.a = kGuard * z0 / u1;
            else
                e.a = std::tan(t) / u1 * z0;
        }
        return;
    }
    default: break;
    }
    const float u1 = ParseNumber(value);
    switch (e.kind) {
    case kMatchSeriesRes: e.a = u1 / z0; break;
    // No capacitance means an open series branch, given as a reactance of -1000. Otherwise
    // 3.183e-12 F at 1 GHz and 50 ohm gives b = -1.
    case kMatchSeriesCap: e.b = IsZero(u1) ? -kGuard : IsZero(w) ? kGuard : -1.0f / (w * z0 * u1); break;
    case kMatchSeriesInd: e.b = w * (u1 / z0); break;
    case kMatchTransformer:
        e.a = 1.0f / (u1 * u1);
        e.b = 0.0f;
        break;
    case kMatchShuntRes: e.a = IsZero(u1) ? kGuard : z0 / u1; break;
    case kMatchShuntCap: e.b = w * u1 * z0; break;
    case kMatchShuntInd: e.b = IsZero(w) ? kGuard : -(z0 / (w * u1)); break;
    default: break;
    }
}

// Takes the second field: an electrical length for lines, an impedance for the rest. The length
// enters tan() directly, so a bare number counts as radians although the field displays degrees.
void MatchArithmetic::ApplyImpedanceText(MatchElement& e, const AString& text) const
{
    const float z0 = Z0();
    if (IsLine(e.kind)) {
        const float theta = ParseNumber(ValuePart(text));
        if (e.kind == kMatchSeriesLine)
            e.a = SeriesLineAngle(e, theta);
        else if (e.kind == kMatchShuntLine)
            e.a = IsZero(theta) ? -kGuard * z0 / e.b : -(z0 * std::tan(kHalfPi - theta)) / e.b;
        else
            e.a = IsZero(theta - kHalfPi) ? kGuard * z0 / e.b : z0 * std::tan(theta) / e.b;
        return;
    }
    float re = 0, im = 0;
    ParseComplexText(text, re, im);
    switch (e.kind) {
    case kMatchStart:
    case kMatchSeriesRes:
    case kMatchSeriesCap:
    case kMatchSeriesInd:
        e.a = re;
        e.b = im;
        break;
    case kMatchTransformer:
        // Just the real part decides the ratio, since the transformer scales fromR and fromX by
        // the same a.
        e.a = (re + e.fromR) / e.fromR;
        e.b = 0.0f;
        break;
    case kMatchShuntRes:
        e.a = 1.0f / re;
        e.b = 0.0f;
        break;
    case kMatchShuntCap:
    case kMatchShuntInd:
        e.a = 0.0f;
        e.b = -1.0f / im;
        break;
    default: break;
    }
}

void MatchArithmetic::ApplyAdmittanceText(MatchElement& e, const AString& text) const
{
    float g = 0, s = 0;
    ParseComplexText(text, g, s);
    switch (e.kind) {
    case kMatchTransformer:
        // The real part of 1/(g + js) is g / (g² + s²); from there the ratio follows as in
        // ApplyImpedanceText.
        e.a = (g / (g * g + s * s) + e.fromR) / e.fromR;
        e.b = 0.0f;
        break;
    case kMatchShuntRes:
        e.a = g;
        e.b = 0.0f;
        break;
    case kMatchShuntCap:
        e.a = 0.0f;
        // A capacitor's susceptance is kept non-negative whatever sign was typed; the inductor
        // below keeps the typed sign.
        e.b = std::fabs(s);
        break;
    case kMatchShuntInd:
        e.a = 0.0f;
        e.b = s;
        break;
    case kMatchStart:
    case kMatchSeriesRes:
    case kMatchSeriesCap:
    case kMatchSeriesInd: {
        // Series kinds store impedance, so the admittance is inverted: 0.5+0.5j gives m = 2 and
        // the impedance 1-1j.
        const float m = 1.0f / (g * g + s * s);
        e.a = g * m;
        e.b = -s * m;
        break;
    }
    default: break;
    }
}

// ---- The tab ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSmithMatchingTab, CDialog)
ON_BN_CLICKED(CSmithMatchingTab::IDC_NEW_MATCH, OnNewMatch)
ON_BN_CLICKED(CSmithMatchingTab::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CSmithMatchingTab::IDC_EXPORT, OnExport)
END_MESSAGE_MAP()

namespace {
// The order matches the indices of m_fields.
constexpr int kFieldIds[3] = {CSmithMatchingTab::IDC_VALUE, CSmithMatchingTab::IDC_IMPEDANCE,
                              CSmithMatchingTab::IDC_ADMITTANCE};
}  // namespace

CSmithMatchingTab::CSmithMatchingTab(CSmithTool* tool) : CDialog(IDD, tool), m_tool(tool) {}

// Built afresh on each call, so a changed reference takes effect at once. Without a tool the
// default of 50 ohm applies.
MatchArithmetic CSmithMatchingTab::Arithmetic() const
{
    return m_tool ? MatchArithmetic(static_cast<float>(m_tool->GetZRefReal()), static_cast<float>(m_tool->GetZRefImag()))
                  : MatchArithmetic();
}

double CSmithMatchingTab::GetCurrentFrequency() const
{
    double f = 0.0;
    int index = 0;
    if (m_tool) m_tool->GetSelectedFrequency(f, index);
    return f;
}

CPlot2d* CSmithMatchingTab::GetPlot() const
{
    return m_tool ? m_tool->GetPlot() : nullptr;
}

BOOL CSmithMatchingTab::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        const int id = kFieldIds[i];
        m_fields[i].SubclassDlgItem(static_cast<UINT>(id), this);
        // The callback captures id by value, because it outlives the loop iteration that made it.
        m_fields[i].onEdit = [this, id] { OnFieldEdited(id); };
        m_fields[i].onEnter = [this, id] { OnFieldEnter(id); };
    }
    // All kinds start as offered; a derived page withdraws some through SetOffered. Button ids are
    // the base plus the kind, so kind 2 is button 1477.
    for (int kind = 2; kind < 2 + kElementButtonCount; ++kind) m_offered[kind - 2] = true;
    m_pendingField = -1;
    m_editsApplied = true;
    m_collecting = false;
    DisableValueFields();
    return TRUE;
}

// Withdrawing disables the button at once, whereas offering just records the flag until
// EnableValueFields next runs.
void CSmithMatchingTab::SetOffered(int kind, bool offered)
{
    if (kind >= 2 && kind < 2 + kElementButtonCount) m_offered[kind - 2] = offered;
    if (!offered)
        if (CWnd* button = GetDlgItem(kElementButtonBase + kind)) button->EnableWindow(FALSE);
}

bool CSmithMatchingTab::IsOffered(int kind) const
{
    return kind >= 2 && kind < 2 + kElementButtonCount && m_offered[kind - 2];
}

void CSmithMatchingTab::EnableValueFields(bool enable)
{
    for (int id : kFieldIds)
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
    for (int id : {IDC_DELETE, IDC_EXPORT})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
    for (int kind = 2; kind < 2 + kElementButtonCount; ++kind)
        if (CWnd* w = GetDlgItem(kElementButtonBase + kind)) w->EnableWindow(enable && IsOffered(kind));
}

void CSmithMatchingTab::DisableValueFields()
{
    EnableValueFields(false);
}

AString CSmithMatchingTab::GetElementValueText(const MatchElement& e, double frequency) const
{
    return Arithmetic().GetElementValueText(e, frequency);
}

void CSmithMatchingTab::GetElementTexts(const MatchElement& e, AString& label, AString& value, AString& impedance,
                                        AString& admittance) const
{
    const MatchArithmetic::Texts texts = Arithmetic().GetElementTexts(e, GetCurrentFrequency());
    label = texts.label;
    value = texts.value;
    impedance = texts.impedance;
    admittance = texts.admittance;
}

void CSmithMatchingTab::SetElementFromValueText(MatchElement& e, const AString& text, double frequency) const
{
    Arithmetic().SetElementFromValueText(e, text, frequency);
}

void CSmithMatchingTab::SetLabelsForKind(int kind)
{
    const bool line = IsLine(kind);
    SetDlgItemText(IDC_VALUE_LABEL, AString(line ? L"Impedance" : L"Nominal Value"));
    SetDlgItemText(IDC_IMPEDANCE_LABEL, AString(line ? L"Electrical Length" : L"Normalized Impedance"));
    // Lines have no admittance text. This must run after EnableValueFields(true), which would
    // enable the field again.
    for (int id : {IDC_ADMITTANCE_LABEL, IDC_ADMITTANCE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!line);
}

void CSmithMatchingTab::ShowElementTexts(const MatchElement& e)
{
    AString label, value, impedance, admittance;
    GetElementTexts(e, label, value, impedance, admittance);
    // OnFieldEdited ignores changes while this flag is set, so texts written by the page do not
    // count as typing.
    m_writing = true;
    SetDlgItemText(IDC_VALUE, AString::Format(L"%s=%s", label, value));
    SetDlgItemText(IDC_IMPEDANCE, impedance);
    SetDlgItemText(IDC_ADMITTANCE, admittance);
    m_writing = false;
}

void CSmithMatchingTab::ApplyEditedField(MatchElement& e, int fieldId)
{
    const MatchArithmetic math = Arithmetic();
    const AString text = GetDlgItemText(fieldId);
    if (fieldId == IDC_IMPEDANCE) {
        math.ApplyImpedanceText(e, text);
    } else if (fieldId == IDC_ADMITTANCE) {
        if (!IsLine(e.kind)) math.ApplyAdmittanceText(e, text);
    } else if (fieldId == IDC_VALUE) {
        math.SetElementFromValueText(e, text, GetCurrentFrequency());
        // The angle depends on b, so it is worked out after the new impedance is stored. The
        // length is read from the second field, which still holds its text because
        // ShowElementTexts runs last.
        if (e.kind == kMatchSeriesLine)
            e.a = math.SeriesLineAngle(e, MatchArithmetic::ParseNumber(MatchArithmetic::ValuePart(GetDlgItemText(IDC_IMPEDANCE))));
    }
    ShowElementTexts(e);
}

// Plays two roles. During a frequency change it re-solves the element and returns without touching
// the fields; otherwise it collects the element if asked and shows it.
void CSmithMatchingTab::OnElementReport(long id, int kind, int index, float a, float b, float fromR, float fromX)
{
    MatchElement e{kind, index, a, b, fromR, fromX};
    double previous = 0.0, current = 0.0;
    if (m_tool && m_tool->GetFrequencyState(previous, current)) {
        // A new frequency: the element keeps its component value and moves on the chart.
        const MatchArithmetic math = Arithmetic();
        // The value passes through its display text, so it carries on with the digits shown there.
        math.SetElementFromValueText(e, math.GetElementValueText(e, previous), current);
        if (CPlot2d* plot = GetPlot()) plot->UpdateElement(id, e.kind, e.index, e.a, e.b);
        return;
    }
    if (m_collecting) m_collected.push_back(e);
    if (kind == kMatchNone) {
        DisableValueFields();
        return;
    }
    EnableValueFields(true);
    ShowElementTexts(e);
    SetLabelsForKind(kind);
    // The fields now show the reported element, so an edit still waiting is dropped.
    m_editsApplied = true;
}

void CSmithMatchingTab::OnFieldEdited(int fieldId)
{
    if (m_writing) return;
    m_editsApplied = false;
    // One field is remembered, so the last one edited wins.
    m_pendingField = fieldId;
}

bool CSmithMatchingTab::ApplyPendingEdit(int fieldId)
{
    CPlot2d* plot = GetPlot();
    PlotElement current;
    // Without a chart or a current element the edit stays pending and false is returned.
    if (!plot || !plot->GetCurrentElement(current)) return false;
    MatchElement e{current.kind, current.index, current.a, current.b, current.fromR, current.fromX};
    ApplyEditedField(e, fieldId);
    current.kind = e.kind;
    current.index = e.index;
    current.a = e.a;
    current.b = e.b;
    plot->SetCurrentElement(current);
    m_editsApplied = true;
    return true;
}

void CSmithMatchingTab::OnFieldEnter(int fieldId)
{
    if (!m_editsApplied) ApplyPendingEdit(fieldId);
}

void CSmithMatchingTab::OnElementButton(int kind)
{
    CPlot2d* plot = GetPlot();
    if (!plot || !IsOffered(kind)) return;
    if (!m_editsApplied && m_pendingField != -1) {
        // A typed value waits: it goes to the current element instead of a new one.
        ApplyPendingEdit(m_pendingField);
        // Cleared even if nothing could be applied, so that the next click places an element.
        m_pendingField = -1;
        m_editsApplied = true;
        return;
    }
    SetLabelsForKind(kind);
    plot->SetMapToolMode(CPlot2d::kModePlace, kind);
}

void CSmithMatchingTab::OnNewMatch()
{
    if (CPlot2d* plot = GetPlot()) plot->SetMapToolMode(CPlot2d::kModeNewMatch, 0);
}

void CSmithMatchingTab::OnDelete()
{
    if (CPlot2d* plot = GetPlot()) plot->DeleteLastElement();
}

void CSmithMatchingTab::CollectElements()
{
    // Set before the request, because the reports arrive through OnElementReport. The flag stays
    // set on return until StopCollecting.
    m_collecting = true;
    m_collected.clear();
    if (CPlot2d* plot = GetPlot()) plot->ReportAllElements(1);
}

BOOL CSmithMatchingTab::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    const int kind = static_cast<int>(id) - kElementButtonBase;
    // One range test covers the element buttons; other commands go on to the message map.
    if (code == BN_CLICKED && id >= IDC_FIRST_ELEMENT && id <= IDC_LAST_ELEMENT) {
        OnElementButton(kind);
        return TRUE;
    }
    return CDialog::OnCmdMsg(id, code, ui);
}
