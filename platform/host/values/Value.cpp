/*
 * Turns value texts into real constants, complex constants or expressions, and keeps each result
 * with its unit and the text as typed. The text setters go through ParseInstalled, which asks the
 * thread's installed parser or falls back to ParseValueText; that function tries a plain number,
 * then a complex number, then an expression. FloatValue and ComplexValue take the number out of
 * the parsed result at once, while Value keeps the parsed object and asks it again on later reads.
 * The installed parser and the last error are kept per thread; intrinsic variables and constants
 * sit in process-wide tables that InitializeValues fills.
 */
#include "platform/host/values/Value.h"

#include <cmath>
#include <limits>

#include "platform/host/values/Expression.h"
#include "platform/host/values/ValueText.h"
#include "platform/host/values/ValueUiStrings.h"
#include "platform/host/values/Variable.h"

namespace val {

namespace {
// One message per thread, so a parse on another thread cannot replace it between a failed call and
// the read of its message.
thread_local AString g_lastParseError;
}

// The reference is to the live message: the next parse through a setter on this thread changes
// what it reads, so copy the text to keep it.
const AString& GetLastParseError() { return g_lastParseError; }
void SetLastParseError(const AString& message) { g_lastParseError = message; }

}  // namespace val

namespace {

// Held without ownership: whoever installs a parser must keep it alive until another one, or null,
// is put in its place.
thread_local IValueParser* g_parser = nullptr;

// "(expression)unit" with a unit of the table after the closing parenthesis that
// matches the first one; returns the inner text and the unit.
bool SplitParenthesizedUnit(std::wstring_view s, std::wstring_view& inner, int& units)
{
    if (s.empty() || s.front() != L'(')
        return false;
    // Counts nesting to find the parenthesis that closes the first one. In "((a+b)*2)mm" the count
    // goes 1, 2, 1, 0, so the match is the one before "mm".
    int depth = 0;
    size_t close = std::wstring_view::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'(')
            ++depth;
        else if (s[i] == L')' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close == std::wstring_view::npos || close + 1 >= s.size())
        return false;
    const std::wstring_view suffix = valtext::TrimView(s.substr(close + 1));
    if (suffix.empty())
        return false;
    // Rejects texts that merely start with a parenthesis: in "(a)+(b)" the rest after the first
    // match is "+(b)", so the whole text is left to the expression parser.
    for (wchar_t c : suffix)
        if (!valtext::IsIdentChar(c))
            return false;
    // A suffix that is known but names no unit is refused too, since the unit is all that the
    // caller receives; scale is only there for the lookup.
    int u = Units::kNoUnit;
    double scale = 1;
    if (!valtext::LookupSuffix(suffix, u, scale) || u == Units::kNoUnit)
        return false;
    // For "(a+b)mm" close is 4, so the three characters from index 1 give "a+b". The view points
    // into the caller's text and must not outlive it.
    inner = s.substr(1, close - 1);
    units = u;
    return true;
}

// Parses through the installed value parser, or the standard parse without one.
ValueBase* ParseInstalled(const AString& text, int defaultUnits, AString& error)
{
    if (g_parser)
        return g_parser->ParseText(text, defaultUnits, error);
    return ParseValueText(text, defaultUnits, nullptr, error);
}

}  // namespace

ValueBase* ParseValueText(const AString& text, int defaultUnits, IValueParser* resolver, AString& error)
{
    // Cleared first so that a message from an earlier call cannot remain after a success.
    error.clear();
    const std::wstring_view s = valtext::TrimView(text);
    if (s.empty()) {
        error = L"The value is empty.";
        return nullptr;
    }
    if (s.size() > Expression::kMaxLength) {
        error = L"The value text is too long.";
        return nullptr;
    }
    // A plain number with an optional unit.
    valtext::NumberWithUnit nu;
    // Tried first, so a plain number becomes a FloatValue and never an Expression; Value's fast
    // path through number_ depends on that.
    if (valtext::ParseNumberWithUnit(s, nu)) {
        auto* f = new FloatValue();
        // A bare number takes the default unit as its own ("5" in a GHz field is 5GHz).
        f->units_ = nu.units != Units::kNoUnit ? nu.units : defaultUnits;
        // A unit taken from the default counts as explicit as well, so "5" read with a GHz default
        // is written back as "5GHz".
        f->explicit_ = f->units_ != Units::kNoUnit;
        // Needs units_ settled first: the same digits give another SI number in another unit.
        f->si_ = valtext::NumberToSI(nu, f->units_);
        // Kept without the unit, because GetValueText appends it; a unit in here would be written
        // twice.
        f->text_ = nu.numberText;
        if (nu.prefixed && f->explicit_)  // "10k" in GHz is 10e3GHz
            f->text_ = (nu.negative ? AString(L"-") : AString()) + valtext::ShiftDecimalText(nu.digits, nu.prefixPow10);
        return f;
    }
    // A complex number.
    std::complex<double> z;
    int zUnits = Units::kNoUnit;
    // A cheap filter before the complex parse. It only rules texts out: "sin(x)" passes because of
    // its "i", and ParseComplex still has to accept it.
    const bool complexForm = s.find_first_of(L"ij,") != std::wstring_view::npos;
    if (complexForm && valtext::ParseComplex(s, z, zUnits)) {
        const int units = zUnits != Units::kNoUnit ? zUnits : defaultUnits;
        const UnitDefinition* d = Units::GetUnitDef(units);
        // The unit is applied to a complex number as a plain multiplication. With a unit that
        // needs more than a factor, the text goes on to the expression parse instead; with no unit
        // definition the factor is 1.
        if (!d || d->HasSimpleFactorConversion()) {
            auto* c = new ComplexValue(z * (d ? d->GetFactor() : 1.0), units);
            // Unlike FloatValue, this text includes any unit that was typed, and
            // ComplexValue::GetValueText returns it as it is.
            c->text_ = AString(s);
            return c;
        }
    }
    // "(expression)unit" or an expression.
    std::wstring_view inner = s;
    int explicitUnits = Units::kNoUnit;
    // The result can be ignored: on failure inner is still the whole text and explicitUnits is
    // still kNoUnit.
    SplitParenthesizedUnit(s, inner, explicitUnits);
    std::unique_ptr<Expression> e = Expression::Parse(AString(inner), resolver, error);
    if (!e) {
        if (error.empty())
            error = L"The value cannot be read.";
        return nullptr;
    }
    // The two units stay apart, so a later reader can tell a unit written after the parenthesis
    // from one that only came from the field.
    e->SetExplicitUnits(explicitUnits);
    e->SetDefaultUnits(defaultUnits);
    return e.release();
}

// Calls the standard parse directly with itself as resolver. Going through ParseInstalled would
// come straight back here while this parser is the installed one, without end.
ValueBase* IValueParser::ParseText(const AString& text, int defaultUnits, AString& error)
{
    return ParseValueText(text, defaultUnits, this, error);
}

Variable* IValueParser::ResolveUnknownName(const AString&) { return nullptr; }

// ---------------------------------------------------------------------------------------
// FloatValue

FloatValue::FloatValue(double siValue, int units) : si_(siValue), units_(units), explicit_(units != Units::kNoUnit) {}

// The parse result is not reported here: after a bad text the value is 0 in the given unit, and
// the reason is in val::GetLastParseError.
FloatValue::FloatValue(const AString& text, int units) : units_(units)
{
    SetValueText(text, units);
}

void FloatValue::SetValue(double siValue, int units)
{
    si_ = siValue;
    units_ = units;
    explicit_ = units != Units::kNoUnit;
    text_.clear();
}

// The typed number belongs to the old unit, so it is dropped and the text is written anew from
// si_. Otherwise "10" typed in mm would read as 10 of the new unit.
void FloatValue::SetUnits(int units)
{
    units_ = units;
    explicit_ = units != Units::kNoUnit;
    text_.clear();
}

bool FloatValue::SetValueText(const AString& text) { return SetValueText(text, units_); }

bool FloatValue::SetValueText(const AString& text, int defaultUnits)
{
    AString error;
    std::unique_ptr<ValueBase> v(ParseInstalled(text, defaultUnits, error));
    val::SetLastParseError(error);
    if (!v)
        return false;
    // A plain number is copied whole, which keeps its typed text and its own unit.
    if (auto* f = dynamic_cast<FloatValue*>(v.get())) {
        *this = *f;
        return true;
    }
    // Refuses complex results before any member is touched, so the value stays as it was.
    if (v->GetParameterType() != val::kDoubleParam) {
        val::SetLastParseError(L"A real number is expected.");
        return false;
    }
    // An expression: its value now, in its unit.
    const double si = v->GetValue();
    const int units = v->GetUnits();
    auto* e = dynamic_cast<Expression*>(v.get());
    SetValue(si, units);
    // Must follow SetValue, which marks every unit as explicit. The unit is written out only if
    // the expression text carried one, not when it came from the default or from a variable.
    explicit_ = e && e->GetExplicitUnits() != Units::kNoUnit;
    return true;
}

AString FloatValue::GetValueText() const { return GetValueText(AString(), Units::GetMustWriteUnits()); }

// The typed text is used only without a format; a given format always writes the number anew from
// si_, converted to units_.
AString FloatValue::GetValueText(const AString& format, bool withUnits) const
{
    AString s;
    if (format.empty() && !text_.empty())
        s = text_;
    else
        s = valtext::FormatDouble(Units::ConvertFromSI(si_, units_),
                                  format.empty() ? Units::GetDefaultDoubleFormat() : format);
    if (withUnits && explicit_)
        s += Units::GetUnitString(units_);
    return s;
}

// ---------------------------------------------------------------------------------------
// ComplexValue

ComplexValue::ComplexValue(std::complex<double> siValue, int units) : si_(siValue), units_(units) {}

ComplexValue::ComplexValue(const AString& text, int units) : units_(units) { SetValueText(text, units); }

bool ComplexValue::SetValueText(const AString& text) { return SetValueText(text, units_); }

bool ComplexValue::SetValueText(const AString& text, int defaultUnits)
{
    AString error;
    std::unique_ptr<ValueBase> v(ParseInstalled(text, defaultUnits, error));
    val::SetLastParseError(error);
    if (!v)
        return false;
    // An expression is evaluated once, here: si_ stays fixed from now on, while text_ keeps the
    // expression as typed.
    si_ = v->GetComplexValue();
    units_ = v->GetUnits();
    text_ = valtext::TrimView(text);
    return true;
}

AString ComplexValue::GetValueText() const
{
    if (!text_.empty())
        return text_;
    return Units::ComplexToText(si_, units_);
}

// ---------------------------------------------------------------------------------------
// Value

Value::Value() = default;
Value::Value(int units) : units_(units) {}
Value::Value(double siValue, int units) : units_(units) { Adopt(new FloatValue(siValue, units)); }
Value::Value(const AString& text, int units) : units_(units) { SetValueText(text, units); }
Value::Value(const Value& other)
    : ValueBase(other), units_(other.units_)
{
    // The copy gets its own clone, and Adopt points number_ at that clone; a copied number_ would
    // point into the other value's content.
    Adopt(other.content_ ? other.content_->Clone() : nullptr);
}
// Moving the content does not move the object it points to, so number_ stays right here. It must
// be cleared in the source, whose GetValue would otherwise read an object it no longer owns.
Value::Value(Value&& other) noexcept : content_(std::move(other.content_)), number_(other.number_), units_(other.units_)
{
    other.number_ = nullptr;
}
Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        Adopt(other.content_ ? other.content_->Clone() : nullptr);
        units_ = other.units_;
    }
    return *this;
}
Value& Value::operator=(Value&& other) noexcept
{
    content_ = std::move(other.content_);
    number_ = other.number_;
    other.number_ = nullptr;
    units_ = other.units_;
    return *this;
}
Value& Value::operator=(const AString& text)
{
    SetValueText(text, units_);
    return *this;
}
Value::~Value() = default;

bool Value::SetValueText(const AString& text) { return SetValueText(text, units_); }

bool Value::SetValueText(const AString& text, int defaultUnits)
{
    AString error;
    ValueBase* parsed = ParseInstalled(text, defaultUnits, error);
    // Returns before Adopt, so a refused text leaves content and default unit untouched. A parser
    // that gave no message gets a general one.
    if (!parsed) {
        val::SetLastParseError(error.empty() ? AString(L"The value cannot be read.") : error);
        return false;
    }
    val::SetLastParseError(AString());
    Adopt(parsed);
    // Stores the default, not the unit in the text: after "5GHz" with an MHz default, GetUnits
    // answers GHz and GetDefaultUnits answers MHz.
    units_ = defaultUnits;
    return true;
}

// The number is taken as SI and shown in the default unit from then on, even if the earlier text
// had a unit of its own. An expression or complex content is replaced by a constant.
void Value::SetValue(double siValue)
{
    if (number_) {
        // Reuse the constant: setting a number is frequent (sweeps, variations).
        number_->SetValue(siValue, units_);
        return;
    }
    Adopt(new FloatValue(siValue, units_));
}

val::ParameterType Value::GetParameterType() const
{
    return content_ ? content_->GetParameterType() : val::kDoubleParam;
}

double Value::GetValue() const
{
    // Reads the constant directly, without a virtual call. An empty value reads as 0.
    if (number_)
        return number_->si_;
    return content_ ? content_->GetValue() : 0.0;
}

// Takes ownership of content, which may be null, and deletes the old one. number_ must be renewed
// whenever content_ changes, or it would point to a deleted object.
void Value::Adopt(ValueBase* content)
{
    content_.reset(content);
    number_ = dynamic_cast<FloatValue*>(content);
}

std::complex<double> Value::GetComplexValue() const
{
    return content_ ? content_->GetComplexValue() : std::complex<double>(0, 0);
}

int Value::GetUnits() const
{
    if (number_)
        return number_->units_;
    return content_ ? content_->GetUnits() : units_;
}

AString Value::GetValueText() const { return content_ ? content_->GetValueText() : AString(); }

bool Value::IsConstant() const { return !content_ || content_->IsConstant(); }

bool Value::UsesVariable(const Variable* v) const { return content_ && content_->UsesVariable(v); }

// A bare "5" parsed with a GHz default answers GHz, since the parse marks that unit as explicit. A
// complex constant keeps no such mark and answers kNoUnit.
int Value::GetExplicitUnits() const
{
    if (auto* f = dynamic_cast<const FloatValue*>(content_.get()))
        return f->GetExplicitUnits();
    if (auto* e = dynamic_cast<const Expression*>(content_.get()))
        return e->GetExplicitUnits();
    return Units::kNoUnit;
}

bool Value::IsExpression() const { return dynamic_cast<const Expression*>(content_.get()) != nullptr; }

// A number is valid without a further look; only an expression can name a missing variable, so a
// complex constant passes as well.
bool Value::IsValid() const { return number_ || (content_ != nullptr && !NamesMissingVariable()); }

bool Value::NamesMissingVariable(AString* name) const
{
    const Expression* e = GetExpression();
    return e && e->NamesMissingVariable(name);
}

const ValueBase* Value::GetValueBase() const
{
    if (!IsValid())
        return nullptr;
    // A text that is just one variable name yields the variable itself. With an explicit unit, as
    // in "(x)mm", the expression is returned, because the variable alone would lose that unit.
    if (auto* e = dynamic_cast<const Expression*>(content_.get()))
        if (e->GetExplicitUnits() == Units::kNoUnit)
            if (Variable* v = e->GetSingleVariable())
                return v;
    return content_.get();
}

bool Value::StripFunction(AString& name)
{
    Expression* e = GetExpression();
    return e && e->StripFunction(name);
}

Expression* Value::GetExpression() { return dynamic_cast<Expression*>(content_.get()); }
const Expression* Value::GetExpression() const { return dynamic_cast<const Expression*>(content_.get()); }

bool Value::operator==(const Value& other) const
{
    // Expressions are compared by text and explicit unit, not by result, so an expression never
    // equals a constant even when both give the same number.
    if (IsExpression() || other.IsExpression()) {
        const Expression* a = GetExpression();
        const Expression* b = other.GetExpression();
        return a && b && a->GetText() == b->GetText() && a->GetExplicitUnits() == b->GetExplicitUnits();
    }
    if (GetParameterType() != other.GetParameterType())
        return false;
    // An exact comparison without tolerance. An empty value counts as a real 0 in its default
    // unit, so it equals a constant 0 with that unit.
    return GetComplexValue() == other.GetComplexValue() && GetUnits() == other.GetUnits();
}

// Affects the calling thread only. The previous parser is returned so that nested installs can be
// undone in reverse order, as ValueParserScope does.
IValueParser* Value::SetValueParser(IValueParser* parser)
{
    IValueParser* previous = g_parser;
    g_parser = parser;
    return previous;
}

IValueParser* Value::GetValueParser() { return g_parser; }

namespace {

const wchar_t* const kIntrinsicNames[] = {
    val::kIntrinsicF, val::kIntrinsicFreq, val::kIntrinsicFrequency, val::kIntrinsicTemp,
    val::kIntrinsicTime, val::kIntrinsicSpectrum, val::kIntrinsicIndex, val::kIntrinsicBudgetIndex,
    val::kIntrinsicZRho, val::kIntrinsicZAng, val::kIntrinsicFNoi,
};

// Names outside these cases, such as Index or ZRho, get no unit.
int IntrinsicUnits(const AString& name)
{
    if (name == val::kIntrinsicF || name == val::kIntrinsicFreq || name == val::kIntrinsicFrequency ||
        name == val::kIntrinsicFNoi || name == val::kIntrinsicSpectrum)
        return Units::kHz;
    if (name == val::kIntrinsicTemp)
        return Units::kCelsius;
    if (name == val::kIntrinsicTime)
        return Units::kSecond;
    if (name == val::kIntrinsicZAng)
        return Units::kDegree;
    return Units::kNoUnit;
}

// Made on first call, so it does not depend on the order in which static objects are set up. The
// map owns the variables, and nothing here removes one, so pointers handed out stay good.
std::map<AString, std::unique_ptr<Variable>, AStringLessNoCase>& Intrinsics()
{
    static std::map<AString, std::unique_ptr<Variable>, AStringLessNoCase> map;
    return map;
}

}  // namespace

Variable* Value::GetIntrinsicVariable(const AString& name)
{
    auto& map = Intrinsics();
    auto it = map.find(name);
    if (it != map.end())
        return it->second.get();
    // Only the first character is checked, so a name outside the built-in list is created as well
    // and then counts as intrinsic. An empty name is tested as a space instead of reading name[0].
    if (!valtext::IsIdentStart(name.empty() ? L' ' : name[0]))
        return nullptr;
    auto v = std::make_unique<Variable>(name, 0.0, IntrinsicUnits(name));
    Variable* raw = v.get();
    map.emplace(name, std::move(v));
    return raw;
}

bool Value::IsIntrinsicVariableName(const AString& name)
{
    // The list is searched first, so the built-in names are recognized even before their variables
    // are made.
    for (const wchar_t* n : kIntrinsicNames)
        if (name.EqualsNoCase(n))
            return true;
    return Intrinsics().count(name) != 0;
}

const std::map<AString, Variable*, AStringLessNoCase>& Value::GetConstants()
{
    static const std::map<AString, Variable*, AStringLessNoCase> constants = [] {
        // Static because the returned map holds bare pointers: the variables must outlive the
        // lambda that creates them.
        static std::vector<std::unique_ptr<Variable>> owned;
        std::map<AString, Variable*, AStringLessNoCase> m;
        const struct {
            const wchar_t* name;
            double value;
        } table[] = {
            {L"pi", 3.14159265358979323846}, {L"e", 2.71828182845904523536},
            {L"c0", 299792458.0},            {L"e0", 8.8541878128e-12},
            {L"u0", 1.25663706212e-6},       {L"boltz", 1.380649e-23},
            {L"qelect", 1.602176634e-19},    {L"planck", 6.62607015e-34},
        };
        for (const auto& c : table) {
            owned.push_back(std::make_unique<Variable>(c.name, c.value, Units::kNoUnit));
            m.emplace(c.name, owned.back().get());
        }
        return m;
    }();
    return constants;
}

Variable* Value::FindConstant(const AString& name)
{
    const auto& c = GetConstants();
    auto it = c.find(name);
    return it == c.end() ? nullptr : it->second;
}

void Value::InitializeValues(IDesktop*)
{
    RegisterValueUiStrings();
    // Creates the built-in names in their listed spelling. The map ignores case, so a later
    // request for "freq" finds the "Freq" variable with its unit instead of making another.
    for (const wchar_t* n : kIntrinsicNames)
        GetIntrinsicVariable(n);
    GetConstants();
}
