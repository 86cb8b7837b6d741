/*
 * Turns unit codes and unit texts into definitions, and converts and writes numbers through them.
 * A single built-in table is the source; the index by code and the text maps are built from it on
 * first use and hold pointers into it, so it must stay unchanged afterwards. The lookups go
 * through GetUnitDef, which answers null for an unknown unit, and the conversions then leave the
 * number as it is. Reading text parses with valtext first and scales to SI second; writing goes
 * the other way. Two settings kept per thread decide the number format and whether unit texts are
 * appended.
 */
#include "platform/host/values/Units.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/host/values/ValueText.h"

// Run once by the constructor, which keeps the result in pow10_. An offset or decibel unit gets
// kNotDecimal whatever its factor, because no plain decimal shift converts it.
int UnitDefinition::DecimalPowerOf(Conversion conversion, double factor)
{
    int k = 0;
    if (conversion != kFactor || !valtext::DecimalPower(factor, k))
        return kNotDecimal;
    return k;
}

// The offset is added before scaling, so it is given in the unit's own degrees: 77 fah is (77 +
// 459.67) / 1.8 = 298.15 kelvin. For dBm the offset of 30 moves the reference from 1 W to 1 mW: 30
// dBm is 10^0 = 1 W.
double UnitDefinition::ConvertToSI(double x) const
{
    switch (conversion_) {
    case kFactor: return x * factor_;
    case kOffset: return (x + offset_) * factor_;
    case kDecibel: return std::pow(10.0, (x - offset_) / 10.0);
    }
    return x;
}

// Undoes ConvertToSI step by step in reverse order: 298.15 K is 298.15 * 1.8 - 459.67 = 77 fah,
// and 0.001 W is -30 + 30 = 0 dBm. In a decibel unit zero gives minus infinity and a negative
// value gives NaN.
double UnitDefinition::ConvertFromSI(double si) const
{
    switch (conversion_) {
    case kFactor: return si / factor_;
    case kOffset: return si / factor_ - offset_;
    case kDecibel: return 10.0 * std::log10(si) + offset_;
    }
    return si;
}

namespace {

using C = UnitDefinition::Conversion;

// The unit table, grouped by unit type in the order the unit boxes show them.
const std::vector<UnitDefinition>& Table()
{
    // Row order has effects beyond display: it sets the positions GetTypeIndex returns and decides
    // which unit wins when two texts differ only in case. Codes must lie within 0 to 255, since
    // ByCode uses them as array indexes without a check.
    static const std::vector<UnitDefinition> table = {
        {Units::kHz, Units::kFrequency, L"Hz", C::kFactor, 1.0, 0},
        {Units::kKHz, Units::kFrequency, L"kHz", C::kFactor, 1e3, 0},
        {Units::kMHz, Units::kFrequency, L"MHz", C::kFactor, 1e6, 0},
        {Units::kGHz, Units::kFrequency, L"GHz", C::kFactor, 1e9, 0},
        {Units::kTHz, Units::kFrequency, L"THz", C::kFactor, 1e12, 0},

        {Units::kMilliOhm, Units::kResistance, L"mOhm", C::kFactor, 1e-3, 0},
        {Units::kOhm, Units::kResistance, L"Ohm", C::kFactor, 1.0, 0},
        {Units::kKOhm, Units::kResistance, L"kOhm", C::kFactor, 1e3, 0},
        {Units::kMegOhm, Units::kResistance, L"MOhm", C::kFactor, 1e6, 0},
        {Units::kGOhm, Units::kResistance, L"GOhm", C::kFactor, 1e9, 0},

        {Units::kNanoS, Units::kConductance, L"nS", C::kFactor, 1e-9, 0},
        {Units::kMicroS, Units::kConductance, L"uS", C::kFactor, 1e-6, 0},
        {Units::kMilliS, Units::kConductance, L"mS", C::kFactor, 1e-3, 0},
        {Units::kSiemens, Units::kConductance, L"S", C::kFactor, 1.0, 0},

        {Units::kFemtoF, Units::kCapacitance, L"fF", C::kFactor, 1e-15, 0},
        {Units::kPicoF, Units::kCapacitance, L"pF", C::kFactor, 1e-12, 0},
        {Units::kNanoF, Units::kCapacitance, L"nF", C::kFactor, 1e-9, 0},
        {Units::kMicroF, Units::kCapacitance, L"uF", C::kFactor, 1e-6, 0},
        {Units::kMilliF, Units::kCapacitance, L"mF", C::kFactor, 1e-3, 0},
        {Units::kFarad, Units::kCapacitance, L"F", C::kFactor, 1.0, 0},

        {Units::kPicoH, Units::kInductance, L"pH", C::kFactor, 1e-12, 0},
        {Units::kNanoH, Units::kInductance, L"nH", C::kFactor, 1e-9, 0},
        {Units::kMicroH, Units::kInductance, L"uH", C::kFactor, 1e-6, 0},
        {Units::kMilliH, Units::kInductance, L"mH", C::kFactor, 1e-3, 0},
        {Units::kHenry, Units::kInductance, L"H", C::kFactor, 1.0, 0},

        {Units::kNanoMeter, Units::kLength, L"nm", C::kFactor, 1e-9, 0},
        {Units::kMicroMeter, Units::kLength, L"um", C::kFactor, 1e-6, 0},
        {Units::kMilliMeter, Units::kLength, L"mm", C::kFactor, 1e-3, 0},
        {Units::kCentiMeter, Units::kLength, L"cm", C::kFactor, 1e-2, 0},
        {Units::kMeter, Units::kLength, L"meter", C::kFactor, 1.0, 0},
        {Units::kKiloMeter, Units::kLength, L"km", C::kFactor, 1e3, 0},
        {Units::kMil, Units::kLength, L"mil", C::kFactor, 2.54e-5, 0},
        {Units::kInch, Units::kLength, L"in", C::kFactor, 0.0254, 0},
        {Units::kFoot, Units::kLength, L"ft", C::kFactor, 0.3048, 0},

        {Units::kFemtoSec, Units::kTime, L"fs", C::kFactor, 1e-15, 0},
        {Units::kPicoSec, Units::kTime, L"ps", C::kFactor, 1e-12, 0},
        {Units::kNanoSec, Units::kTime, L"ns", C::kFactor, 1e-9, 0},
        {Units::kMicroSec, Units::kTime, L"us", C::kFactor, 1e-6, 0},
        {Units::kMilliSec, Units::kTime, L"ms", C::kFactor, 1e-3, 0},
        {Units::kSecond, Units::kTime, L"s", C::kFactor, 1.0, 0},
        {Units::kMinute, Units::kTime, L"min", C::kFactor, 60.0, 0},

        {Units::kRadian, Units::kAngle, L"rad", C::kFactor, 1.0, 0},
        {Units::kDegree, Units::kAngle, L"deg", C::kFactor, 3.14159265358979323846 / 180.0, 0},

        {Units::kDBm, Units::kPower, L"dBm", C::kDecibel, 1.0, 30.0},
        {Units::kDBW, Units::kPower, L"dBW", C::kDecibel, 1.0, 0.0},
        {Units::kPicoW, Units::kPower, L"pW", C::kFactor, 1e-12, 0},
        {Units::kNanoW, Units::kPower, L"nW", C::kFactor, 1e-9, 0},
        {Units::kMicroW, Units::kPower, L"uW", C::kFactor, 1e-6, 0},
        {Units::kMilliW, Units::kPower, L"mW", C::kFactor, 1e-3, 0},
        {Units::kWatt, Units::kPower, L"W", C::kFactor, 1.0, 0},
        {Units::kKiloW, Units::kPower, L"kW", C::kFactor, 1e3, 0},

        {Units::kNanoV, Units::kVoltage, L"nV", C::kFactor, 1e-9, 0},
        {Units::kMicroV, Units::kVoltage, L"uV", C::kFactor, 1e-6, 0},
        {Units::kMilliV, Units::kVoltage, L"mV", C::kFactor, 1e-3, 0},
        {Units::kVolt, Units::kVoltage, L"V", C::kFactor, 1.0, 0},
        {Units::kKiloV, Units::kVoltage, L"kV", C::kFactor, 1e3, 0},

        {Units::kPicoA, Units::kCurrent, L"pA", C::kFactor, 1e-12, 0},
        {Units::kNanoA, Units::kCurrent, L"nA", C::kFactor, 1e-9, 0},
        {Units::kMicroA, Units::kCurrent, L"uA", C::kFactor, 1e-6, 0},
        {Units::kMilliA, Units::kCurrent, L"mA", C::kFactor, 1e-3, 0},
        {Units::kAmpere, Units::kCurrent, L"A", C::kFactor, 1.0, 0},
        {Units::kKiloA, Units::kCurrent, L"kA", C::kFactor, 1e3, 0},

        {Units::kCelsius, Units::kTemperature, L"cel", C::kOffset, 1.0, 273.15},
        {Units::kKelvin, Units::kTemperature, L"kel", C::kFactor, 1.0, 0},
        {Units::kFahrenheit, Units::kTemperature, L"fah", C::kOffset, 1.0 / 1.8, 459.67},

        {Units::kDB, Units::kDecibel, L"dB", C::kFactor, 1.0, 0},

        {Units::kNoUnit, Units::kUnitless, L"", C::kFactor, 1.0, 0},
        // After kNoUnit: the empty unit text stays kNoUnit's.
        {Units::kNoneUnit, Units::kNoUnitType, L"", C::kFactor, 1.0, 0},
    };
    return table;
}

// Codes that stand for another unit without a text of their own.
int Canonical(int fullUnitType)
{
    // The definition found for such a code reports the real unit's code, not the one asked for:
    // 198 leads to the kMilliMeter row, whose GetFullUnitType is 33.
    if (fullUnitType == Units::kFrequencyDefault) return Units::kHz;
    if (fullUnitType == Units::kLengthDefault) return Units::kMilliMeter;
    return fullUnitType;
}

const std::array<const UnitDefinition*, 256>& ByCode()
{
    // The array starts zeroed, so a code with no row in the table, such as 5, reads as null rather
    // than as garbage.
    static const std::array<const UnitDefinition*, 256> byCode = [] {
        std::array<const UnitDefinition*, 256> a{};
        for (const UnitDefinition& d : Table())
            a[static_cast<size_t>(d.GetFullUnitType())] = &d;
        return a;
    }();
    return byCode;
}

struct TypeName {
    int type;
    const wchar_t* name;
};
// Searched in both directions, by type and by name, so types and names must each stay unique.
const TypeName kTypeNames[] = {
    {Units::kFrequency, L"Frequency"},     {Units::kResistance, L"Resistance"},
    {Units::kConductance, L"Conductance"}, {Units::kCapacitance, L"Capacitance"},
    {Units::kInductance, L"Inductance"},   {Units::kLength, L"Length"},
    {Units::kTime, L"Time"},               {Units::kAngle, L"Angle"},
    {Units::kPower, L"Power"},             {Units::kVoltage, L"Voltage"},
    {Units::kCurrent, L"Current"},         {Units::kTemperature, L"Temperature"},
    {Units::kDecibel, L"Decibel"},         {Units::kUnitless, L"Unitless"},
    {Units::kAnyUnit, L"Any"},             {Units::kNoUnitType, L"None"},
};

// Each thread starts with units written and the empty format; a change on one thread is not seen
// by the others.
thread_local bool g_mustWriteUnits = true;
thread_local AString g_defaultFormat;

// Makes the keys of the folded map. A lookup must fold its text with this same function or it will
// not find the key.
std::wstring Folded(std::wstring_view s)
{
    std::wstring f(s);
    for (wchar_t& c : f)
        c = AString::FoldCase(c);
    return f;
}

// Unit texts to definitions, by exact spelling and ignoring case (first in table order).
struct TextMaps {
    std::unordered_map<std::wstring, const UnitDefinition*> exact;
    std::unordered_map<std::wstring, const UnitDefinition*> folded;
};

const TextMaps& Maps()
{
    // emplace keeps the first entry for a key, which gives earlier table rows precedence. "MS" has
    // no exact entry and folds to the same key as both mS and ms; it finds mS, because conductance
    // comes before time.
    static const TextMaps maps = [] {
        TextMaps m;
        for (const UnitDefinition& d : Table()) {
            m.exact.emplace(d.GetUnitString(), &d);
            m.folded.emplace(Folded(d.GetUnitString()), &d);
        }
        return m;
    }();
    return maps;
}

// kUnitless acts as a wildcard here just like kAnyUnit, so a caller asking for kUnitless does not
// restrict the search to bare numbers.
bool TypeMatches(const UnitDefinition& d, int unitType)
{
    return unitType == Units::kUnitless || unitType == Units::kAnyUnit || d.GetUnitType() == unitType;
}

}  // namespace

void Units::InitializeUnits(IDesktop*) {}

const UnitDefinition* Units::GetUnitDef(int fullUnitType)
{
    // Aliases are resolved before the range check and the array access. The check must come before
    // the cast, as a negative code such as kInvalidUnits would otherwise become a huge index.
    const int code = Canonical(fullUnitType);
    if (code < 0 || code >= 256)
        return nullptr;
    return ByCode()[static_cast<size_t>(code)];
}

const UnitDefinition* Units::GetUnitDef(const AString& unitText, int unitType)
{
    const AString text = unitText.Trimmed();
    // Blank text means a bare number whatever type was asked for, so the result may be of another
    // type than unitType.
    if (text.empty())
        return GetUnitDef(kNoUnit);
    // With no type restriction the prepared maps answer directly, again exact spelling before
    // folded.
    if (unitType == kUnitless || unitType == kAnyUnit) {
        const TextMaps& m = Maps();
        auto e = m.exact.find(text);
        if (e != m.exact.end())
            return e->second;
        auto f = m.folded.find(Folded(text));
        return f != m.folded.end() ? f->second : nullptr;
    }
    // Two full passes are needed, since a single pass ignoring case would stop at the mOhm row for
    // "MOhm" and be wrong by a factor of 1e9. With the exact pass first, "MOhm" is 1e6 ohms, while
    // "MOHM" falls through to the second pass and gets mOhm.
    for (const UnitDefinition& d : Table())
        if (TypeMatches(d, unitType) && d.GetUnitString() == text)
            return &d;
    for (const UnitDefinition& d : Table())
        if (TypeMatches(d, unitType) && d.GetUnitString().EqualsNoCase(text))
            return &d;
    return nullptr;
}

Units::FullUnitType Units::GetFullUnitType(const AString& unitText, int unitType)
{
    // Empty text is not an error here: it gives kNoUnit, and only an unknown text gives
    // kInvalidUnits.
    const UnitDefinition* d = GetUnitDef(unitText, unitType);
    return d ? static_cast<FullUnitType>(d->GetFullUnitType()) : kInvalidUnits;
}

Units::FullUnitType Units::CalcFullUnitType(int fullUnitType, int fallback)
{
    // A known code comes back as passed, so an alias such as kLengthDefault is not replaced by its
    // real unit. The fallback is not checked.
    return GetUnitDef(fullUnitType) ? static_cast<FullUnitType>(fullUnitType)
                                    : static_cast<FullUnitType>(fallback);
}

Units::UnitType Units::ConvertToUnitType(int fullUnitType)
{
    // An unknown code gives kUnitless, the same answer as kNoUnit, so the result cannot tell the
    // two apart.
    const UnitDefinition* d = GetUnitDef(fullUnitType);
    return d ? static_cast<UnitType>(d->GetUnitType()) : kUnitless;
}

Units::FullUnitType Units::GetDefaultUnits(int unitType)
{
    // The default is not the SI unit for each type: angles default to degrees and temperatures to
    // Celsius, so a number in default units still has to be converted.
    switch (unitType) {
    case kFrequency: return kHz;
    case kResistance: return kOhm;
    case kConductance: return kSiemens;
    case kCapacitance: return kFarad;
    case kInductance: return kHenry;
    case kLength: return kMeter;
    case kTime: return kSecond;
    case kAngle: return kDegree;
    case kPower: return kWatt;
    case kVoltage: return kVolt;
    case kCurrent: return kAmpere;
    case kTemperature: return kCelsius;
    case kDecibel: return kDB;
    default: return kNoUnit;
    }
}

AString Units::GetUnitString(int fullUnitType)
{
    // Empty both for an unknown code and for units without a text, such as kNoUnit.
    const UnitDefinition* d = GetUnitDef(fullUnitType);
    return d ? d->GetUnitString() : AString();
}

AString Units::GetUnitTypeString(int unitType)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == unitType)
            return t.name;
    return L"Unitless";
}

Units::UnitType Units::GetUnitType(const AString& name)
{
    // Surrounding blanks and case are ignored, so names written by GetUnitTypeString read back to
    // the same type.
    const AString text = name.Trimmed();
    for (const TypeName& t : kTypeNames)
        if (text.EqualsNoCase(t.name))
            return static_cast<UnitType>(t.type);
    return kUnitless;
}

int Units::GetTypeChoices(int unitType, std::vector<AString>& names, bool)
{
    // Names are appended and the vector is not cleared; the count covers only those added by this
    // call.
    int n = 0;
    if (unitType == kUnitless || unitType == kAnyUnit || unitType == kNoUnitType)
        return 0;
    for (const UnitDefinition& d : Table())
        if (d.GetUnitType() == unitType) {
            names.push_back(d.GetUnitString());
            ++n;
        }
    return n;
}

AString Units::GetTypeChoices(int unitType, bool scaledOnly)
{
    std::vector<AString> names;
    GetTypeChoices(unitType, names, scaledOnly);
    return AString::Join(names, L",");
}

int Units::GetTypeIndex(int fullUnitType)
{
    const UnitDefinition* d = GetUnitDef(fullUnitType);
    if (!d)
        return -1;
    // Counts only rows of the same type, which matches the order of GetTypeChoices: kMilliMeter
    // follows nm and um and gets 2. Comparing addresses works because the lookup returns pointers
    // into this same table.
    int index = 0;
    for (const UnitDefinition& e : Table()) {
        if (e.GetUnitType() != d->GetUnitType())
            continue;
        if (&e == d)
            return index;
        ++index;
    }
    return -1;
}

double Units::ConvertToSI(double x, int fullUnitType)
{
    // A bare number passes through unchanged, as it would with the table's factor of 1, but
    // without the lookup.
    if (fullUnitType == kNoUnit)
        return x;
    const UnitDefinition* d = GetUnitDef(fullUnitType);
    return d ? d->ConvertToSI(x) : x;
}

double Units::ConvertFromSI(double si, int fullUnitType)
{
    if (fullUnitType == kNoUnit)
        return si;
    const UnitDefinition* d = GetUnitDef(fullUnitType);
    return d ? d->ConvertFromSI(si) : si;
}

Units::FullUnitType Units::GetScaleUnits(double siValue, int fullUnitType)
{
    // Chooses the largest factor that still leaves a mantissa of at least 1. For 2.5e9 Hz, THz
    // would give 0.0025 and GHz gives 2.5, so kGHz is returned. There is no larger unit to move to
    // above the last one: 5e15 Hz stays in THz as 5000.
    const UnitDefinition* d = GetUnitDef(fullUnitType);
    if (!d || !d->HasSimpleFactorConversion() || d->GetUnitType() == kUnitless)
        return static_cast<FullUnitType>(fullUnitType);
    // Accepts factors that are powers of 1000, with a tolerance for the rounding of log10.
    // Centimetres (10^-2) fail the test: they are never picked as a scale, and a value given in
    // them keeps them.
    const auto decimal = [](double f) {
        const double lg = std::log10(f);
        return std::fabs(lg - std::round(lg)) <= 1e-9 && static_cast<long>(std::round(lg)) % 3 == 0;
    };
    if (!decimal(d->GetFactor()))
        return static_cast<FullUnitType>(fullUnitType);  // mil, inch, minute, degree keep their unit
    const double a = std::fabs(siValue);
    const UnitDefinition* best = nullptr;
    const UnitDefinition* smallest = nullptr;
    for (const UnitDefinition& e : Table()) {
        if (e.GetUnitType() != d->GetUnitType() || !e.HasSimpleFactorConversion())
            continue;
        const double f = e.GetFactor();
        if (!decimal(f))
            continue;  // decimal scale only
        if (!smallest || f < smallest->GetFactor())
            smallest = &e;
        // The small slack keeps a value that is exactly one unit from dropping to the next smaller
        // unit when the division rounds just below 1.
        if (a != 0.0 && a / f >= 1.0 - 1e-12 && (!best || f > best->GetFactor()))
            best = &e;
    }
    // Tested separately because magnitude says nothing here: zero fits no unit, and infinity would
    // otherwise pick the largest one.
    if (a == 0.0 || !std::isfinite(a)) {
        // Zero and non-finite values keep the SI-factor unit of the type when there is one.
        for (const UnitDefinition& e : Table())
            if (e.GetUnitType() == d->GetUnitType() && e.HasSimpleFactorConversion() && e.GetFactor() == 1.0)
                return static_cast<FullUnitType>(e.GetFullUnitType());
        return static_cast<FullUnitType>(fullUnitType);
    }
    // The value is below one of the smallest unit, so that unit is the nearest: 0.5 Hz stays in
    // Hz.
    if (!best)
        best = smallest;
    return best ? static_cast<FullUnitType>(best->GetFullUnitType()) : static_cast<FullUnitType>(fullUnitType);
}

bool Units::TextToFloat(const AString& text, double& siValue, int defaultUnits, FullUnitType* explicitUnits)
{
    valtext::NumberWithUnit nu;
    if (!valtext::ParseNumberWithUnit(text, nu))
        return false;
    // A unit in the text wins over the default. The outputs are written only after a successful
    // parse, so on false the caller's values are untouched.
    const int units = nu.units == kNoUnit ? defaultUnits : nu.units;
    siValue = valtext::NumberToSI(nu, units);
    // Reports the unit found in the text, not the default applied, so kNoUnit tells the caller
    // that the default was used.
    if (explicitUnits)
        *explicitUnits = static_cast<FullUnitType>(nu.units);
    return true;
}

bool Units::TextToComplex(const AString& text, std::complex<double>& siValue, int defaultUnits)
{
    std::complex<double> z;
    int units = kNoUnit;
    if (!valtext::ParseComplex(text, z, units))
        return false;
    // The default is filled in before the check below, so a default of dBm or Celsius makes the
    // call fail just as an explicit one does.
    if (units == kNoUnit)
        units = defaultUnits;
    const UnitDefinition* d = GetUnitDef(units);
    if (d && !d->HasSimpleFactorConversion())
        return false;  // a complex number cannot be in an offset or logarithmic unit
    // An unknown default unit scales by 1, which takes the number as already in SI units.
    const double f = d ? d->GetFactor() : 1.0;
    siValue = z * f;
    return true;
}

AString Units::FloatToText(double siValue, int fullUnitType)
{
    // The value is converted even when the unit text is left out: 2e9 in kGHz then gives the
    // number 2 alone, and the reader of the text must know the unit.
    AString s = FormatDouble(ConvertFromSI(siValue, fullUnitType), g_defaultFormat);
    if (g_mustWriteUnits)
        s += GetUnitString(fullUnitType);
    return s;
}

AString Units::ComplexToText(std::complex<double> siValue, int fullUnitType)
{
    const UnitDefinition* d = GetUnitDef(fullUnitType);
    // A unit with an offset or logarithm cannot scale the two parts, so they stay in SI units, and
    // the unit text is left off below to match.
    const double f = d && d->HasSimpleFactorConversion() ? d->GetFactor() : 1.0;
    const double re = siValue.real() / f;
    const double im = siValue.imag() / f;
    AString s = FormatDouble(re, g_defaultFormat);
    const AString ims = FormatDouble(im, g_defaultFormat);
    // The imaginary part may bring its own sign, from a negative value or a format that forces
    // one; a plus is added only when it has none, so the text never gets two signs.
    if (ims.empty() || (ims[0] != L'-' && ims[0] != L'+'))
        s += L'+';
    s += ims;
    s += L'j';
    // The parentheses make the unit cover both parts: 3000+4000j in kKOhm is written "(3+4j)kOhm".
    if (g_mustWriteUnits && d && d->HasSimpleFactorConversion() && !d->GetUnitString().empty())
        s = L"(" + s + L")" + d->GetUnitString();
    return s;
}

bool Units::SetMustWriteUnits(bool mustWrite)
{
    // The old value is returned so that a caller can put it back, as MustWriteUnitsScope does in
    // its destructor; nested scopes on one thread therefore unwind correctly in reverse order.
    const bool previous = g_mustWriteUnits;
    g_mustWriteUnits = mustWrite;
    return previous;
}

bool Units::GetMustWriteUnits() { return g_mustWriteUnits; }

AString Units::SetDefaultDoubleFormat(const AString& format)
{
    // Copied before the assignment overwrites it, so the caller can restore it later.
    AString previous = g_defaultFormat;
    g_defaultFormat = format;
    return previous;
}

// A reference to the calling thread's live setting: it changes with the next
// SetDefaultDoubleFormat, so copy it to keep the old format.
const AString& Units::GetDefaultDoubleFormat() { return g_defaultFormat; }

AString Units::FormatDouble(double x, const AString& format)
{
    // Uses only the format passed in; the thread's default applies only where a caller hands it
    // over, as FloatToText and ComplexToText do.
    return valtext::FormatDouble(x, format);
}
