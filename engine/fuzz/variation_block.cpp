// A solution variation's block of the solution file read from text that may be damaged:
// reading never crashes, the file name it keeps is always a plain file name, and what is
// written reads back and writes the same again.
#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Reads the block into a new variation of the key the block names (so that the host's items
// match) and answers its block as written.
std::string ReadAndWrite(const io::CBlock& block)
{
    BaseSolutionManager manager;
    OrvelBaseSimulationSetup setup(&manager, 3, 0);
    BaseSolution* solution = setup.CreateSolution(5, 0);
    if (!setup.AddSolution(solution, nullptr)) std::abort();
    AString key;
    if (const io::CBlock_named_value* item = block.FindValue(L"VariationKey")) item->Value().Query(key);
    auto* variation = dynamic_cast<OrvelSolutionVariation*>(solution->CreateSolutionVariation(key, 0));
    if (!variation) std::abort();
    variation->ReadVariationDataBlock(block);
    if (!variation->GetBaseName().empty() && !OrvelSolutionVariation::IsPlainFileName(variation->GetBaseName()))
        std::abort();
    io::CBlock written(L"Variation");
    if (!variation->WriteVariationDataBlock(written)) std::abort();
    return io::WriteBlockText(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckStableRoundTrip(data, size, ReadAndWrite);
}
