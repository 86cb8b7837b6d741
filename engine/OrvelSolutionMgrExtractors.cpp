// The solution manager's "SimDataExtractors" block: the design-file parts of the host-side
// setups (their named output variables) and of their solutions' data extractors (their local
// variables, sweeps and point sets), kept with the design in the project file.
#include "engine/OrvelSimSolutionMgr.h"

#include <set>

#include "engine/OrvelBaseSolution.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/IOrvelDesign.h"

namespace {

const wchar_t* const kSetupBlock = L"SimSetup";
const wchar_t* const kSolutionBlock = L"Solution";
const wchar_t* const kID = L"ID";
const wchar_t* const kName = L"Name";
const wchar_t* const kDefault = L"Default";

bool IsBlockNamed(const io::CBlock_item& item, const wchar_t* name)
{
    return item.ItemKind() == io::CBlock_item::kBlock && item.Name().EqualsNoCase(AString(name));
}

template <typename T>
bool QueryValue(const io::CBlock& block, const wchar_t* name, T& value)
{
    const io::CBlock_named_value* found = block.FindValue(AString(name));
    return found && found->Value().Query(value);
}

// A block made only of empty blocks (an extractor's parts with no variable, sweep or point set).
bool HoldsNothing(const io::CBlock& block)
{
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || !static_cast<const io::CBlock&>(*item).Empty()) return false;
    }
    return true;
}

}  // namespace

void OrvelSolutionMgr::WriteSetupExtractors(long id, OrvelBaseSimulationSetup& setup, io::CBlock& block)
{
    io::CBlock setupBlock{AString(kSetupBlock)};
    setupBlock << io::CBlock_named_value(AString(kID), io::CBlock_value(id))
               << io::CBlock_named_value(AString(kName), io::CBlock_value(setup.GetName()));
    setup.DesignFileWrite(setupBlock);
    for (const auto& [solutionID, solution] : setup.GetSolutions()) {
        // Only extractors that exist: writing makes none.
        const auto* held = solution ? dynamic_cast<const OrvelSimDataExtractor*>(
                                          solution->BaseSolution::GetISimDataExtractor())
                                    : nullptr;
        if (!held) continue;
        io::CBlock parts{AString(kSolutionBlock)};
        held->DesignFileWrite(parts);
        // An extractor made to look something up (a listing, a catalogue, a report's lists)
        // holds nothing of the design: it writes no block, as a solution never asked writes none.
        if (HoldsNothing(parts)) continue;
        io::CBlock solutionBlock{AString(kSolutionBlock)};
        solutionBlock << io::CBlock_named_value(AString(kID), io::CBlock_value(solutionID))
                      << io::CBlock_named_value(AString(kDefault), io::CBlock_value(solution == setup.GetSolution()));
        for (auto it = parts.begin(); it != parts.end(); ++it) solutionBlock.Append(*it);
        setupBlock << std::move(solutionBlock);
    }
    block << std::move(setupBlock);
}

bool OrvelSolutionMgr::DesignFileWrite(io::CBlock& block)
{
    for (const auto& [id, entry] : GetSetupTable(kMainTable))
        if (auto* setup = dynamic_cast<OrvelBaseSimulationSetup*>(entry.setup)) WriteSetupExtractors(id, *setup, block);
    HierarchySolutionManager::DesignFileWrite(block);
    return block.Size() > 0;
}

std::shared_ptr<io::CBlock> OrvelSolutionMgr::MakeExtractorsBlock()
{
    // Each setup's block is made from the setup found again by its id (when the file is
    // written, in a write-only tree).
    std::vector<long> ids;
    for (const auto& [id, entry] : GetSetupTable(kMainTable))
        if (dynamic_cast<OrvelBaseSimulationSetup*>(entry.setup)) ids.push_back(id);
    const size_t count = ids.size();
    auto block = io::MakeBlockOfParts(
        AString(L"SimDataExtractors"), count, [this, ids = std::move(ids)](size_t i, io::CBlock& into) {
            const auto& table = GetSetupTable(kMainTable);
            const auto it = table.find(ids[i]);
            if (it == table.end()) return;
            if (auto* setup = dynamic_cast<OrvelBaseSimulationSetup*>(it->second.setup))
                WriteSetupExtractors(ids[i], *setup, into);
        });
    HierarchySolutionManager::DesignFileWrite(*block);
    if (count == 0 && block->Empty()) return nullptr;
    return block;
}

io::ReadError OrvelSolutionMgr::DesignFileRead(const io::CBlock& block)
{
    io::CBlock kept(block.Name());
    std::set<const OrvelBaseSimulationSetup*> read;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (!IsBlockNamed(*item, kSetupBlock)) {
            kept.Append(*it);
            continue;
        }
        const auto& setupBlock = static_cast<const io::CBlock&>(*item);
        long id = id::invalidID;
        AString name;
        OrvelBaseSimulationSetup* setup = nullptr;
        if (QueryValue(setupBlock, kID, id)) setup = FindSimulationSetup(id);
        // The solution file lost (its setups were made anew under new ids): the setup of the
        // same name takes the block.
        if (!setup && QueryValue(setupBlock, kName, name))
            setup = dynamic_cast<OrvelBaseSimulationSetup*>(GetISimulationSetup(name, false, false));
        // A block of a setup the design no longer has belongs to nothing; a second block of
        // one setup (a damaged file) is not read over the first.
        if (!setup || !read.insert(setup).second) continue;
        setup->DesignFileRead(setupBlock);
        for (auto s = setupBlock.begin(); s != setupBlock.end(); ++s) {
            const io::CBlock_item* part = io::CBlock::Item(s);
            if (!IsBlockNamed(*part, kSolutionBlock)) continue;
            const auto& solutionBlock = static_cast<const io::CBlock&>(*part);
            long solutionID = id::invalidID;
            bool isDefault = false;
            OrvelBaseSolution* solution = nullptr;
            if (QueryValue(solutionBlock, kID, solutionID))
                solution = dynamic_cast<OrvelBaseSolution*>(setup->GetISolutionByID(solutionID, false));
            if (!solution && QueryValue(solutionBlock, kDefault, isDefault) && isDefault) solution = setup->GetSolution();
            if (OrvelSimDataExtractor* extractor = solution ? solution->GetDataExtractor() : nullptr)
                extractor->DesignFileRead(solutionBlock);
        }
    }
    return HierarchySolutionManager::DesignFileRead(kept);
}

bool OrvelSolutionMgr::IsSystemDesignManager() const
{
    return m_design && m_design->IsSystemDesign();
}
