// Block forms of complex values, vectors and matrices.
#include <string>

#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"
#include "network/NetworkBlockIO.h"
#include "platform/host/nport/DataNumber.h"

// Writes the parts as two unnamed arguments, real first: 1+2i with a null name becomes c(1, 2).
// ReadComplexItem relies on that order and ignores the function's name.
void WriteComplexItem(io::CBlock& block, const AComplex& value, const wchar_t* name)
{
    io::CBlock_func f(AString(name != nullptr ? name : L"c"));
    f << io::CBlock_value(value.re) << io::CBlock_value(value.im);
    block << f;
}

// Target changes only on success. A lone argument sets the real part and keeps target's imaginary
// part, so c(5) read into 1+2i gives 5+2i; arguments past the second are ignored.
bool ReadComplexItem(const io::CBlock_item* item, AComplex& target)
{
    if (item == nullptr || item->ItemKind() != io::CBlock_item::kFunc)
        return false;
    const io::CBlock_func& f = static_cast<const io::CBlock_func&>(*item);
    if (f.Empty())
        return false;
    // The parts are numbers as data read them (a text of a number included); unnamed.
    auto part = [&](size_t i, double& value) { return !f[i].named && ReadDataNumber(f[i].value, value); };
    double re = 0.0;
    if (!part(0, re))
        return false;
    double im = target.im;
    if (f.Size() > 1 && !part(1, im))
        return false;
    target.re = re;
    target.im = im;
    return true;
}

namespace {

AString RowName(int i)
{
    return AString(L"r" + std::to_wstring(i));
}

void AppendRow(io::CBlock& row, const AComplex* values, int count)
{
    for (int j = 0; j < count; ++j)
        WriteComplexItem(row, values[j]);
}

// Fills count elements from the items of a row block: missing items give 0, a bad item fails.
bool ReadRow(const io::CBlock& row, AComplex* values, int count)
{
    io::CBlock::const_iterator it = row.begin();
    for (int j = 0; j < count; ++j) {
        if (it == row.end()) {
            values[j] = AComplex();
            continue;
        }
        // A failure here leaves the elements before j already overwritten. An item with one number
        // keeps the imaginary part the element had before.
        if (!ReadComplexItem(io::CBlock::Item(it), values[j]))
            return false;
        ++it;
    }
    return true;
}

// The nested block called name; tries the item at the expected position first.
const io::CBlock* NestedBlock(const io::CBlock& block, size_t expected, const AString& name, io::CBlockPtr& holder)
{
    // A hit at the expected position saves the search and leaves holder alone; otherwise holder
    // keeps the found block, so it must outlive the use of the returned pointer.
    if (expected < block.Size()) {
        const io::CBlock_item* item = block.ItemAt(expected);
        if (item->ItemKind() == io::CBlock_item::kBlock && item->Name() == name)
            return static_cast<const io::CBlock*>(item);
    }
    holder = block.FindBlock(name);
    return holder.get();
}

// A named int: absent leaves value; present but not an int is a failure.
bool ReadCount(const io::CBlock& block, const wchar_t* key, int& value)
{
    const io::CBlock_named_value* nv = block.FindValue(AString(key));
    return nv == nullptr || nv->Value().Query(value);
}

}  // namespace

// Item 0 of the block is n and item 1 the row r0, the position ReadBlock tries first.
bool ComplexVector::WriteBlock(io::CBlock& block, const wchar_t* name) const
{
    io::CBlockPtr child(AString(name != nullptr ? name : L"vector"));
    netio::WriteValue(*child, L"n", Size());
    io::CBlockPtr row(AString(L"r0"));
    AppendRow(*row, Data(), Size());
    *child << row;
    block << child;
    return true;
}

// The vector must already have the stored length: it is never resized, and a mismatch fails before
// any element is touched.
bool ComplexVector::ReadBlock(const io::CBlock_item* item)
{
    if (item == nullptr || item->ItemKind() != io::CBlock_item::kBlock)
        return false;
    const io::CBlock& block = static_cast<const io::CBlock&>(*item);
    io::CBlockPtr holder;
    const io::CBlock* row = NestedBlock(block, 1, AString(L"r0"), holder);
    if (row == nullptr)
        return false;
    // Without an n item, the number of items in the row stands in for it. A row too long for int
    // gives -1, which equals no size, unless n overrides it.
    int count = row->Size() > 0x7fffffff ? -1 : static_cast<int>(row->Size());
    if (!ReadCount(block, L"n", count) || count != Size())
        return false;
    return ReadRow(*row, Data(), count);
}

bool ComplexMatrix::WriteBlock(io::CBlock& block, const wchar_t* name) const
{
    io::CBlockPtr child(AString(name != nullptr ? name : L"matrix"));
    netio::WriteValue(*child, L"m", rows_);
    netio::WriteValue(*child, L"n", cols_);
    for (int i = 0; i < rows_; ++i) {
        io::CBlockPtr row(RowName(i));
        AppendRow(*row, v_ + static_cast<long>(i) * cols_, cols_);
        *child << row;
    }
    block << child;
    return true;
}

bool ComplexMatrix::ReadBlock(const io::CBlock_item* item)
{
    if (item == nullptr || item->ItemKind() != io::CBlock_item::kBlock)
        return false;
    const io::CBlock& block = static_cast<const io::CBlock&>(*item);
    // These defaults stand when an item is absent: a block lacking m is taken as one row, and one
    // lacking n fits only a matrix without columns.
    int m = 1;
    int n = 0;
    if (!ReadCount(block, L"m", m) || !ReadCount(block, L"n", n) || m != rows_ || n != cols_)
        return false;
    if (cols_ == 0)
        return true;
    // Items 0 and 1 are m and n, so row i is expected at i + 2. Rows read before a bad one keep
    // their new values.
    for (int i = 0; i < rows_; ++i) {
        io::CBlockPtr holder;
        // A row block that is missing marks a damaged matrix.
        const io::CBlock* row = NestedBlock(block, static_cast<size_t>(i) + 2, RowName(i), holder);
        if (row == nullptr || !ReadRow(*row, v_ + static_cast<long>(i) * cols_, cols_))
            return false;
    }
    return true;
}
