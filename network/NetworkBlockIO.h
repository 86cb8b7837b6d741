// Block forms of the network data: complex value items, and small helpers for the named
// values and nested blocks that the network classes write and read.
#pragma once

#include <vector>

#include "platform/host/core/Block.h"
#include "platform/host/core/Streamio.h"

#include "module/namedvalue/NamedValue.h"
#include "network/AComplex.h"

// Appends a function item name(re, im) ("c" when name is null).
void WriteComplexItem(io::CBlock& block, const AComplex& value, const wchar_t* name = nullptr);
// Reads a function item with a real part and an optional imaginary part into target
// (a single argument keeps the imaginary part); false for anything else.
bool ReadComplexItem(const io::CBlock_item* item, AComplex& target);

namespace netio {

// Named values through the project's named-value helpers.
template <typename T>
inline void WriteValue(io::CBlock& block, const wchar_t* key, const T& value)
{
    block << io::CNamed_value_manip<T>(AString(key), value);
}

inline bool ReadNamed(const io::CBlock& block, const wchar_t* key, int& value)
{
    return ReadNamedInt(block, MakeNamedIntTarget(AString(key), value)).Found();
}
inline bool ReadNamed(const io::CBlock& block, const wchar_t* key, long& value)
{
    return ReadNamedLong(block, MakeNamedLongTarget(AString(key), value)).Found();
}
inline bool ReadNamed(const io::CBlock& block, const wchar_t* key, double& value)
{
    return ReadNamedDouble(block, MakeNamedDoubleTarget(AString(key), value)).Found();
}
inline bool ReadNamed(const io::CBlock& block, const wchar_t* key, bool& value)
{
    return ReadNamedBool(block, MakeNamedBoolTarget(AString(key), value)).Found();
}
inline bool ReadNamed(const io::CBlock& block, const wchar_t* key, AString& value)
{
    return ReadNamedAString(block, MakeNamedAStringTarget(AString(key), value)).Found();
}

// Fills value from the named value key when it is present and converts; else leaves it.
template <typename T>
inline bool ReadValue(const io::CBlock& block, const wchar_t* key, T& value)
{
    return ReadNamed(block, key, value);
}

// The nested block called name, or null.
inline const io::CBlock* FindBlock(const io::CBlock& block, const wchar_t* name, io::CBlockPtr& holder)
{
    holder = block.FindBlock(AString(name));
    return holder.get();
}

// Appends the unnamed arguments of the function item name that convert to T (others
// and named ones are skipped); false when the block has no such item.
template <typename T>
bool AppendUnnamed(const io::CBlock& block, const wchar_t* name, std::vector<T>& out)
{
    const io::CBlock_func* f = block.FindFunc(AString(name));
    if (f == nullptr)
        return false;
    // Each query moves on; arguments of another kind (or named ones) are skipped.
    for (io::CBlock_func::const_iterator it = f->begin(); !it.AtEnd();) {
        T value{};
        if (io::QueryUnamedValues(it, value))
            out.push_back(value);
    }
    return true;
}

// Appends a function item name holding the values as unnamed arguments.
template <typename T>
void WriteUnnamed(io::CBlock& block, const wchar_t* name, const std::vector<T>& values)
{
    io::CBlock_func f{AString(name)};
    for (const T& v : values)
        f << io::CBlock_value(v);
    block << f;
}

}  // namespace netio
