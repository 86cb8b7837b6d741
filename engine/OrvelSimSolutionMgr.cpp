#include "engine/OrvelSimSolutionMgr.h"

namespace {
const wchar_t* const kExtractors = L"SimDataExtractors";
}

io::ReadError OrvelSolutionMgr::ReadFromDesignBlock(const io::CBlock& block, bool)
{
    m_collections.clear();
    m_extractors.clear();
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock && item->Name().CompareNoCase(AString(kExtractors)) == 0) {
            const auto& extractors = static_cast<const io::CBlock&>(*item);
            m_extractors.insert(m_extractors.end(), extractors.begin(), extractors.end());
        } else {
            m_collections.push_back(*it);
        }
    }
    return io::kReadOK;
}

bool OrvelSolutionMgr::DesignFileWrite(io::CBlock& block)
{
    for (const auto& item : m_extractors) block.Append(item);
    return !m_extractors.empty();
}

void OrvelSolutionMgr::WriteCollections(io::CBlock& block) const
{
    for (const auto& item : m_collections) block.Append(item);
}

bool OrvelSolutionMgr::WriteToDesignBlock(io::CBlock& block, bool)
{
    WriteCollections(block);
    io::CBlock extractors{AString(kExtractors)};
    DesignFileWrite(extractors);
    if (!extractors.Empty()) block << extractors;
    return !block.Empty();
}
