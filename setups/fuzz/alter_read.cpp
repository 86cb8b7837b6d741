// An alter block read from an "AlterData" block that may be damaged: reading never
// crashes and keeps the block, and what was read saves as a block that reads back with
// the same alterations and saves the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "setups/AlterDataBlock.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block, std::vector<CAlterDataBlock::Alteration>& read)
{
    CAlterDataBlock alter(&design, design.GetSetupMgr());
    if (alter.ReadFromBlock(block) != io::kReadOK)
        std::abort();  // an alter block is always usable
    read.clear();
    alter.GetAlterations(read);
    AString text;
    alter.GetAlterText(text);
    io::CBlock out(L"SimSetups");
    alter.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block))
        return 0;
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    std::vector<CAlterDataBlock::Alteration> first, second;
    const std::string text = ReadAndWrite(design, block, first);
    io::CBlock again;
    if (!io::ReadBlockText(text, again).ok)
        std::abort();  // what we write must read back
    const io::CBlockPtr own = again.FindBlock(L"AlterData");
    if (!own || ReadAndWrite(design, *own, second) != text || second != first)
        std::abort();  // with the same alterations, saving the same
    return 0;
}
