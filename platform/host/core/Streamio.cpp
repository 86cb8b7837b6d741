// Block-streamed objects: default behaviour of the stream slots.
#include "platform/host/core/Streamio.h"

namespace io {

CStreamio_manip::~CStreamio_manip() = default;
CStreamio_object::~CStreamio_object() = default;

// Precision 0 leaves doubles exact; a positive one also switches them to scientific form. Both
// shortcuts below end here, with precision 0.
AString CStreamio_object::Pack(int binary, int precision)
{
    CToken_ostring out(0, binary != 0);
    out.SetPrecision(precision);
    if (precision > 0) out.Scientific(true);
    write(out);
    return out.Str();
}

AString CStreamio_object::Pack() { return Pack(0, 0); }

AString CStreamio_object::BinaryPack() { return Pack(1, 0); }

bool CStreamio_object::Unpack(const AString& packed)
{
    // A binary string starts with a tag byte below 0x20; a text with a blank or a block's '{'.
    size_t i = 0;
    while (i < packed.size() && (packed[i] == L' ' || packed[i] == L'\t' || packed[i] == L'\r' || packed[i] == L'\n'))
        ++i;
    // A tab is 0x09, below 0x20 like a tag byte, but the loop has already stepped over it, so i is
    // 1 and the string is taken as text.
    const bool binary = i == 0 && !packed.empty() && packed[0] < 0x20;
    CToken_istring in(packed, binary);
    return read(in) && !in.fail();
}

size_t CStreamio_item_object::BinarySize()
{
    CToken_ostring out(0, true);
    write(out);
    return out.Bytes().size();
}

AString CStreamio_item_object::GetItemName() const { return L"Item"; }

bool CStreamio_block_object::read(CAbstract_istream& in)
{
    CBlockPtr block(std::make_shared<CBlock>());
    if (!ReadBlock(in, *block)) return false;
    // A read that dropped parts still counts as success here. The block's own name is not compared
    // with GetItemName() at this point.
    const ReadError r = BlockItem(block);
    return r == kReadOK || r == kReadPartDropped;
}

bool CStreamio_block_object::write(CAbstract_ostream& out)
{
    CBlockPtr block = BlockItem();
    if (!block) return false;
    out << *block;
    return true;
}

CBlockPtr CStreamio_block_object::BlockItem()
{
    CBlockPtr block(GetItemName());
    // A failed Write arrives as kReadPartDropped, so anything but kReadOK gives a null block,
    // which write() turns into false and operator<< into the block's error state.
    if (DoDataExchange(*block, false) != kReadOK) return CBlockPtr();
    return block;
}

ReadError CStreamio_block_object::BlockItem(const CBlockPtr& item)
{
    if (!item) return kReadMissing;
    return DoDataExchange(*item, true);
}

ReadError CStreamio_block_object::DoDataExchange(CBlock& block, bool read)
{
    if (read) return Read(block);
    return Write(block) ? kReadOK : kReadPartDropped;
}

ReadError CStreamio_block_object::Read(const CBlock&) { return kReadOK; }

bool CStreamio_block_object::Write(CBlock&) { return true; }

bool CStreamio_block_object::SetScriptArgBlock(const CBlock& block)
{
    // The exchange takes a non-const block, so it gets a copy. Unlike the stream read, a partly
    // dropped read is a failure here.
    CBlock copy(block);
    return DoDataExchange(copy, true) == kReadOK;
}

bool CStreamio_block_object::GetScriptArgBlock(CBlock& block)
{
    // The earlier state is put back rather than cleared, so a call made while scripting is already
    // on leaves it on.
    const bool was = m_inScripting;
    SetIsInScripting(true);
    const bool ok = DoDataExchange(block, false) == kReadOK;
    SetIsInScripting(was);
    return ok;
}

void CStreamio_block_object::SetIsInScripting(bool inScripting) { m_inScripting = inScripting; }

CBlock& operator<<(CBlock& block, CStreamio_block_object& object)
{
    CBlockPtr item = object.BlockItem();
    if (item)
        block << item;
    else
        block.SetError();
    return block;
}

ReadError ReadObject(const CBlock& block, CStreamio_block_object& object)
{
    CBlockPtr item = block.FindBlock(object.GetItemName());
    if (!item) return kReadMissing;
    // Kept before the item is read and restored after, so the flag reports the lookup whatever the
    // read does.
    const bool found = block.Found();
    const ReadError r = object.BlockItem(item);
    block.ResetFound(found);
    return r;
}

}  // namespace io
