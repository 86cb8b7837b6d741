// A design block whose ports, port sources ("portsrc_" blocks named by "sourcemgr") and
// analysis setups (load-pull settings among them) may be damaged: the port statements are
// written for no analysis and for each of the design's setups without a crash, the same
// text each time (also on shorted nets), a line end closing every port, and the design is
// left as it was read.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Saved(COrvelSimDesign& design)
{
    io::CBlock out(L"Design");
    design.WriteItem(out, false, 0);
    return io::WriteBlockText(out);
}

size_t LineEnds(const AString& text)
{
    size_t n = 0;
    for (wchar_t c : text) n += c == L'\n';
    return n;
}

AString Statements(COrvelSimDesign& design, OrvelSimIPNetlist& dialect)
{
    const AString text = dialect.GetPortStatements(nullptr, {});
    // Written on shorted nets the ports have the same lines.
    AString shorted;
    design.GetPortMgr()->WriteNetlist(shorted, &dialect, {{L"in", L"n0"}, {L"out", L"in"}});
    if (LineEnds(shorted) != LineEnds(text)) std::abort();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    CDesktop desktop;
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    design->SetDesktop(&desktop);
    design->ReadItem(block, 0, nullptr);
    const std::string before = Saved(*design);

    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    dialect.SetDesktop(&desktop);
    dialect.SetDesign(design);
    std::vector<COrvelSimSetup*> analyses{nullptr};
    if (COrvelSimSetupMgr* setups = design->GetSetupMgr())
        for (CDataBlock* b : setups->GetDataBlocks())
            if (auto* s = dynamic_cast<COrvelSimSetup*>(b)) analyses.push_back(s);
    size_t productPorts = 0;
    for (CCSPort* port : design->GetPortMgr()->GetPorts())
        productPorts += dynamic_cast<COrvelSimPort*>(port) && port->GetComponent();
    for (COrvelSimSetup* analysis : analyses) {
        dialect.SetAnalysisSetup(analysis);
        const AString first = Statements(*design, dialect);
        if (Statements(*design, dialect) != first) std::abort();  // the same each time
        // Every port's text ends its line: at least one line end per port.
        if (LineEnds(first) < productPorts || (productPorts == 0 && !first.IsEmpty())) std::abort();
        if (!first.IsEmpty() && first.back() != L'\n') std::abort();
        desktop.GetMessageHandler()->Clear();
    }
    if (Saved(*design) != before) std::abort();  // writing changes nothing
    return 0;
}
