// Block forms of the network data: complex value items, and small helpers for the named
// values and nested blocks that the network classes write and read.
#pragma once

#include "platform/host/core/Block.h"
#include "platform/host/core/Streamio.h"

#include "network/AComplex.h"

// Appends a function item name(re, im) ("c" when name is null).
void WriteComplexItem(io::CBlock& block, const AComplex& value, const wchar_t* name = nullptr);
// Reads a function item with a real part and an optional imaginary part into target
// (a single argument keeps the imaginary part); false for anything else.
bool ReadComplexItem(const io::CBlock_item* item, AComplex& target);

namespace netio {

template <typename T>
inline void WriteValue(io::CBlock& block, const wchar_t* key, const T& value)
{
    block << io::CBlock_named_value(AString(key), io::CBlock_value(value));
}

// Fills value from the named value key when it is present and converts; else leaves it.
template <typename T>
inline bool ReadValue(const io::CBlock& block, const wchar_t* key, T& value)
{
    const io::CBlock_named_value* nv = block.FindValue(AString(key));
    return nv != nullptr && nv->Value().Query(value);
}

// The nested block called name, or null.
inline const io::CBlock* FindBlock(const io::CBlock& block, const wchar_t* name, io::CBlockPtr& holder)
{
    holder = block.FindBlock(AString(name));
    return holder.get();
}

}  // namespace netio
