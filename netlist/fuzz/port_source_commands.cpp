// The arguments of the recorded port and source commands ("ChangePortProperty",
// "ChangeSourceProperty", "RenamePort", "RenameSource", "DeletePort", "DeleteSource"),
// given as a block: a named value "Command" picks the command, the other items are its
// arguments. Played through the design's script modules they never crash, and undoing
// what they did leaves the design's ports, components, blocks and sources as they were.
#include "tools/fuzz/FuzzBlockInput.h"
#include "netlist/fuzz/ScriptArgBlocks.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Puts into one text the instance name and properties of each component, then the port names, then
// the data blocks and sources. The lists are written in the order the design holds them, so two
// states compare equal only when that order is the same too.
std::string State(CCSCircuit& design)
{
    io::CBlock out(L"S");
    for (size_t i = 0; i < design.GetSchematic().GetComponentCount(); ++i) {
        const IComponent* c = design.GetSchematic().GetComponent(i);
        out << io::CBlock_named_value(L"component", io::CBlock_value(c->GetInstanceName()));
        c->GetProps().WriteToBlock(out);
    }
    for (const CCSPort* p : design.GetPortMgr()->GetPorts())
        out << io::CBlock_named_value(L"port", io::CBlock_value(p->GetName()));
    fuzz::AppendBlocksAndSources(out, design);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    std::vector<ScriptArgInfo> arguments = fuzz::Elements(block);
    AString command;
    // Takes the first "Command" item out of the list, so that the module gets only the arguments;
    // a second one would stay among them. The erase invalidates the iterator, so the loop must end
    // right after it.
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (!it->GetName().EqualsNoCase(AString(L"Command"))) continue;
        it->GetValue(command);
        arguments.erase(it);
        break;
    }
    // Stays null for a command in neither list, and the input is then dropped before a project is
    // built.
    const wchar_t* module = nullptr;
    for (const wchar_t* c : {L"ChangePortProperty", L"RenamePort", L"DeletePort"})
        if (command.EqualsNoCase(AString(c))) module = L"Port";
    for (const wchar_t* c : {L"ChangeSourceProperty", L"RenameSource", L"DeleteSource"})
        if (command.EqualsNoCase(AString(c))) module = L"Source";
    if (!module) return 0;

    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    design->AddDesignInstance(new DesignInstanceBase(design));
    design->GetDataBlockMgr()->CreateAndAttach(kTemperatureType, L"Room");
    // Runs inside a command, so its changes go through the command processor; returning false at
    // any step ends the run in the abort below.
    auto setUp = [&](BrevixCommand* cmd) {
        for (const wchar_t* id : {L"P1", L"P2"}) {
            CComponent* c = design->GetSchematic().PlaceComponent(id, nullptr, cmd);
            if (!c) return false;
            c->AddPin(L"n1", id);
            c->GetProps().AddText(L"InterfacePort", id);
            if (!design->GetPortMgr()->AddPort(c, cmd, true)) return false;
        }
        CCSPort* port = design->GetPortMgr()->GetPorts().front();
        int n = 0;
        for (const wchar_t* name : {L"V1", L"V2", L"V3"}) {
            CCSSource* s = design->GetSourceMgr()->AddPortSource(L"vsdc", cmd, false);
            if (!s) return false;
            s->SetName(name, cmd);
            // V1 and V2 become sources 1 and 2 of the first port; at V3 the count is 3 and the
            // loop ends before the linking, so the commands also meet a source that this set-up
            // gives no port.
            if (++n == 3) break;
            s->SetOwnerPort(port);
            port->SetSourceName(n, name, cmd);
        }
        return true;
    };
    if (!design->ExecCommand(new fuzz::FnCommand(&project, setUp))) std::abort();
    const std::string before = State(*design);
    // Counted after the set-up, so the undo loop below stops before it would take back the ports
    // and sources themselves.
    const size_t history = design->GetCommandProcessor().GetUndoCount();

    IScriptModule* script = design->GetScriptModule(AString(module));
    if (!script) std::abort();
    AString output, error;
    // The result is not checked: a refused command is a valid outcome, but it too must leave the
    // state unchanged.
    script->RunScriptCommand(command, arguments, output, error);
    // One script command may leave several undo steps or none: with a history of 1 and a count of
    // 3 afterwards, two are undone.
    while (design->GetCommandProcessor().GetUndoCount() > history)
        if (!design->Undo()) std::abort();
    if (State(*design) != before) std::abort();
    return 0;
}
