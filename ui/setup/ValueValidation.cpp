/*
 * Parses a value text in the variable scope of a design, splits it into text and unit, and tests
 * the result against a unit type and a numeric range. The checks build on each other: Validate
 * calls ValidateInRange, which calls ValidateValueText, and that parses through ParseValueOfKind,
 * the one place where the variable scope is set up. Text and unit are changed in place, so the
 * range test works on the split form. A failed check leaves its reason in m_strLastError, which
 * the next check overwrites, and nothing is displayed until ShowError is called. The three public
 * flags steer this: validation on, messages on, variables allowed.
 */
#include "ui/setup/ValueValidation.h"

#include <memory>

#include "platform/host/core/Assert.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/values/Expression.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "platform/host/values/ValueKind.h"
#include "platform/host/values/Variable.h"

namespace {

// One handler serves all validators. It is empty until SetMessageBoxHandler stores one, and the
// local static is constructed on first use, so it can be set during static initialisation as well.
CValueValidation::MessageBoxHandler& Handler()
{
    static CValueValidation::MessageBoxHandler handler;
    return handler;
}

// %g keeps six significant digits, so a bound of 1234567 reads 1.23457e+06 in a message; the
// comparison itself uses the full double.
AString Number(double x) { return AString::Format(L"%g", x); }

// "min < Name <= max", the inclusive bounds with "<=".
AString BothBounds(const SValueRange& r)
{
    return Number(r.m_dMin) + (r.m_bMinInclusive ? L" <= " : L" < ") + r.m_strName +
           (r.m_bMaxInclusive ? L" <= " : L" < ") + Number(r.m_dMax);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// SValueRange

void SValueRange::Init(const AString& name, double minimum, double maximum, bool minInclusive, bool maxInclusive,
                       bool emptyAllowed, int unitType)
{
    m_strName = name;
    SetRange(minimum, maximum, minInclusive, maxInclusive);
    m_bEmptyAllowed = emptyAllowed;
    m_nUnitType = unitType;
}

void SValueRange::SetRange(double minimum, double maximum, bool minInclusive, bool maxInclusive)
{
    m_dMin = minimum;
    m_dMax = maximum;
    m_bMinInclusive = minInclusive;
    m_bMaxInclusive = maxInclusive;
}

// The bounds are tested outside first, then for equality. With 0 <= x < 10, 0 passes, 10 is
// refused by the third test, and a NaN fails no comparison before the last line.
bool SValueRange::Contains(double x) const
{
    if (x < m_dMin || x > m_dMax)
        return false;
    if (x == m_dMin && !m_bMinInclusive)
        return false;
    if (x == m_dMax && !m_bMaxInclusive)
        return false;
    return x == x;  // not a number lies in no range
}

AString SValueRange::GetRangeText() const
{
    // The default range, 0 inclusive to 1e30 exclusive, has only a lower bound here and reads
    // "Name >= 0".
    const bool lower = m_dMin > -1e30;
    const bool upper = m_dMax < 1e30;
    if (lower && upper)
        return BothBounds(*this);
    if (lower)
        return m_strName + (m_bMinInclusive ? L" >= " : L" > ") + Number(m_dMin);
    if (upper)
        return m_strName + (m_bMaxInclusive ? L" <= " : L" < ") + Number(m_dMax);
    return L"-inf < " + m_strName + L" < inf";
}

// With the default range, refusing 2e30 by the short text would say "Name >= 0", which 2e30
// fulfils; aboveHidden is then true and the text becomes "0 <= Name < 1e+30". Refusing -1 keeps
// the short text, as the bound it breaks is already named.
AString SValueRange::GetRangeText(double refused) const
{
    const bool belowHidden = m_dMin <= -1e30 && (refused < m_dMin || (refused == m_dMin && !m_bMinInclusive));
    const bool aboveHidden = m_dMax >= 1e30 && (refused > m_dMax || (refused == m_dMax && !m_bMaxInclusive));
    if (!belowHidden && !aboveHidden)
        return GetRangeText();
    return BothBounds(*this);
}

// ---------------------------------------------------------------------------------------
// CValueValidation

CValueValidation::CValueValidation(IValueDesign* pIDesign) : m_pIDesign(pIDesign)
{
    // The pointer is not owned and may still be null after the assertion, so the uses of
    // m_pIDesign below test it first.
    BRV_ASSERT_SRC("ValueValidation", pIDesign);
}

CValueValidation::~CValueValidation() = default;

// Replaces the handler for all validators and hands back the previous one, so that a caller can
// put it back later.
CValueValidation::MessageBoxHandler CValueValidation::SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = Handler();
    Handler() = std::move(handler);
    return previous;
}

// Called by ParseValueOfKind only when variables are allowed. An override decides which variables
// a text can see, and the scope it fills lasts for that one parse.
void CValueValidation::AddVariableServers(VariableNameSpace& scope)
{
    if (!m_pIDesign)
        return;
    scope.AddVariableServer(m_pIDesign->GetProjectVariableServer());
    scope.AddVariableServer(m_pIDesign->GetEditorVariableServer());
    scope.AddVariableServer(m_pIDesign->GetHierarchyVariableServer());
}

bool CValueValidation::KeepsUnlistedUnit(const AString&) const { return false; }

// Asks for no particular kind and drops the fault code; the reason for a null result is still in
// the last error.
Value* CValueValidation::ParseValue(const AString& text, const AString& unit)
{
    ValueKindFault fault = ValueKindFault::kNone;
    return ParseValueOfKind(text, unit, Units::kAnyUnit, fault);
}

unsigned CValueValidation::CheckKind(const AString& text, int unitType)
{
    ValueKindFault fault = ValueKindFault::kNone;
    // The parsed value only serves as the verdict and is deleted on return.
    std::unique_ptr<Value> value(ParseValueOfKind(text, AString(), unitType, fault));
    // Replaces the message ParseValueOfKind composed by the plain text of the returned id; for
    // other faults its message stays.
    if (fault == ValueKindFault::kOtherKind) {
        m_strLastError = LoadStringById(IDS_VALUE_UNIT_TYPE);
        return IDS_VALUE_UNIT_TYPE;
    }
    return value ? 0u : static_cast<unsigned>(IDS_VALUE_INVALID_DATA);
}

Value* CValueValidation::ParseValueOfKind(const AString& text, const AString& unit, int unitType,
                                          ValueKindFault& fault)
{
    m_strLastError.clear();
    const int units = Units::CalcFullUnitType(Units::GetFullUnitType(unit, Units::kUnitless), Units::kNoUnit);
    auto value = std::make_unique<Value>(units);
    bool ok = false;
    fault = ValueKindFault::kNone;
    {
        // Without variables the scope sees nothing, not even the enclosing scopes.
        VariableNameSpace scope(m_bVariablesAllowed ? 1 : 0, m_bVariablesAllowed ? 1 : 0, 0);
        std::unique_ptr<AutoVariableCreator> creator;
        if (m_bVariablesAllowed) {
            AddVariableServers(scope);
            // The creator is installed only with messages on, so ValidateQuietly parses without it
            // and adds no variables to the design through it.
            if (m_bShowMessages && m_pIDesign)
                creator = std::make_unique<AutoVariableCreator>(m_pIDesign->GetDesignVariables(),
                                                                m_pIDesign->GetProjectVariables());
        }
        // The parser is a global setting of Value. The previous one is put back before the creator
        // is destroyed, or Value would be left with a dangling pointer.
        IValueParser* previous = creator ? Value::SetValueParser(creator.get()) : nullptr;
        // The reading every route shares: a scale letter is read in the SI unit of the
        // field's kind, nan and inf are no numbers.
        fault = ReadValueOfKind(text, unitType, units, value.get());
        ok = fault == ValueKindFault::kNone;
        if (creator)
            Value::SetValueParser(previous);
    }
    // Needed although the scope is empty, because an expression such as "2*3" uses no variable.
    // The fault stays kNone here, so the failure ends in the number-only message below.
    if (ok && !m_bVariablesAllowed && value->IsExpression())
        ok = false;  // only numbers are accepted
    if (ok) {
        // A plain expression takes the field's unit; one over quantities with units
        // already has its value in SI units and keeps no unit.
        if (Expression* e = value->GetExpression())
            if (e->GetExplicitUnits() == Units::kNoUnit && !e->HasUnitOperands())
                e->SetExplicitUnits(units);
        return value.release();
    }
    // Returns early so that the specific reason is not replaced by the number-only message.
    if (fault == ValueKindFault::kNotFinite || fault == ValueKindFault::kOtherKind) {
        m_strLastError = ValueKindFaultText(fault, text, unitType, AString());
        return nullptr;
    }
    AString errorText;
    if (m_pIDesign && m_pIDesign->GetParseErrorText(errorText) && !errorText.empty())
        m_strLastError = errorText;
    else
        m_strLastError = LoadStringById(IDS_VALUE_INVALID_DATA);
    // Comes last on purpose: without variables this message wins over the parser's own error text.
    if (!m_bVariablesAllowed)
        m_strLastError = LoadStringById(IDS_VALUE_NUMBER_ONLY);
    return nullptr;
}

// The unit goes in as the default and comes out as the unit found. On failure the text is already
// trimmed, the unit is unchanged and unitType is kUnitless.
bool CValueValidation::ValidateValueText(AString& text, AString& unit, int& unitType)
{
    unitType = Units::kUnitless;
    m_strLastError.clear();
    text.Trim();
    if (text.empty()) {
        unit.clear();
        return true;
    }
    // A scale letter is read in the SI unit of the unit's kind. Without a unit of the
    // letter's scale the text stays as typed with the SI unit ("3n" and Hz), so that no
    // other unit chosen afterwards scales its number once more.
    AString number, scaled;
    const bool letter = ReadScaleLetterInSI(text, Units::GetFullUnitType(unit, Units::kAnyUnit), number, scaled);
    std::unique_ptr<Value> value(ParseValue(text, unit));
    if (!value)
        return false;
    MustWriteUnitsScope units(false);
    // For "3G" with GHz the scaled unit has a power other than 0, so the text becomes the bare
    // number "3" beside GHz. For "3n" with Hz the power is 0 and the text stays "3n", as the scale
    // is then found nowhere else.
    const UnitDefinition* shown = letter ? Units::GetUnitDef(scaled, Units::kAnyUnit) : nullptr;
    int pow10 = 1;
    if (!(shown && shown->GetDecimalPower(pow10) && pow10 == 0))
        text = value->GetValueText();
    const int explicitUnits = value->GetExplicitUnits();
    unit = Units::GetUnitString(explicitUnits);
    unitType = Units::ConvertToUnitType(explicitUnits);
    return true;
}

namespace {

// The SI value of a number with its unit ("3" and GHz, or a scale letter "3n" and Hz);
// false for an expression.
bool NumberInSI(const AString& text, const AString& unit, double& si)
{
    AString number = text, shown = unit;
    if (!text.IsNumber() && !ReadScaleLetterInSI(text, Units::GetFullUnitType(unit, Units::kAnyUnit), number, shown))
        return false;
    si = FloatValue(number + shown, Units::kNoUnit).GetValue();
    return true;
}

}  // namespace

bool CValueValidation::ValidateInRange(AString& text, AString& unit, const SValueRange& range)
{
    m_strLastError.clear();
    int unitType = Units::kUnitless;
    AString message;
    if (!ValidateValueText(text, unit, unitType)) {
        // Built from the parser's reason before that is overwritten: the field's name on the first
        // line, the reason on the second.
        message = FormatResString(IDS_VALUE_WRONG_EXPRESSION, range.m_strName) + L"\n" + m_strLastError;
        m_strLastError = message;
        return false;
    }
    bool ok = true;
    if (!text.empty()) {
        // A value without unit passes for any field, and its number is then compared as an SI
        // value.
        if (range.m_nUnitType != Units::kAnyUnit && range.m_nUnitType != unitType && unitType != Units::kUnitless) {
            message = LoadStringById(IDS_VALUE_UNIT_TYPE);
            // An expression yields no number here and is accepted without a range test. With a
            // maximum of 1e9, "3GHz" is refused because 3e9 is compared, not 3.
            ok = false;
        } else if (double si = 0; NumberInSI(text, unit, si)) {
            if (!range.Contains(si)) {
                message = FormatResString(IDS_VALUE_RANGE, range.GetRangeText(si));
                ok = false;
            }
        }
    } else if (!range.m_bEmptyAllowed) {
        message = FormatResString(IDS_VALUE_EMPTY, range.m_strName);
        ok = false;
    }
    m_strLastError = message;
    return ok;
}

bool CValueValidation::Validate(AString& text, AString& unit, const SValueRange& range)
{
    // With validation off, text and unit are not split or normalised, and an earlier last error
    // stays in place.
    if (!m_bValidationOn)
        return true;
    return ValidateInRange(text, unit, range);
}

bool CValueValidation::ValidateQuietly(AString& text, AString& unit)
{
    // Restores the caller's setting rather than switching messages on. The last error is still
    // set, so the reason can be read after a quiet failure.
    const bool previous = m_bShowMessages;
    m_bShowMessages = false;
    int unitType = Units::kUnitless;
    const bool ok = ValidateValueText(text, unit, unitType);
    m_bShowMessages = previous;
    return ok;
}

bool CValueValidation::ParseFloatValue(const AString& text, FloatValue& value)
{
    // Set before parsing, so that both failure paths leave 0 without a unit.
    value = FloatValue(0.0, Units::kNoUnit);
    std::unique_ptr<Value> parsed(ParseValue(text, AString()));
    if (!parsed)
        return false;
    // A text can parse and still not yield a number; such a value is refused as invalid data.
    if (parsed->GetParameterType() != val::kDoubleParam) {
        m_strLastError = LoadStringById(IDS_VALUE_INVALID_DATA);
        return false;
    }
    value = FloatValue(parsed->GetValue(), parsed->GetExplicitUnits());
    return true;
}

void CValueValidation::ShowError()
{
    // Without a handler the error is silently dropped, though GetLastError still returns it.
    if (m_bShowMessages && Handler())
        Handler()(m_strLastError);
}

namespace {

// The null servers suit a validator whose m_bVariablesAllowed is off: ParseValueOfKind then asks
// the design for its parse error text only, and the false answer leaves the standard messages in
// use.
class CPlainNumberDesign : public IValueDesign {
public:
    IVariableServer* GetProjectVariableServer() override { return nullptr; }
    IVariableServer* GetEditorVariableServer() override { return nullptr; }
    IVariableServer* GetHierarchyVariableServer() override { return nullptr; }
    VariableServer* GetDesignVariables() override { return nullptr; }
    VariableServer* GetProjectVariables() override { return nullptr; }
    bool GetParseErrorText(AString&) override { return false; }
};

} // namespace

// Returns one shared object that lives until the program ends; callers must not delete it.
IValueDesign* PlainNumberDesign()
{
    static CPlainNumberDesign design;
    return &design;
}
