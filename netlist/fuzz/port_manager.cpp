// A design block whose "portmgr" names ports (the function item or the older named text)
// and whose schematic holds the port components with property texts that may be damaged:
// reading never crashes; every port is the port of one schematic component, named once;
// each port's reads, template and symbol work on any property text; a change made with a
// command is undone exactly; and the design saves, reads back and saves the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

class Change : public BrevixCommand {
public:
    Change(IProject* project, CCSPort* port) : BrevixCommand(project), m_port(port) {}
    bool DoIt() override
    {
        m_port->SetRefNode(L"ground", this);
        m_port->SetSourceName(m_port->GetSourceCount() + 1, L"Fz", this);
        m_port->RemoveSource(1, this);
        m_port->SetPortSymbolFlag(1, this);
        m_port->UpdateSymbol(this);
        m_port->ConvertImpedanceTextsToValues(this);
        return true;
    }

private:
    CCSPort* m_port;
};

std::string ComponentText(const IComponent& c)
{
    io::CBlock props(L"Properties");
    c.GetProps().WriteToBlock(props);
    const IComponentDef* def = c.GetDefinition();
    return io::WriteBlockText(props) + (def ? def->GetDefName().UTF8() : std::string());
}

std::string Saved(COrvelSimDesign& design)
{
    io::CBlock out(L"Design");
    design.WriteItem(out, false, 0);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    design->ReadItem(block, 0, nullptr);
    CCSPortMgr& ports = *design->GetPortMgr();
    ICircuit* circuit = design->GetICircuit();

    std::unordered_set<AString> names;
    for (CCSPort* port : ports.GetPorts()) {
        if (!circuit || circuit->FindComponent(port->GetName()) != port->GetComponent()) std::abort();
        if (!names.insert(port->GetName().Lower()).second) std::abort();  // one port per name
        CCSPort generic(port->GetComponent(), design);
        (void)generic.GetDisplayText();
        AString text;
        port->BuildNetlistTemplate(text);
        double r = 0, x = 0;
        port->GetImpedance(r, x);
        port->GetAdmittance(r, x);
        std::unique_ptr<CCSPort> copy(port->Clone());
        if (!copy) std::abort();
        copy->RemoveSource(1, nullptr);
        copy->ConvertImpedanceTextsToValues(nullptr);
        copy->SetSourceName(1, L"Fz", nullptr);
        if (copy->GetSourceName(1) != AString(L"Fz")) std::abort();

        const std::string before = ComponentText(*port->GetComponent());
        if (!design->ExecCommand(new Change(&project, port))) continue;
        if (!design->Undo()) std::abort();
        if (ComponentText(*port->GetComponent()) != before) std::abort();  // undone exactly
    }

    const std::string first = Saved(*design);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();
    auto* reread = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(reread);
    reread->ReadItem(again, 0, nullptr);
    if (reread->GetPortMgr()->GetPorts().size() != ports.GetPorts().size()) std::abort();
    if (Saved(*reread) != first) std::abort();
    return 0;
}
