// Block-streamed objects: objects that write themselves as a named block, and pack
// themselves into one text (or binary) string.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

#include <cstddef>

namespace io {

// Stand-in for the host's stream manipulator.
// Something applied to a token stream: `in >> manip` reads, `out << manip` writes.
class CStreamio_manip {
public:
    virtual ~CStreamio_manip();
    virtual void ReadFrom(CAbstract_istream& in) const = 0;
    virtual void WriteTo(CAbstract_ostream& out) const = 0;
};

inline CAbstract_istream& operator>>(CAbstract_istream& in, const CStreamio_manip& m)
{
    m.ReadFrom(in);
    return in;
}
inline CAbstract_ostream& operator<<(CAbstract_ostream& out, const CStreamio_manip& m)
{
    m.WriteTo(out);
    return out;
}

// Stand-in for the host's streamable object.
// An object that writes itself to and reads itself from a token stream, and packs into one string.
class CStreamio_object {
public:
    virtual ~CStreamio_object();
    virtual bool read(CAbstract_istream& in) = 0;
    virtual bool write(CAbstract_ostream& out) = 0;
    // The object written to a string stream: binary != 0 gives the binary encoding (one
    // character per byte); precision is the digits of doubles, 0 for exact doubles.
    virtual AString Pack(int binary, int precision);
    virtual AString Pack();        // text, exact doubles
    virtual AString BinaryPack();  // binary
    // Reads the object from a string made by Pack or BinaryPack (told apart by their
    // first character); false when the string is malformed or the object refuses it.
    virtual bool Unpack(const AString& packed);
};

// Stand-in for the host's streamable item object.
// A streamable object that is one named block item of the block format.
class CStreamio_item_object : public CStreamio_object {
public:
    // Bytes of the object's binary packed form.
    virtual size_t BinarySize();
    virtual AString GetItemName() const;
    // The object as a block named GetItemName(); null when the object cannot write itself.
    virtual CBlockPtr BlockItem() = 0;
    // Reads the object from such a block.
    virtual ReadError BlockItem(const CBlockPtr& item) = 0;
};

// Stand-in for the host's block-streamed object.
// The base of every persistent object: reads and writes itself through one block exchange.
class CStreamio_block_object : public CStreamio_item_object {
public:
    // Stream form: the object's block.
    bool read(CAbstract_istream& in) override;
    bool write(CAbstract_ostream& out) override;
    CBlockPtr BlockItem() override;
    ReadError BlockItem(const CBlockPtr& item) override;
    // read: Read(block); write: Write(block), answering 0 when it succeeded, 1 when not.
    virtual ReadError DoDataExchange(CBlock& block, bool read);
    virtual ReadError Read(const CBlock& block);
    virtual bool Write(CBlock& block);
    // Script arguments: the object read from / written into a block, with the
    // scripting state set while writing.
    virtual bool SetScriptArgBlock(const CBlock& block);
    virtual bool GetScriptArgBlock(CBlock& block);
    virtual void SetIsInScripting(bool inScripting);
    bool IsInScripting() const { return m_inScripting; }

private:
    bool m_inScripting = false;
};

// Appends the object's block (BlockItem()); the block's error state is set when the
// object cannot write itself.
CBlock& operator<<(CBlock& block, CStreamio_block_object& object);
// Reads the object from the nested block named by its item name; the block's found
// flag tells whether that block was there. Answers the object's read result, or
// kReadMissing.
ReadError ReadObject(const CBlock& block, CStreamio_block_object& object);

}  // namespace io
