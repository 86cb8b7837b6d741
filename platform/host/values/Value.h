// Stand-in for the host environment's value classes (ValueBase, FloatValue, ComplexValue, Value).
// A value is a number or an expression over variables, with a unit, kept with its text.
#pragma once

#include <complex>
#include <map>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/values/Units.h"

class IDesktop;
class Variable;
class Expression;
class ValueBase;
class ValueState;

namespace val {

// Kind of number a value holds.
enum ParameterType { kUnknownParam = 0, kDoubleParam = 1, kComplexParam = 2, kCircleParam = 3, kRegionParam = 5 };
// Decibel kind of a quantity: 10*log10 (power) or 20*log10 (field).
enum DBType { kDB10 = 0, kDB20 = 1 };

// Names of the intrinsic variables that analyses sweep.
inline constexpr const wchar_t* kIntrinsicF = L"F";
inline constexpr const wchar_t* kIntrinsicFreq = L"Freq";
inline constexpr const wchar_t* kIntrinsicFrequency = L"Frequency";
inline constexpr const wchar_t* kIntrinsicTemp = L"Temp";
inline constexpr const wchar_t* kIntrinsicTime = L"Time";
inline constexpr const wchar_t* kIntrinsicSpectrum = L"Spectrum";
inline constexpr const wchar_t* kIntrinsicIndex = L"Index";
inline constexpr const wchar_t* kIntrinsicBudgetIndex = L"BudgetIndex";
inline constexpr const wchar_t* kIntrinsicZRho = L"ZRho";
inline constexpr const wchar_t* kIntrinsicZAng = L"ZAng";
inline constexpr const wchar_t* kIntrinsicFNoi = L"FNoi";

// The message of the last failed parse on this thread (empty after a success).
const AString& GetLastParseError();
void SetLastParseError(const AString& message);

// The host's value-conversion functions by id: 0 is the no-function name "<none>"; empty
// for an unknown id. The id of a name (ignoring case); -1 when unknown.
AString GetFunctionName(int id);
int GetFunctionID(const AString& name);

}  // namespace val

// Parses value texts. The installed parser (Value::SetValueParser) is asked for every
// text a Value is given; derived parsers may answer names of their own.
class IValueParser {
public:
    virtual ~IValueParser() = default;
    // A new value for the whole text, or null with `error` set. The default is the
    // standard parse, which asks ResolveUnknownName for names no variable scope knows.
    virtual ValueBase* ParseText(const AString& text, int defaultUnits, AString& error);
    // A variable for a name that no scope knows, or null (the default).
    virtual Variable* ResolveUnknownName(const AString& name);
    // A report's parser answers the value of a data-set value at the point it iterates;
    // the default knows no such values and answers 0.
    virtual double GetRealValueAtPoint(const ValueBase* value);
    virtual std::complex<double> GetComplexValueAtPoint(const ValueBase* value);
    // The value state of a text; false (state unchanged) when the parser does not know it.
    virtual bool GetValueStateFromText(const AString& text, ValueState& state);
};

// The standard parse of a value text: a number with an optional unit, a complex
// number, "(expression)unit" or an expression. Names go to `resolver` when no variable
// scope knows them (resolver may be null). Never throws.
ValueBase* ParseValueText(const AString& text, int defaultUnits, IValueParser* resolver, AString& error);

class ValueBase {
public:
    virtual ~ValueBase() = default;
    virtual ValueBase* Clone() const = 0;

    virtual val::ParameterType GetParameterType() const { return val::kDoubleParam; }
    // The value in SI units (the real part of a complex value).
    virtual double GetValue() const = 0;
    virtual std::complex<double> GetComplexValue() const { return GetValue(); }
    // The full unit type the value is given in (explicit unit, else default unit).
    virtual int GetUnits() const = 0;
    int GetUnitType() const { return Units::ConvertToUnitType(GetUnits()); }
    // The text, with its explicit unit when the host writes units.
    virtual AString GetValueText() const = 0;
    // True for a number that depends on no variable.
    virtual bool IsConstant() const { return true; }
    virtual bool UsesVariable(const Variable*) const { return false; }
};

// A real constant with a unit.
class FloatValue : public ValueBase {
public:
    FloatValue() = default;
    explicit FloatValue(double siValue, int units = Units::kNoUnit);
    // Parses the text with `units` as the default unit; a bad text leaves 0.
    FloatValue(const AString& text, int units);

    ValueBase* Clone() const override { return new FloatValue(*this); }
    double GetValue() const override { return si_; }
    int GetUnits() const override { return units_; }
    AString GetValueText() const override;
    // The number in the value's unit with `format` (empty: the default format), with the
    // unit text appended when `withUnits` is set and the unit has one.
    AString GetValueText(const AString& format, bool withUnits) const;

    void SetValue(double siValue) { si_ = siValue; text_.clear(); }
    void SetValue(double siValue, int units);
    // Changes the unit the value is shown in; the SI value stays.
    void SetUnits(int units);
    // A number with an optional unit, or an expression that is evaluated now. A unit in
    // the text becomes the value's unit. False (value unchanged) for a bad text.
    bool SetValueText(const AString& text);
    bool SetValueText(const AString& text, int defaultUnits);
    int GetExplicitUnits() const { return explicit_ ? units_ : Units::kNoUnit; }

    bool operator==(const FloatValue& o) const { return si_ == o.si_ && units_ == o.units_; }
    bool operator!=(const FloatValue& o) const { return !(*this == o); }

private:
    friend class Value;
    friend ValueBase* ParseValueText(const AString&, int, IValueParser*, AString&);
    double si_ = 0;
    int units_ = Units::kNoUnit;
    bool explicit_ = false;
    AString text_;  // the number as typed (without unit); empty: written from the value
};

// A complex constant with a unit.
class ComplexValue : public ValueBase {
public:
    ComplexValue() = default;
    explicit ComplexValue(std::complex<double> siValue, int units = Units::kNoUnit);
    ComplexValue(const AString& text, int units);

    ValueBase* Clone() const override { return new ComplexValue(*this); }
    val::ParameterType GetParameterType() const override { return val::kComplexParam; }
    double GetValue() const override { return si_.real(); }
    std::complex<double> GetComplexValue() const override { return si_; }
    int GetUnits() const override { return units_; }
    AString GetValueText() const override;

    void SetValue(std::complex<double> siValue) { si_ = siValue; text_.clear(); }
    // A complex number, or a real number or expression; false (unchanged) for a bad text.
    bool SetValueText(const AString& text);
    bool SetValueText(const AString& text, int defaultUnits);

    bool operator==(const ComplexValue& o) const { return si_ == o.si_ && units_ == o.units_; }

private:
    friend ValueBase* ParseValueText(const AString&, int, IValueParser*, AString&);
    std::complex<double> si_{0, 0};
    int units_ = Units::kNoUnit;
    AString text_;
};

// A value text with its unit: a constant or an expression, as the user typed it.
class Value : public ValueBase {
public:
    Value();
    explicit Value(int units);
    Value(double siValue, int units);
    Value(const AString& text, int units);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    // Sets the text in the value's own default unit.
    Value& operator=(const AString& text);
    ~Value() override;

    ValueBase* Clone() const override { return new Value(*this); }
    val::ParameterType GetParameterType() const override;
    double GetValue() const override;
    std::complex<double> GetComplexValue() const override;
    int GetUnits() const override;
    AString GetValueText() const override;
    bool IsConstant() const override;
    bool UsesVariable(const Variable* v) const override;

    // Parses the text with the default unit (through the installed value parser).
    // False, with the value unchanged and the error in val::GetLastParseError, for a
    // text that does not parse.
    bool SetValueText(const AString& text, int defaultUnits);
    bool SetValueText(const AString& text);
    void SetValue(double siValue);

    int GetDefaultUnits() const { return units_; }
    // The unit written in the text (kNoUnit when none).
    int GetExplicitUnits() const;
    // False for an empty value, and for one that names a variable that is gone (ended, or
    // out of the scope that served it): that one reads as a text naming a variable that is
    // not defined, never as the variable it held.
    bool IsValid() const;
    // True when the value names a variable that is gone; `name` gets its name.
    bool NamesMissingVariable(AString* name = nullptr) const;
    bool IsExpression() const;
    // What the value holds: a FloatValue or ComplexValue constant, the Variable of a text
    // that is one variable name, or the Expression. Null for a value that is not valid.
    const ValueBase* GetValueBase() const;
    // See Expression::StripFunction; false for a value that is no such expression.
    bool StripFunction(AString& name);
    Expression* GetExpression();
    const Expression* GetExpression() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // The installed value parser (null: the standard parse); returns the previous one.
    static IValueParser* SetValueParser(IValueParser* parser);
    static IValueParser* GetValueParser();
    // The process-wide intrinsic variable of that name ("F", "Temp", ...), made on first use.
    static Variable* GetIntrinsicVariable(const AString& name);
    static bool IsIntrinsicVariableName(const AString& name);
    // The global constants (pi, c0, ...) by name, ignoring case.
    static const std::map<AString, Variable*, AStringLessNoCase>& GetConstants();
    static Variable* FindConstant(const AString& name);
    static void InitializeValues(IDesktop* desktop = nullptr);
    // Appends the names of the conversion functions that apply to values of `parameterType`
    // (1 real, 2 complex, 3 circle, 5 region; the decibel function follows the state's
    // decibel kind); answers the size of the list.
    static int GetConversionFunctionNames(const ValueState& state, int parameterType, std::vector<AString>& names);

    // The number when the value holds a plain real constant, else null (a fast path).
    const FloatValue* GetNumber() const { return number_; }

private:
    void Adopt(ValueBase* content);

    std::unique_ptr<ValueBase> content_;
    FloatValue* number_ = nullptr;  // content_ when it is a FloatValue
    int units_ = Units::kNoUnit;
};

// Installs a value parser for a scope and puts the previous one back.
class ValueParserScope {
public:
    explicit ValueParserScope(IValueParser* parser) : previous_(Value::SetValueParser(parser)) {}
    ~ValueParserScope() { Value::SetValueParser(previous_); }
    ValueParserScope(const ValueParserScope&) = delete;
    ValueParserScope& operator=(const ValueParserScope&) = delete;

private:
    IValueParser* previous_;
};
