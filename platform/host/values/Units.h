// Stand-in for the host environment's unit table (Units, UnitDefinition).
// Unit types, full unit types with their SI conversions, scaled units and unit texts.
#pragma once

#include <complex>
#include <vector>

#include "platform/host/core/AString.h"

class IDesktop;

// How one full unit converts to and from the SI unit of its type.
class UnitDefinition {
public:
    enum Conversion {
        kFactor,   // si = x * factor
        kOffset,   // si = (x + offset) * factor   (temperatures)
        kDecibel,  // si = 10^((x - offset) / 10) (dBm, dBW)
    };

    UnitDefinition(int fullUnitType, int unitType, const wchar_t* unitString, Conversion conversion,
                   double factor, double offset)
        : fullUnitType_(fullUnitType), unitType_(unitType), unitString_(unitString),
          conversion_(conversion), factor_(factor), offset_(offset), pow10_(DecimalPowerOf(conversion, factor)) {}

    int GetFullUnitType() const { return fullUnitType_; }
    int GetUnitType() const { return unitType_; }
    const AString& GetUnitString() const { return unitString_; }

    double ConvertToSI(double x) const;
    double ConvertFromSI(double si) const;
    // True when the unit converts by a plain factor (no offset, no logarithm).
    bool HasSimpleFactorConversion() const { return conversion_ == kFactor; }
    double GetFactor() const { return factor_; }
    // k when the unit converts by the factor 10^k exactly as a decimal shift.
    bool GetDecimalPower(int& pow10) const {
        if (pow10_ == kNotDecimal)
            return false;
        pow10 = pow10_;
        return true;
    }

private:
    static constexpr int kNotDecimal = 1000;
    static int DecimalPowerOf(Conversion conversion, double factor);

    int fullUnitType_;
    int unitType_;
    AString unitString_;
    Conversion conversion_;
    double factor_;
    double offset_;
    int pow10_;
};

class Units {
public:
    // Kinds of quantity. kAnyUnit accepts every kind; kNoUnitType accepts none.
    enum UnitType : int {
        kFrequency = 0,
        kResistance = 1,
        kConductance = 2,
        kCapacitance = 3,
        kInductance = 4,
        kLength = 5,
        kTime = 6,
        kAngle = 7,
        kPower = 8,
        kVoltage = 9,
        kCurrent = 10,
        kTemperature = 11,
        kDecibel = 12,
        kUnitless = 15,
        kAnyUnit = 26,
        kNoUnitType = 27,
        kInvalidUnitType = -1,
    };

    // Individual units. kNoUnit is a bare number (no explicit unit).
    enum FullUnitType : int {
        kHz = 0, kKHz = 1, kMHz = 2, kGHz = 3, kTHz = 4,
        kMilliOhm = 7, kOhm = 8, kKOhm = 9, kMegOhm = 10, kGOhm = 11,
        kNanoS = 15, kMicroS = 16, kMilliS = 17, kSiemens = 18,
        kFemtoF = 20, kPicoF = 21, kNanoF = 22, kMicroF = 23, kMilliF = 24, kFarad = 25,
        kPicoH = 26, kNanoH = 27, kMicroH = 28, kMilliH = 29, kHenry = 30,
        kNanoMeter = 31, kMicroMeter = 32, kMilliMeter = 33, kCentiMeter = 34, kMil = 35,
        kMeter = 36, kKiloMeter = 37, kInch = 38, kFoot = 39,
        kFemtoSec = 43, kPicoSec = 44, kMicroSec = 45, kMilliSec = 46, kMinute = 47, kSecond = 48,
        kNanoSec = 49,
        kRadian = 50, kDegree = 51,
        kDBm = 60, kDBW = 61, kPicoW = 62, kNanoW = 63, kMicroW = 64, kMilliW = 65, kWatt = 66,
        kKiloW = 67,
        kKelvin = 79, kCelsius = 80, kFahrenheit = 81,
        kNoUnit = 90,
        kNoneUnit = 91,  // a quantity that takes no unit at all (unit type kNoUnitType)
        kDB = 100,
        kFrequencyDefault = 193,  // frequency in Hz, the unit of frequency sweeps
        kLengthDefault = 198,     // the host's length unit: millimetres (layer and substrate sizes)
        kVolt = 202, kAmpere = 203,
        kNanoV = 204, kMicroV = 205, kMilliV = 206, kKiloV = 207,
        kPicoA = 208, kNanoA = 209, kMicroA = 210, kMilliA = 211, kKiloA = 212,
        kInvalidUnits = -1,
    };

    // Nothing to load: the table is built in. Kept for the start-up sequence.
    static void InitializeUnits(IDesktop* desktop = nullptr);

    // Definition of a full unit; null for an unknown code.
    static const UnitDefinition* GetUnitDef(int fullUnitType);
    // Definition of a unit text ("GHz"; the empty text is kNoUnit) within a unit type
    // (kUnitless or kAnyUnit: any type). Exact spelling first, then ignoring case.
    static const UnitDefinition* GetUnitDef(const AString& unitText, int unitType);
    // Full unit type of a unit text, kInvalidUnits when unknown.
    static FullUnitType GetFullUnitType(const AString& unitText, int unitType);
    // f when it is a known unit, else the fallback.
    static FullUnitType CalcFullUnitType(int fullUnitType, int fallback);
    static UnitType ConvertToUnitType(int fullUnitType);
    static FullUnitType GetDefaultUnits(int unitType);
    static AString GetUnitString(int fullUnitType);

    // Names of unit types ("Frequency") and back; an unknown name gives kUnitless.
    static AString GetUnitTypeString(int unitType);
    static UnitType GetUnitType(const AString& name);

    // Unit texts of a type in the table's order. `scaledOnly` leaves out nothing here;
    // it is kept for the callers that pass it. Returns the number of names.
    static int GetTypeChoices(int unitType, std::vector<AString>& names, bool scaledOnly = true);
    // The same, joined by ",".
    static AString GetTypeChoices(int unitType, bool scaledOnly = true);
    // Position of a unit among the choices of its type, -1 when not there.
    static int GetTypeIndex(int fullUnitType);

    static double ConvertToSI(double x, int fullUnitType);
    static double ConvertFromSI(double si, int fullUnitType);

    // The unit of the same type that shows `siValue` with 1 <= |mantissa| < 1000
    // (the nearest one at the ends of the scale). Units that do not scale by a plain
    // factor (temperatures, dBm) and kNoUnit come back unchanged.
    static FullUnitType GetScaleUnits(double siValue, int fullUnitType);

    // A number with an optional unit ("2GHz", "2e9", "1 k"): the value in SI units,
    // with the given default unit when the text names none. A bare SI prefix after the
    // number scales it (f p n u m k M G T). The explicit unit (kNoUnit when none) is
    // returned through `explicitUnits` when given.
    static bool TextToFloat(const AString& text, double& siValue, int defaultUnits,
                            FullUnitType* explicitUnits = nullptr);
    // A complex number: "re", "re+imj", "re-imj", "imj" (j or i), "(re, im)"; a trailing
    // unit scales both parts. The value is returned in SI units.
    static bool TextToComplex(const AString& text, std::complex<double>& siValue, int defaultUnits);
    // The SI value written in the unit, with the unit text when units must be written.
    static AString FloatToText(double siValue, int fullUnitType);
    // "re+imj" / "re-imj" in the unit (never a comma), unit text as FloatToText.
    static AString ComplexToText(std::complex<double> siValue, int fullUnitType);

    // Whether value texts carry their explicit units; returns the previous setting.
    static bool SetMustWriteUnits(bool mustWrite);
    static bool GetMustWriteUnits();
    // printf format for numbers in value texts; empty means the shortest text that
    // reads back to the same double. Returns the previous format.
    static AString SetDefaultDoubleFormat(const AString& format);
    static const AString& GetDefaultDoubleFormat();

    // Formats a number with the given printf format (empty: shortest exact text).
    static AString FormatDouble(double x, const AString& format);
};

// Sets the write-units mode for a scope and puts the previous one back.
class MustWriteUnitsScope {
public:
    explicit MustWriteUnitsScope(bool mustWrite) : previous_(Units::SetMustWriteUnits(mustWrite)) {}
    ~MustWriteUnitsScope() { Units::SetMustWriteUnits(previous_); }
    MustWriteUnitsScope(const MustWriteUnitsScope&) = delete;
    MustWriteUnitsScope& operator=(const MustWriteUnitsScope&) = delete;

private:
    bool previous_;
};
