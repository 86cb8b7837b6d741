/*
 * Keeps a sparse set of option overrides over a shared table of typed prototypes, and turns them
 * into netlist items and project-file entries. Reading takes the override, else the prototype;
 * setting goes through SetTyped, which adds, changes or removes an override after comparing with
 * the default. Project items enter through ReadStoredItem, which converts them by the prototype's
 * kind or, when asked, keeps them unconverted. SetPrototypeTable has to come first, since setting
 * and reading items are refused without a prototype. Output follows the order of the overrides.
 */
#include "setups/AnalysisOptions.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cwchar>

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/I18n.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueKind.h"
#include "setups/AnalysisOptionTable.h"

namespace {

// The value texts of each kind, shared by the netlist, display and project-file forms.
AString ValueText(bool value) { return AString(value ? L"1" : L"0"); }
AString ValueText(int value) { return AString::Format(L"%d", value); }
// Sixteen digits keep short decimals short: 0.3 prints as "0.3", where seventeen would give
// "0.29999999999999999". The default 5e-5 prints as "5e-05".
AString ValueText(double value) { return AString::Format(L"%.16g", value); }
AString ValueText(const AString& value) { return value; }
AString ValueText(const Value& value) { return value.GetValueText(); }

// The netlist value: the display text, except that a value with unit is written as
// its SI number.
template <class T>
AString NetlistValueText(const T& value) { return ValueText(value); }
// A value of 1e9 is written as "1000000000", whatever unit its display text carries.
template <>
AString NetlistValueText(const Value& value) { return AString::Format(L"%.15g", value.GetValue()); }

// The project-file value: the native type, a value with unit as its text.
template <class T>
io::CBlock_value ItemValue(const T& value) { return io::CBlock_value(value); }
// ReadStoredItem turns this text back into a value through SetValueText.
template <>
io::CBlock_value ItemValue(const Value& value) { return io::CBlock_value(value.GetValueText()); }

// Passed to SetTyped as the comparison of a keyword with its current override.
bool TextsEqualNoCase(const AString& a, const AString& b) { return a.CompareNoCase(b) == 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Option values

template <class T, int Kind>
void CAnalysisOptions::TypedOptionValue<T, Kind>::GetNetlistText(AString& text) const
{
    // The engine key stands here, not the option's name: ts_convolution set to true gives
    // "s_element.convolution=1".
    text = GetEngineKey() + L"=" + NetlistValueText(m_value);
}

template <class T, int Kind>
void CAnalysisOptions::TypedOptionValue<T, Kind>::WriteItem(io::CBlock& block) const
{
    // Keyed by name because engine keys are not unique: hb_stoptime and hb_tstoptime share one,
    // and reading back finds the prototype by name.
    block << io::CBlock_named_value(GetName(), ItemValue(m_value));
}

template <class T, int Kind>
AString CAnalysisOptions::TypedOptionValue<T, Kind>::GetValueText() const
{
    return ValueText(m_value);
}

void CAnalysisOptions::StoredOptionValue::WriteItem(io::CBlock& block) const
{
    // The stored block value goes out without conversion, so a text such as "nan" is written as
    // the same text.
    block << io::CBlock_named_value(GetName(), m_stored);
}

// The member functions are defined in this source file, so other sources can link to them only
// through these instantiations. They must follow the definitions above, and a further kind needs
// its own line here.
template class CAnalysisOptions::TypedOptionValue<bool, CAnalysisOptions::kBoolKind>;
template class CAnalysisOptions::TypedOptionValue<int, CAnalysisOptions::kIntKind>;
template class CAnalysisOptions::TypedOptionValue<double, CAnalysisOptions::kRealKind>;
template class CAnalysisOptions::TypedOptionValue<AString, CAnalysisOptions::kKeyKind>;
template class CAnalysisOptions::TypedOptionValue<Value, CAnalysisOptions::kValueKind>;

namespace {

// Common body of the five builders. The new object belongs to the caller, and the description must
// outlive it because only the pointer is kept.
template <class Option, class T>
CAnalysisOptions::OptionValue* MakeOption(const wchar_t* name, const T& value, const wchar_t* description,
                                          const wchar_t* engineKey, int group)
{
    const AString key(engineKey);
    return new Option(AString(name), value, description, key.empty() ? AString(name) : key, group);
}

}  // namespace

// The builders differ in the class they name, and with it in the kind code that GetTyped and
// SetTyped check before they cast.
CAnalysisOptions::OptionValue* MakeBoolOption(const wchar_t* name, bool value, const wchar_t* description,
                                              const wchar_t* engineKey, int group)
{
    return MakeOption<CAnalysisOptions::BoolOptionValue>(name, value, description, engineKey, group);
}

CAnalysisOptions::OptionValue* MakeIntOption(const wchar_t* name, int value, const wchar_t* description,
                                             const wchar_t* engineKey, int group)
{
    return MakeOption<CAnalysisOptions::IntOptionValue>(name, value, description, engineKey, group);
}

CAnalysisOptions::OptionValue* MakeRealOption(const wchar_t* name, double value, const wchar_t* description,
                                              const wchar_t* engineKey, int group)
{
    return MakeOption<CAnalysisOptions::RealOptionValue>(name, value, description, engineKey, group);
}

CAnalysisOptions::OptionValue* MakeKeyOption(const wchar_t* name, const wchar_t* value, const wchar_t* description,
                                             const wchar_t* engineKey, int group)
{
    return MakeOption<CAnalysisOptions::KeyOptionValue>(name, AString(value), description, engineKey, group);
}

CAnalysisOptions::OptionValue* MakeValueOption(const wchar_t* name, const Value& value, const wchar_t* description,
                                               const wchar_t* engineKey, int group)
{
    return MakeOption<CAnalysisOptions::ValueOptionValue>(name, value, description, engineKey, group);
}

// ---------------------------------------------------------------------------------------
// Option sets

CAnalysisOptions::~CAnalysisOptions() = default;

// Overrides already in the set stay, since they carry their own copies of name, engine key and
// group. They can still be read under a new table, but can be set only if that table has the
// option with the same kind.
void CAnalysisOptions::SetPrototypeTable(OptionValue* const* table, int count)
{
    m_prototypes = table;
    // A null table counts as empty and a negative count as 0, so the loop in FindPrototype does
    // not touch the pointer.
    m_prototypeCount = table ? std::max(count, 0) : 0;
}

CAnalysisOptions::OptionValue* CAnalysisOptions::FindPrototype(const AString& name) const
{
    for (int i = 0; i < m_prototypeCount; ++i) {
        // Null slots are skipped, so a table may have gaps.
        if (m_prototypes[i] && m_prototypes[i]->GetName().EqualsNoCase(name))
            return m_prototypes[i];
    }
    return nullptr;
}

bool CAnalysisOptions::FindPrototype(const AString& name, OptionValue*& prototype) const
{
    // The output is overwritten on a miss too, with null.
    prototype = FindPrototype(name);
    return prototype != nullptr;
}

// The set keeps ownership. The pointer goes stale when the override is removed, when the overrides
// are cleared or copied over, or when SetTyped replaces a value kept as stored.
CAnalysisOptions::OptionValue* CAnalysisOptions::FindOverride(const AString& name) const
{
    for (const auto& option : m_overrides) {
        if (option->GetName().EqualsNoCase(name))
            return option.get();
    }
    return nullptr;
}

bool CAnalysisOptions::FindOverride(const AString& name, OptionValue*& override_) const
{
    override_ = FindOverride(name);
    return override_ != nullptr;
}

bool CAnalysisOptions::RemoveOverride(const AString& name)
{
    const auto it = std::find_if(m_overrides.begin(), m_overrides.end(),
                                 [&](const auto& option) { return option->GetName().EqualsNoCase(name); });
    if (it == m_overrides.end())
        return false;
    // The later overrides move up one place and keep their order; the objects themselves stay
    // where they are, so pointers to them remain valid.
    m_overrides.erase(it);
    return true;
}

// Only overrides are copied, not the table pointer; this set goes on using its own prototypes.
void CAnalysisOptions::CopyOverrides(const CAnalysisOptions& source)
{
    // Copying a set onto itself leaves the objects in place, so pointers from FindOverride stay
    // valid.
    if (&source == this)
        return;
    // The clones are gathered aside and moved in at the end, so an exception during cloning leaves
    // the old overrides untouched.
    std::vector<std::unique_ptr<OptionValue>> copies;
    copies.reserve(source.m_overrides.size());
    for (const auto& option : source.m_overrides) {
        if (auto copy = option->Clone())
            copies.push_back(std::move(copy));
    }
    m_overrides = std::move(copies);
}

template <class T, int Kind>
bool CAnalysisOptions::GetTyped(const OptionValue* option, T& value) const
{
    // The kind check is what makes the cast below valid, as each kind code belongs to one class.
    // On false the caller's value is not written.
    if (!option || option->GetKind() != Kind)
        return false;
    value = static_cast<const TypedOptionValue<T, Kind>*>(option)->GetValue();
    return true;
}

namespace {
// The override of the name, else its prototype (also in place of a value kept as stored).
template <class Set>
const CAnalysisOptions::OptionValue* Current(const Set& set, const AString& name)
{
    const CAnalysisOptions::OptionValue* option = set.FindOverride(name);
    // A value kept as stored counts as absent: with hb_abstol held as "nan", GetValue gives the
    // default 1e-12.
    return option && option->GetKind() != CAnalysisOptions::kStoredKind ? option : set.FindPrototype(name);
}
}  // namespace

bool CAnalysisOptions::GetValue(const AString& name, bool& value) const
{
    return GetTyped<bool, kBoolKind>(Current(*this, name), value);
}

bool CAnalysisOptions::GetValue(const AString& name, int& value, bool asBool) const
{
    // The flag selects one kind instead of allowing both: without it a bool option is refused,
    // with it an int option is.
    if (!asBool)
        return GetTyped<int, kIntKind>(Current(*this, name), value);
    bool flag = false;
    if (!GetTyped<bool, kBoolKind>(Current(*this, name), flag))
        return false;
    value = flag ? 1 : 0;
    return true;
}

bool CAnalysisOptions::GetValue(const AString& name, double& value) const
{
    return GetTyped<double, kRealKind>(Current(*this, name), value);
}

bool CAnalysisOptions::GetValue(const AString& name, CString& value) const
{
    // Read into a local text first, so the caller's string changes only on success.
    AString text;
    if (!GetTyped<AString, kKeyKind>(Current(*this, name), text))
        return false;
    value = i18n::CStr(text);
    return true;
}

bool CAnalysisOptions::GetValue(const AString& name, Value& value) const
{
    return GetTyped<Value, kValueKind>(Current(*this, name), value);
}

bool CAnalysisOptions::GetDefaultValue(const AString& name, CString& value) const
{
    AString text;
    // Asks the prototype directly, so an override of the option has no effect on the answer.
    if (!GetTyped<AString, kKeyKind>(FindPrototype(name), text))
        return false;
    value = i18n::CStr(text);
    return true;
}

bool CAnalysisOptions::GetDefaultValue(const AString& name, Value& value) const
{
    return GetTyped<Value, kValueKind>(FindPrototype(name), value);
}

// Handles three cases in turn: a value kept as stored, a typed override, and no override. True
// means the value was accepted, not that an override exists. With hb_maxiter, whose default is 20,
// setting 30 adds an override, setting 20 afterwards removes it, and setting 20 with force keeps
// an override holding 20.
template <class T, int Kind, class SameAsCurrent>
bool CAnalysisOptions::SetTyped(const AString& name, const T& value, bool force, bool keepCallerCase,
                                SameAsCurrent sameAsCurrent)
{
    using Option = TypedOptionValue<T, Kind>;
    // May be null; each case below tests it before use.
    const OptionValue* prototype = FindPrototype(name);
    if (OptionValue* existing = FindOverride(name); existing && existing->GetKind() == kStoredKind) {
        // A value kept as stored gives way, in its place, to a value of the option's kind,
        // named as a new value of that kind would be (so that what is written reads back
        // the same); the default set without force is no new value.
        if (!prototype || prototype->GetKind() != Kind)
            return false;
        if (!force && static_cast<const Option*>(prototype)->GetValue() == value)
            return true;
        const AString ownName = keepCallerCase ? name : prototype->GetName();
        // Assigning into the same slot keeps the option's place in the output order. It also frees
        // the stored value, so a pointer to it from FindStoredValue is stale afterwards.
        for (auto& option : m_overrides)
            if (option.get() == existing)
                option = std::make_unique<Option>(ownName, value, nullptr, prototype->GetEngineKey(),
                                                  prototype->GetGroup());
        return true;
    }
    if (OptionValue* existing = FindOverride(name)) {
        if (existing->GetKind() != Kind)
            return false;
        // An override can outlast its prototype when the table is changed or overrides are copied
        // from another set, so its own kind is not enough to go by.
        if (!prototype || prototype->GetKind() != Kind)
            return false;
        // Back to the default without force: the override goes, and the result is true because one
        // was just found.
        if (!force && static_cast<const Option*>(prototype)->GetValue() == value)
            return RemoveOverride(name);
        auto* option = static_cast<Option*>(existing);
        // For keywords the comparison ignores case, so setting "gear" over an override "GEAR"
        // succeeds and leaves "GEAR" in place.
        if (!sameAsCurrent(option->GetValue(), value))
            option->SetValue(value);
        return true;
    }
    if (!prototype || prototype->GetKind() != Kind)
        return false;
    if (!force && static_cast<const Option*>(prototype)->GetValue() == value)
        return true;
    // Engine key and group are copied from the prototype, so writing the netlist needs no table
    // lookup. The description stays null. Keyword and unit values keep the caller's spelling of
    // the name, the other kinds take the table's.
    m_overrides.push_back(std::make_unique<Option>(keepCallerCase ? name : prototype->GetName(), value, nullptr,
                                                   prototype->GetEngineKey(), prototype->GetGroup()));
    return true;
}

namespace {
// Numbers compare exactly (a NaN equals nothing); a value with unit by its own operator.
struct Exactly {
    template <class T>
    bool operator()(const T& a, const T& b) const { return a == b; }
};
}  // namespace

bool CAnalysisOptions::SetValue(const AString& name, bool value, bool force)
{
    return SetTyped<bool, kBoolKind>(name, value, force, false, Exactly());
}

bool CAnalysisOptions::SetValue(const AString& name, int value, bool force)
{
    return SetTyped<int, kIntKind>(name, value, force, false, Exactly());
}

bool CAnalysisOptions::SetValue(const AString& name, double value, bool force)
{
    // Refused before SetTyped, so an existing override stays as it was. A NaN or infinity would
    // otherwise be printed as a word in the netlist and the project.
    if (!std::isfinite(value))
        return false;
    return SetTyped<double, kRealKind>(name, value, force, false, Exactly());
}

// The text is not checked as a netlist word here, so a keyword can be accepted and saved to the
// project and still be left out by AppendNetlistItems.
bool CAnalysisOptions::SetValue(const AString& name, const CString& value, bool force)
{
    // The default compares case-sensitively, the current override ignoring case.
    return SetTyped<AString, kKeyKind>(name, i18n::AStr(value), force, true, TextsEqualNoCase);
}

bool CAnalysisOptions::SetValue(const AString& name, const Value& value, bool force)
{
    // A value of another kind than the option's, or one that is not finite, is refused; so
    // is a name or an expression: the options page's value fields take numbers only.
    if (FaultOfKind(value, AnalysisOptionUnitType(name)) != ValueKindFault::kNone || value.IsExpression())
        return false;
    return SetTyped<Value, kValueKind>(name, value, force, true, Exactly());
}

void CAnalysisOptions::AppendNetlistItems(AString& text, int group, std::vector<RefusedItem>* refused) const
{
    AString item;
    for (const auto& option : m_overrides) {
        // With overrides hb_maxiter 30 and hb_abstol 1e-10 in that order, group 1 appends "
        // hb.max_newton_iterations=30 hb.abstol=1e-10", while group 0 appends nothing.
        if ((group >= 0 && option->GetGroup() != group) || option->GetKind() == kStoredKind)
            continue;
        if (option->GetKind() == kKeyKind) {
            // Only keywords carry free text from the caller; the other typed kinds are formatted
            // from a bool or a number.
            const NetlistWordFault fault = FindNetlistWordFault(option->GetValueText());
            if (fault != NetlistWordFault::kNone) {
                // Entries are added and the list is not cleared, so a caller can collect refusals
                // over several groups.
                if (refused)
                    refused->push_back({option->GetName(), fault});
                continue;
            }
        }
        // GetNetlistText replaces the text of item, which is why one buffer serves all overrides.
        option->GetNetlistText(item);
        text += L" ";
        text += item;
    }
}

void CAnalysisOptions::WriteOverrides(io::CBlock& block) const
{
    // Values kept as stored are written as well, unlike in the netlist.
    for (const auto& option : m_overrides)
        option->WriteItem(block);
}

namespace {

// A whole text as a number; false when anything but the number is in it.
bool WholeNumber(const AString& text, double& value)
{
    // Needed because wcstod leaves its end pointer on the terminator for an empty text, which
    // would pass the test below as 0.
    if (text.empty())
        return false;
    // Decimal numbers only: no hexadecimal, no nan or inf, nothing beyond the doubles.
    if (IsNonFiniteWord(text) || text.Lower().find(L'x') != AString::npos)
        return false;
    wchar_t* end = nullptr;
    // wcstod sets errno on a range error but does not reset it on success, so an older error would
    // make a good number fail. "1e999" is refused through it, and "5ns" because the end pointer
    // stops at "n".
    errno = 0;
    value = std::wcstod(text.c_str(), &end);
    return errno == 0 && end && *end == L'\0' && std::isfinite(value);
}

// A stored number, also one written as text.
bool StoredNumber(const io::CBlock_value& stored, double& number)
{
    AString text;
    // The native number is tried first, then a text that is a number as a whole, such as "0.001".
    return stored.Query(number) || (stored.Query(text) && WholeNumber(text, number));
}

}  // namespace

// The prototype's kind picks the conversion, and SetValue with force then stores the result, so
// its own checks apply as well. A name without prototype is not kept even with keep set.
CAnalysisOptions::ItemRead CAnalysisOptions::ReadStoredItem(const io::CBlock_named_value& item, bool keep)
{
    const OptionValue* prototype = FindPrototype(item.Name());
    if (!prototype)
        return ItemRead::kNoSuchOption;
    const io::CBlock_value& stored = item.Value();
    const AString& name = item.Name();
    const bool isText = stored.IsText();
    double number = 0;
    // A stored bool does not count as a number, so true is refused for a real option instead of
    // being read as 1.
    const bool isNumber = stored.Type() != io::CToken::kBool && StoredNumber(stored, number);
    // The stored name keeps its letter case only where SetValue keeps the caller's.
    bool read = false;
    switch (prototype->GetKind()) {
    case kBoolKind: {
        bool v = false;
        // A native bool comes first, then 0 or 1 as number or text, then the two words in either
        // case; a 2 is not of this kind.
        if (stored.Query(v))
            read = SetValue(name, v, true);
        else if (isNumber && (number == 0 || number == 1))
            read = SetValue(name, number == 1, true);
        else if (isText && (stored.Text().EqualsNoCase(L"true") || stored.Text().EqualsNoCase(L"false")))
            read = SetValue(name, stored.Text().EqualsNoCase(L"true"), true);
        break;
    }
    case kIntKind:
        // A bool is taken as 1 or 0. For numbers the range is tested before the cast, because
        // converting a double outside the int range is undefined. 1e3 reads as 1000, while 2.5 is
        // refused since the cast gives 2.
        if (int v = 0; stored.Type() == io::CToken::kBool && stored.Query(v))
            read = SetValue(name, v, true);
        else if (isNumber && number >= INT_MIN && number <= INT_MAX && number == static_cast<int>(number))
            read = SetValue(name, static_cast<int>(number), true);
        break;
    case kRealKind:
        read = isNumber && SetValue(name, number, true);
        break;
    case kKeyKind:
        // A number stands for its own text.
        if (isText || isNumber)
            read = SetValue(name, CString(i18n::CStr(StoredValueText(stored))), true);
        break;
    case kValueKind: {
        // A number is a value without unit.
        Value v(Units::kNoUnit);
        const AString text = isText || isNumber ? StoredValueText(stored) : AString();
        // The tests run left to right: an empty text, also the result for a stored bool, ends it
        // before parsing, and SetValue then refuses a wrong unit, such as "5ns" for
        // osc_freq_swp_start.
        read = !text.empty() && v.SetValueText(text, Units::kNoUnit) && SetValue(name, v, true);
        break;
    }
    default:
        break;
    }
    if (read)
        return ItemRead::kStored;
    // The conversions above change the set only when they succeed, so nothing has to be undone
    // here.
    if (!keep)
        return ItemRead::kNotOfKind;
    // With keep set, hb_maxiter stored as "many" ends up here: GetValue gives 20, and
    // WriteOverrides writes "many" again.
    m_overrides.push_back(std::make_unique<StoredOptionValue>(name, stored, prototype->GetEngineKey(),
                                                              prototype->GetGroup()));
    return ItemRead::kKept;
}

const CAnalysisOptions::StoredOptionValue* CAnalysisOptions::FindStoredValue() const
{
    for (const auto& option : m_overrides)
        if (option->GetKind() == kStoredKind)
            return static_cast<const StoredOptionValue*>(option.get());
    return nullptr;
}

// Replays the checks of reading to find the reason for a refusal. Unit and real options can get a
// specific reason; the other kinds, and a text that cannot be parsed, end in the general sentence
// at the bottom.
AString CAnalysisOptions::StoredValueFault(const AString& name, const AString& storedText) const
{
    const OptionValue* prototype = FindPrototype(name);
    const int kind = prototype ? prototype->GetKind() : -1;
    if (storedText.Trimmed().IsEmpty())
        return ValueKindFaultText(ValueKindFault::kEmpty, storedText, Units::kAnyUnit, AString(L"value"));
    if (kind == kValueKind || kind == kRealKind) {
        const int unitType = kind == kValueKind ? AnalysisOptionUnitType(name) : Units::kNoUnit;
        Value value(Units::kNoUnit);
        // Stays unreadable when SetValueText fails, which leads to the general sentence below.
        ValueKindFault fault = ValueKindFault::kUnreadable;
        // Tested before parsing, so "nan" is reported as not finite and not as unreadable.
        if (IsNonFiniteWord(storedText))
            fault = ValueKindFault::kNotFinite;
        else if (value.SetValueText(storedText, Units::kNoUnit))
            fault = FaultOfKind(value, kind == kValueKind ? unitType : Units::kAnyUnit);
        // A name or expression parses without a fault but is refused by SetValue, so it gets its
        // reason here.
        if (fault == ValueKindFault::kNone && kind == kValueKind && value.IsExpression())
            fault = ValueKindFault::kNotNumber;
        if (fault != ValueKindFault::kNone && fault != ValueKindFault::kUnreadable)
            return ValueKindFaultText(fault, storedText, unitType, AString());
    }
    return AString(L"'") + ShownText(storedText) + L"' is not " + KindName(kind) + L".";
}

// The article is part of each text, so that it fits straight after "is not " in StoredValueFault.
AString CAnalysisOptions::KindName(int kind)
{
    switch (kind) {
    case kBoolKind: return AString(L"a switch (0 or 1)");
    case kIntKind: return AString(L"a whole number");
    case kRealKind: return AString(L"a number");
    case kKeyKind: return AString(L"a keyword");
    case kValueKind: return AString(L"a value with unit");
    default: return AString(L"unknown");
    }
}

// The order of the queries matters: text is returned unchanged, and a bool is caught before the
// numeric queries so that it gives a word and not a digit.
AString CAnalysisOptions::StoredValueText(const io::CBlock_value& stored)
{
    AString text;
    if (stored.Query(text))
        return text;
    if (stored.Type() == io::CToken::kBool) {
        bool v = false;
        stored.Query(v);
        return AString(v ? L"true" : L"false");
    }
    long whole = 0;
    // A stored double is kept away from the whole-number query and printed below with 15 digits:
    // 1e9 gives "1000000000" and 1e20 gives "1e+20".
    if (stored.Type() != io::CToken::kDouble && stored.Query(whole))
        return AString::Format(L"%ld", whole);
    double number = 0;
    if (stored.Query(number))
        return AString::Format(L"%.15g", number);
    // Reached when no query took the value; ReadStoredItem treats the empty text as unreadable for
    // an option with unit.
    return AString();
}
