/*
 * Turns sets of variable values into variation-key texts and back. Parse and AppendEntry define
 * the text form, and the classes below reach it through them: VariableValues writes keys from its
 * entries and fills itself from a key by resolving the names on servers, while
 * SolutionVariationKey works on the text itself. The entries pair a raw Variable pointer with a
 * copied Value, so later changes to a variable's value do not reach a set, but the variable must
 * outlive the entries because its name is read through the pointer.
 */
#include "platform/host/values/VariableValues.h"

#include <tuple>

#include "platform/host/values/ValueText.h"

namespace varkey {

void AppendEntry(AString& key, const AString& name, const AString& valueText)
{
    if (!key.empty())
        key += L' ';
    key += name;
    key += L"='";
    // Doubling the quotes lets Parse tell a quote inside the value from the closing one: the value
    // it's is written as 'it''s'.
    for (wchar_t c : valueText) {
        if (c == L'\'')
            key += L'\'';
        key += c;
    }
    key += L'\'';
}

// Scans once from left to right, one name and value per round. The key a='it''s' b=2 gives (a,
// it's) and (b, 2), and an empty or blank key succeeds with no pairs.
bool Parse(const AString& key, std::vector<std::pair<AString, AString>>& entries)
{
    size_t i = 0;
    const size_t n = key.size();
    std::vector<std::pair<AString, AString>> out;
    for (;;) {
        while (i < n && valtext::IsBlank(key[i]))
            ++i;
        if (i >= n)
            break;
        const size_t nameStart = i;
        while (i < n && key[i] != L'=' && !valtext::IsBlank(key[i]))
            ++i;
        // The equals sign must follow the name directly, so "a =1" is malformed, as is a key with
        // no name before the sign.
        if (i == nameStart || i >= n || key[i] != L'=')
            return false;
        AString name = key.substr(nameStart, i - nameStart);
        ++i;
        AString value;
        if (i < n && key[i] == L'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (key[i] == L'\'') {
                    if (i + 1 < n && key[i + 1] == L'\'') {
                        value += L'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += key[i++];
            }
            if (!closed)
                return false;
        } else {
            // An unquoted value runs to the next blank.
            while (i < n && !valtext::IsBlank(key[i]))
                value += key[i++];
        }
        out.emplace_back(std::move(name), std::move(value));
    }
    // Pairs reach the caller only once the whole text has parsed, so a failure leaves `entries`
    // untouched. They are appended to what it already holds.
    entries.insert(entries.end(), out.begin(), out.end());
    return true;
}

}  // namespace varkey

// ---------------------------------------------------------------------------------------

VariableValues::VariableValues(const std::vector<Variable*>& variables)
{
    // Null pointers are skipped, so an index into the set can differ from the index into
    // `variables`.
    for (Variable* v : variables)
        if (v)
            entries_.emplace_back(v, v->GetVariableValue());
}

VariableValues::VariableValues(const VariableValues& other) = default;
VariableValues& VariableValues::operator=(const VariableValues& other) = default;

namespace {

Value AsValue(const ValueBase& value)
{
    if (auto* v = dynamic_cast<const Value*>(&value))
        return *v;
    // Other kinds of value go through a temporary variable, whose SetValue accepts any ValueBase
    // and leaves the result as a Value.
    Variable scratch(AString(), 0.0);
    scratch.SetValue(value);
    return scratch.GetVariableValue();
}

}  // namespace

void VariableValues::AddVariableValue(Variable* variable, const ValueBase& value)
{
    if (!variable)
        return;
    // Trying to replace first keeps a variable from being entered twice, and a replaced value
    // keeps its position and so its place in the key.
    if (SetVariableValue(variable, value))
        return;
    entries_.emplace_back(variable, AsValue(value));
}

bool VariableValues::SetVariableValue(Variable* variable, const ValueBase& value)
{
    for (auto& e : entries_)
        if (e.first == variable) {
            e.second = AsValue(value);
            return true;
        }
    return false;
}

bool VariableValues::RemoveVariableValue(Variable* variable)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == variable) {
            entries_.erase(it);
            return true;
        }
    return false;
}

const Value* VariableValues::GetVariableValue(const Variable* variable) const
{
    for (const auto& e : entries_)
        if (e.first == variable)
            return &e.second;
    return nullptr;
}

const Value* VariableValues::GetVariableValue(const AString& name) const
{
    for (const auto& e : entries_)
        if (e.first->GetName().EqualsNoCase(name))
            return &e.second;
    return nullptr;
}

AString VariableValues::GetVariationKey(bool withUnits) const
{
    // The scope object has to exist before the value texts are made and stay alive through the
    // loop, since it governs whether they carry units.
    MustWriteUnitsScope units(withUnits);
    AString key;
    for (const auto& e : entries_)
        varkey::AppendEntry(key, e.first->GetName(), e.second.GetValueText());
    return key;
}

AString VariableValues::BuildVariationKey(const std::vector<Variable*>& variables)
{
    return VariableValues(variables).GetVariationKey(true);
}

// `values` is not cleared first: entries already there stay unless the key names their variable.
// When a key names a variable twice, the later value wins.
bool VariableValues::ResolveVariationKey(const AString& key, const IVariableServer* server, VariableValues& values,
                                         const IVariableServer* second, bool addMissing)
{
    std::vector<std::pair<AString, AString>> entries;
    if (!varkey::Parse(key, entries))
        return false;
    bool ok = true;
    for (const auto& [name, text] : entries) {
        Variable* v = server ? server->ResolveVariable(name) : nullptr;
        if (!v && second)
            v = second->ResolveVariable(name);
        // A name that neither server knows is passed over and does not make the result false.
        if (!v)
            continue;
        Value value(v->GetVariableValue().GetDefaultUnits());
        if (!value.SetValueText(text, v->GetVariableValue().GetDefaultUnits())) {
            // One bad value text does not stop the rest. Its variable is left out here, so with
            // `addMissing` it can still enter with its current value, though the result stays
            // false.
            ok = false;
            continue;
        }
        values.AddVariableValue(v, value);
    }
    if (addMissing) {
        std::vector<Variable*> all;
        if (server)
            server->GetVariables(all);
        if (second)
            second->GetVariables(all);
        for (Variable* v : all)
            if (!values.GetVariableValue(v))
                values.AddVariableValue(v, v->GetVariableValue());
    }
    return ok;
}

// ---------------------------------------------------------------------------------------

VariationKeyVariableServer::VariationKeyVariableServer(const AString& key, int withValues)
{
    std::vector<std::pair<AString, AString>> entries;
    // A malformed key yields no pairs, so the list stays empty and IsValid returns false.
    valid_ = varkey::Parse(key, entries);
    for (const auto& [name, text] : entries) {
        if (withValues)
            list_.AddVariable(name, text, Units::kNoUnit);
        else
            list_.AddVariable(name, 0.0, Units::kNoUnit);
    }
}

// ---------------------------------------------------------------------------------------

bool SolutionVariationKey::GetValueString(const AString& name, AString& value) const
{
    bool isComplex = false;
    return GetValueString(key_, name, value, isComplex);
}

bool SolutionVariationKey::GetValueString(const AString& key, const AString& name, AString& value, bool& isComplex)
{
    std::vector<std::pair<AString, AString>> entries;
    if (!varkey::Parse(key, entries))
        return false;
    // The first entry that matches, ignoring case, decides. When none does, `value` and
    // `isComplex` keep what the caller put in.
    for (const auto& [n, text] : entries)
        if (n == name || n.EqualsNoCase(name)) {
            value = text;
            std::complex<double> z;
            int units = Units::kNoUnit;
            // The character test is only a cheap filter that spares plain numbers the complex
            // parse. A text such as 3in passes it because of its i, and ParseComplex then decides.
            isComplex = text.find_first_of(L"ij,") != AString::npos && valtext::ParseComplex(text, z, units);
            return true;
        }
    return false;
}

AString SolutionVariationKey::BuildCompleteVariationKey(const AString& key, const std::vector<Variable*>& variables)
{
    std::vector<std::pair<AString, AString>> entries;
    // A malformed key counts as empty, so the result is then built from the variables alone.
    if (!varkey::Parse(key, entries))
        entries.clear();
    AString out;
    // Writing the parsed entries out again brings them to the quoted form: a=1 becomes a='1', with
    // its value text unchanged.
    for (const auto& [name, text] : entries)
        varkey::AppendEntry(out, name, text);
    MustWriteUnitsScope units(true);
    for (Variable* v : variables) {
        if (!v)
            continue;
        bool named = false;
        for (const auto& e : entries)
            if (e.first.EqualsNoCase(v->GetName()))
                named = true;
        if (!named)
            varkey::AppendEntry(out, v->GetName(), v->GetValueText());
    }
    return out;
}

AString SolutionVariationKey::Pack() const
{
    // The key text goes last and unescaped: setup 2, solution 5, version -1 and key a='1' give
    // 2;5;-1;a='1'.
    return AString::Format(L"%d;%d;%d;", setup_, solution_, version_) + key_;
}

bool SolutionVariationKey::Unpack(const AString& packed)
{
    int ids[3] = {0, 0, 0};
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        // Only the first three semicolons separate fields; any further ones belong to the key
        // text.
        const size_t semi = packed.find(L';', pos);
        if (semi == AString::npos)
            return false;
        const AString part = packed.substr(pos, semi - pos);
        if (!part.IsNumber(ids[k]))
            return false;
        pos = semi + 1;
    }
    // Members are assigned only after all three numbers have been read, so a bad text leaves the
    // object as it was.
    setup_ = ids[0];
    solution_ = ids[1];
    version_ = ids[2];
    key_ = packed.substr(pos);
    return true;
}

bool SolutionVariationKey::operator<(const SolutionVariationKey& o) const
{
    // Compares the same four fields as operator==, so two keys that are equal there never order
    // before one another. Keys of one setup sort together, then by key text.
    return std::tie(setup_, key_, solution_, version_) < std::tie(o.setup_, o.key_, o.solution_, o.version_);
}
