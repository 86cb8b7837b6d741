// Named-value helpers: builders, block readers and the stream form.
#include "module/namedvalue/NamedValue.h"

namespace io {

namespace {

// Both values must convert to T before they are compared; a failed conversion on either side
// counts as different.
template <class T>
bool SameValue(const CBlock_value& mine, const CBlock_value& read)
{
    T a{}, b{};
    return mine.Query(a) && read.Query(b) && a == b;
}

}  // namespace

// Reads key, "=" and value as one unit: either all three are consumed, or the fail state is set
// and the tokens taken are put back, so that a caller can try another reading at the same place.
template <class T>
void CNamed_value_manip<T>::ReadFrom(CAbstract_istream& in) const
{
    // 1. The next token must be the key.
    CToken key;
    // Peeking leaves a token that does not match in the stream, so this exit has nothing to put
    // back. The key may be a word or a string and matches whatever its case.
    if (!in.PeekToken(key) || !(key.Is(CToken::kWord) || key.Is(CToken::kString)) ||
        !key.Text().EqualsNoCase(m_named.Name())) {
        in.SetFail();
        return;
    }
    in.NextToken(key);
    // 2. Then "=".
    CToken eq;
    if (!in.PeekToken(eq) || !eq.IsSymbol(L'=')) {
        // Only the key has been consumed here; the token that is not "=" was merely peeked at.
        in.PutBack(std::move(key));
        in.SetFail();
        return;
    }
    in.NextToken(eq);
    // 3. Then a value, stored or compared.
    CToken valueToken;
    bool haveValue = false;
    bool ok = false;
    try {
        haveValue = in.NextToken(valueToken);
        CBlock_value value;
        if (haveValue && valueToken.IsValue()) {
            // FromToken consumes the token it is given, so it gets a copy and valueToken stays
            // whole for the put-back below.
            CToken copy = valueToken;
            CBlock_value::FromToken(std::move(copy), value);
            // With a target the value is converted into it; without one the read is a check that
            // succeeds only if the stream holds the same value as this object.
            if (m_target)
                ok = value.Query(*m_target);
            else
                ok = SameValue<T>(m_named.Value(), value);
        }
    } catch (const CStreamError&) {
        // After a stream error the value token is not put back, only "=" and the key. The fail
        // state is cleared for those put-backs and set again at the end.
        haveValue = false;
        in.ClearFail();
    }
    if (ok) return;
    // 4. Put everything back, last read first, and fail.
    if (haveValue) in.PutBack(std::move(valueToken));
    in.PutBack(std::move(eq));
    in.PutBack(std::move(key));
    in.SetFail();
}

template <class T>
void CNamed_value_manip<T>::WriteTo(CAbstract_ostream& out) const
{
    out << m_named;
}

// The member templates are defined in this source file, so other sources can link against them
// only for the types instantiated here. A new value type needs its own line.
template class CNamed_value_manip<unsigned int>;
template class CNamed_value_manip<int>;
template class CNamed_value_manip<long>;
template class CNamed_value_manip<double>;
template class CNamed_value_manip<bool>;
template class CNamed_value_manip<AString>;

}  // namespace io

using io::CBlock_value;
using io::CNamed_value_manip;

CNamed_value_manip<unsigned int> MakeNamedUIntValue(const AString& key, const unsigned int& value) { return {key, value}; }
CNamed_value_manip<int> MakeNamedIntValue(const AString& key, const int& value) { return {key, value}; }
CNamed_value_manip<long> MakeNamedLongValue(const AString& key, const long& value) { return {key, value}; }
CNamed_value_manip<double> MakeNamedDoubleValue(const AString& key, const double& value) { return {key, value}; }
CNamed_value_manip<bool> MakeNamedBoolValue(const AString& key, const bool& value) { return {key, value}; }
CNamed_value_manip<AString> MakeNamedAStringValue(const AString& key, const AString& value) { return {key, value}; }

CNamed_value_manip<AString> MakeNamedAStringTokenValue(const AString& key, const AString& value)
{
    // Going through a ready-made CBlock_value lets the text carry the token kind kWord, which the
    // plain key and value form has no argument for.
    return CNamed_value_manip<AString>::FromValue(key, CBlock_value(value, io::CToken::kWord));
}

CNamed_value_manip<AString> MakeNamedStringValue(const AString& key, const unsigned short* value)
{
    return CNamed_value_manip<AString>::FromValue(key, CBlock_value(value));
}

CNamed_value_manip<AString> MakeNamedStringValue(const AString& key, const wchar_t* value)
{
    return CNamed_value_manip<AString>::FromValue(key, CBlock_value(value));
}

// These pass the address of the caller's variable, so it must outlive the manipulator. A read
// through ReadFrom or ReadNamed writes straight into it.
CNamed_value_manip<int> MakeNamedIntTarget(const AString& key, int& target) { return {key, &target}; }
CNamed_value_manip<long> MakeNamedLongTarget(const AString& key, long& target) { return {key, &target}; }
CNamed_value_manip<double> MakeNamedDoubleTarget(const AString& key, double& target) { return {key, &target}; }
CNamed_value_manip<bool> MakeNamedBoolTarget(const AString& key, bool& target) { return {key, &target}; }
CNamed_value_manip<AString> MakeNamedAStringTarget(const AString& key, AString& target) { return {key, &target}; }

namespace {

// Looks the key up, then converts into the target; the found flag ends as the
// outcome of both.
template <class Holder, class T>
const Holder& ReadNamed(const Holder& holder, const CNamed_value_manip<T>& manip)
{
    // The lookup fills a local named value that starts with just the key, so the const manipulator
    // is not changed.
    io::CBlock_named_value named(manip.NamedValue().Name());
    holder >> named;
    // A key that is present but whose value does not convert therefore ends as not found. Without
    // a target the result of the lookup stands.
    if (holder.Found() && manip.Target()) holder.ResetFound(named.Value().Query(*manip.Target()));
    return holder;
}

}  // namespace

// Returning the block lets the caller test Found() on the result; it tells the outcome of the
// latest read, so test it before reading the next key.
const io::CBlock& ReadNamedInt(const io::CBlock& block, const CNamed_value_manip<int>& manip) { return ReadNamed(block, manip); }
const io::CBlock& ReadNamedLong(const io::CBlock& block, const CNamed_value_manip<long>& manip) { return ReadNamed(block, manip); }
const io::CBlock& ReadNamedDouble(const io::CBlock& block, const CNamed_value_manip<double>& manip) { return ReadNamed(block, manip); }
const io::CBlock& ReadNamedBool(const io::CBlock& block, const CNamed_value_manip<bool>& manip) { return ReadNamed(block, manip); }
const io::CBlock& ReadNamedAString(const io::CBlock& block, const CNamed_value_manip<AString>& manip) { return ReadNamed(block, manip); }

const io::CBlock_func& ReadNamedAStringFromFunc(const io::CBlock_func& func, const CNamed_value_manip<AString>& manip)
{
    return ReadNamed(func, manip);
}
