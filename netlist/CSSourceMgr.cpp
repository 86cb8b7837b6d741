#include "netlist/CSSourceMgr.h"

#include "module/CSCircuit.h"
#include "module/VectorDeltaState.h"
#include "platform/host/core/Command.h"

#include <algorithm>

namespace {
const wchar_t* const kSourceItem = L"source";
}

int CCSSource::GetPolarity() const
{
    const AString primitive = GetPrimitive().Lower();
    if (primitive.IsEmpty()) return 1;
    for (const wchar_t c : {primitive[0], primitive[primitive.size() - 1]}) {
        if (c == L'v') return 1;
        if (c == L'i') return 2;
        if (c == L'p') return 3;
    }
    return 1;
}

CCSSourceMgr::~CCSSourceMgr()
{
    Clear();
}

void CCSSourceMgr::Clear()
{
    for (CCSSource* s : m_sources) delete s;
    m_sources.clear();
    m_kept.clear();
}

CCSSourceMgr::const_iterator CCSSourceMgr::FindSource(const AString& name) const
{
    return std::find_if(m_sources.begin(), m_sources.end(),
                        [&](const CCSSource* s) { return s->GetName().CompareNoCase(name) == 0; });
}

bool CCSSourceMgr::IsNameFree(const AString& name) const
{
    if (FindSource(name) != m_sources.end()) return false;
    return !m_design || !m_design->FindDataBlockByName(name);
}

bool CCSSourceMgr::RemoveSource(const AString& name, BrevixCommand* command)
{
    const auto it = FindSource(name);
    if (it == m_sources.end()) return false;
    // The delta state owns the source while it is out of the list; without a command
    // nothing could keep it, so nothing is removed.
    if (!BRV_ASSERT_TEXT("CCSSourceMgr", command, "cmd")) return false;
    auto* delta = new ManagedVectorDeltaState<CCSSource>(m_sources);
    delta->AddRemoved(*it);
    delta->Apply({}, delta->GetRemoved());
    command->AddDeltaState(delta);
    return true;
}

void CCSSourceMgr::ReadFromDesignBlock(const io::CBlock& designBlock)
{
    Clear();
    const io::CBlockPtr part = designBlock.FindBlock(GetBlockName());
    if (!part || !designBlock.Found()) return;
    for (auto it = part->begin(); it != part->end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock && item->Name().CompareNoCase(AString(kSourceItem)) == 0)
            m_sources.push_back(CreateSource(static_cast<const io::CBlock&>(*item)));
        else
            m_kept.push_back(*it);
    }
}

void CCSSourceMgr::WriteToDesignBlock(io::CBlock& designBlock) const
{
    io::CBlock part(GetBlockName());
    for (const CCSSource* s : m_sources) part << s->GetStoredBlock();
    for (const auto& kept : m_kept) part.Append(kept);
    designBlock << part;
}
