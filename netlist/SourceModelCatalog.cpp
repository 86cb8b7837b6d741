/*
 * Builds the lists of source models, looks models and parameters up in them, and checks parameter
 * texts against the record found. Descriptors count their records up to the null name, a group
 * counts its descriptors, and the catalogue joins the groups into an array of its own. A lookup
 * goes from keyword and class to a descriptor, and from there by name to a record.
 * SourceParamValue turns such a record into a default value with bounds or choice words, and
 * Equals and IsAllowed test a text against these without changing them.
 */
#include "netlist/SourceModelCatalog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

SourceModelDescriptor::SourceModelDescriptor(const wchar_t* keyword, const wchar_t* modelClass, int32_t attrA,
                                             int32_t attrB, const wchar_t* description,
                                             const wchar_t* netlistElement, const wchar_t* netlistOptions,
                                             const SourceParamEntry* params)
    : Keyword(keyword), Class(modelClass), AttrA(attrA), AttrB(attrB), Description(description),
      NetlistElement(netlistElement), NetlistOptions(netlistOptions), Params(params), ParamCount(0)
{
    // A null table leaves the count at 0, which keeps such a model apart from the
    // default-constructed one with its -1.
    for (const SourceParamEntry* p = params; p && p->Name; ++p) {
        if (p->UnitKind == Units::kVoltage)
            HasVoltageParam = true;
        if (p->UnitKind == Units::kCurrent)
            HasCurrentParam = true;
        ++ParamCount;
    }
}

namespace {

// Whether a text equals a record's name ignoring case, as AString::CompareNoCase compares.
bool EqualsNoCase(const AString& text, const wchar_t* name)
{
    size_t i = 0;
    for (; i < text.size(); ++i) {
        if (name[i] == L'\0' || AString::FoldCase(text[i]) != AString::FoldCase(name[i]))
            return false;
    }
    // The text is used up here, so the names are equal only if the record's name ends too: "t"
    // must not match "td".
    return name[i] == L'\0';
}

}  // namespace

const SourceParamEntry* SourceModelDescriptor::FindParam(const AString& name) const
{
    for (int32_t i = 0; i < ParamCount; ++i)
        if (EqualsNoCase(name, Params[i].Name))
            return &Params[i];
    return nullptr;
}

SourceModelCatalog::SourceModelCatalog(const SourceModelDescriptor* models) : Models(models), ModelCount(0)
{
    // The end is told by the null record pointer, not by the record count, so a model without
    // parameters needs a non-null pointer to be counted.
    while (Models[ModelCount].GetParams() != nullptr)
        ++ModelCount;
}

SourceModelCatalog::SourceModelCatalog(const SourceModelCatalog* const* groups) : ModelCount(0), OwnsModels(true)
{
    // The first pass sizes the array and the second fills it in the same order, which decides the
    // model FindModel meets first.
    for (const SourceModelCatalog* const* g = groups; (*g)->Models != nullptr; ++g)
        ModelCount += (*g)->ModelCount;
    auto* models = new SourceModelDescriptor[static_cast<size_t>(ModelCount)];
    int32_t next = 0;
    for (const SourceModelCatalog* const* g = groups; (*g)->Models != nullptr; ++g)
        for (int32_t i = 0; i < (*g)->ModelCount; ++i)
            models[next++] = (*g)->Models[i];
    // No ending descriptor is copied, so this array can be walked only by ModelCount.
    Models = models;
}

SourceModelCatalog::~SourceModelCatalog()
{
    // A group only views a constant array; deleting that would be undefined behaviour.
    if (OwnsModels && Models != nullptr)
        delete[] Models;
}

const SourceModelDescriptor* SourceModelCatalog::FindModel(const AString& keyword, const AString& className) const
{
    for (int32_t i = 0; i < ModelCount; ++i) {
        const SourceModelDescriptor& m = Models[i];
        if (m.GetClass() == className && m.GetKeyword().CompareNoCase(keyword) == 0)
            return &m;
    }
    return nullptr;
}

Units::FullUnitType GetSIUnitForUnitKind(Units::UnitType unitKind)
{
    const AString choices = Units::GetTypeChoices(unitKind, true);
    if (choices.empty())
        return Units::kNoUnit;
    std::vector<AString> names;
    choices.TokenizeString(L",", names);
    for (const AString& name : names) {
        // The exact comparison is meant: a unit scaled by 1000 or 0.001 fails, and so does one
        // whose conversion adds an offset.
        const UnitDefinition* def = Units::GetUnitDef(name, Units::kUnitless);
        if (def && def->ConvertToSI(1.0) == 1.0)
            return Units::GetFullUnitType(name, Units::kUnitless);
    }
    return Units::kNoUnit;
}

bool GetSourceParamValueKind(const AString& keyword, const AString& name, int& unitType, int& defaultUnits,
                             const wchar_t* modelClass)
{
    const SourceModelDescriptor* model = TheSourceModelCatalog.FindModel(keyword, AString(modelClass));
    const SourceParamEntry* entry = model ? model->FindParam(name) : nullptr;
    // On false both output arguments keep what the caller put there.
    if (!entry || (entry->Kind != SourceParamKind::Real && entry->Kind != SourceParamKind::Integer))
        return false;
    unitType = entry->UnitKind == Units::kNoUnitType ? Units::kUnitless : entry->UnitKind;
    defaultUnits = Units::GetDefaultUnits(static_cast<Units::UnitType>(unitType));
    return true;
}

SourceParamValue::SourceParamValue(const SourceParamEntry* entry)
    : Value(Units::kNoUnit), Lower(Units::kNoUnit), Upper(Units::kNoUnit)
{
    SetEntry(entry);
}

void SourceParamValue::SetEntry(const SourceParamEntry* entry)
{
    Entry = entry;
    if (!entry) {
        ParseRange(AString());
        return;
    }
    if (entry->Kind != SourceParamKind::Choice) {
        // The default text is read in the SI unit of the record's kind, so the "25.0e-3" of a
        // length means 25 mm.
        const Value def(AString(entry->DefaultText), GetSIUnitForUnitKind(static_cast<Units::UnitType>(entry->UnitKind)));
        Value::operator=(def);
        Lower = def;
        Upper = def;
    }
    // This must follow the copies above, which would otherwise overwrite the parsed bounds with
    // the default. Trimming keeps an outer blank from making an interval look like a choice list.
    ParseRange(AString(entry->RangeText).Trim());
}

void SourceParamValue::SetNoBounds()
{
    Lower.SetValue(-DBL_MAX);
    Upper.SetValue(DBL_MAX);
    LowerClosed = false;
    UpperClosed = false;
}

void SourceParamValue::ParseRange(const AString& rangeText)
{
    // A blank marks a choice list. The bounds stay as they were, which does no harm since
    // IsAllowed looks at the choices first.
    if (rangeText.Find(L' ') >= 0) {
        Choices = rangeText;
        return;
    }
    Choices.clear();
    std::vector<AString> parts;
    rangeText.TokenizeString(L",", parts);
    if (parts.size() < 2) {
        SetNoBounds();
        return;
    }

    const AString& lower = parts[0];
    // For "[1,3]" the parts are "[1" and "3]": the bracket gives closedness and the rest gives the
    // number, so 1 and 3 are both inside.
    LowerClosed = !lower.empty() && lower[0] == L'[';
    const AString lowerText = lower.Mid(1);
    if (lowerText == L"-INF")
        Lower.SetValue(-DBL_MAX);
    else
        Lower = lowerText;

    // The upper bound is the first non-empty part after the lower one ("(-INF,,INF)");
    // a range whose later parts are all empty ("(0,") has no upper bound.
    const AString* upper = nullptr;
    for (size_t i = 1; i < parts.size() && !upper; ++i)
        if (!parts[i].empty())
            upper = &parts[i];
    if (!upper) {
        Upper.SetValue(DBL_MAX);
        UpperClosed = false;
        return;
    }
    const AString upperText = upper->Left(upper->GetLength() - 1);
    if (upperText == L"INF")
        Upper.SetValue(DBL_MAX);
    else
        Upper = upperText;
    UpperClosed = upper->back() == L']';
}

bool SourceParamValue::HoldsNumber() const
{
    if (!Entry)
        return true;
    return Entry->Kind == SourceParamKind::Real || Entry->Kind == SourceParamKind::Integer ||
           Entry->Kind == SourceParamKind::HarmonicNumber;
}

AString SourceParamValue::GetDefaultText() const { return Entry ? AString(Entry->DefaultText) : AString(); }

bool SourceParamValue::Equals(const AString& text) const
{
    const SourceParamKind kind = Entry ? Entry->Kind : SourceParamKind::Real;
    switch (kind) {
    case SourceParamKind::Real:
    case SourceParamKind::Integer: {
        // A text that is no value stands for nothing, so not for the default either.
        Value typed(static_cast<const Value&>(*this));
        if (!typed.SetValueText(text))
            return false;
        const double d = std::fabs(typed.GetValue() - GetValue());
        // The tolerance is relative: a default of 1e9 accepts a difference up to 1000, while a
        // default of 0 accepts 0 alone.
        return d <= 1e-6 * std::fabs(GetValue());
    }
    case SourceParamKind::Choice:
        return text.CompareNoCase(GetDefaultText()) == 0;
    default:
        return text.empty();
    }
}

bool SourceParamValue::IsAllowed(const AString& text) const
{
    if (Entry) {
        switch (Entry->Kind) {
        case SourceParamKind::NoiseDataName:
        case SourceParamKind::ModulationName:
        case SourceParamKind::FileName:
            return true;
        default:
            break;
        }
    }
    if (!Choices.empty()) {
        const AString typed = text.Trimmed();
        std::vector<AString> words;
        Choices.TokenizeString(L" ", words, AString::kSkipEmptyTokens);
        for (const AString& word : words)
            if (typed.CompareNoCase(word) == 0)
                return true;
        return false;
    }
    // A number that the value parser cannot read is no value of any range. Names and
    // point lists are checked with whatever number the parser makes of them. A harmonic
    // number is shown as the harmonic it names ("f1" for 1): that is its number.
    AString number = text;
    if (const AString shown = text.Trimmed(); Entry && Entry->Kind == SourceParamKind::HarmonicNumber &&
                                              shown.GetLength() > 1 && (shown[0] == L'f' || shown[0] == L'F') &&
                                              std::all_of(shown.begin() + 1, shown.end(),
                                                          [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        number = shown.Mid(1);
    // The text is read in the units of the lower bound, so the comparisons below are between
    // numbers of one scale.
    Value typed(Lower.GetUnits());
    if (!typed.SetValueText(number) && HoldsNumber())
        return false;
    const double x = typed.GetValue();
    const bool lowerOk = LowerClosed ? Lower.GetValue() <= x : Lower.GetValue() < x;
    const bool upperOk = UpperClosed ? x <= Upper.GetValue() : x < Upper.GetValue();
    return lowerOk && upperOk;
}
