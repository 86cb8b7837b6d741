/*
 * Keeps a named modulation as two table indices, type and filter, with a list of "name=value"
 * texts, and carries it between stored blocks, scripts, undo and the netlist. Reading turns names
 * into indices and writing turns them back, so both directions depend on the same two tables. The
 * setters and ReadFromBlock refuse an index outside its table, which keeps a name available for
 * the type and filter held. Values are accepted as they come; GetValueError judges them
 * separately. The filter is stored with the block but does not appear in the ".mod" statement.
 */
#include "netlist/ModulationSource.h"

#include "module/CSCircuit.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NetlistText.h"
#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueKind.h"

namespace {

const wchar_t* const kDataItem = L"ModulationSourceDatas";

// The position in the table is the type's index, and a stored block may hold that index instead of
// the name, so reordering would change what such a block means. Positions 0 to 10 (IS95 to IS54)
// are the digital types, bounded by kLastDigitalType; AMSIN at 11 starts the analogue ones.
const wchar_t* const kTypeNames[CModulationSource::kTypeCount] = {
    L"IS95",   L"WCDMA",  L"CDMA2000", L"GSM",    L"GSMEDGE", L"GMSK", L"GFSK",   L"PSKM",
    L"DQPSK",  L"QAM",    L"IS54",     L"AMSIN",  L"AMWAVE",  L"FMSIN", L"FMWAVE", L"PMSIN",
    L"PMWAVE", L"SIN",    L"TRI",      L"EXP",    L"SAW",     L"SQUARE", L"UMOD"};
// Indexed like the type table: the default filter 0 is Butterworth, and a stored index relies on
// this order.
const wchar_t* const kFilterNames[CModulationSource::kFilterCount] = {
    L"Butterworth", L"Gaussian", L"Root-Raised Cosine", L"Raised Cosine", L"IS-95 FIR"};

int FindIn(const wchar_t* const* table, int count, const AString& name)
{
    for (int i = 0; i < count; ++i)
        if (name.CompareNoCase(AString(table[i])) == 0) return i;
    return -1;
}

// One table index argument: a name looked up in the table, or the stored index itself.
// -1 when it is neither, or names nothing in the table.
int ReadIndex(io::CBlock_func::const_iterator& it, int (*find)(const AString&), int count)
{
    // The text is tried on a copy of the iterator, so a failed attempt leaves the caller's
    // iterator on the same argument for the integer attempt below.
    io::CBlock_func::const_iterator probe = it;
    AString name;
    if (io::QueryUnamedValues(probe, name)) {
        it = probe;
        return find(name);
    }
    int index = -1;
    if (!io::QueryUnamedValues(it, index)) return -1;
    // For the 23 types, 22 is accepted while 23 and -5 both give -1.
    return index >= 0 && index < count ? index : -1;
}

}  // namespace

CModulationSource::CModulationSource(CCSCircuit* design, bool) : CDataBlock(design)
{
    SetType(kType);
    SetIconId(677);
}

CModulationSource::~CModulationSource() = default;

int CModulationSource::FindType(const AString& name)
{
    return FindIn(kTypeNames, kTypeCount, name);
}

int CModulationSource::FindFilter(const AString& name)
{
    return FindIn(kFilterNames, kFilterCount, name);
}

AString CModulationSource::GetTypeName(int type)
{
    return type >= 0 && type < kTypeCount ? AString(kTypeNames[type]) : AString();
}

AString CModulationSource::GetFilterName(int filter)
{
    return filter >= 0 && filter < kFilterCount ? AString(kFilterNames[filter]) : AString();
}

bool CModulationSource::IsDigitalType(const AString& name)
{
    // A name missing from the table gives -1, which also passes the comparison, so unknown names
    // count as digital. An empty name would pass the same way and is therefore tested first.
    return !name.IsEmpty() && FindType(name) <= kLastDigitalType;
}

bool CModulationSource::SetModulationType(int type)
{
    if (type < 0 || type >= kTypeCount) return false;
    m_type = type;
    return true;
}

bool CModulationSource::SetFilter(int filter)
{
    if (filter < 0 || filter >= kFilterCount) return false;
    m_filter = filter;
    return true;
}

// Copies the name, type, filter and values; a field added to the class has to be added here and in
// Assign, or undo would lose it.
MUndoableObject* CModulationSource::Clone()
{
    auto* copy = new CModulationSource(GetOwnerDesign(), true);
    copy->SetName(GetName());
    copy->m_type = m_type;
    copy->m_filter = m_filter;
    copy->m_values = m_values;
    return copy;
}

void CModulationSource::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CModulationSource*>(source);
    // An object of another class, a null pointer or the block itself leaves everything unchanged.
    if (!other || other == this) return;
    SetName(other->GetName());
    m_type = other->m_type;
    m_filter = other->m_filter;
    m_values = other->m_values;
}

void CModulationSource::GetNetlistTexts(std::vector<NetlistText>& texts) const
{
    texts.push_back({L"name", GetName()});
    for (const AString& value : m_values) texts.push_back({L"value", value});
}

AString CModulationSource::GetValueError() const
{
    const AString type = GetTypeName(m_type);
    for (const AString& entry : m_values) {
        // Splits at the first "=", so "a=b=c" gives the name "a" and the value "b=c". An entry
        // without "=" names no parameter and is passed over.
        const size_t equals = entry.find(L'=');
        if (equals == AString::npos) continue;
        const AString name = AString(entry.substr(0, equals)).Trimmed();
        const AString value = AString(entry.substr(equals + 1)).Trimmed();
        int unitType = Units::kAnyUnit, units = Units::kNoUnit;
        // Parameters for which the type defines no value kind are not checked at all; for the
        // others the call supplies the unit kind the value is read against.
        if (!GetSourceParamValueKind(type, name, unitType, units, L"MODULATE")) continue;
        const ValueKindFault fault = ReadDesignValue(value, unitType, units);
        if (fault == ValueKindFault::kNone) continue;
        AString why = AString(L"Modulation source '") + ShownText(GetName()) + L"': ";
        // An empty value has no text to quote, so it gets a sentence of its own.
        if (fault == ValueKindFault::kEmpty) return why + L"the value of " + ShownText(name) + L" is empty.";
        return why + ShownText(name) + L": " + ValueKindFaultText(fault, value, unitType, AString());
    }
    return AString();
}

void CModulationSource::GetNetlistText(AString& text)
{
    // The leading line break makes the statement start on a line of its own, whatever the text
    // already ends with.
    text += AString(L"\n.mod ");
    text += NetlistBlockName(GetName());
    text += AString(L" ");
    text += GetTypeName(m_type);
    AppendValueGroups(text, m_values);
}

io::ReadError CModulationSource::ReadFromBlock(const io::CBlock& block)
{
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"name"), name));
    // A block that gives no name leaves the current one in place.
    if (block.Found()) SetName(name);
    const io::CBlock_func* func = block.FindFunc(AString(kDataItem));
    if (!func) return -1;
    io::CBlock_func::const_iterator it = func->begin();
    // A type or filter outside its table would name nothing in the statement: the block
    // is unusable and keeps what it held (a stored block or a script's argument alike: the
    // reader's caller reports it).
    const int type = ReadIndex(it, &CModulationSource::FindType, kTypeCount);
    if (type < 0) return -1;
    const int filter = ReadIndex(it, &CModulationSource::FindFilter, kFilterCount);
    if (filter < 0) return -1;
    // The values read replace the list: reading a block again gives it once.
    std::vector<AString> values;
    // The iterator now stands behind the type and filter, so whatever arguments remain are values,
    // in the order Write puts them.
    while (!it.AtEnd()) {
        AString value;
        if (io::QueryUnamedValues(it, value)) values.push_back(value);
    }
    // The members change only after both indices have passed, so a refused type or filter leaves
    // the former type, filter and values together.
    m_type = type;
    m_filter = filter;
    m_values = std::move(values);
    return 0;
}

void CModulationSource::SetNameUndoable(const AString& name, BrevixCommand* command)
{
    // Taken before the base call renames the block, because the sources still refer to it by the
    // former name.
    const AString oldName = GetName();
    CDataBlock::SetNameUndoable(name, command);
    CCSSourceMgr* sources = GetOwnerDesign() ? GetOwnerDesign()->GetSourceMgr() : nullptr;
    // The references are renamed under the same command as the block, so that one undo step covers
    // both. An unchanged name, or a design without a source manager, needs no such pass.
    if (sources && oldName != name)
        sources->RenameBlockReferences(CCSSourceMgr::BlockReference::kModulation, oldName, name, command);
}

bool CModulationSource::Write(io::CBlock& block)
{
    io::CBlock inner;
    inner.SetName(IsInScripting() ? GetItemName() : AString(L"modulationsourceblock"));
    inner << MakeNamedAStringValue(AString(L"Name"), GetName()).NamedValue();
    io::CBlock_func func{AString(kDataItem)};
    // Type and filter go first and as names, which ReadFromBlock expects in this order; a new
    // block writes "IS95" and "Butterworth" ahead of its values.
    func << io::CBlock_value(GetTypeName(m_type)) << io::CBlock_value(GetFilterName(m_filter));
    for (const AString& v : m_values) func << io::CBlock_value(v);
    inner << func;
    block << inner;
    return !(block.Error() && inner.Error());
}
