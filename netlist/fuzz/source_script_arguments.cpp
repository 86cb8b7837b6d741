// Script-argument trees of a source edit ("Properties" with "NewProps", "ChangedProps",
// "DeletedProps", and "DataBlocks"), given as a block whose items become the elements:
// applying them to an edit copy never crashes; the pending state they give writes
// arguments that, applied to a fresh copy, give the same arguments again; and the edit,
// committed with a command and undone, leaves the source and the design's blocks as they were.
#include "tools/fuzz/FuzzBlockInput.h"
#include "netlist/fuzz/ScriptArgBlocks.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

std::string Committed(const CCSSource& s, const CCSDataBlockMgr& blocks)
{
    io::CBlock out(L"S");
    s.GetProperties()->WriteToBlock(out);
    for (const CDataBlock* b : blocks.GetDataBlocks()) out << io::CBlock_named_value(L"block", io::CBlock_value(b->GetName()));
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    const ScriptArgInfo arguments = ScriptArgInfo::MakeBlock(L"Source", fuzz::Elements(block));

    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    CCSDataBlockMgr& blocks = *design->GetDataBlockMgr();
    blocks.CreateAndAttach(kTemperatureType, L"Room");
    CCSSource* source = nullptr;
    auto add = [&](BrevixCommand* cmd) {
        auto* s = new CCSSource(AString(L"vssin"), design);
        s->SetName(L"S1", nullptr);
        s->AddTextProperty(L"f", L"1GHz", nullptr, {1});
        s->AddTextProperty(L"plain", L"x", nullptr);
        s->SetNoiseBlockName(L"Hot", nullptr);
        s->CommitEdit(cmd);
        source = s;
        return design->GetSourceMgr()->AddSource(s, cmd, false);
    };
    if (!design->ExecCommand(new fuzz::FnCommand(&project, add))) std::abort();
    const std::string before = Committed(*source, blocks);

    std::unique_ptr<CCSSource> first(source->Clone());
    first->ApplyScriptArguments(arguments, nullptr);
    std::vector<ScriptArgInfo> written;
    first->GetScriptArguments(written, nullptr);
    if (written.size() != 1) std::abort();
    std::unique_ptr<CCSSource> second(source->Clone());
    second->ApplyScriptArguments(written.front(), nullptr);
    std::vector<ScriptArgInfo> again;
    second->GetScriptArguments(again, nullptr);
    if (again != written) std::abort();

    if (design->ExecCommand(new fuzz::FnCommand(&project, [&](BrevixCommand* cmd) { return first->CommitEdit(cmd); }))) {
        if (!first->GetPendingChanges().empty() || !first->GetPendingBlockChanges().empty()) std::abort();
        if (!design->Undo()) std::abort();
    }
    if (Committed(*source, blocks) != before) std::abort();
    return 0;
}
