// Named-value helpers: every persistent object writes its scalar settings as key =
// value items of its project-file block, and reads them back, through these.
//
//   block << MakeNamedIntValue(L"Count", m_count);          // write
//   ReadNamedInt(block, MakeNamedIntTarget(L"Count", m_count));  // read; block.Found() tells
//
// A missing key leaves the variable as it was (older project files); a value that does
// not convert to the variable's type clears the block's found flag.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/Streamio.h"

namespace io {

// A key with a value (write form) or with a variable to fill (read form). Made on the
// stack for one item and used once; it never owns the variable.
template <class T>
class CNamed_value_manip : public CStreamio_manip {
public:
    // Write form: the value is copied now.
    CNamed_value_manip(const AString& key, const T& value) : m_named(key, CBlock_value(value)), m_target(nullptr) {}
    // Read form: bound to the variable; the value is a copy of its current content.
    CNamed_value_manip(const AString& key, T* target)
        : m_named(key, target ? CBlock_value(*target) : CBlock_value()), m_target(target) {}
    // Write form from a ready value (typed tokens, wide C strings).
    static CNamed_value_manip FromValue(const AString& key, const CBlock_value& value)
    {
        CNamed_value_manip m(key, static_cast<T*>(nullptr));
        m.m_named.SetValue(value);
        return m;
    }

    const CBlock_named_value& NamedValue() const { return m_named; }
    operator const CBlock_named_value&() const { return m_named; }
    T* Target() const { return m_target; }

    // Stream form: reads "key = value" at the stream's position. With a target the
    // value is stored into it; without one it must equal the manipulator's value.
    // Anything else puts the tokens back and marks the stream failed.
    void ReadFrom(CAbstract_istream& in) const override;
    // Writes "key=value".
    void WriteTo(CAbstract_ostream& out) const override;

private:
    CBlock_named_value m_named;
    T* m_target;
};

extern template class CNamed_value_manip<unsigned int>;
extern template class CNamed_value_manip<int>;
extern template class CNamed_value_manip<long>;
extern template class CNamed_value_manip<double>;
extern template class CNamed_value_manip<bool>;
extern template class CNamed_value_manip<AString>;

}  // namespace io

// Write forms.
io::CNamed_value_manip<unsigned int> MakeNamedUIntValue(const AString& key, const unsigned int& value);
io::CNamed_value_manip<int> MakeNamedIntValue(const AString& key, const int& value);
io::CNamed_value_manip<long> MakeNamedLongValue(const AString& key, const long& value);
io::CNamed_value_manip<double> MakeNamedDoubleValue(const AString& key, const double& value);
io::CNamed_value_manip<bool> MakeNamedBoolValue(const AString& key, const bool& value);
io::CNamed_value_manip<AString> MakeNamedAStringValue(const AString& key, const AString& value);
// The text as a word token (type 15): written bare, as enumeration names are.
io::CNamed_value_manip<AString> MakeNamedAStringTokenValue(const AString& key, const AString& value);
// A zero-terminated wide C string: UTF-16 as the platform's, or wchar_t.
io::CNamed_value_manip<AString> MakeNamedStringValue(const AString& key, const unsigned short* value);
io::CNamed_value_manip<AString> MakeNamedStringValue(const AString& key, const wchar_t* value);

// Read forms.
io::CNamed_value_manip<int> MakeNamedIntTarget(const AString& key, int& target);
io::CNamed_value_manip<long> MakeNamedLongTarget(const AString& key, long& target);
io::CNamed_value_manip<double> MakeNamedDoubleTarget(const AString& key, double& target);
io::CNamed_value_manip<bool> MakeNamedBoolTarget(const AString& key, bool& target);
io::CNamed_value_manip<AString> MakeNamedAStringTarget(const AString& key, AString& target);

// Block readers: look the key up (the block's found flag tells whether it was there),
// then convert the value into the target; a failed conversion clears the found flag.
const io::CBlock& ReadNamedInt(const io::CBlock& block, const io::CNamed_value_manip<int>& manip);
const io::CBlock& ReadNamedLong(const io::CBlock& block, const io::CNamed_value_manip<long>& manip);
const io::CBlock& ReadNamedDouble(const io::CBlock& block, const io::CNamed_value_manip<double>& manip);
const io::CBlock& ReadNamedBool(const io::CBlock& block, const io::CNamed_value_manip<bool>& manip);
const io::CBlock& ReadNamedAString(const io::CBlock& block, const io::CNamed_value_manip<AString>& manip);
// The same on the named arguments of a function item, with the item's own found flag.
const io::CBlock_func& ReadNamedAStringFromFunc(const io::CBlock_func& func, const io::CNamed_value_manip<AString>& manip);
