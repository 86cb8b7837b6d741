/*
 * Holds the names and matrix index of one network matrix entry, compares it with a partly filled
 * query, and stores it in a block function as named arguments. Write and Read share their key
 * texts, so a key changed in one must change in the other.
 */
#include "network/NetworkMatrixEntry.h"

#include "network/NetworkBlockIO.h"

// The one name serves as modal, terminal and port name, so a query by any of the first two finds
// the entry.
NetworkMatrixEntry::NetworkMatrixEntry(const AString& name, unsigned int index)
    : ModalEntryName(name), TerminalEntryName(name), PortName(name), MatrixIndex(index)
{
}

NetworkMatrixEntry::NetworkMatrixEntry(const AString& name, int mode, unsigned int index)
    : ModalEntryName(name), TerminalEntryName(name), PortName(name), Mode(mode), MatrixIndex(index)
{
}

// The first criterion that applies decides alone: if both modal names are set and differ, the
// answer is false even when the terminal names agree. A query with only a port name matches
// nothing.
bool NetworkMatrixEntry::Matches(const NetworkMatrixEntry& q) const
{
    if (!q.ModalEntryName.IsEmpty() && !ModalEntryName.IsEmpty())
        return q.ModalEntryName.EqualsNoCase(ModalEntryName);
    if (!q.TerminalEntryName.IsEmpty() && !TerminalEntryName.IsEmpty())
        return q.TerminalEntryName.EqualsNoCase(TerminalEntryName);
    // Mode 0 or below counts as not given.
    if (q.Mode > 0)
        return q.Mode == Mode && q.PortName.EqualsNoCase(PortName);
    if (!q.ModeName.IsEmpty())
        return q.ModeName.EqualsNoCase(ModeName) && q.PortName.EqualsNoCase(PortName);
    if (!q.TerminalName.IsEmpty())
        return q.TerminalName.EqualsNoCase(TerminalName) && q.PortName.EqualsNoCase(PortName);
    return false;
}

bool NetworkMatrixEntry::Write(io::CBlock_func& item) const
{
    item << io::CBlock_named_value(AString(L"ModalEntryName"), io::CBlock_value(ModalEntryName))
         << io::CBlock_named_value(AString(L"TerminalEntryName"), io::CBlock_value(TerminalEntryName))
         << io::CBlock_named_value(AString(L"PortName"), io::CBlock_value(PortName))
         << io::CBlock_named_value(AString(L"Mode"), io::CBlock_value(Mode))
         << io::CBlock_named_value(AString(L"ModeName"), io::CBlock_value(ModeName))
         << io::CBlock_named_value(AString(L"TerminalName"), io::CBlock_value(TerminalName))
         << io::CBlock_named_value(AString(L"ParameterName"), io::CBlock_value(ParameterName))
         << io::CBlock_named_value(AString(L"MatrixIndex"), io::CBlock_value(MatrixIndex));
    return true;
}

namespace {

template <typename T>
void ReadArg(const io::CBlock_func& item, const wchar_t* key, T& value)
{
    // A missing key leaves the field's present value, so defaults survive.
    io::CBlock_named_value nv{AString(key)};
    item >> nv;
    if (item.Found())
        nv.Value().Query(value);
}

}  // namespace

int NetworkMatrixEntry::Read(const io::CBlock_func& item)
{
    ReadArg(item, L"ModalEntryName", ModalEntryName);
    ReadArg(item, L"TerminalEntryName", TerminalEntryName);
    ReadArg(item, L"PortName", PortName);
    ReadArg(item, L"Mode", Mode);
    ReadArg(item, L"ModeName", ModeName);
    ReadArg(item, L"TerminalName", TerminalName);
    ReadArg(item, L"ParameterName", ParameterName);
    ReadArg(item, L"MatrixIndex", MatrixIndex);
    return 0;
}
