/*
 * Holds a load-pull tuner as a design data block: a name, a kind index and a list of value texts.
 * ReadFromBlock and Write carry these three between the object and its stored block, and Clone and
 * Assign carry them between objects. GetNetlistText turns them into a ".tuner" statement, while
 * CheckValues and GetValueError test the values against the field table entry for the kind.
 * OnDataBlockCommand keeps the owning port's tuner name in step with the block's presence in the
 * design.
 */
#include "netlist/PortTunerBlock.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/FieldTable.h"
#include "platform/host/core/ControlCharacter.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/CSPort.h"
#include "netlist/NetlistText.h"

namespace {

// The position in this table is the kind number that Write stores, so reordering the words would
// change the meaning of designs already saved.
const wchar_t* const kKindWords[CIPortLPT::kKindCount] = {L"IDEAL", L"IDEALA", L"DBSLUG"};
const wchar_t* const kDataItem = L"LoadPullTunerDatas";

}  // namespace

CIPortLPT::CIPortLPT(CCSCircuit* design, bool) : CDataBlock(design)
{
    SetType(kLoadPullTunerType);
    SetIconId(635);
}

CIPortLPT::~CIPortLPT() = default;

AString CIPortLPT::GetKindWord(int kind)
{
    return kind >= 0 && kind < kKindCount ? AString(kKindWords[kind]) : AString();
}

MUndoableObject* CIPortLPT::Clone()
{
    auto* copy = new CIPortLPT(GetOwnerDesign(), true);
    copy->SetName(GetName());
    copy->m_kind = m_kind;
    copy->m_values = m_values;
    return copy;
}

// A source of another type, a null one or the block itself leaves everything as it was. The owner
// port is not taken over, so the target keeps its own link.
void CIPortLPT::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CIPortLPT*>(source);
    if (!other || other == this) return;
    SetName(other->GetName());
    m_kind = other->m_kind;
    m_values = other->m_values;
}

void CIPortLPT::GetNetlistTexts(std::vector<NetlistText>& texts) const
{
    texts.push_back({L"name", GetName()});
    for (const AString& value : m_values) texts.push_back({L"value", value});
}

void CIPortLPT::GetNetlistText(AString& text)
{
    // A kind index no tuner has (a damaged file) gives no statement rather than a wrong one.
    const AString word = GetKindWord(m_kind);
    if (word.IsEmpty()) return;
    text += AString(L"\n.tuner ");
    text += NetlistSafeText(GetName());
    text += AString(L" ");
    text += word;
    AppendValueGroups(text, m_values);
}

AString CIPortLPT::CheckValues(const CCSCircuit* design, int kind, const std::vector<AString>& values)
{
    const AString word = GetKindWord(kind);
    // The kind's word selects the table entry: kind 1 looks up "tuner IDEALA", while kind 3 has no
    // word and ends in the message below.
    const FieldEntry* entry = word.IsEmpty() ? nullptr : FindFieldEntry(AString(L"tuner ") + word, AString(L"values"));
    if (!entry) return AString::Format(L"the tuner kind %d is none of IDEAL, IDEALA, DBSLUG", kind);
    const AString why = FieldListFault(design, *entry, values);
    return why.IsEmpty() ? why : AString(L"the ") + word + L" tuner: " + why;
}

AString CIPortLPT::GetValueError() const
{
    const AString why = CheckValues(GetOwnerDesign(), m_kind, m_values);
    if (why.IsEmpty()) return why;
    CCSCircuit* design = GetOwnerDesign();
    return AString(L"Design '") + ShownText(design ? design->GetName() : AString()) + L"', data block '" +
           ShownText(GetName()) + L"': " + why;
}

io::ReadError CIPortLPT::ReadFromBlock(const io::CBlock& block)
{
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"name"), name));
    if (block.Found()) SetName(name);
    const io::CBlock_func* func = block.FindFunc(AString(kDataItem));
    if (!func) return -1;
    io::CBlock_func::const_iterator it = func->begin();
    int kind = 0;
    if (!io::QueryUnamedValues(it, kind)) return -1;
    // A kind outside the table: the block is unusable, and the design keeps it as stored.
    if (kind < 0 || kind >= kKindCount) return -1;
    std::vector<AString> values;
    while (!it.AtEnd()) {
        AString value;
        if (io::QueryUnamedValues(it, value)) values.push_back(value);
    }
    // Kind and values are stored only once the whole list is read, so a refused block leaves both
    // unchanged.
    m_kind = kind;
    m_values = std::move(values);
    return 0;
}

bool CIPortLPT::Write(io::CBlock& block)
{
    io::CBlock inner;
    inner.SetName(IsInScripting() ? GetItemName() : AString(L"loadpulltunerblock"));
    inner << MakeNamedAStringValue(AString(L"Name"), GetName()).NamedValue();
    io::CBlock_func func{AString(kDataItem)};
    // The kind must come first, because ReadFromBlock takes the first unnamed value as the kind
    // and the rest as the tuner's values.
    func << io::CBlock_value(m_kind);
    for (const AString& v : m_values) func << io::CBlock_value(v);
    inner << func;
    block << inner;
    return !(block.Error() && inner.Error());
}

void CIPortLPT::OnDataBlockCommand(BrevixCommand* command)
{
    if (!m_ownerPort) return;
    // The port may be gone while this pointer remains, so it is checked before any use and dropped
    // when dead.
    if (!CCSPort::IsLivePort(m_ownerPort)) {
        m_ownerPort = nullptr;
        return;
    }
    CCSPort* port = m_ownerPort;
    CCSDataBlockMgr* mgr = GetOwnerDesign() ? GetOwnerDesign()->GetDataBlockMgr() : nullptr;
    // A block no longer in the design takes the port's "tuner" away but keeps its port, so
    // that the undo of its removal brings back a block the port still follows.
    const bool inDesign = mgr && mgr->FindBlock(GetName()) == this;
    port->SetTunerName(inDesign ? GetName() : AString(), command);
}
