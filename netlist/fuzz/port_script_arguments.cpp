// Script-argument trees of a port edit ("Properties", "DataBlocks", "Sources",
// "DisabledSources", "NetlistProperty"), given as a block whose items become the elements:
// applying them to an edit copy never crashes; the pending edit they give writes arguments
// that, applied to a fresh copy, give the same arguments again; and the edit, committed
// with a command and undone, leaves the port, the design's blocks and sources as they were.
#include "tools/fuzz/FuzzBlockInput.h"
#include "netlist/fuzz/ScriptArgBlocks.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string State(CCSPort& port, CCSCircuit& design)
{
    io::CBlock out(L"S");
    port.GetComponent()->GetProps().WriteToBlock(out);
    fuzz::AppendBlocksAndSources(out, design);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    const ScriptArgInfo arguments = ScriptArgInfo::MakeBlock(AString(), fuzz::Elements(block));

    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    design->GetDataBlockMgr()->CreateAndAttach(kTemperatureType, L"Room");
    CComponent* component = design->GetSchematic().AddComponent(L"P1");
    component->AddPin(L"n1", L"a");
    component->GetProps().AddText(L"InterfacePort", L"P1");
    CCSPort* port = nullptr;
    auto setUp = [&](BrevixCommand* cmd) {
        auto* tuner = new CIPortLPT(design);
        tuner->SetName(L"T1");
        if (!design->GetDataBlockMgr()->InsertDataBlock(tuner, cmd)) return false;
        port = design->GetPortMgr()->AddPort(component, cmd, true);
        if (!port) return false;
        port->SetTunerName(L"T1", cmd);
        int n = 0;
        for (const wchar_t* name : {L"V1", L"V2", L"V3"}) {
            CCSSource* s = design->GetSourceMgr()->AddPortSource(L"vsdc", cmd, false);
            if (!s) return false;
            s->SetName(name, cmd);
            if (++n == 3) break;  // V3 is not the port's
            s->SetOwnerPort(port);
            port->SetSourceName(n, name, cmd);
        }
        return true;
    };
    if (!design->ExecCommand(new fuzz::FnCommand(&project, setUp))) std::abort();
    const std::string before = State(*port, *design);

    std::unique_ptr<CCSPort> first(port->Clone());
    first->ApplyScriptArguments(arguments, nullptr);
    std::vector<ScriptArgInfo> written;
    first->GetScriptArguments(written, nullptr);
    if (written.size() != 1) std::abort();
    std::unique_ptr<CCSPort> second(port->Clone());
    second->ApplyScriptArguments(written.front(), nullptr);
    std::vector<ScriptArgInfo> again;
    second->GetScriptArguments(again, nullptr);
    if (again != written) std::abort();
    if (State(*port, *design) != before) std::abort();  // edit copies change nothing

    if (design->ExecCommand(new fuzz::FnCommand(&project, [&](BrevixCommand* cmd) { return first->CommitEdit(cmd, true); }))) {
        if (!first->GetPendingChanges().empty() || !first->GetPendingBlockChanges().empty() ||
            !first->GetPendingSourceChanges().empty())
            std::abort();
        if (!design->Undo()) std::abort();
    }
    if (State(*port, *design) != before) std::abort();
    // The second copy goes with its edit pending: the blocks and sources it holds go with it.
    second.reset();
    return 0;
}
