// The design's "SolutionManager" part read from text that may be damaged: reading never
// crashes, and what is written reads back and writes the same again.
#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A design of a project never saved (no folders, no solution file) with one host-side setup
// "LNA1" (its extractors' blocks name it by id or name) reads the part and answers it as
// written.
std::string ReadAndWrite(const io::CBlock& block)
{
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    OrvelSimSolutionMgr& manager = *design.GetSolutionMgr();
    manager.AddSimulation(new OrvelSimulationSetup(&manager, AString(L"LNA1")), nullptr);
    manager.InitializeFromDesign(true);
    manager.ReadFromDesignBlock(block, false);
    io::CBlock written(L"SolutionManager");
    if (!manager.WriteToDesignBlock(written, true)) std::abort();
    return io::WriteBlockText(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckStableRoundTrip(data, size, ReadAndWrite);
}
