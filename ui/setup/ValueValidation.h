// Value checks of the dialogs: a value text (a number or an expression over the design's
// variables, with or without a unit) is parsed, split into value and unit, and checked
// against a unit type and a numeric range.
#pragma once

#include <functional>

#include "platform/host/core/AString.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueKind.h"

class IValueDesign;
class Value;
class FloatValue;
class VariableNameSpace;

// String-table ids of the messages of the checks.
enum : unsigned {
    IDS_VALUE_INVALID_DATA = 38539,      // "Invalid data found."
    IDS_VALUE_WRONG_EXPRESSION = 38580,  // "Wrong expression in '%s'."
    IDS_VALUE_EMPTY = 38581,             // "'%s' is empty."
    IDS_VALUE_RANGE = 38582,             // "Invalid value range. It should be %s."
    IDS_VALUE_UNIT_TYPE = 38633,         // "Invalid unit type."
    IDS_VALUE_NUMBER_ONLY = 38643,       // "Invalid value, only a number is accepted. "
};

// The allowed range of a numeric field and the name used in its messages.
struct SValueRange {
    bool m_bEmptyAllowed = false;
    double m_dMin = 0.0;
    double m_dMax = 1e30;
    bool m_bMinInclusive = true;
    bool m_bMaxInclusive = false;
    AString m_strName;
    int m_nUnitType = Units::kAnyUnit;  // kAnyUnit accepts every unit type

    void Init(const AString& name, double minimum, double maximum, bool minInclusive, bool maxInclusive,
              bool emptyAllowed, int unitType);
    void SetRange(double minimum, double maximum, bool minInclusive, bool maxInclusive);
    bool Contains(double x) const;
    // "0 <= Name < 10", "Name >= 0", "Name < 5", "-inf < Name < inf" (bounds at or beyond
    // +-1e30 count as none).
    AString GetRangeText() const;
    // The text that tells why `refused` is out of range: GetRangeText, except that a value
    // beyond a bound at or beyond +-1e30 gets both bounds named ("-1e+30 < Name < 1e+30"),
    // since a text that leaves its bound out would tell the user nothing.
    AString GetRangeText(double refused) const;
};

class CValueValidation {
public:
    // The design whose variables the texts may use; it must not be null (reported as an
    // assertion; the checks then run without variables and error objects).
    explicit CValueValidation(IValueDesign* pIDesign);
    virtual ~CValueValidation();
    CValueValidation(const CValueValidation&) = delete;
    CValueValidation& operator=(const CValueValidation&) = delete;

    // Parses the text with the unit text as default unit, in the design's variable scope.
    // A new value that the caller deletes, or null with the last error set.
    Value* ParseValue(const AString& text, const AString& unit);
    // The same for a value of one kind (ReadValueOfKind): null too for a value whose unit
    // is of another kind; `fault` tells why there is none.
    Value* ParseValueOfKind(const AString& text, const AString& unit, int unitType, ValueKindFault& fault);
    // A field without unit box that takes a value of one kind (a tone's frequency): 0 when
    // the text reads as one in the design's scope; else the id of the refusal's message,
    // IDS_VALUE_UNIT_TYPE for a unit of another kind, IDS_VALUE_INVALID_DATA for the rest
    // (the last error then tells why).
    unsigned CheckKind(const AString& text, int unitType);
    // True for an empty text (unit emptied, unit type kUnitless) and for a text that
    // parses; then text becomes the value's text without unit and unit its unit text.
    bool ValidateValueText(AString& text, AString& unit, int& unitType);
    // ValidateValueText, then the unit type and the range; sets the last error.
    bool ValidateInRange(AString& text, AString& unit, const SValueRange& range);
    // True when validation is off, else ValidateInRange.
    virtual bool Validate(AString& text, AString& unit, const SValueRange& range);
    // ValidateValueText with messages off for the call.
    bool ValidateQuietly(AString& text, AString& unit);
    // The text's value (SI) with its explicit unit; the value is "0.0" when it fails.
    bool ParseFloatValue(const AString& text, FloatValue& value);
    // Shows the last error in a message box when messages are on.
    void ShowError();
    // Adds the servers of the design's project, design editor and hierarchical design
    // editor to the scope, in that order.
    virtual void AddVariableServers(VariableNameSpace& scope);
    // Whether a value field keeps a unit that its unit box does not list, as typed, in its
    // edit (the box then shows no unit); otherwise such a unit is refused.
    virtual bool KeepsUnlistedUnit(const AString& unit) const;

    const AString& GetLastError() const { return m_strLastError; }
    // For the fields that check more than the validator (a unit their unit box lacks).
    void SetLastError(const AString& text) { m_strLastError = text; }
    IValueDesign* GetDesign() const { return m_pIDesign; }

    // Where ShowError's message boxes go (the desktop's message box: OK button, no icon).
    using MessageBoxHandler = std::function<void(const AString& text)>;
    static MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

    bool m_bValidationOn = true;
    bool m_bShowMessages = true;
    bool m_bVariablesAllowed = true;

protected:
    IValueDesign* m_pIDesign;
    AString m_strLastError;
};

// A design that offers no variables and keeps no error objects: the validator of fields
// that take plain numbers only, when no design is at hand.
IValueDesign* PlainNumberDesign();
