#include "engine/OrvelSolution.h"

#include "engine/OrvelSimulationSetup.h"
#include "platform/host/core/Assert.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"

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
    const auto* setup = dynamic_cast<const OrvelSimulationSetup*>(GetSimulationSetup());
    return definition && setup && setup->MatchesDefinitionData(definition) ? 0 : 2;
}

io::ReadError OrvelSolution::ReadDefinitionBlock(const io::CBlock& block)
{
    const io::ReadError result = OrvelBaseSolution::ReadDefinitionBlock(block);
    if (result != io::kReadOK && result != io::kReadPartDropped) return result;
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
