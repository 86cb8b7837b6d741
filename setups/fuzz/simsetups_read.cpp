// A design's stored "SimSetups" list that may be damaged, holding every kind of block the
// setup manager reads (one-tone harmonic-balance setups, solution-options blocks, alter
// blocks) and blocks of kinds it does not know: reading never crashes or leaks, every
// setup writes its netlist piece, what the manager writes reads back and writes the same
// again, and removing every block and undoing it all gives the same text once more.
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/AlterDataBlock.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Written(COrvelSimSetupMgr& setups)
{
    io::CBlock out(L"SimSetups");
    setups.WriteSetups(out);
    return io::WriteBlockText(out);
}

// Reads the list into the design as a project is opened (the host-side setups made under
// their stored ids) and answers what the manager writes of it.
std::string ReadList(COrvelSimDesign& design, const io::CBlock& list)
{
    COrvelSimSetupMgr& setups = *design.GetSetupMgr();
    setups.ReadSetups(list);
    setups.CreateMissingSimulationSetups();
    for (CDataBlock* block : setups.GetDataBlocks()) {
        if (auto* setup = dynamic_cast<COrvelSimSetup*>(block)) {
            AString netlist(L".end\n");
            setup->InsertIntoNetlist(netlist);
        } else if (auto* alter = dynamic_cast<CAlterDataBlock*>(block)) {
            AString text;
            alter->GetAlterText(text);
        }
    }
    return Written(setups);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock list;
    if (!fuzz::ReadBlockInput(data, size, list)) return 0;

    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    const std::string first = ReadList(design, list);

    // Every block leaves through its remove command; undoing them all restores the list.
    COrvelSimSetupMgr& setups = *design.GetSetupMgr();
    const std::vector<CDataBlock*> blocks = setups.GetDataBlocks();
    for (CDataBlock* block : blocks) setups.RemoveDataBlock(nullptr, block);
    while (design.Undo()) {
    }
    if (Written(setups) != first) std::abort();

    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();
    COrvelSimDesign second(nullptr, &project, L"D", true);
    if (ReadList(second, again) != first) std::abort();
    return 0;
}
