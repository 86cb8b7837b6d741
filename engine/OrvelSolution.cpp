/*
 * Extends the base solution with one text, the alteration name. The name is read and written with
 * the definition block and becomes the suffix of the analysis name; in each of these the base
 * class does its part first. The remaining methods look outward to the host-side setup, or through
 * it to the manager and its design, and each has a fallback for when a link in that chain is null
 * or of another type.
 */
#include "engine/OrvelSolution.h"

#include <algorithm>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"
#include "setups/OrvelSimSetup.h"

namespace {
const char* const kSource = "OrvelSolution";
const wchar_t* const kAlterName = L"AlterName";
}  // namespace

OrvelSolution::OrvelSolution(OrvelBaseSimulationSetup* setup, long id, long versionID)
    : OrvelBaseSolution(setup, id, versionID)
{
    BRV_ASSERT_TEXT(kSource, setup, "solve_setup");
}

OrvelSolution::OrvelSolution(OrvelBaseSimulationSetup* setup, const AString& name) : OrvelBaseSolution(setup, name)
{
    BRV_ASSERT_TEXT(kSource, setup, "solve_setup");
}

OrvelSolution::~OrvelSolution() = default;

int OrvelSolution::MatchesDefinition(const CHBLNAFreqSolutionDefinition* definition) const
{
    // A setup of another type casts to null and counts as no match, as a null definition does.
    const auto* setup = dynamic_cast<const OrvelSimulationSetup*>(GetSimulationSetup());
    return definition && setup && setup->MatchesDefinitionData(definition) ? 0 : 2;
}

io::ReadError OrvelSolution::ReadDefinitionBlock(const io::CBlock& block)
{
    const io::ReadError result = OrvelBaseSolution::ReadDefinitionBlock(block);
    // A part dropped by the base does not end the read: the name is still taken and the answer
    // becomes kReadOK.
    if (result != io::kReadOK && result != io::kReadPartDropped) return result;
    // Without a readable entry the name held so far stays, since the query fills a local first.
    if (const io::CBlock_named_value* value = block.FindValue(AString(kAlterName))) {
        AString name;
        if (value->Value().Query(name)) m_alterationName = name;
    }
    return io::kReadOK;
}

bool OrvelSolution::WriteDefinitionBlock(io::CBlock& block) const
{
    if (!OrvelBaseSolution::WriteDefinitionBlock(block)) return false;
    block << io::CBlock_named_value(AString(kAlterName), io::CBlock_value(m_alterationName));
    return !block.Error();
}

AString OrvelSolution::GetAnalysisName() const
{
    const AString name = OrvelBaseSolution::GetAnalysisName();
    // A base name of Setup1 and an entry called wide give Setup1_wide.
    return IsDefaultSolution() ? name : name + AString(L"_") + m_alterationName;
}

bool OrvelSolution::NeedsToSimulate(const AString&, long) const
{
    const auto* setup = dynamic_cast<const OrvelSimulationSetup*>(GetSimulationSetup());
    COrvelSimSetup* block = setup ? setup->GetSimSetup() : nullptr;
    // Only a block that exists and is disabled answers false; with no setup or no block the run
    // goes ahead.
    return !(block && !block->IsAnalysisEnabled());
}

void OrvelSolution::GetAvailableVariations(std::list<AString>& keys, long versionID) const
{
    const OrvelBaseSimulationSetup* setup = GetSimulationSetup();
    const OrvelSolutionMgr* manager = setup ? setup->GetSolutionManager() : nullptr;
    auto* design = manager ? dynamic_cast<COrvelSimDesign*>(manager->GetDesign()) : nullptr;
    if (BRV_ASSERT_TEXT(kSource, design, "design")) {
        StoredVariations stored;
        // The design gets the table's keys with default-made data, not the stored data itself.
        for (const auto& entry : GetVariationTable()) stored.emplace(entry.first, StoredVariationData());
        std::vector<AString> listed;
        design->GetSolutionVariations(const_cast<OrvelSolution*>(this), stored, listed, versionID);
        // Keys the caller already had in the list stay, and none of them is added twice.
        for (const AString& key : listed)
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    // Runs even when no design was found, so the base can still add its own keys.
    OrvelBaseSolution::GetAvailableVariations(keys, versionID);
}
