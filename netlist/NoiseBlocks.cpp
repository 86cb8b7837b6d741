#include "netlist/NoiseBlocks.h"

#include "module/CSCircuit.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NetlistText.h"
#include "platform/host/core/Assert.h"

namespace {
const wchar_t* const kRowsItem = L"noisedata";
}

CNoiseBlock::CNoiseBlock(CCSCircuit* design, bool) : CDataBlock(design)
{
    SetIconId(679);
}

CNoiseBlock::~CNoiseBlock() = default;

bool CNoiseBlock::WriteRows(io::CBlock& block) const
{
    io::CBlock_func func{AString(kRowsItem)};
    for (const AString& row : m_rows) func << io::CBlock_value(row);
    block << func;
    return !block.Error();
}

io::ReadError CNoiseBlock::ReadFromBlock(const io::CBlock& block)
{
    const io::CBlock_func* func = block.FindFunc(AString(kRowsItem));
    if (!func) {
        BRV_ASSERT_TEXT("noiseblock", false, "0");
        return -1;
    }
    // The rows read replace the list: reading a block again gives each row once.
    std::vector<AString> rows;
    for (io::CBlock_func::const_iterator it = func->begin(); !it.AtEnd();) {
        AString row;
        if (io::QueryUnamedValues(it, row)) rows.push_back(row);
    }
    m_rows = std::move(rows);
    return 0;
}

void CNoiseBlock::AssignNoise(const CNoiseBlock& other)
{
    m_firstMode = other.m_firstMode;
    m_secondMode = other.m_secondMode;
    m_rows = other.m_rows;
}

CNoiseSourceBlock::CNoiseSourceBlock(CCSCircuit* design, bool stream) : CNoiseBlock(design, stream)
{
    SetType(kType);
}

CNoiseSourceBlock::~CNoiseSourceBlock() = default;

MUndoableObject* CNoiseSourceBlock::Clone()
{
    auto* copy = new CNoiseSourceBlock(GetOwnerDesign(), true);
    copy->SetName(GetName());
    copy->AssignNoise(*this);
    return copy;
}

void CNoiseSourceBlock::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CNoiseSourceBlock*>(source);
    if (!other || other == this) return;
    SetName(other->GetName());
    AssignNoise(*other);
}

void CNoiseSourceBlock::GetNetlistText(AString& text)
{
    text += AString(L"\n.noisesource ");
    text += NetlistBlockName(GetName());
    text += AString(L" (\n");
    for (const AString& row : GetRows()) {
        text += AString(L"+\t");
        text += NetlistSafeText(row);
        text += AString(L"\n");
    }
    text += AString(L")\n");
}

io::ReadError CNoiseSourceBlock::ReadFromBlock(const io::CBlock& block)
{
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"name"), name));
    if (block.Found()) SetName(name);
    return CNoiseBlock::ReadFromBlock(block);
}

void CNoiseSourceBlock::SetNameUndoable(const AString& name, BrevixCommand* command)
{
    const AString oldName = GetName();
    CDataBlock::SetNameUndoable(name, command);
    CCSSourceMgr* sources = GetOwnerDesign() ? GetOwnerDesign()->GetSourceMgr() : nullptr;
    if (sources && oldName != name)
        sources->RenameBlockReferences(CCSSourceMgr::BlockReference::kNoise, oldName, name, command);
}

bool CNoiseSourceBlock::Write(io::CBlock& block)
{
    io::CBlock inner;
    inner.SetName(IsInScripting() ? GetItemName() : AString(L"noisesourceblock"));
    inner << MakeNamedAStringValue(AString(L"Name"), GetName()).NamedValue();
    WriteRows(inner);
    block << inner;
    return !(block.Error() && inner.Error());
}
