#include "setups/OrvelSimSetupMgr.h"

#include "module/CSCircuit.h"
#include "module/DataBlock.h"
#include "module/namedvalue/NamedValue.h"

void COrvelSimSetupMgr::ReadSetups(const io::CBlock& simSetups)
{
    m_kept.clear();
    for (auto it = simSetups.begin(); it != simSetups.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock) {
            m_kept.push_back(*it);  // not a setup: written back as read
            continue;
        }
        const auto& sub = static_cast<const io::CBlock&>(*item);
        int type = -1;
        ReadNamedInt(sub, MakeNamedIntTarget(AString(L"DataBlockID"), type));
        AString name;
        ReadNamedAString(sub, MakeNamedAStringTarget(AString(L"Name"), name));
        // Setups and option blocks are "SimSetup" blocks, alter blocks "AlterData" blocks.
        const bool known = item->Name().CompareNoCase(AString(L"SimSetup")) == 0 ||
                           item->Name().CompareNoCase(AString(L"AlterData")) == 0;
        CDataBlock* made = (type >= 0 && known)
                               ? CreateAndAttach(type, name)
                               : nullptr;
        if (!made) {
            m_kept.push_back(*it);
            continue;
        }
        if (made->ReadFromBlock(sub) != 0) {
            RemoveAndMarkDeleted(made);
            delete made;
            m_kept.push_back(*it);
            continue;
        }
        made->ReadUndoableFromStorage();
    }
}

bool COrvelSimSetupMgr::WriteSetups(io::CBlock& simSetups)
{
    WriteDataBlocks(simSetups);
    for (const auto& kept : m_kept) simSetups.Append(kept);
    return !simSetups.Empty();
}
