/*
 * Copies, reads and writes a device's noise data under a name: the name is handled here, and the
 * rows are left to the noise block it derives from.
 */
#include "module/NoiseDeviceBlock.h"

CNoiseDeviceBlock::CNoiseDeviceBlock(CCSCircuit* design, bool stream) : CNoiseBlock(design, stream)
{
    SetType(kType);
}

CNoiseDeviceBlock::~CNoiseDeviceBlock() = default;

MUndoableObject* CNoiseDeviceBlock::Clone()
{
    auto* copy = new CNoiseDeviceBlock(GetOwnerDesign());
    copy->Assign(this);
    return copy;
}

void CNoiseDeviceBlock::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CNoiseDeviceBlock*>(source);
    if (!other || other == this) return;
    AssignBase(*other);
    AssignNoise(*other);
}

// The name changes only when the block holds a "Name" whose value can be had as text. Otherwise
// the present name stays, and the rows are read all the same.
io::ReadError CNoiseDeviceBlock::ReadFromBlock(const io::CBlock& block)
{
    AString name;
    const io::CBlock_named_value* stored = block.FindValue(AString(L"Name"));
    if (stored && stored->Value().Query(name)) SetName(name);
    return CNoiseBlock::ReadFromBlock(block);
}

bool CNoiseDeviceBlock::Write(io::CBlock& block)
{
    io::CBlock own(IsInScripting() ? CDataBlock::GetItemName() : GetItemName());
    own << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
    const bool rows = WriteRows(own);
    block << own;
    return rows || !block.Error();
}
