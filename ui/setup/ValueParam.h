// Named value parameters (SValueParam) written as netlist assignments, the split and
// assignment helpers behind them, and the data exchange of a plain edit bound to a host
// FloatValue (DDX_ValueText).
#pragma once

#include "platform/host/core/AString.h"
#include "ui/setup/ValueValidation.h"

class CDataExchange;
class FloatValue;
class IProductNetlist;

// Host UI strings of DDX_ValueText's error box: the text (with the typed text) and caption.
enum : unsigned { IDS_HOST_INVALID_VALUE = 1148, IDS_HOST_INVALID_VALUE_CAPTION = 1149 };

// Splits a value text (trimmed) into the value's text without unit and its explicit unit
// string, parsed with no default unit in the caller's variable context; false (text and
// unit left as they were, the text trimmed) when it does not parse.
bool SplitValueUnit(AString& text, AString& unit);

// "name=value" of a parameter: a number with its unit behind it, an expression in braces
// ("{(expr)*1unit}" with a unit), a text that does not parse in braces; empty for an empty
// value. Line breaks and braces of an unparsed text are replaced so that the assignment
// stays one item of its statement.
AString FormatParamAssignment(const AString& name, const AString& value);

struct SValueParam {
    SValueRange m_range;
    AString m_strNetlistName;
    AString m_strValue;
    bool m_bFlag1 = false;
    bool m_bFlag2 = false;
    AString m_strDefault;

    void SetName(const AString& name, bool flag1, bool flag2);
    void SetDefaultText(const AString& text) { m_strDefault = text; }
    // " name=value" for a netlist statement, empty for an empty value: the dialect formats
    // the value when one is given, else FormatParamAssignment.
    AString GetNetlistText(IProductNetlist* netlist = nullptr) const;
};

// Loading shows the value in the format (with its unit); saving, only from an enabled
// control, sets the value from the control's text: a value of unit type 27 fails at once,
// a text that does not parse or changes the unit type shows an error box and fails (the
// value keeps what it held, the control gets the focus).
void DDX_ValueText(CDataExchange* dx, int id, FloatValue& value, const AString& format = AString());
