#include "netlist/CSSourceMgr.h"

#include "module/CSCircuit.h"

#include <algorithm>

namespace {
const wchar_t* const kSourceItem = L"source";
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
