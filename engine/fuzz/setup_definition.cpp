// A host-side setup's definition block ("DefaultSol") and project-file part
// ("CannedOutputVar") read from text that may be damaged: reading never crashes, the
// default solution is the stored one or none, and what is written reads back and writes the
// same again.
#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr long kStoredSolution = 5;

// Reads the block into a new setup holding one solution of a known id, and answers the
// setup's own parts as written (the host's items are left out).
std::string ReadAndWrite(const io::CBlock& block)
{
    BaseSolutionManager manager;
    manager.AddOutputVariable(L"taken", L"1");
    OrvelBaseSimulationSetup setup(&manager, 3, 0);
    BaseSolution* solution = setup.CreateSolution(kStoredSolution, 0);
    if (!setup.AddSolution(solution, nullptr)) std::abort();
    setup.ForgetSolution();
    setup.ReadDefinitionBlock(block);
    setup.DesignFileRead(block);
    if (setup.GetSolution() && setup.GetSolution() != solution) std::abort();
    if (setup.GetDefaultSolution() != setup.GetSolution()) std::abort();
    for (const auto& [name, def] : setup.GetCannedOutputs())
        if (!name.IsLabel() || manager.FindOutputVariable(name)) std::abort();

    io::CBlock definition(L"Definition");
    if (!setup.WriteDefinitionBlock(definition)) std::abort();
    io::CBlock design(L"Design");
    setup.DesignFileWrite(design);
    io::CBlock own(L"Setup");
    if (const io::CBlock_named_value* id = definition.FindValue(L"DefaultSol")) own << *id;
    else std::abort();
    if (const io::CBlockPtr canned = design.FindBlock(L"CannedOutputVar")) own << canned;
    else std::abort();
    return io::WriteBlockText(own);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckStableRoundTrip(data, size, ReadAndWrite);
}
